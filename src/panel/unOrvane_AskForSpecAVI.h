// The question "Make special AVI now?" asked after a capture and after a DV file without a
// special AVI was chosen for play. The window makes it once and asks through its page.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class TfmAskForSpecAVI : public QDialog {
public:
    explicit TfmAskForSpecAVI(QWidget *Parent = nullptr);

    // Shows the dialog modally with the project name selected; true only on "Yes", with the
    // project name as typed. "No", Esc and closing the window answer false.
    bool Ask(QString &ProjectName);

    QLineEdit *edAVIGenProjectName;
    QPushButton *buYes;
    QPushButton *buNo;
    QLabel *laQuestion;

protected:
    void changeEvent(QEvent *Event) override;

private:
    void FitToContents();
    void ShowQuestionColour();
};

// The browse button of a project-name edit: a file dialog whose chosen file's name (without
// its folder) goes into the edit.
void AddProjectNameBrowse(QLineEdit *Edit);

} // namespace orvane
