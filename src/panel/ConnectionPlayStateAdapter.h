// The play state as the connections see it (IConnectionPlayState), over the small interface
// IMainPlayState, which playback implements.
//
// Main thread only.
#pragma once

#include "connections/ConnectionsHost.h"

#include <string>

namespace orvane {

// What the connections read of the play state and ask of it.
class IMainPlayState {
public:
    virtual bool IsPlayerReady() = 0;
    virtual TDVStandard PlayStandard() = 0;
    virtual std::string PlayFile() = 0;
    // Opens the connection's DV file for playing (the player reports "opened" as usual).
    virtual void PlayConnectionFile(const TConnectionInfo &Info) = 0;

protected:
    ~IMainPlayState() = default;
};

class TConnectionPlayStateAdapter final : public IConnectionPlayState {
public:
    explicit TConnectionPlayStateAdapter(IMainPlayState &State) : FState(&State) {}
    void SetState(IMainPlayState &State) { FState = &State; }

    bool IsPlayerReady() override { return FState->IsPlayerReady(); }
    TDVStandard PlayStandard() override { return FState->PlayStandard(); }
    std::string PlayFile() override { return FState->PlayFile(); }
    void PlayConnectionFile(const TConnectionInfo &Info) override
    {
        FState->PlayConnectionFile(Info);
    }

private:
    IMainPlayState *FState;
};

} // namespace orvane
