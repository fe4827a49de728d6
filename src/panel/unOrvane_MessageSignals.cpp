/*
 * Turns the player's callbacks and the engine's window messages into Qt signals. The constructor
 * registers TDVPlayerFileInfo and creates a message-loop window whose messages all go to Dispatch;
 * the destructor destroys that window. BindPlayer points the player's five callbacks at this
 * object's signals, and UnbindPlayer sets them back to null, so it must run before this object
 * goes while the player can still report.
 */
#include "panel/unOrvane_MessageSignals.h"

#include "engine/unOrvane_DSF_Consts.h"
#include "engine/unOrvane_DSF_Util.h"

namespace orvane {

TMessageSignals::TMessageSignals(MessageLoop &Loop, QObject *Parent) : QObject(Parent), FLoop(Loop)
{
    // Registering the type lets TDVPlayerFileInfo travel through queued signal connections.
    qRegisterMetaType<TDVPlayerFileInfo>();
    FWindow = FLoop.CreateWindow(
        [this](uint32_t Msg, WPARAM wParam, LPARAM lParam) { Dispatch(Msg, wParam, lParam); });
}

TMessageSignals::~TMessageSignals()
{
    FLoop.DestroyWindow(FWindow);
}

void TMessageSignals::BindPlayer(TDVPlayer &Player)
{
    Player.OnOpened = [this](int32_t Code, TDVPlayerFileInfo Request) {
        emit PlayerOpened(Code, Request);
    };
    Player.OnClosed = [this](int32_t Code, TDVPlayerFileInfo Request) {
        emit PlayerClosed(Code, Request);
    };
    Player.OnPosition = [this](TDVPlayerFileInfo Request, int64_t Position) {
        emit PlayerPosition(Request, Position);
    };
    Player.OnOutputState = [this](int32_t Code) { emit PlayerOutputState(Code); };
    Player.OnException = [this](const std::exception &e) {
        emit PlayerException(QString::fromUtf8(e.what()));
    };
}

void TMessageSignals::UnbindPlayer(TDVPlayer &Player)
{
    Player.OnOpened = nullptr;
    Player.OnClosed = nullptr;
    Player.OnPosition = nullptr;
    Player.OnOutputState = nullptr;
    Player.OnException = nullptr;
}

void TMessageSignals::Dispatch(uint32_t Msg, WPARAM wParam, LPARAM lParam)
{
    // Joins wParam and lParam into one 64-bit time; it is evaluated only for the two timecode
    // messages.
    const auto time = [&] { return MakeInt64(wParam, uint64_t(lParam)); };
    switch (Msg) {
    case WM_UPDATETIMECODE:
        emit UpdateTimecode(int(wParam));
        break;
    case WM_CAPTUREPREPARED:
        emit CapturePrepared(qint32(uint32_t(wParam)));
        break;
    // wParam's low 32 bits are read as a signed count. In lParam, bit 0 is the flag and the high
    // 32 bits are the fault. For example, lParam 0x0000000500000001 gives true and fault 5.
    case WM_CAPTUREFINISHED:
        emit CaptureFinished(qint32(uint32_t(wParam)), (uint64_t(lParam) & 1) != 0,
                             qint32(uint32_t(uint64_t(lParam) >> 32)));
        break;
    case WM_DROPPEDFRAMES:
        emit DroppedFrames(qint32(uint32_t(wParam)), (uint64_t(lParam) & 1) != 0);
        break;
    case WM_CAPTURETIMECODEPAL:
        emit CaptureTimecode(stdPAL, time());
        break;
    case WM_CAPTURETIMECODENTSC:
        emit CaptureTimecode(stdNTSC, time());
        break;
    case WM_AVIGENPROGRESS:
        emit AviGenProgress(qint32(uint32_t(wParam)));
        break;
    case WM_AVIGENDONE:
        // Any non-zero wParam counts as true.
        emit AviGenDone(wParam != 0);
        break;
    // Other messages are ignored.
    default:
        break;
    }
}

} // namespace orvane
