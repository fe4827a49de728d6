// The folder dialog: an initial folder, an OK button that is enabled only for folders that
// exist, and hooks for every selection change and for the dialog's place when it opens.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

class QFileDialog;
class QLineEdit;
class QWidget;

namespace orvane {

class TBrowseForFolder : public QObject {
public:
    using TOnSelChanged =
        std::function<void(TBrowseForFolder *Sender, const QString &Path, bool &EnableOk)>;
    using TOnSetPosition =
        std::function<void(TBrowseForFolder *Sender, int &Left, int &Top, int Width, int Height)>;

    explicit TBrowseForFolder(QObject *Owner = nullptr);

    // Before Execute the folder to select at first (empty: none); after a successful Execute
    // the chosen folder.
    QString Path;
    QString StatusText; // shown in the dialog's status line
    QString Title;      // shown above the folders (empty: none)
    bool NewDialogStyle = false;
    bool EditBox = false; // an edit box for typing a folder's name
    TOnSelChanged OnSelChanged;
    TOnSetPosition OnSetPosition;

    // True when the user chose a folder; a cancelled dialog leaves Path as it was.
    bool Execute();
    // The dialog while a selection change is handled, otherwise null.
    QWidget *DialogHandle() const { return FDialogHandle; }

    // The dialog's answers to a selection change and to its opening; public so that the
    // dialog's behaviour can be driven without a user.
    bool SelectionChanged(const QString &Path);
    void Initialized();

protected:
    // Called right after the matching hook; they do nothing here.
    virtual void SelChanged(const QString &Path, bool &EnableOk) {}
    virtual void SetPosition(int &Left, int &Top, int Width, int Height) {}

private:
    QPointer<QFileDialog> FDialog;
    QWidget *FDialogHandle = nullptr;
};

// The capture folder's button: the dialog starts at the folder a capture writes to (a relative
// text taken inside VideoFolder, as the capture takes it) and a chosen folder replaces the
// edit's text.
void BrowseForCaptureFolder(TBrowseForFolder &Dialog, QLineEdit *Edit,
                            const std::string &VideoFolder);

} // namespace orvane
