// The sync engine driving the real DV player on the virtual deck: the player's position
// reports come back through the message loop and reach the DV time, as in the window.
#include "connections/DVPlayerSyncAdapter.h"
#include "platform/dv/virtual_device.h"
#include "platform/media/media_fixtures.h"
#include "sync_fakes.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace orvane::testing;

// Builds a PAL type-2 AVI once per suite with ffmpeg and plays it in a TDVPlayer on a virtual
// deck. The player is wired through TDVPlayerSyncAdapter into TTimecodes and TSyncEngine, and both
// share one queued message loop. Report advances the jump clock by 40 ms per report, so steady
// reports are timely. Settle then pumps the loop until the player answers with a position report.
constexpr RefTime FT = 400000;

class SyncPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without ffmpeg, file_ stays empty and SetUp skips every test.
        if (!HaveFfmpeg())
            return;
        dir_ = new TempDir();
        const std::string raw = dir_->File("a.dv");
        // file_ is set only when the raw DV was made, so a failed conversion also skips.
        if (MakeRawDv(raw, true, 1)) {
            file_ = dir_->File("a.avi");
            MakeType2(raw, file_);
        }
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override
    {
        if (file_.empty())
            GTEST_SKIP() << "ffmpeg is needed for the fixtures";
        deck_ = dv::VirtualDevice::Create("test", {}, "", "");
        deck_->SetPaced(false);
        device_ = deck_->CreateFilter();
        // Both handlers are registered before Open, so the open's own position report is counted
        // in reports_.
        player_->Events.On<TPlayerOpened>(
            [this](const TPlayerOpened &e) { opened_ = e.Code == 0; });
        // The window passes each position report to the DV time.
        player_->Events.On<TPlayerPosition>([this](const TPlayerPosition &e) {
            ++reports_;
            tc_.SetTimecode(tcDV, e.Position);
        });
        player_->Open(file_, stdPAL, 7, device_, 0);
        ASSERT_TRUE(loop_.RunUntil([this] { return opened_; }));
        Settle(0); // the open's own position report
    }

    // Waits for the position report of what the player was asked since Before reports, then
    // lets anything still queued run.
    void Settle(int Before = -1)
    {
        if (Before >= 0) {
            EXPECT_TRUE(loop_.RunUntil([&] { return reports_ > Before; }));
        }
        // The predicate is never true, so this just runs the loop for 20 ms and lets the posted
        // timecode updates be handled.
        loop_.RunUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    void Report(TConnectionInfo &Info, int64_t Frame, bool Moves)
    {
        const int before = reports_;
        clock_.Advance(40);
        engine_.Receive(Info, "", Frame * FT, 0);
        // A report that leaves the player still makes no position report, so waiting for one would
        // fail. It only drains the loop.
        Settle(Moves ? before : -1);
    }

    static inline TempDir *dir_ = nullptr;
    static inline std::string file_;
    QueuedMessageLoop loop_;
    std::shared_ptr<dv::VirtualDevice> deck_;
    FilterPtr device_;
    std::unique_ptr<TDVPlayer> player_ = std::make_unique<TDVPlayer>(loop_);
    bool opened_ = false;
    int reports_ = 0;

    JumpClock clock_;
    TDVPlayerSyncAdapter adapter_{*player_, [this] { return player_->State == PLAYER_READY; },
                                  [] { return stdPAL; }};
    FakeView view_;
    FakeLinkedHost host_;
    TLinkedProjectFile linked_{host_};
    TTimecodes tc_{adapter_, view_, linked_};
    FakeConnections conns_{clock_};
    // Unlike SyncEngineTest, each posted update is applied to the timecodes at once.
    HWND window_ = loop_.CreateWindow([this](const Message &M) {
        if (const auto *update = M.As<TUpdateTimecode>())
            tc_.WMUpdateTimecode(*update);
    });
    TSyncEngine engine_{adapter_, tc_, conns_, clock_, window_};
};

TEST_F(SyncPlayerTest, PlayStepsLeadsAndStopsTheRealPlayer)
{
    view_.timecodes = &tc_;
    conns_.engine = &engine_;
    engine_.Params = {3, 2, 0};
    engine_.RewindSkipDone = true;
    TConnectionInfo &info = conns_.Add(7);
    conns_.Select(info);
    int before = reports_;
    tc_.SetShift(true, 2 * FT);
    // Locking the shift seeks the player to it, which sends the report awaited here.
    Settle(before);
    ASSERT_EQ(tc_.DVTime, 2 * FT);

    before = reports_;
    engine_.NewSegment(info, 4 * FT, 0, 1.0);
    Settle(before);
    EXPECT_EQ(tc_.DVTime, 6 * FT);
    const struct {
        int64_t frame;
        RefTime dv;
    } steps[] = {{0, 6 * FT}, {1, 7 * FT}, {2, 11 * FT}, {3, 12 * FT}, {4, 13 * FT}};
    for (const auto &step : steps) {
        Report(info, step.frame, step.frame > 0);
        EXPECT_EQ(tc_.DVTime, step.dv) << step.frame;
        EXPECT_EQ(player_->GetPosition(), step.dv) << step.frame;
    }
    // Silence: the lead is taken back.
    before = reports_;
    clock_.Advance(80);
    Settle(before);
    // The stop takes back the 3-frame lead, 13 - 3 = 10. The Ext time stays at segment start plus
    // frame 4, so 8.
    EXPECT_EQ(tc_.DVTime, 10 * FT);
    EXPECT_FALSE(info.ExtPlaying);
    EXPECT_EQ(tc_.ExtTime, 8 * FT);
}

} // namespace
} // namespace orvane
