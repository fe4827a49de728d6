/*
 * Implements the capture page's host interface by passing each request on to the window parts it
 * was given: the capture panel widgets, the options page, the timecode field, the status line, the
 * device source, the command runner and the settings store. Play-related requests go through
 * Playback(), so SetPlayback must be called before any of them. The save dialog keeps the last
 * confirmed name, which CaptureNameInputs hands to the capture naming. The dropped-frames warning
 * is remembered so that AskMakeSpecialAVI can hold its question until the user closes that
 * warning.
 */
#include "panel/CapturePageHostQt.h"

#include "capture/DVDeviceSource.h"
#include "connections/ConnectionList.h"
#include "engine/unOrvane_DVPlayer.h"
#include "panel/Contrast.h"
#include "panel/MainCmdParts.h"
#include "panel/fmProp.h"
#include "panel/pages/CapturePanel.h"
#include "panel/pages/ConnectionsPage.h"
#include "panel/pages/OptCapturePage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/unOrvane_RegUtils.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <cassert>
#include <filesystem>

namespace orvane {

// FParts is declared before FP, so FP can be bound from the moved-in parts.
TCapturePageHostQt::TCapturePageHostQt(TCaptureHostParts Parts)
    : FParts(std::move(Parts)), FP(FParts.Panel)
{
    // The dropped-frames label starts empty on the button colour, so nothing shows until a capture
    // reports a count.
    ClearDroppedFrames();
}

// Every play-related override comes through here; calling one before SetPlayback trips the assert
// in debug builds.
ICapturePlayback &TCapturePageHostQt::Playback()
{
    // Handed over right after playback is made, before anything can run.
    assert(FPlayback);
    return *FPlayback;
}

bool TCapturePageHostQt::RunSaveDialog()
{
    // Made at first use: a file dialog starts a watcher thread, which the window need not
    // carry until the user asks for a name.
    if (!sdCapFileName) {
        sdCapFileName =
            new QFileDialog(&FParts.Window, QStringLiteral("Choose DV AVI file for capture"));
        sdCapFileName->setObjectName(QStringLiteral("sdCapFileName"));
        sdCapFileName->setAcceptMode(QFileDialog::AcceptSave);
        sdCapFileName->setDefaultSuffix(QStringLiteral("avi"));
        sdCapFileName->setNameFilters(
            {QStringLiteral("DV AVI (*.avi)"), QStringLiteral("All files (*)")});
        // Never over an existing file: the naming numbers it instead, so no question is needed.
        sdCapFileName->setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    // Until a name was chosen the dialog opens where a capture would go; afterwards it stays
    // where the user last went.
    if (FDialogFileName.empty()) {
        // A folder typed on the options page is used only when it exists; the error_code overload
        // stops is_directory from throwing, and any error counts as not a folder, which falls back
        // to the user's video folder.
        const std::string folder = DefaultCaptureFolder(
            FParts.Options.edDefCapFolder->text().toStdString(), UserVideoFolder());
        std::error_code ec;
        sdCapFileName->setDirectory(QString::fromStdString(
            std::filesystem::is_directory(folder, ec) ? folder : UserVideoFolder()));
    }
    // Cancelling, or accepting with no file, leaves FDialogFileName as it was.
    if (sdCapFileName->exec() != QDialog::Accepted || sdCapFileName->selectedFiles().isEmpty())
        return false;
    FDialogFileName = sdCapFileName->selectedFiles().first().toStdString();
    return true;
}

void TCapturePageHostQt::SetStatus(TStatusKind Kind, const std::string &Text)
{
    FParts.Status.SetStatus(Kind, QString::fromStdString(Text));
}

bool TCapturePageHostQt::GetDVDevice(FilterPtr &Filter)
{
    // Cleared first so that a failed lookup never leaves an older filter behind; success needs
    // both a true result and a non-null filter.
    Filter = nullptr;
    return FParts.Devices.GetDVDevice(Filter) && Filter;
}

std::string TCapturePageHostQt::DeviceUID()
{
    return FParts.Devices.DeviceUID();
}

TCaptureNameInputs TCapturePageHostQt::CaptureNameInputs()
{
    // The confirmed dialog name stays empty until a "Save as" succeeds, which leaves the choice to
    // the folder and name from the options page.
    return {FDialogFileName, FParts.Options.edDefCapFolder->text().toStdString(),
            FParts.Options.edDefCapName->text().toStdString(), UserVideoFolder()};
}

void TCapturePageHostQt::ShowFileName(const std::string &FileName)
{
    FP.edPlayFileName->setText(QString::fromStdString(FileName));
    // Moving the cursor to 0 shows the start of a long path rather than its end.
    FP.edPlayFileName->setCursorPosition(0);
}

void TCapturePageHostQt::EnablePrepareButtons(bool Enabled)
{
    FP.buCapturePrepare->setEnabled(Enabled);
    FP.buCaptureSavePrepare->setEnabled(Enabled);
}

void TCapturePageHostQt::EnableCaptureButtons(bool Enabled)
{
    FP.buCapturePlay->setEnabled(Enabled);
    FP.buCaptureStop->setEnabled(Enabled);
}

void TCapturePageHostQt::SetCaptureButtonDown(int Which)
{
    FP.SetCaptureButtonDown(Which);
}

void TCapturePageHostQt::EnableCapturePlayPanel(bool Enabled)
{
    FP.paCapturePlay->setEnabled(Enabled);
}

void TCapturePageHostQt::ShowMode(bool Capture)
{
    FP.laMode->setText(Capture ? QStringLiteral("Capture") : QStringLiteral("Play"));
    QPalette pal = FP.laMode->palette();
    // In capture mode red is adjusted by ReadableText so it stays legible against the panel's
    // window colour; play mode uses the plain button text colour.
    pal.setColor(
        QPalette::WindowText,
        Capture ? ReadableText(QColor(Qt::red), FP.palette().color(QPalette::Window), FP.palette())
                : FP.palette().color(QPalette::ButtonText));
    FP.laMode->setPalette(pal);
}

void TCapturePageHostQt::PaintDropped(const QColor &Background)
{
    QPalette pal = FP.laCapDrop->palette();
    pal.setColor(QPalette::Window, Background);
    FP.laCapDrop->setPalette(pal);
}

void TCapturePageHostQt::ShowDroppedFrames(int32_t Count)
{
    FP.laCapDrop->setText(QString::number(Count));
    // A non-zero count gets the warning background, adjusted for the palette; zero shows "0" on
    // the button colour, unlike ClearDroppedFrames, which shows nothing.
    PaintDropped(Count != 0 ? ReadableBackground(DroppedColour(), FP.palette())
                            : FP.palette().color(QPalette::Button));
}

void TCapturePageHostQt::ClearDroppedFrames()
{
    FP.laCapDrop->setText(QString());
    PaintDropped(FP.palette().color(QPalette::Button));
}

void TCapturePageHostQt::ShowCaptureTimecode(const std::string &Text)
{
    // The DV field under the pages shows the captured time; its first position is the sign.
    QLineEdit *dv = FParts.Timecodes.edTimeCodeDV;
    std::string shown = Text;
    // Pads on the left to 12 characters, so an 11-character "00:01:02:03" becomes " 00:01:02:03"
    // with a blank sign. Longer text is shown unchanged.
    if (shown.size() < 12)
        shown.insert(0, 12 - shown.size(), ' ');
    dv->setText(QString::fromStdString(shown));
    // repaint draws the field at once instead of waiting for the event loop.
    dv->repaint();
}

void TCapturePageHostQt::WarnDroppedFrames(const std::string &Text)
{
    // Window-modal but not a nested loop: the capture's end goes on while the box is up.
    auto *box = new QMessageBox(QMessageBox::Warning, FParts.Window.windowTitle(),
                                QString::fromStdString(Text), QMessageBox::Ok, &FParts.Window);
    box->setObjectName(QStringLiteral("DroppedFramesWarning"));
    // The box deletes itself when closed, and the QPointer then reads null, so FDroppedWarning
    // only holds a live box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    FDroppedWarning = box;
}

void TCapturePageHostQt::ShowStatusImages(bool Ok)
{
    Playback().ShowStatusImages(Ok);
}

void TCapturePageHostQt::SelectOptionsPage()
{
    FParts.SelectOptionsPage();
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
    return Playback().IsPlayerReady();
}

// The player's close report then calls TCapturePage::AfterCaptureReleased.
void TCapturePageHostQt::StopPlayerForCapture()
{
    Playback().StopPlayerForCapture();
}

void TCapturePageHostQt::SwitchToPlay()
{
    Playback().SwitchToPlay();
}

void TCapturePageHostQt::SetPlayFile(const std::string &FileName, int32_t ConnID)
{
    ShowFileName(FileName);
    Playback().SetPlayFile(FileName, ConnID);
}

void TCapturePageHostQt::SetPlayerActive(bool Active)
{
    // With no player there is nothing to change.
    if (TDVPlayer *player = Playback().Player())
        player->Active = Active;
}

void TCapturePageHostQt::EnablePlayControls(bool Enabled)
{
    Playback().EnablePlayControls(Enabled);
    // The connection list is enabled and disabled together with the play controls.
    FParts.ConnectionList.setEnabled(Enabled);
}

void TCapturePageHostQt::DeselectExtConnection()
{
    Playback().Connections().DeselectExt();
}

void TCapturePageHostQt::RunCmdEvent(int ListID, int StartIndex)
{
    FParts.Cmd.RunCmdEvent(ListID, StartIndex);
}

bool TCapturePageHostQt::ResumeWaitingCmdList()
{
    // Returns false without acting when no command list is waiting; otherwise the waiting list
    // continues and true is returned.
    if (!FParts.Cmd.Lists().Pending())
        return false;
    FParts.Cmd.ResumeCmdRun();
    return true;
}

bool TCapturePageHostQt::CmdListWaiting()
{
    return FParts.Cmd.Lists().Pending();
}

void TCapturePageHostQt::AskMakeSpecialAVI(const std::string &FileName)
{
    // The warning comes first: the question opens once the user has closed it.
    if (FDroppedWarning && FDroppedWarning->isVisible()) {
        // Queued, so the question opens from the event loop once the warning's finished signal has
        // been handled. It is tied to the window, so the connection goes away with it. The lambda
        // keeps its own copy of the name.
        QObject::connect(
            FDroppedWarning, &QDialog::finished, &FParts.Window,
            [this, FileName] { FParts.AskMakeSpecialAVI(FileName); }, Qt::QueuedConnection);
        return;
    }
    FParts.AskMakeSpecialAVI(FileName);
}

} // namespace orvane
