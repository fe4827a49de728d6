// The options tab "Special AVI file": the special AVI generator's controls. The page is the
// view of the window's TAVIGenPage, to which every event goes; the window binds the two, the
// pattern edit of the "General" tab, the status line and the question dialog.
#pragma once

#include "panel/AVIGenPage.h"

#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QFileDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace orvane {

class TfmAskForSpecAVI;

class TOptAVIGenPage : public QWidget, public IAVIGenView {
public:
    explicit TOptAVIGenPage(QWidget *Parent = nullptr);

    // Events go to Logic; Pattern is edDefSpAviName, Status the window's status line, Ask the
    // question dialog.
    void Bind(TAVIGenPage &Logic, QLineEdit *Pattern,
              std::function<void(TStatusKind, const QString &)> Status, TfmAskForSpecAVI *Ask);

    QLineEdit *edAVIGenTime;
    QComboBox *cbAVIGenFPS;
    QPushButton *buAVIGenRecentPlay;
    QPushButton *buAVIGenRecentCapture;
    QPushButton *buAVIGenOpen;
    QLineEdit *edAVIGenProjectName;
    QLineEdit *edAVIGenDVAVI;
    QPushButton *buAVIGenMake;
    QToolButton *buAVIGenBreak;
    QProgressBar *pbAVIGen;
    // Made at their first use.
    QFileDialog *SaveDialog();
    QFileDialog *OpenDialog();

    // IAVIGenView
    void SetStatus(TStatusKind Kind, const std::string &Text) override;
    std::string TimeText() override;
    void SetTimeText(const std::string &Text) override;
    int FPSIndex() override;
    void SetFPSIndex(int Index) override;
    std::string DVAVIText() override;
    void SetDVAVIText(const std::string &Text) override;
    std::string ProjectName() override;
    void SetProjectName(const std::string &Text) override;
    std::string Pattern() override;
    bool RunSaveDialog(std::string &FileName, const std::string &Folder) override;
    bool RunOpenDialog(std::string &FileName) override;
    bool AskForSpecAVI(std::string &ProjectName) override;
    void SetGenerating(bool Generating) override;
    void SetProgress(int Position) override;

private:
    TAVIGenPage *FLogic = nullptr;
    QLineEdit *FPattern = nullptr;
    std::function<void(TStatusKind, const QString &)> FStatus;
    TfmAskForSpecAVI *FAsk = nullptr;
    QFileDialog *sdAVIGen = nullptr;
    QFileDialog *odAVIGen = nullptr;
};

} // namespace orvane
