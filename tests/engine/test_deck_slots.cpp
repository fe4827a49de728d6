// The player on a real DV AVI file, showing on the paced virtual deck that publishes every
// frame, as the program runs it: a seek or step an editor's Receive makes reaches the deck at
// its next free slot by itself, a frame asked for while the deck is busy is replaced by a newer
// one, and frames reach the deck in the order they were asked for. What the deck shows is read
// from its record and from the file it publishes, by the frames' own timecodes.
#include "engine/unOrvane_DVPlayer.h"
#include "engine/unOrvane_Timers.h"
#include "platform/dv/virtual_device.h"
#include "platform/graph/filter_graph.h"
#include "platform/media/media_fixtures.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr int64_t FT = 400000;

class DeckSlotsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!orvane::testing::HaveFfmpeg())
            return;
        dir_ = new orvane::testing::TempDir();
        const std::string raw = dir_->File("clip.dv");
        if (!orvane::testing::MakeRawDv(raw, true, 2))
            return;
        for (const auto &f : orvane::testing::ReadRawFrames(raw, true))
            timecodes_.push_back(orvane::testing::TimecodeOf(f));
        file_ = dir_->File("clip.avi");
        if (!orvane::testing::MakeType2(raw, file_))
            file_.clear();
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
        deck_ = dv::VirtualDevice::Create("deck", dv::DefaultVirtualDeck(), "",
                                          publish_.File("published"));
        deck_->SetRecordLimit(256);
        ASSERT_TRUE(deck_->PacedOutput());
        ASSERT_FALSE(deck_->QuickShow()) << "a publishing deck takes no hand-over";
        device_ = deck_->CreateFilter();
        player_ = std::make_unique<TDVPlayer>(loop_);
        player_->Events.On<TPlayerOpened>([this](const TPlayerOpened &e) { opened_ = e.Code; });
        player_->Events.On<TPlayerPosition>([this](const TPlayerPosition &e) {
            reported_.push_back({e.Position, Clock::now()});
        });
        player_->Open(file_, stdPAL, 1, device_, 0);
        ASSERT_TRUE(loop_.RunUntil([&] { return opened_ != -1; }));
        ASSERT_EQ(opened_, 0);
        ASSERT_TRUE(WaitShown(0));
    }
    void TearDown() override { player_.reset(); }

    // The file frame a record of the deck is, -1 for none.
    static long Index(const std::vector<uint8_t> &Data)
    {
        const auto it =
            std::find(timecodes_.begin(), timecodes_.end(), orvane::testing::TimecodeOf(Data));
        return it == timecodes_.end() ? -1 : long(it - timecodes_.begin());
    }
    // The frame the deck published last, as a reader of its file sees it.
    long Published() const
    {
        const auto data = orvane::testing::ReadFile(deck_->PublishPath());
        return data.empty() ? -1 : Index(data);
    }
    // Waits, with nothing else asked for, until the deck has published Frame and counted it
    // (it counts a frame once the file is in place).
    bool WaitShown(long Frame)
    {
        const auto shown = [&] {
            const auto record = deck_->Received();
            return !record.empty() && Index(record.back().data) == Frame && Published() == Frame;
        };
        for (const auto end = Clock::now() + 20s; Clock::now() < end;) {
            loop_.ProcessMessages();
            if (shown())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    // Every frame the deck showed from its Index-th record on.
    std::vector<long> ShownSince(size_t First) const
    {
        std::vector<long> out;
        const auto record = deck_->Received();
        for (size_t i = First; i < record.size(); ++i)
            out.push_back(Index(record[i].data));
        return out;
    }
    // When the player reported Position (its frame is queued by then), or max when not yet.
    Clock::time_point ReportedAt(int64_t Position) const
    {
        for (const auto &r : reported_)
            if (r.first == Position)
                return r.second;
        return Clock::time_point::max();
    }
    // The deck's next free slot, as the output's worker sees it.
    Clock::time_point NextSlot() const
    {
        auto *paced = dynamic_cast<IPacedInput *>(device_->GetPin(0));
        Clock::time_point at = Clock::time_point::max();
        if (!paced || !paced->NextFreeSlot(at))
            ADD_FAILURE() << "the deck's input paces";
        return at;
    }

    static inline orvane::testing::TempDir *dir_ = nullptr;
    static inline std::string file_;
    static inline std::vector<long> timecodes_;
    orvane::testing::TempDir publish_;
    QueuedMessageLoop loop_;
    std::shared_ptr<dv::VirtualDevice> deck_;
    FilterPtr device_;
    std::unique_ptr<TDVPlayer> player_;
    int32_t opened_ = -1;
    std::vector<std::pair<int64_t, Clock::time_point>> reported_;
};

// Each seek comes while the deck still shows the frame before (its next slot is almost a
// period away): the asked frame goes out at that slot by itself, and nothing else does.
TEST_F(DeckSlotsTest, ASeekWhileTheDeckIsBusyIsPublishedAtItsSlotWithoutAnotherCall)
{
    for (long frame : {10L, 3L, 30L, 31L, 5L}) {
        const size_t before = deck_->Received().size();
        player_->Seek(1, frame * FT);
        ASSERT_TRUE(WaitShown(frame)) << frame;
        EXPECT_EQ(ShownSince(before), std::vector<long>{frame});
    }
}

// Two seeks in a row while the deck is busy: when both were queued before the deck's next
// slot, only the newer one is shown; in every case the older one is never shown after the
// newer one, and the newer one is shown.
TEST_F(DeckSlotsTest, ANewerFrameReplacesOneThatWaitsForTheDeck)
{
    int decided = 0; // trials in which both frames were queued before the slot
    for (int trial = 0; trial < 12; ++trial) {
        const long older = 2 + 4 * trial, newer = older + 2;
        const size_t before = deck_->Received().size();
        // The deck has just shown the last frame: its next slot is about a period away.
        const Clock::time_point slot = NextSlot();
        player_->Seek(1, older * FT);
        player_->Seek(1, newer * FT);
        ASSERT_TRUE(WaitShown(newer)) << trial;
        loop_.ProcessMessages();
        const Clock::time_point newerQueued = ReportedAt(newer * FT);
        const auto shown = ShownSince(before);
        const std::vector<long> replaced{newer}, both{older, newer};
        EXPECT_TRUE(shown == replaced || shown == both) << trial;
        // The worker waits for the slot before it takes a frame: the newer one was there.
        if (newerQueued < slot) {
            ++decided;
            EXPECT_EQ(ShownSince(before), std::vector<long>{newer}) << trial;
        }
    }
    // On a machine too loaded to queue two frames within a period nothing is decided; that
    // cannot fail the test, it only makes it weaker.
    RecordProperty("decided", decided);
}

// A run of seeks and steps as an editor makes them, as fast as they come: the deck shows the
// frames in the order asked (some replaced by newer ones), and the last one without another
// call.
TEST_F(DeckSlotsTest, FramesReachTheDeckInTheOrderAskedAndTheLastOneArrives)
{
    struct Case {
        const char *what;
        bool steps;
    } cases[] = {{"seeks", false}, {"steps", true}};
    for (const Case &c : cases) {
        player_->Seek(1, 0);
        ASSERT_TRUE(WaitShown(0)) << c.what;
        const size_t before = deck_->Received().size();
        for (long frame = 1; frame <= 30; ++frame) {
            if (c.steps)
                player_->StepNext();
            else
                player_->Seek(1, frame * FT);
            if (frame % 3 == 0)
                std::this_thread::sleep_for(15ms); // now and then the deck catches up
        }
        ASSERT_TRUE(WaitShown(30)) << c.what;
        const auto shown = ShownSince(before);
        ASSERT_FALSE(shown.empty()) << c.what;
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()) &&
                    std::adjacent_find(shown.begin(), shown.end()) == shown.end())
            << c.what << ": frames out of order or shown twice";
        EXPECT_EQ(shown.back(), 30) << c.what;
        EXPECT_GE(shown.front(), 1) << c.what;
    }
}

// Play mode: the clock timer steps the player one frame per period, as the play button does.
// The deck shows the frames in order, and when play stops it shows the frame the player
// reported last, not the one before.
TEST_F(DeckSlotsTest, PlayShowsFramesInOrderAndEndsOnTheReportedOne)
{
    const size_t before = deck_->Received().size();
    TSeekTimer2 timer;
    timer.SetPlayer(player_.get());
    timer.SetSpeed(10);
    const auto lastReported = [&] {
        loop_.ProcessMessages();
        return reported_.empty() ? -1L : long(reported_.back().first / FT);
    };
    for (const auto end = Clock::now() + 20s; Clock::now() < end && lastReported() < 20;)
        std::this_thread::sleep_for(1ms);
    timer.Stop();
    // Steps posted before the stop still run; the last report names the last frame.
    long last = lastReported();
    for (const auto end = Clock::now() + 20s; Clock::now() < end; last = lastReported())
        if (WaitShown(last) && lastReported() == last)
            break;
    const auto shown = ShownSince(before);
    ASSERT_FALSE(shown.empty());
    EXPECT_GE(last, 20);
    EXPECT_EQ(shown.back(), last);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()) &&
                std::adjacent_find(shown.begin(), shown.end()) == shown.end())
        << "frames out of order or shown twice";
}

} // namespace
} // namespace orvane
