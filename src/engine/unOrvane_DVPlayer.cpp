#include "engine/unOrvane_DVPlayer.h"

#include "engine/WindowMessages.h"
#include "platform/logging/log.h"

namespace orvane {

namespace {
// The same-file "opened" event goes through the loop like every other result.
struct TPlayerReopenedMsg {
    static constexpr uint32_t Msg = WM_USER + 200;
    int64_t Position = -1; // where the move left the terminal; -1: not known
};
// "Closed" goes through the terminal too, behind the output stop: whoever a close wakes (a
// capture that claims the same device) finds the device let go.
struct TPlayerClosedMsg {
    static constexpr uint32_t Msg = WM_USER + 201;
};
} // namespace

TDVPlayer::TDVPlayer(MessageLoop &Loop) : FLoop(Loop)
{
    Window = FLoop.CreateWindow([this](const Message &M) { WndProc(M); });
    Active = true;
    ClosePending = false;
    CreateTerminal(Pending.Standard);
    State = PLAYER_IDLE;
}

TDVPlayer::~TDVPlayer()
{
    if (State == PLAYER_OPENING)
        ClosePending = true;
    FLoop.DestroyWindow(Window);
    std::shared_ptr<TDVTerminal> terminal;
    {
        std::lock_guard<std::mutex> l(FTerminalMutex);
        terminal.swap(FTerminal);
    }
    // Whatever the state, the terminal thread ends with the player.
    if (terminal)
        terminal->Finish();
}

std::shared_ptr<TDVTerminal> TDVPlayer::Terminal()
{
    std::lock_guard<std::mutex> l(FTerminalMutex);
    return FTerminal;
}

void TDVPlayer::CreateTerminal(TDVStandard Standard)
{
    auto terminal = std::make_shared<TDVTerminal>(Window, Standard);
    std::lock_guard<std::mutex> l(FTerminalMutex);
    FTerminal = std::move(terminal);
}

void TDVPlayer::Open(const std::string &FileName, TDVStandard Standard, int32_t Tag,
                     const FilterPtr &DVOut, int64_t Position)
{
    NewRequest = TDVPlayerFileInfo{FileName, Standard, Tag, Position};
    Device = DVOut;
    if (Active)
        ProcessRequest();
}

void TDVPlayer::ProcessRequest()
{
    if (State == PLAYER_OPENING)
        return;
    if (State == PLAYER_NONE) {
        CreateTerminal(NewRequest.Standard);
        State = PLAYER_IDLE;
    }
    std::shared_ptr<TDVTerminal> terminal = Terminal();
    if (NewRequest.FileName == Current.FileName && terminal->FLoaded) {
        State = PLAYER_OPENING;
        Current = NewRequest;
        FCurrentStandard = Current.Standard;
        NewRequest.FileName.clear();
        Seek(AM_SEEKING_AbsolutePositioning, Current.Position);
        terminal->PostStartOutput(Device, true);
        State = PLAYER_READY;
        FDeferredOpened.push_back(Current);
        // Through the terminal, behind the seek: "opened" then finds the player on the new
        // position, and no report of the move comes after it.
        if (!terminal->PostNotify(
                [](int64_t Position) { return Message::Of(TPlayerReopenedMsg{Position}); }))
            PostMessage(Window, TPlayerReopenedMsg{}); // the terminal is finishing
        return;
    }
    State = PLAYER_OPENING;
    Pending = NewRequest;
    NewRequest.FileName.clear();
    terminal->PostOpenFile(Pending.FileName, Pending.Position, Pending.Standard);
    // After the open, which starts the output itself when it can.
    terminal->PostStartOutput(Device, true);
}

void TDVPlayer::Close()
{
    NewRequest.FileName.clear();
    // An "opened" of a reposition still on its way belongs to the file closed now.
    FDeferredOpened.clear();
    ClosePending = false;
    DoClose();
}

void TDVPlayer::DoClose()
{
    switch (State) {
    case PLAYER_IDLE:
        Events.Deliver(TPlayerClosed{0, Current});
        break;
    case PLAYER_OPENING:
        ClosePending = true;
        break;
    case PLAYER_READY: {
        std::shared_ptr<TDVTerminal> terminal = Terminal();
        terminal->PostCloseInput();
        terminal->PostStopOutput();
        FDeferredClosed.push_back(Current);
        if (!terminal->PostNotify(Message::Of(TPlayerClosedMsg{})))
            PostMessage(Window, TPlayerClosedMsg{}); // the terminal is finishing
        break;
    }
    default:
        break;
    }
}

void TDVPlayer::WndProc(const Message &M)
{
    try {
        HandleMessage(M);
    } catch (const std::exception &) {
        logging::CurrentException(logging::Category("player"),
                                  "message " + std::to_string(M.Msg()));
    }
}

void TDVPlayer::ReportPosition(const TDVPlayerFileInfo &Request, int64_t Position)
{
    Events.Deliver(TPlayerPosition{Request, Position});
    FPositions.Publish(Position);
}

void TDVPlayer::HandleMessage(const Message &M)
{
    if (const auto *opened = M.As<TTermOpened>()) {
        const int32_t result = opened->Result;
        Current = Pending;
        FCurrentStandard = Current.Standard;
        Pending.FileName.clear();
        State = result == 0 ? PLAYER_READY : PLAYER_IDLE;
        if (ClosePending) {
            ClosePending = false;
            DoClose();
            return;
        }
        if (!NewRequest.FileName.empty()) {
            ProcessRequest();
            return;
        }
        Events.Deliver(TPlayerOpened{result, Current});
        // After a successful open the terminal already stands on the start frame. Its position
        // as the message carries it, not as it stands now: a handler of "opened" may have moved
        // the player on, and the report of that move is still on its way.
        ReportPosition(Current, result == 0 ? opened->Position : 0);
    } else if (const auto *moved = M.As<TTermPosition>()) {
        if (State == PLAYER_READY)
            ReportPosition(Current, moved->Position);
    } else if (M.As<TTermEnded>()) {
        State = PLAYER_NONE;
        std::shared_ptr<TDVTerminal> ended;
        {
            std::lock_guard<std::mutex> l(FTerminalMutex);
            ended.swap(FTerminal);
        }
        ended.reset();
        if (!NewRequest.FileName.empty())
            ProcessRequest();
        else
            Events.Deliver(TPlayerClosed{0, Current});
    } else if (const auto *output = M.As<TTermOutput>()) {
        Events.Deliver(TPlayerOutputState{output->Result});
    } else if (const auto *reopened = M.As<TPlayerReopenedMsg>()) {
        if (!FDeferredOpened.empty()) {
            TDVPlayerFileInfo request = FDeferredOpened.front();
            FDeferredOpened.pop_front();
            const int64_t position = reopened->Position;
            Events.Deliver(TPlayerOpened{0, request});
            // As after an open: the real position, also when the move clamped it or found the
            // player already there (then the terminal reports nothing).
            if (State == PLAYER_READY)
                ReportPosition(request, position >= 0 ? position : GetPosition());
        }
    } else if (M.As<TPlayerClosedMsg>()) {
        if (!FDeferredClosed.empty()) {
            TDVPlayerFileInfo request = FDeferredClosed.front();
            FDeferredClosed.pop_front();
            Events.Deliver(TPlayerClosed{0, request});
            Events.Deliver(TPlayerOutputState{1});
        }
    }
}

void TDVPlayer::Seek(int32_t Flags, int64_t Position)
{
    if (!Active)
        return;
    if (auto t = Terminal())
        t->PostSetPosition(Position, static_cast<uint32_t>(Flags));
}

void TDVPlayer::SeekFirst()
{
    if (!Active)
        return;
    if (auto t = Terminal())
        t->PostSeekFirst();
}

void TDVPlayer::SeekLast()
{
    if (!Active)
        return;
    if (auto t = Terminal())
        t->PostSeekLast();
}

void TDVPlayer::SeekTimecode(int32_t H, int32_t M, int32_t S, int32_t F)
{
    if (!Active)
        return;
    if (auto t = Terminal())
        t->PostSeekTimecode(H, M, S, F);
}

void TDVPlayer::SeekFraction(int32_t Num, int32_t Den)
{
    if (!Active)
        return;
    if (auto t = Terminal())
        t->PostSeekFraction(Num, Den);
}

void TDVPlayer::StepNext()
{
    StepBy(1);
}

void TDVPlayer::StepPrev()
{
    StepBy(-1);
}

void TDVPlayer::StepBy(int32_t N)
{
    if (!Active)
        return;
    if (auto t = Terminal())
        t->PostStepBy(N);
}

int32_t TDVPlayer::GetFraction(int32_t Scale, int64_t Position)
{
    if (!Active)
        return 0;
    auto t = Terminal();
    return t ? t->GetFraction(Scale, Position) : 0;
}

int64_t TDVPlayer::GetPosition()
{
    auto t = Terminal();
    return State == PLAYER_READY && t ? t->FPosition.load() : 0;
}

uint8_t TDVPlayer::GetTerminalState()
{
    auto t = Terminal();
    return State == PLAYER_READY && t ? t->FState.load() : 2;
}

void TDVPlayer::SetTrackOnly(bool Value)
{
    if (auto t = Terminal())
        t->FTrackOnly = Value;
}

int32_t TDVPlayer::SetOutput(const FilterPtr &DVOut)
{
    Device = DVOut;
    auto t = Terminal();
    return t ? t->StartOutputAndWait(DVOut) : E_UNEXPECTED;
}

void TDVPlayer::SetRepeatLast(bool Value)
{
    if (auto t = Terminal())
        t->PostSetRepeatLast(Value);
}

TDVStandard TDVPlayer::CurrentStandard()
{
    return FCurrentStandard.load();
}

} // namespace orvane
