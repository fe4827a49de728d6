/*
 * Adapts the capture page's host calls to the Qt main window and the capture panel: each method
 * forwards to a widget, to the window's play UI, core or command lists, or to the General registry
 * section. Two things are kept here: the capture file dialog, made once and reused, with the last
 * name it returned, and the dropped-frames warning box, by which AskMakeSpecialAVI delays its
 * question until the warning is closed.
 */
#include "panel/CapturePageHost.h"

#include "panel/pages/CapturePanel.h"
#include "panel/pages/ConnectionsPage.h"
#include "panel/pages/OptCapturePage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/unOrvane_Main.h"
#include "panel/unOrvane_Main_Cmd.h"
#include "panel/unOrvane_RegUtils.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace orvane {

TCapturePageHostQt::TCapturePageHostQt(TfmProp &Window, TCapturePanel &Panel) : W(Window), P(Panel)
{
    // The dropped-frames label starts blank on the button colour.
    ClearDroppedFrames();
}

bool TCapturePageHostQt::RunSaveDialog()
{
    // Made at first use: a file dialog starts a watcher thread, which the window need not
    // carry until the user asks for a name.
    if (!sdCapFileName) {
        sdCapFileName = new QFileDialog(&W, QStringLiteral("Choose DV AVI file for capture"));
        sdCapFileName->setObjectName(QStringLiteral("sdCapFileName"));
        sdCapFileName->setAcceptMode(QFileDialog::AcceptSave);
        sdCapFileName->setDefaultSuffix(QStringLiteral("avi"));
        sdCapFileName->setNameFilters(
            {QStringLiteral("DV AVI (*.avi)"), QStringLiteral("All files (*)")});
        // Never over an existing file: the naming numbers it instead, so no question is needed.
        sdCapFileName->setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    // A cancel or an empty selection keeps the name from the previous choice.
    if (sdCapFileName->exec() != QDialog::Accepted || sdCapFileName->selectedFiles().isEmpty())
        return false;
    // Kept for CaptureNameInputs, which passes it along with the options page's folder and name
    // edits and the user's video folder.
    FDialogFileName = sdCapFileName->selectedFiles().first().toStdString();
    return true;
}

void TCapturePageHostQt::SetStatus(TStatusKind Kind, const std::string &Text)
{
    W.SetStatus(Kind, QString::fromStdString(Text));
}

bool TCapturePageHostQt::GetDVDevice(FilterPtr &Filter)
{
    return W.GetDVDevice(Filter);
}

std::string TCapturePageHostQt::DeviceUID()
{
    return W.DVDeviceSource() ? W.DVDeviceSource()->DeviceUID() : std::string();
}

TCaptureNameInputs TCapturePageHostQt::CaptureNameInputs()
{
    return {FDialogFileName, W.tsOptCature->edDefCapFolder->text().toStdString(),
            W.tsOptCature->edDefCapName->text().toStdString(), UserVideoFolder()};
}

void TCapturePageHostQt::ShowFileName(const std::string &FileName)
{
    P.edPlayFileName->setText(QString::fromStdString(FileName));
    // Cursor at 0 shows the start of a long path.
    P.edPlayFileName->setCursorPosition(0);
}

void TCapturePageHostQt::EnablePrepareButtons(bool Enabled)
{
    P.buCapturePrepare->setEnabled(Enabled);
    P.buCaptureSavePrepare->setEnabled(Enabled);
}

void TCapturePageHostQt::EnableCaptureButtons(bool Enabled)
{
    P.buCapturePlay->setEnabled(Enabled);
    P.buCaptureStop->setEnabled(Enabled);
}

void TCapturePageHostQt::SetCaptureButtonDown(int Which)
{
    P.SetCaptureButtonDown(Which);
}

void TCapturePageHostQt::EnableCapturePlayPanel(bool Enabled)
{
    P.paCapturePlay->setEnabled(Enabled);
}

void TCapturePageHostQt::ShowMode(bool Capture)
{
    P.laMode->setText(Capture ? QStringLiteral("Capture") : QStringLiteral("Play"));
    QPalette pal = P.laMode->palette();
    // Red text in capture mode; the panel's button text colour in play mode.
    pal.setColor(QPalette::WindowText,
                 Capture ? QColor(Qt::red) : P.palette().color(QPalette::ButtonText));
    P.laMode->setPalette(pal);
}

void TCapturePageHostQt::PaintDropped(const QColor &Background)
{
    QPalette pal = P.laCapDrop->palette();
    pal.setColor(QPalette::Window, Background);
    P.laCapDrop->setPalette(pal);
}

void TCapturePageHostQt::ShowDroppedFrames(int32_t Count)
{
    P.laCapDrop->setText(QString::number(Count));
    // Any non-zero count gets DroppedColour; zero returns to the button colour.
    PaintDropped(Count != 0 ? DroppedColour() : P.palette().color(QPalette::Button));
}

void TCapturePageHostQt::ClearDroppedFrames()
{
    P.laCapDrop->setText(QString());
    PaintDropped(P.palette().color(QPalette::Button));
}

void TCapturePageHostQt::ShowCaptureTimecode(const std::string &Text)
{
    // The DV field under the pages shows the captured time; its first position is the sign.
    if (!W.paTimeCodes)
        return;
    QLineEdit *dv = W.paTimeCodes->edTimeCodeDV;
    std::string shown = Text;
    // Shorter texts are padded on the left to 12 characters, so an 11-character text gets one
    // leading space; longer ones stay as they are.
    if (shown.size() < 12)
        shown.insert(0, 12 - shown.size(), ' ');
    dv->setText(QString::fromStdString(shown));
    // Painted at once rather than on a later pass of the event loop.
    dv->repaint();
}

void TCapturePageHostQt::WarnDroppedFrames(const std::string &Text)
{
    // Window-modal but not a nested loop: the capture's end goes on while the box is up.
    auto *box = new QMessageBox(QMessageBox::Warning, W.windowTitle(), QString::fromStdString(Text),
                                QMessageBox::Ok, &W);
    box->setObjectName(QStringLiteral("DroppedFramesWarning"));
    // The box deletes itself when closed; open() returns at once.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    // Remembered so that AskMakeSpecialAVI can wait for this box.
    FDroppedWarning = box;
}

void TCapturePageHostQt::ShowStatusImages(bool Ok)
{
    W.PlayUI().ShowStatusImages(Ok);
}

void TCapturePageHostQt::SelectOptionsPage()
{
    W.SelectPage(3);
}

void TCapturePageHostQt::WriteSetting(const std::string &Name, const std::string &Value)
{
    RegWriteString(reg::General, Name, Value);
}

std::string TCapturePageHostQt::ReadSetting(const std::string &Name)
{
    return RegReadString(reg::General, Name, "");
}

bool TCapturePageHostQt::IsPlayerReady()
{
    return static_cast<TMainHooks &>(W).IsPlayerReady();
}

// The player's close report then calls TCapturePage::AfterCaptureReleased.
void TCapturePageHostQt::StopPlayerForCapture()
{
    W.PlayUI().StopPlayerForCapture();
}

void TCapturePageHostQt::SwitchToPlay()
{
    W.PlayUI().Play().SwitchToPlay();
}

void TCapturePageHostQt::SetPlayFile(const std::string &FileName, int32_t ConnID)
{
    ShowFileName(FileName);
    W.PlayUI().Play().SetPlayFile(FileName, ConnID);
}

void TCapturePageHostQt::SetPlayerActive(bool Active)
{
    // With no player nothing is set.
    if (TDVPlayer *player = W.Core().Player())
        player->Active = Active;
}

void TCapturePageHostQt::EnablePlayControls(bool Enabled)
{
    W.PlayUI().EnablePlayControls(Enabled);
    // The connections page may not exist; then only the play controls change.
    if (W.tsConn)
        W.tsConn->VST->setEnabled(Enabled);
}

void TCapturePageHostQt::DeselectExtConnection()
{
    W.Core().Host().List().DeselectExt();
}

void TCapturePageHostQt::RunCmdEvent(int ListID, int StartIndex)
{
    static_cast<TMainHooks &>(W).RunCmdEvent(ListID, StartIndex);
}

bool TCapturePageHostQt::ResumeWaitingCmdList()
{
    // False tells the caller that no list was waiting, so nothing was resumed.
    if (!W.CmdParts().Lists().Pending())
        return false;
    W.CmdParts().ResumeCmdRun();
    return true;
}

bool TCapturePageHostQt::CmdListWaiting()
{
    return W.CmdParts().Lists().Pending();
}

void TCapturePageHostQt::AskMakeSpecialAVI(const std::string &FileName)
{
    // The warning comes first: the question opens once the user has closed it.
    if (FDroppedWarning && FDroppedWarning->isVisible()) {
        // Queued, so the question opens from the event loop after the warning's finished signal
        // has been handled; W is the connection's context and FileName is captured by value.
        QObject::connect(
            FDroppedWarning, &QDialog::finished, &W,
            [this, FileName] { W.AskMakeSpecialAVI(FileName); }, Qt::QueuedConnection);
        return;
    }
    // With no warning up, the question opens at once.
    W.AskMakeSpecialAVI(FileName);
}

} // namespace orvane
