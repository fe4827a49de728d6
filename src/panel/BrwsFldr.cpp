/*
 * Shows a Qt file dialog in directory mode as a folder browser, with hooks (a callback, then a
 * virtual method) on each selection change and on opening. Execute keeps the dialog on its stack
 * for its modal run; FDialog points at it only during that run, and FDialogHandle only while a
 * selection change is handled.
 */
#include "panel/BrwsFldr.h"

#include "capture/CaptureFileName.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace orvane {

TBrowseForFolder::TBrowseForFolder(QObject *Owner) : QObject(Owner) {}

bool TBrowseForFolder::SelectionChanged(const QString &SelPath)
{
    // Set before the hooks run; the Reset guard clears it on every exit from this method, an
    // exception included.
    FDialogHandle = FDialog.data();
    bool enableOk = !SelPath.isEmpty() && QFileInfo(SelPath).isDir();
    struct Reset {
        QWidget *&handle;
        ~Reset() { handle = nullptr; }
    } reset{FDialogHandle};
    if (OnSelChanged)
        OnSelChanged(this, SelPath, enableOk);
    SelChanged(SelPath, enableOk);
    // The Open-role button is looked up and, if found, enabled only when the hooks leave EnableOk
    // true.
    if (FDialog)
        if (auto *box = FDialog->findChild<QDialogButtonBox *>())
            if (QPushButton *ok = box->button(QDialogButtonBox::Open))
                ok->setEnabled(enableOk);
    return enableOk;
}

void TBrowseForFolder::Initialized()
{
    if (!FDialog)
        return;
    const QRect r = FDialog->frameGeometry();
    int left = r.left(), top = r.top();
    if (OnSetPosition)
        OnSetPosition(this, left, top, r.width(), r.height());
    SetPosition(left, top, r.width(), r.height());
    // Moved only when a hook changed the left or top edge; the size is never changed.
    if (left != r.left() || top != r.top())
        FDialog->move(left, top);
}

bool TBrowseForFolder::Execute()
{
    auto *owner = qobject_cast<QWidget *>(parent());
    QFileDialog dialog(owner ? owner->window() : nullptr, Title);
    FDialog = &dialog;
    dialog.setFileMode(QFileDialog::Directory);
    // The widget-based dialog is needed for findChild to reach the name edit and its label below.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setSizeGripEnabled(NewDialogStyle);
    if (!EditBox) {
        if (auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setVisible(false);
        if (auto *label = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel")))
            label->setVisible(false);
    }
    if (!StatusText.isEmpty())
        dialog.setLabelText(QFileDialog::LookIn, StatusText);
    if (!Path.isEmpty()) {
        const QFileInfo start(Path);
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.absoluteFilePath());
    }
    connect(&dialog, &QFileDialog::currentChanged, this,
            [this](const QString &p) { SelectionChanged(p); });
    // A zero timer runs once exec's event loop is going, so the frame geometry is that of the
    // shown dialog.
    QTimer::singleShot(0, &dialog, [this] { Initialized(); });
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (chosen)
        Path = QDir::cleanPath(dialog.selectedFiles().constFirst());
    FDialog = nullptr;
    return chosen;
}

void BrowseForCaptureFolder(TBrowseForFolder &Dialog, QLineEdit *Edit,
                            const std::string &VideoFolder)
{
    // Where a capture writes: the same rule as the capture's own naming.
    Dialog.Path = QDir::cleanPath(
        QString::fromStdString(DefaultCaptureFolder(Edit->text().toStdString(), VideoFolder)));
    // A cancel leaves the edit's text as it was.
    if (Dialog.Execute())
        Edit->setText(Dialog.Path);
}

} // namespace orvane
