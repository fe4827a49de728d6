// The player's request-and-state machine over a real terminal, the virtual deck and
// generated files.
#include "engine/unOrvane_DVPlayer.h"
#include "platform/dv/virtual_device.h"
#include "platform/logging/log.h"
#include "platform/media/media_fixtures.h"
#include "support/wait_until.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

struct Event {
    std::string kind;
    int32_t code = 0;
    std::string file;
    int64_t position = 0;
};

class PlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!orvane::testing::HaveFfmpeg())
            return;
        dir_ = new orvane::testing::TempDir();
        const std::string raw = dir_->File("a.dv");
        timecodes_.clear();
        if (orvane::testing::MakeRawDv(raw, true, 1)) {
            for (const auto &f : orvane::testing::ReadRawFrames(raw, true))
                timecodes_.push_back(orvane::testing::TimecodeOf(f));
            a_ = dir_->File("a.avi");
            b_ = dir_->File("b.avi");
            orvane::testing::MakeType2(raw, a_);
            orvane::testing::MakeType2(raw, b_);
        }
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override
    {
        if (a_.empty())
            GTEST_SKIP() << "ffmpeg is needed for the fixtures";
        deck_ = dv::VirtualDevice::Create("test", {}, "", "");
        deck_->SetPaced(false);
        device_ = deck_->CreateFilter();
        player_ = std::make_unique<TDVPlayer>(loop_);
        player_->Events.On<TPlayerOpened>([this](const TPlayerOpened &e) {
            events_.push_back({"opened", e.Code, e.Request.FileName, e.Request.Position});
            if (onOpened_)
                onOpened_();
        });
        player_->Events.On<TPlayerClosed>([this](const TPlayerClosed &e) {
            events_.push_back({"closed", e.Code, e.Request.FileName, 0});
            // What a capture started by the close does: claim the device the output had.
            captureClaimedAtClose_ = deck_->ClaimCapture(this);
            deck_->Release(this);
        });
        player_->Events.On<TPlayerPosition>([this](const TPlayerPosition &e) {
            events_.push_back({"position", 0, e.Request.FileName, e.Position});
        });
        player_->Events.On<TPlayerOutputState>([this](const TPlayerOutputState &e) {
            events_.push_back({"output", e.Code, "", 0});
        });
    }
    void TearDown() override { player_.reset(); }

    // Runs the loop until an event of that kind arrives (true) or nothing more happens.
    bool RunUntil(const std::string &kind)
    {
        return loop_.RunUntil(
            [&] {
                for (const auto &e : events_)
                    if (e.kind == kind)
                        return true;
                return false;
            },
            orvane::testing::EventDeadline);
    }
    // Runs the loop until a position report of Position arrives after the last "opened".
    bool RunUntilPosition(int64_t Position)
    {
        return loop_.RunUntil(
            [&] {
                auto it = std::find_if(events_.rbegin(), events_.rend(),
                                       [](const Event &e) { return e.kind == "opened"; });
                return std::any_of(events_.rbegin(), it, [&](const Event &e) {
                    return e.kind == "position" && e.position == Position;
                });
            },
            orvane::testing::EventDeadline);
    }
    void Drain()
    {
        loop_.RunUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    std::vector<std::string> Kinds(const std::string &without = "position")
    {
        std::vector<std::string> k;
        for (const auto &e : events_)
            if (e.kind != without)
                k.push_back(e.kind + (e.kind == "opened" || e.kind == "output"
                                          ? "(" + std::to_string(e.code) + ")"
                                          : ""));
        return k;
    }

    static inline orvane::testing::TempDir *dir_ = nullptr;
    static inline std::string a_, b_;
    static inline std::vector<long> timecodes_; // of the frames of both files
    QueuedMessageLoop loop_;
    std::shared_ptr<dv::VirtualDevice> deck_;
    FilterPtr device_;
    std::unique_ptr<TDVPlayer> player_;
    std::vector<Event> events_;
    std::function<void()> onOpened_; // runs after each "opened" is logged
    bool captureClaimedAtClose_ = false;
};

TEST_F(PlayerTest, OpenReportsTheRealStartAndTheSameFileOnlyRepositions)
{
    player_->Open(a_, stdPAL, 7, device_, 400000 * 5);
    EXPECT_EQ(player_->State, PLAYER_OPENING);
    EXPECT_EQ(player_->GetPosition(), 0);
    ASSERT_TRUE(RunUntil("opened"));
    EXPECT_EQ(player_->State, PLAYER_READY);
    EXPECT_TRUE(RunUntilPosition(400000 * 5));
    Drain();
    ASSERT_GE(events_.size(), 2u);
    auto opened = std::find_if(events_.begin(), events_.end(),
                               [](const Event &e) { return e.kind == "opened"; });
    EXPECT_EQ(opened->code, 0);
    EXPECT_EQ((opened + 1)->kind, "position");
    EXPECT_EQ((opened + 1)->position, 400000 * 5); // not 0
    EXPECT_EQ(player_->GetPosition(), 400000 * 5);

    events_.clear();
    player_->Open(a_, stdPAL, 7, device_, 400000 * 9);
    EXPECT_TRUE(events_.empty()) << "the opened event comes through the loop";
    ASSERT_TRUE(RunUntil("opened"));
    EXPECT_TRUE(RunUntilPosition(400000 * 9));
    Drain();
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"opened(0)"}));
    EXPECT_EQ(events_.back().position, 400000 * 9); // the terminal's own report
    EXPECT_EQ(player_->Current.Position, 400000 * 9);
}

TEST_F(PlayerTest, NewestRequestWinsAndCloseWhileOpeningSuppressesOpened)
{
    player_->Open(a_, stdPAL, 1, device_, 0);
    player_->Open(b_, stdPAL, 2, device_, 0);
    player_->Open(b_, stdPAL, 3, device_, 400000);
    EXPECT_EQ(player_->NewRequest.Tag, 3);
    ASSERT_TRUE(RunUntil("opened"));
    Drain();
    EXPECT_EQ(player_->Current.Tag, 3);
    EXPECT_EQ(player_->Current.FileName, b_);
    int opened = 0;
    for (const auto &e : events_)
        if (e.kind == "opened") {
            ++opened;
            EXPECT_EQ(e.file, b_);
        }
    EXPECT_EQ(opened, 1);

    events_.clear();
    player_->Open(a_, stdPAL, 4, device_, 0);
    player_->Close();
    player_->Open(b_, stdPAL, 5, device_, 0); // waits, and the next close drops it
    player_->Close();
    Drain();
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"closed", "output(1)"}));
    EXPECT_EQ(player_->State, PLAYER_READY);
}

TEST_F(PlayerTest, CloseWhileReadyThenTheSameFileOpensAgain)
{
    player_->Open(a_, stdPAL, 1, device_, 0);
    ASSERT_TRUE(RunUntil("opened"));
    Drain();
    events_.clear();
    player_->Close();
    // "Closed" waits for the output to let go of the deck, so that a capture it starts can
    // take the deck.
    EXPECT_TRUE(events_.empty());
    ASSERT_TRUE(RunUntil("closed"));
    EXPECT_TRUE(captureClaimedAtClose_);
    Drain();
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"closed", "output(1)"}));
    events_.clear();
    player_->Open(a_, stdPAL, 1, device_, 0);
    EXPECT_EQ(player_->State, PLAYER_OPENING); // a real open, not a reposition
    ASSERT_TRUE(RunUntil("opened"));
    EXPECT_EQ(events_.front().code, 0);
}

TEST_F(PlayerTest, CloseDropsTheOpenedEventOfARepositionOnItsWay)
{
    player_->Open(a_, stdPAL, 1, device_, 0);
    ASSERT_TRUE(RunUntil("opened"));
    Drain();
    events_.clear();
    player_->Open(a_, stdPAL, 1, device_, 400000 * 9); // the same file: a reposition
    player_->Close();
    Drain();
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"closed", "output(1)"}));
    // A real open afterwards reports as usual.
    events_.clear();
    player_->Open(b_, stdPAL, 2, device_, 0);
    ASSERT_TRUE(RunUntil("opened"));
    Drain();
    const auto kinds = Kinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "opened(0)"), 1);
}

TEST_F(PlayerTest, FailuresAndOutputAndInactivePlayer)
{
    player_->Open("", stdPAL, -1, device_, 0);
    ASSERT_TRUE(RunUntil("opened"));
    EXPECT_EQ(events_.front().code, 2);
    EXPECT_EQ(player_->State, PLAYER_IDLE);

    player_->Open(a_, stdPAL, 1, device_, 0);
    ASSERT_TRUE(RunUntil("opened"));
    Drain();
    events_.clear();
    EXPECT_EQ(player_->SetOutput(nullptr), 1248);
    Drain();
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"output(1248)"}));
    EXPECT_EQ(player_->SetOutput(device_), 0);

    player_->Active = false;
    const int64_t before = player_->GetPosition();
    player_->StepBy(5);
    player_->SeekLast();
    EXPECT_EQ(player_->GetFraction(100, 400000), 0);
    Drain();
    EXPECT_EQ(player_->GetPosition(), before);
    events_.clear();
    player_->Open(b_, stdPAL, 9, device_, 0); // stored only
    Drain();
    EXPECT_TRUE(Kinds().empty());
    EXPECT_EQ(player_->NewRequest.Tag, 9);
    player_->Active = true;
    player_->StepBy(2);
    EXPECT_TRUE(loop_.RunUntil([&] { return player_->GetPosition() == before + 2 * 400000; },
                               orvane::testing::EventDeadline));
}

// A handler that throws does not stop the player: the failure is logged with its message and
// the events after it still come.
TEST_F(PlayerTest, AThrowingHandlerIsLoggedAndThePlayerGoesOn)
{
    std::vector<std::string> logged;
    logging::SetLogSink([&](logging::Level, std::string_view Category, std::string_view Text) {
        if (Category == "player")
            logged.emplace_back(Text);
    });
    onOpened_ = [] { throw std::runtime_error("the handler failed"); };
    player_->Open(a_, stdPAL, 1, device_, 0);
    ASSERT_TRUE(RunUntil("opened"));
    onOpened_ = nullptr;
    player_->Seek(AM_SEEKING_AbsolutePositioning, 400000 * 3);
    EXPECT_TRUE(RunUntilPosition(400000 * 3));
    logging::SetLogSink(nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("the handler failed"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(std::to_string(WM_TERMOPENED)), std::string::npos) << logged[0];
}

TEST_F(PlayerTest, AStepRightAfterOpenedMovesOnFromTheStartFrame)
{
    // A step given the moment "opened" arrives, over and over: new files, the same file at
    // another position, a start past the end. Each time the player already stands on the start
    // when it says "opened", the step is never lost, the positions after "opened" never go
    // back, and the deck ends on the frame after the start, read from the frame itself.
    ASSERT_GE(timecodes_.size(), 20u);
    const int64_t last = int64_t(timecodes_.size()) - 1;
    struct Round {
        const std::string *file;
        int64_t start;
    };
    const Round rounds[] = {{&a_, 3}, {&a_, 11}, {&b_, 5},  {&a_, 2},   {&a_, 2}, {&b_, 17},
                            {&b_, 4}, {&a_, 9},  {&a_, 15}, {&b_, 100}, {&b_, 6}, {&b_, 1}};
    for (int pass = 0; pass < 3; ++pass) {
        for (const Round &r : rounds) {
            const int64_t start = std::min(r.start, last);
            const int64_t next = std::min(start + 1, last);
            const std::string what = *r.file + " at " + std::to_string(r.start);
            events_.clear();
            int64_t atOpened = -1;
            onOpened_ = [&] {
                atOpened = player_->GetPosition();
                player_->StepNext();
            };
            player_->Open(*r.file, stdPAL, 1, device_, 400000 * r.start);
            ASSERT_TRUE(RunUntil("opened")) << what;
            EXPECT_EQ(atOpened, 400000 * start) << what << ": \"opened\" before the move";
            ASSERT_TRUE(loop_.RunUntil(
                [&] {
                    return !events_.empty() && events_.back().kind == "position" &&
                           events_.back().position == 400000 * next;
                },
                orvane::testing::EventDeadline))
                << what << ": the step after \"opened\" was lost";
            orvane::testing::WaitUntil([&] {
                const auto received = deck_->Received();
                return !received.empty() && orvane::testing::TimecodeOf(received.back().data) ==
                                                timecodes_[size_t(next)];
            });
            Drain();
            ASSERT_FALSE(deck_->Received().empty());
            EXPECT_EQ(orvane::testing::TimecodeOf(deck_->Received().back().data),
                      timecodes_[size_t(next)])
                << what;
            EXPECT_EQ(player_->GetPosition(), 400000 * next) << what;
            // After "opened" the positions run forward only, from the start to the next frame.
            auto it = std::find_if(events_.begin(), events_.end(),
                                   [](const Event &e) { return e.kind == "opened"; });
            int64_t previous = 400000 * start;
            for (; it != events_.end(); ++it) {
                if (it->kind != "position")
                    continue;
                EXPECT_GE(it->position, previous) << what << ": a late report went back";
                EXPECT_LE(it->position, 400000 * next) << what;
                previous = it->position;
            }
            EXPECT_EQ(previous, 400000 * next) << what;
        }
    }
    onOpened_ = nullptr; // it refers to this test's locals
}

// The same with the main thread slow to come back from "opened": the step has been made, and
// its report posted, before the player reports the position "opened" stood on. That report
// still names the start, and nothing later goes back to it: the first open of a player (its
// output starts after the file is open, on the start frame), a new file, the same file moved.
TEST_F(PlayerTest, AMainThreadLateAfterOpenedNeverSeesAStaleStart)
{
    struct Round {
        const std::string *file;
        int64_t start;
    } rounds[] = {{&a_, 3}, {&b_, 7}, {&b_, 2}};
    for (const Round &r : rounds) {
        const std::string what = *r.file + " at " + std::to_string(r.start);
        events_.clear();
        onOpened_ = [&] {
            player_->StepNext();
            player_->Terminal()->WaitIdle();
        };
        player_->Open(*r.file, stdPAL, 1, device_, 400000 * r.start);
        ASSERT_TRUE(RunUntilPosition(400000 * (r.start + 1))) << what;
        Drain();
        auto it = std::find_if(events_.begin(), events_.end(),
                               [](const Event &e) { return e.kind == "opened"; });
        ASSERT_NE(it, events_.end()) << what;
        std::vector<int64_t> after;
        for (; it != events_.end(); ++it)
            if (it->kind == "position")
                after.push_back(it->position / 400000);
        ASSERT_FALSE(after.empty()) << what;
        EXPECT_EQ(after.front(), r.start) << what;
        EXPECT_TRUE(std::is_sorted(after.begin(), after.end()))
            << what << ": " << ::testing::PrintToString(after);
        EXPECT_EQ(after.back(), r.start + 1) << what;
    }
    onOpened_ = nullptr; // it refers to this test's locals
}

} // namespace
} // namespace orvane
