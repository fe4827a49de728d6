// The sync engine's and the timecodes' view of the DV player: its seeks, steps and position,
// with the readiness and standard of the window's play state.
#pragma once

#include "connections/SyncPlayer.h"
#include "engine/unOrvane_DVPlayer.h"

#include <functional>

namespace orvane {

class TDVPlayerSyncAdapter : public ISyncPlayer {
public:
    // IsReady and Standard answer from the play state, which the window owns.
    TDVPlayerSyncAdapter(TDVPlayer &Player, std::function<bool()> IsReady,
                         std::function<TDVStandard()> Standard)
        : FPlayer(Player), FIsReady(std::move(IsReady)), FStandard(std::move(Standard))
    {
    }

    bool IsPlayerReady() override { return FIsReady(); }
    TDVStandard PlayStandard() override { return FStandard(); }
    void Seek(int32_t Flags, RefTime Position) override { FPlayer.Seek(Flags, Position); }
    void StepNext() override { FPlayer.StepNext(); }
    void StepBy(int32_t N) override { FPlayer.StepBy(N); }
    void SeekTimecode(int32_t H, int32_t M, int32_t S, int32_t F) override
    {
        FPlayer.SeekTimecode(H, M, S, F);
    }
    RefTime GetPosition() override { return FPlayer.GetPosition(); }

private:
    TDVPlayer &FPlayer;
    std::function<bool()> FIsReady;
    std::function<TDVStandard()> FStandard;
};

} // namespace orvane
