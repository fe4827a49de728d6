#include "panel/pages/OptCapturePage.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {

TOptCapturePage::TOptCapturePage(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("tsOptCature"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Default folder for capture files"), this);
    layout->addWidget(label);
    edDefCapFolder = new QLineEdit(QStringLiteral("Capture"), this);
    edDefCapFolder->setObjectName(QStringLiteral("edDefCapFolder"));
    label->setBuddy(edDefCapFolder);
    QAction *browse = edDefCapFolder->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("edDefCapFolderButton"));
    browse->setToolTip(QStringLiteral("Select folder"));
    connect(browse, &QAction::triggered, this, [this] { edDefCapFolderButtonClick(); });
    layout->addWidget(edDefCapFolder);
    layout->addStretch(1);

    odDVCapFolder = new TBrowseForFolder(this);
    odDVCapFolder->setObjectName(QStringLiteral("odDVCapFolder"));
    odDVCapFolder->Title = QStringLiteral("Select folder for DV AVI capture files");
    odDVCapFolder->NewDialogStyle = true;
    odDVCapFolder->EditBox = false;
}

void TOptCapturePage::edDefCapFolderButtonClick()
{
    BrowseForCaptureFolder(*odDVCapFolder, edDefCapFolder);
}

} // namespace orvane
