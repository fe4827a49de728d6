/*
 * Builds the capture panel as two rows: the buttons with the mode indicator at the right, and the
 * read-only file-name line with the dropped-frame field laid inside it. Each control gets an
 * object name, so it can also be found by name. SetCaptureButtonDown sets the checked state of
 * Capture and Pause together from one number.
 */
#include "panel/pages/CapturePanel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Every capture button is text-only, at least 73 px wide, and takes focus by both Tab and click.
QToolButton *SpeedButton(const char *Name, const char *Caption, QWidget *Parent)
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(QString::fromLatin1(Caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(73);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

TCapturePanel::TCapturePanel(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("paCapture"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(4);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buCaptureSavePrepare = new QPushButton(QStringLiteral("Save as"), this);
    buCaptureSavePrepare->setObjectName(QStringLiteral("buCaptureSavePrepare"));
    buCapturePrepare = new QPushButton(QStringLiteral("Next"), this);
    buCapturePrepare->setObjectName(QStringLiteral("buCapturePrepare"));
    // Capture sits alone on its own panel, with no margins, so in the row it looks like its
    // sibling buttons.
    paCapturePlay = new QWidget(this);
    paCapturePlay->setObjectName(QStringLiteral("paCapturePlay"));
    auto *playLayout = new QHBoxLayout(paCapturePlay);
    playLayout->setContentsMargins(0, 0, 0, 0);
    buCapturePlay = SpeedButton("buCapturePlay", "Capture", paCapturePlay);
    buCapturePlay->setCheckable(true);
    buCapturePlay->setEnabled(false);
    playLayout->addWidget(buCapturePlay);
    // Pause belongs to the panel but to no layout, and it is hidden, so it takes no place in the
    // row; SetCaptureButtonDown still sets its state.
    buCapturePause = SpeedButton("buCapturePause", "Pause", this);
    buCapturePause->setCheckable(true);
    buCapturePause->hide();
    buCaptureStop = SpeedButton("buCaptureStop", "Stop", this);
    buCaptureStop->setEnabled(false);
    laMode = new QLabel(QStringLiteral("Play"), this);
    laMode->setObjectName(QStringLiteral("laMode"));
    laMode->setToolTip(QStringLiteral("Operating mode"));
    laMode->setAlignment(Qt::AlignCenter);
    laMode->setFrameShape(QFrame::StyledPanel);
    laMode->setFrameShadow(QFrame::Sunken);
    laMode->setMinimumWidth(64);
    QFont bold = laMode->font();
    bold.setBold(true);
    laMode->setFont(bold);
    buttons->addWidget(buCaptureSavePrepare);
    buttons->addWidget(buCapturePrepare);
    buttons->addWidget(paCapturePlay);
    buttons->addWidget(buCaptureStop);
    // The stretch pushes the mode indicator to the row's right end.
    buttons->addStretch(1);
    buttons->addWidget(laMode);
    rows->addLayout(buttons);

    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    edPlayFileName = new QLineEdit(this);
    edPlayFileName->setObjectName(QStringLiteral("edPlayFileName"));
    edPlayFileName->setReadOnly(true);
    // The line only shows the file name; Tab passes over it.
    edPlayFileName->setFocusPolicy(Qt::NoFocus);
    edPlayFileName->setAccessibleName(QStringLiteral("Play file"));
    // The dropped-frame field sits inside the line's right end.
    laCapDrop = new QLabel(edPlayFileName);
    laCapDrop->setObjectName(QStringLiteral("laCapDrop"));
    laCapDrop->setToolTip(QStringLiteral("Dropped frames"));
    laCapDrop->setAlignment(Qt::AlignCenter);
    laCapDrop->setAutoFillBackground(true);
    laCapDrop->setMinimumWidth(48);
    // This layout lives inside the edit: the stretch pushes laCapDrop to the right end, 2 px in
    // from the edit's border.
    auto *inLine = new QHBoxLayout(edPlayFileName);
    inLine->setContentsMargins(2, 2, 2, 2);
    inLine->addStretch(1);
    inLine->addWidget(laCapDrop);
    // 52 is laCapDrop's minimum width of 48, plus the inner layout's 2 px right margin, plus 2
    // more, so the file name stops before it runs under the field.
    edPlayFileName->setTextMargins(0, 0, 52, 0);
    line->addWidget(edPlayFileName, 1);
    rows->addLayout(line);
}

void TCapturePanel::SetCaptureButtonDown(int Which)
{
    // Both states are set on every call: 1 checks only Capture, 2 only Pause, and any other value,
    // such as 0, leaves both up.
    buCapturePlay->setChecked(Which == 1);
    buCapturePause->setChecked(Which == 2);
}

} // namespace orvane
