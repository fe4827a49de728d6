/*
 * Asks whether to make a special AVI now and under which project name, in a fixed-size modal
 * dialog. The size is the designed size widened to whatever the layout needs; it is redone before
 * each question and on font changes. The question's navy text goes through ReadableText against
 * the dialog's window colour and is redone on palette changes. Ask fills and selects the name,
 * centres the dialog on its owner and hands back the typed name only when accepted.
 */
#include "panel/unOrvane_AskForSpecAVI.h"

#include "panel/AVIGenPage.h"
#include "panel/Contrast.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {

namespace {

const QSize DesignSize(430, 141);
const QColor NavyText(0x00, 0x00, 0x80);

} // namespace

void AddProjectNameBrowse(QLineEdit *Edit)
{
    // The browse action sits inside the edit's trailing end and is named after the edit, e.g.
    // "edAVIGenProjectNameButton".
    QAction *browse = Edit->addAction(Edit->style()->standardIcon(QStyle::SP_DirOpenIcon),
                                      QLineEdit::TrailingPosition);
    browse->setObjectName(Edit->objectName() + QStringLiteral("Button"));
    browse->setToolTip(QStringLiteral("Get file name"));
    QObject::connect(browse, &QAction::triggered, Edit, [Edit] {
        const QString chosen =
            QFileDialog::getOpenFileName(Edit->window(), QString(), QString(), QString(), nullptr,
                                         QFileDialog::DontUseNativeDialog);
        if (chosen.isEmpty())
            return;
        // The chosen path goes through the page's own rule for names picked in a dialog, so this
        // edit and the page agree.
        Edit->setText(QString::fromStdString(
            TAVIGenPage::edAVIGenProjectNameAfterDialog(chosen.toStdString())));
    });
}

TfmAskForSpecAVI::TfmAskForSpecAVI(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fmAskForSpecAVI"));
    setWindowTitle(QStringLiteral("Confirm"));
    setModal(true);

    auto *layout = new QHBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(34, 34));
    picture->setFixedSize(34, 34);
    layout->addWidget(picture, 0, Qt::AlignTop);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto *panel = new QVBoxLayout;
    auto *question = new QLabel(QStringLiteral("DV file has no corresponding special AVI.\n"
                                               "Make special AVI now?"),
                                this);
    question->setObjectName(QStringLiteral("laQuestion"));
    question->setAlignment(Qt::AlignCenter);
    QFont bold = question->font();
    bold.setBold(true);
    question->setFont(bold);
    laQuestion = question;
    // laQuestion has to be set first, because ShowQuestionColour reads it.
    ShowQuestionColour();
    panel->addWidget(question);
    auto *label = new QLabel(QStringLiteral("Type project name or get file name"), this);
    panel->addWidget(label);
    edAVIGenProjectName = new QLineEdit(this);
    edAVIGenProjectName->setObjectName(QStringLiteral("edAVIGenProjectName"));
    label->setBuddy(edAVIGenProjectName);
    AddProjectNameBrowse(edAVIGenProjectName);
    panel->addWidget(edAVIGenProjectName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buYes = new QPushButton(QStringLiteral("Yes"), this);
    buYes->setObjectName(QStringLiteral("buYes"));
    buYes->setDefault(true);
    buNo = new QPushButton(QStringLiteral("No"), this);
    buNo->setObjectName(QStringLiteral("buNo"));
    buttons->addWidget(buYes);
    buttons->addWidget(buNo);
    buttons->addStretch(1);
    panel->addLayout(buttons);
    layout->addLayout(panel, 1);

    connect(buYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(buNo, &QPushButton::clicked, this, &QDialog::reject);
    // Esc answers as QDialog does: rejected.
    FitToContents();
}

void TfmAskForSpecAVI::FitToContents()
{
    // The designed size at the default font; a larger font gets what its texts need. The
    // border stays fixed.
    if (QLayout *l = layout())
        l->activate();
    // Activating the layout first makes minimumSizeHint reflect the current font; expandedTo keeps
    // the larger value per dimension, e.g. a hint of 470x120 gives 470x141.
    setFixedSize(DesignSize.expandedTo(minimumSizeHint()));
}

void TfmAskForSpecAVI::ShowQuestionColour()
{
    QPalette p = laQuestion->palette();
    p.setColor(QPalette::WindowText,
               ReadableText(NavyText, palette().color(QPalette::Window), palette()));
    laQuestion->setPalette(p);
}

void TfmAskForSpecAVI::changeEvent(QEvent *Event)
{
    if (Event->type() == QEvent::PaletteChange)
        ShowQuestionColour();
    else if (Event->type() == QEvent::FontChange)
        FitToContents();
    QDialog::changeEvent(Event);
}

bool TfmAskForSpecAVI::Ask(QString &ProjectName)
{
    // Refitted before every showing as well as on font changes.
    FitToContents();
    edAVIGenProjectName->setText(ProjectName);
    edAVIGenProjectName->selectAll();
    edAVIGenProjectName->setFocus();
    // With no owner, the dialog stays where it is.
    if (QWidget *owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    if (exec() != QDialog::Accepted)
        return false;
    // On any result other than Accepted, ProjectName keeps what the caller passed in.
    ProjectName = edAVIGenProjectName->text();
    return true;
}

} // namespace orvane
