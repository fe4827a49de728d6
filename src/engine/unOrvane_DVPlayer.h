// The DV player: the main thread's front of the DV terminal.
//
// It keeps up to three play requests (Current: last opened; Pending: being opened; NewRequest:
// the newest one waiting, which replaces any older waiting one), turns the terminal's posted
// messages into events on the main thread, and passes seeks, steps and output changes on.
// Open returns at once; TPlayerOpened follows through the message loop. Every terminal operation
// goes to the terminal's thread as a command, so no call here waits on the disk, except
// SetOutput, which waits for the output start (not for the frame it then reads).
#pragma once

#include "engine/PlayerPositionFeed.h"
#include "engine/unOrvane_DSF_Consts.h"
#include "engine/unOrvane_Terminal.h"
#include "engine/unOrvane_Timers.h"
#include "platform/desktop/message_loop.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace orvane {

struct TDVPlayerFileInfo {
    std::string FileName; // empty: no request
    TDVStandard Standard = stdPAL;
    int32_t Tag = 0; // the connection the file plays for, or -1
    int64_t Position = 0;
};

// The player's events, delivered at once on the main thread to the handlers of Events.
struct TPlayerOpened {
    int32_t Code = 0; // 0: opened; else the HRESULT of the failed open
    TDVPlayerFileInfo Request;
};
struct TPlayerClosed {
    int32_t Code = 0;
    TDVPlayerFileInfo Request;
};
struct TPlayerPosition {
    TDVPlayerFileInfo Request;
    int64_t Position = 0;
};
struct TPlayerOutputState {
    int32_t Code = 0; // an HRESULT of the output start; 1: the output was let go
};

inline constexpr uint8_t PLAYER_NONE = 0;
inline constexpr uint8_t PLAYER_IDLE = 1;
inline constexpr uint8_t PLAYER_OPENING = 2;
inline constexpr uint8_t PLAYER_READY = 3;

class TDVPlayer : public IDVStepper {
public:
    // The hidden window lives on Loop, which must run on the calling (main) thread.
    explicit TDVPlayer(MessageLoop &Loop);
    ~TDVPlayer() override;
    TDVPlayer(const TDVPlayer &) = delete;
    TDVPlayer &operator=(const TDVPlayer &) = delete;

    // TPlayerOpened, TPlayerClosed, TPlayerPosition and TPlayerOutputState. An exception
    // raised while a message is handled is logged; the message counts as handled.
    MessageHandlers Events;

    void Open(const std::string &FileName, TDVStandard Standard, int32_t Tag,
              const FilterPtr &DVOut, int64_t Position);
    void Close();

    // Seeks and steps act only while Active; they may run on the shuttle worker.
    void Seek(int32_t Flags, int64_t Position);
    void SeekFirst();
    void SeekLast();
    void SeekTimecode(int32_t H, int32_t M, int32_t S, int32_t F);
    void SeekFraction(int32_t Num, int32_t Den);
    void StepNext();
    void StepPrev() override;
    void StepBy(int32_t N) override;
    int32_t GetFraction(int32_t Scale, int64_t Position);
    int64_t GetPosition();
    uint8_t GetTerminalState();
    void SetTrackOnly(bool Value);
    int32_t SetOutput(const FilterPtr &DVOut);
    void SetRepeatLast(bool Value);
    TDVStandard CurrentStandard() override;

    HWND Window;
    uint8_t State = PLAYER_NONE;
    TDVPlayerFileInfo Current;
    TDVPlayerFileInfo Pending;
    TDVPlayerFileInfo NewRequest;
    FilterPtr Device;
    bool ClosePending = false;
    // Written by the capture page: false while the device serves a capture.
    std::atomic<bool> Active{true};

    // The terminal; shared so that a shuttle step in progress keeps it alive.
    std::shared_ptr<TDVTerminal> Terminal();
    // Every position the player reports, for the parts that follow the player themselves.
    IPlayerPositionSource &Positions() { return FPositions; }

private:
    void WndProc(const Message &M);
    void HandleMessage(const Message &M);
    void ProcessRequest();
    void DoClose();
    void CreateTerminal(TDVStandard Standard);
    void ReportPosition(const TDVPlayerFileInfo &Request, int64_t Position);

    MessageLoop &FLoop;
    mutable std::mutex FTerminalMutex;
    std::shared_ptr<TDVTerminal> FTerminal;
    std::atomic<TDVStandard> FCurrentStandard{stdPAL};
    std::deque<TDVPlayerFileInfo> FDeferredOpened;
    // Closes whose "closed" waits for the terminal to have stopped the output.
    std::deque<TDVPlayerFileInfo> FDeferredClosed;
    TPlayerPositionFeed FPositions;
};

} // namespace orvane
