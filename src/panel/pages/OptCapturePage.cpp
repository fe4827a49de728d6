/*
 * Builds the capture options tab: a file-type radio group with a read-only hint beside it, the
 * default capture folder with a browse action, and the default capture name. Each stored control
 * is handed to Options.Bind right after it is created and named. The folder dialog is set up once
 * in the constructor and reused by every click on the browse action.
 */
#include "panel/pages/OptCapturePage.h"

#include "capture/CaptureFileName.h"

#include "panel/OptionBindings.h"

#include "panel/RadioGroup.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {

TOptCapturePage::TOptCapturePage(TOptionBindings &Options, QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("tsOptCature"));
    auto *layout = new QVBoxLayout(this);
    auto *type = new QHBoxLayout;
    rgCapFileType = new TRadioGroup(
        QStringLiteral("Capture file type"),
        {QStringLiteral("Type-1 DV AVI file"), QStringLiteral("Type-2 DV AVI file")}, this);
    rgCapFileType->setObjectName(QStringLiteral("rgCapFileType"));
    Options.Bind(rgCapFileType);
    type->addWidget(rgCapFileType);
    meCapFileType = new QPlainTextEdit(this);
    meCapFileType->setObjectName(QStringLiteral("meCapFileType"));
    meCapFileType->setReadOnly(true);
    meCapFileType->setFocusPolicy(Qt::NoFocus);
    // A hint, not an entry field: drawn on the page background.
    meCapFileType->setFrameShape(QFrame::NoFrame);
    meCapFileType->viewport()->setAutoFillBackground(false);
    // Fixed to the radio group's preferred height, so the hint never makes the row taller than the
    // choices it describes.
    meCapFileType->setFixedHeight(rgCapFileType->sizeHint().height());
    type->addWidget(meCapFileType, 1);
    layout->addLayout(type);
    auto *label = new QLabel(QStringLiteral("Default folder for capture files"), this);
    layout->addWidget(label);
    edDefCapFolder = new QLineEdit(this);
    edDefCapFolder->setObjectName(QStringLiteral("edDefCapFolder"));
    Options.Bind(edDefCapFolder);
    label->setBuddy(edDefCapFolder);
    QAction *browse = edDefCapFolder->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("edDefCapFolderButton"));
    browse->setToolTip(QStringLiteral("Select folder"));
    // The trailing folder icon inside the edit serves as the folder button, and its triggered
    // signal runs edDefCapFolderButtonClick.
    connect(browse, &QAction::triggered, this, [this] { edDefCapFolderButtonClick(); });
    layout->addWidget(edDefCapFolder);
    auto *nameLabel = new QLabel(QStringLiteral("Default name for capture files"), this);
    layout->addWidget(nameLabel);
    edDefCapName = new QLineEdit(this);
    edDefCapName->setObjectName(QStringLiteral("edDefCapName"));
    Options.Bind(edDefCapName);
    nameLabel->setBuddy(edDefCapName);
    layout->addWidget(edDefCapName);
    layout->addStretch(1);

    odDVCapFolder = new TBrowseForFolder(this);
    odDVCapFolder->setObjectName(QStringLiteral("odDVCapFolder"));
    odDVCapFolder->Title = QStringLiteral("Select folder for DV AVI capture files");
    odDVCapFolder->NewDialogStyle = true;
    odDVCapFolder->EditBox = false;
}

void TOptCapturePage::edDefCapFolderButtonClick()
{
    // Reuses the dialog set up in the constructor and passes it, with the folder edit and
    // UserVideoFolder(), to BrowseForCaptureFolder.
    BrowseForCaptureFolder(*odDVCapFolder, edDefCapFolder, UserVideoFolder());
}

} // namespace orvane
