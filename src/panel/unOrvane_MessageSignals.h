// Typed Qt signals for the widgets, from the DV player's events and from the messages that the
// capture, the special-AVI generator and the sync engine post to the main window. Its Window is
// the main window's message target; every signal is emitted on the loop's (main) thread.
#pragma once

#include "engine/unOrvane_DVPlayer.h"
#include "platform/desktop/message_loop.h"

#include <QObject>

Q_DECLARE_METATYPE(orvane::TDVPlayerFileInfo)

namespace orvane {

class TMessageSignals : public QObject {
    Q_OBJECT
public:
    explicit TMessageSignals(MessageLoop &Loop, QObject *Parent = nullptr);
    ~TMessageSignals() override;

    // The target that capture, generator and sync engine post to.
    HWND Window() const { return FWindow; }

    // Routes the player's events to the player signals; Unbind stops them at once.
    void BindPlayer(TDVPlayer &Player);
    static void UnbindPlayer(TDVPlayer &Player);

    // Emits the signal of one posted message; unknown messages are ignored.
    void Dispatch(uint32_t Msg, WPARAM wParam, LPARAM lParam);

signals:
    void PlayerOpened(int Code, const orvane::TDVPlayerFileInfo &Request);
    void PlayerClosed(int Code, const orvane::TDVPlayerFileInfo &Request);
    void PlayerPosition(const orvane::TDVPlayerFileInfo &Request, qint64 Position);
    void PlayerOutputState(int Code);
    void PlayerException(const QString &What);

    void UpdateTimecode(int Kind);       // a TTimecodeKind
    void CapturePrepared(qint32 Result); // 0: ready
    // Fault: what ended the capture by itself (0 when it was finished).
    void CaptureFinished(qint32 Dropped, bool Captured, qint32 Fault);
    void DroppedFrames(qint32 Count, bool DiskTooSlow);
    void CaptureTimecode(int Standard, qint64 Time); // stdPAL or stdNTSC
    void AviGenProgress(qint32 Progress);
    void AviGenDone(bool Generated);

private:
    MessageLoop &FLoop;
    HWND FWindow;
};

} // namespace orvane
