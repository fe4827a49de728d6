#include "panel/unOrvane_AskForSpecAVI.h"

#include "panel/AVIGenPage.h"

#include <QAction>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {

void AddProjectNameBrowse(QLineEdit *Edit)
{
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
        Edit->setText(QString::fromStdString(
            TAVIGenPage::edAVIGenProjectNameAfterDialog(chosen.toStdString())));
    });
}

TfmAskForSpecAVI::TfmAskForSpecAVI(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fmAskForSpecAVI"));
    setWindowTitle(QStringLiteral("Confirm"));
    setModal(true);
    setFixedSize(430, 141);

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
    question->setStyleSheet(QStringLiteral("font-weight: bold; color: navy;"));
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
}

bool TfmAskForSpecAVI::Ask(QString &ProjectName)
{
    edAVIGenProjectName->setText(ProjectName);
    edAVIGenProjectName->selectAll();
    edAVIGenProjectName->setFocus();
    if (QWidget *owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    if (exec() != QDialog::Accepted)
        return false;
    ProjectName = edAVIGenProjectName->text();
    return true;
}

} // namespace orvane
