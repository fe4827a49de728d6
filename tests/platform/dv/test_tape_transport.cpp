// The virtual deck's tape under its transport: every command of the transport table moves the
// built-in tape and a tape file as its row says, a move stops at an end of the tape, a capture
// starts where the transport left the tape, and the deck's monitor shows its input, not the
// playing tape, while DV arrives.
#include "dv_test_util.h"
#include "platform/dv/builtin_tape.h"
#include "platform/dv/virtual_capture.h"
#include "platform/dv/virtual_device.h"
#include "platform/graph/filter_graph.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace orvane::dv {
namespace {

using orvane::testing::WaitUntil;
using Clock = std::chrono::steady_clock;

// The frame of the tape a shown frame is (its subcode timecode at 25 frames a second); -1 for
// a frame without one (an editor's).
long TapeFrameOf(const std::vector<uint8_t> &Frame)
{
    DVTimecode tc;
    if (!ReadSubcodeTimecode(Frame.data(), Frame.size(), &tc))
        return -1;
    return long(((tc.hours * 60 + tc.minutes) * 60 + tc.seconds) * 25 + tc.frames);
}

std::vector<long> TapeFramesShown(const VirtualDevice &Deck)
{
    std::vector<long> out;
    for (const ReceivedFrame &f : Deck.Received())
        out.push_back(TapeFrameOf(f.data));
    return out;
}

// The built-in tape, or a 100-frame tape file of the built-in tape's first frames.
struct TapeKind {
    const char *what;
    bool file;
    uint64_t start; // where each case cues the tape
};

class Tapes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new test::TempDir;
        std::string bytes;
        for (uint64_t n = 0; n < kFileFrames; ++n) {
            std::vector<uint8_t> frame;
            DVFrameInfo info;
            std::string error;
            ASSERT_TRUE(BuiltInTape::Get()->Frame(n, frame, info, error)) << error;
            bytes.append(frame.begin(), frame.end());
        }
        test::WriteFile(TapePath(), bytes);
    }
    static void TearDownTestSuite() { delete dir_; }
    static std::string TapePath() { return *dir_ / "reel.dv"; }

    static std::shared_ptr<VirtualDevice> Deck(const TapeKind &Kind)
    {
        VirtualDeviceConfig config = DefaultVirtualDeck();
        auto deck = Kind.file ? VirtualDevice::Create("reel", config, TapePath(), "")
                              : VirtualDevice::Create("default", config, "", "");
        deck->SetRecordLimit(64);
        return deck;
    }

    static constexpr uint64_t kFileFrames = 100;
    static inline test::TempDir *dir_ = nullptr;
};

const TapeKind kTapes[] = {{"built-in tape", false, 1000}, {"tape file", true, 50}};

TEST_F(Tapes, EachTransportCommandMovesTheTapeAsItsRowSays)
{
    const auto period = std::chrono::microseconds(FramePeriod(DVStandard::PAL) / 10);
    // Moving rows: the first three frames shown, as steps from the cue point; stills: none.
    struct Row {
        const char *command;
        long mode;
        int64_t step;    // frames a move takes (0: the tape stands)
        bool showsFirst; // the first frame shown is the one under the head (play, record)
        int periods;     // frame periods a move takes
        bool once;       // a single step, then freeze
    } rows[] = {
        {"DV_Play_Fastest_Rev", ED_MODE_PLAY_FASTEST_REV, -5, false, 1, false},
        {"DV_Play", ED_MODE_PLAY, 1, true, 1, false},
        {"DV_Pause", ED_MODE_FREEZE, 0, false, 0, false},
        {"DV_Play_Fastest_Fwd", ED_MODE_PLAY_FASTEST_FWD, 5, false, 1, false},
        {"DV_Play_Slowest_Rev", ED_MODE_PLAY_SLOWEST_REV, -1, false, 5, false},
        {"DV_Step_Rev", ED_MODE_STEP_REV, -1, false, 1, true},
        {"DV_Step_Fwd", ED_MODE_STEP_FWD, 1, false, 1, true},
        {"DV_Play_Slowest_Fwd", ED_MODE_PLAY_SLOWEST_FWD, 1, false, 5, false},
        {"DV_Rew", ED_MODE_REW, -10, false, 1, false},
        {"DV_Stop", ED_MODE_STOP, 0, false, 0, false},
        {"DV_FF", ED_MODE_FF, 10, false, 1, false},
        {"DV_Record_Pause", ED_MODE_RECORD_FREEZE, 0, false, 0, false},
        {"DV_Record", ED_MODE_RECORD, 1, true, 1, false},
    };
    for (const TapeKind &kind : kTapes)
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(kind.what) + ": " + row.command);
            auto deck = Deck(kind);
            TapeTransport *tape = deck->Tape();
            ASSERT_NE(tape, nullptr);
            const long p = long(kind.start);
            if (row.step == 0) {
                // Let the tape play, then give the command: the head stays where it is; the
                // next step shows the frame after it, and nothing came between.
                tape->Cue(kind.start);
                ASSERT_EQ(deck->put_Mode(ED_MODE_PLAY), S_OK);
                ASSERT_TRUE(WaitUntil([&] { return deck->ReceivedCount() >= 2; }));
                ASSERT_EQ(deck->put_Mode(row.mode), S_OK);
                long mode = 0;
                ASSERT_EQ(deck->get_Mode(&mode), S_OK);
                EXPECT_EQ(mode, row.mode);
                const long held = long(tape->Position());
                ASSERT_EQ(deck->put_Mode(ED_MODE_STEP_FWD), S_OK);
                ASSERT_TRUE(WaitUntil([&] { return TapeFramesShown(*deck).back() == held + 1; }));
                for (long shown : TapeFramesShown(*deck))
                    EXPECT_TRUE(shown < held || shown == held + 1) << shown << " held at " << held;
                continue;
            }
            tape->Cue(kind.start);
            const auto sent = Clock::now();
            ASSERT_EQ(deck->put_Mode(row.mode), S_OK);
            const size_t frames = row.once ? 1 : 3;
            ASSERT_TRUE(WaitUntil([&] { return deck->ReceivedCount() >= frames; }));
            if (row.once) {
                ASSERT_TRUE(WaitUntil([&] { return tape->Mode() == ED_MODE_FREEZE; }));
                EXPECT_EQ(long(tape->Position()), p + row.step);
            } else {
                ASSERT_EQ(deck->put_Mode(ED_MODE_STOP), S_OK);
            }
            const auto shown = deck->Received();
            ASSERT_GE(shown.size(), frames);
            for (size_t k = 0; k < frames; ++k) {
                const long expected = p + row.step * long(row.showsFirst ? k : k + 1);
                EXPECT_EQ(TapeFrameOf(shown[k].data), expected) << "frame " << k;
                // The move k+1 cannot come before that many moves' frame periods.
                const int ticks = row.periods * int(row.showsFirst ? k : k + 1) - 1;
                EXPECT_GE(shown[k].at - sent, ticks * period) << "frame " << k;
            }
        }
}

TEST_F(Tapes, AMoveStopsAtAnEndOfTheTape)
{
    const TapeKind file = kTapes[1];
    const uint64_t last = kFileFrames - 1;
    struct Case {
        const char *what;
        long mode;
        uint64_t from;
        std::vector<long> shown;
        uint64_t stopsAt;
    } cases[] = {
        {"wind to the end", ED_MODE_FF, 85, {95, long(last)}, last},
        {"play to the end", ED_MODE_PLAY, last - 1, {long(last) - 1, long(last)}, last},
        {"fastest reverse to the start", ED_MODE_PLAY_FASTEST_REV, 7, {2, 0}, 0},
        {"rewind to the start", ED_MODE_REW, 15, {5, 0}, 0},
        {"step back at the start", ED_MODE_STEP_REV, 0, {0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto deck = Deck(file);
        deck->Tape()->Cue(c.from);
        ASSERT_EQ(deck->put_Mode(c.mode), S_OK);
        const long end = c.mode == ED_MODE_STEP_REV ? ED_MODE_FREEZE : ED_MODE_STOP;
        ASSERT_TRUE(WaitUntil([&] { return deck->Tape()->Mode() == end; }));
        ASSERT_TRUE(WaitUntil([&] { return deck->ReceivedCount() >= c.shown.size(); }));
        EXPECT_EQ(TapeFramesShown(*deck), c.shown);
        EXPECT_EQ(deck->Tape()->Position(), c.stopsAt);
    }
}

TEST_F(Tapes, ACaptureStartsWhereTheTransportLeftTheTapeFile)
{
    auto deck = Deck(kTapes[1]);
    deck->Tape()->Cue(40);
    ASSERT_EQ(deck->put_Mode(ED_MODE_STEP_FWD), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return deck->Tape()->Mode() == ED_MODE_FREEZE; }));
    CaptureSimulation sim;
    sim.realTime = false;
    deck->SetCaptureSimulation(sim);
    auto stream = deck->OpenCapture();
    ASSERT_NE(stream, nullptr) << deck->LastError();
    ASSERT_EQ(stream->Start(), S_OK);
    for (long n = 41; n < 45; ++n) {
        CapturedFrame frame;
        ASSERT_EQ(stream->Next(frame), S_OK);
        EXPECT_EQ(TapeFrameOf(frame.data), n);
    }
    // At the end of the tape there is nothing left to capture, and the reason says so.
    deck->Tape()->Cue(kFileFrames);
    EXPECT_EQ(deck->OpenCapture(), nullptr);
    EXPECT_EQ(deck->LastError(),
              "tape file " + TapePath() + " has no frame 100: the tape is at its end");
}

TEST_F(Tapes, WhileDVArrivesTheDeckShowsItsInputNotThePlayingTape)
{
    for (const TapeKind &kind : kTapes) {
        SCOPED_TRACE(kind.what);
        auto deck = Deck(kind);
        deck->SetRecordLimit(1000);
        deck->Tape()->Cue(kind.start / 2);
        ASSERT_EQ(deck->put_Mode(ED_MODE_PLAY), S_OK);
        ASSERT_TRUE(WaitUntil([&] { return deck->ReceivedCount() >= 3; }));

        // An editor's frames (no timecode; told apart by their fill) arrive over the input
        // while the tape goes on playing.
        std::vector<std::vector<uint8_t>> editor;
        for (uint8_t i = 0; i < 10; ++i)
            editor.push_back(MakeSkeletonDVFrame(DVStandard::PAL, uint8_t(0x40 + i)));
        auto source = test::FramePusher::Create(editor, long(editor.size()));
        FilterGraph graph;
        FilterPtr out = deck->CreateFilter();
        graph.AddFilter(source, "Editor");
        graph.AddFilter(out, "DV Out");
        ASSERT_EQ(graph.Connect(source->Out(), out->GetPin(0)), S_OK);
        const uint64_t before = deck->Tape()->Position();
        ASSERT_EQ(graph.Run(), S_OK);
        auto editorFramesShown = [&] {
            size_t n = 0;
            for (const ReceivedFrame &f : deck->Received())
                n += TapeFrameOf(f.data) < 0;
            return n;
        };
        ASSERT_TRUE(WaitUntil([&] { return editorFramesShown() == editor.size(); }));
        // The tape played on all the while, unseen.
        ASSERT_TRUE(WaitUntil([&] { return deck->Tape()->Position() >= before + 15; }));
        std::vector<ReceivedFrame> shown = deck->Received();
        size_t first = 0;
        while (TapeFrameOf(shown[first].data) >= 0)
            ++first;
        for (size_t i = 0; i < editor.size(); ++i) {
            ASSERT_LT(first + i, shown.size());
            EXPECT_EQ(shown[first + i].data, editor[i]) << "editor frame " << i;
        }
        // Nothing of the tape since the input began.
        EXPECT_EQ(shown.size(), first + editor.size());

        // The input ends: the playing tape shows again, from where it is now.
        graph.Stop();
        const uint64_t resumed = deck->Tape()->Position();
        ASSERT_TRUE(WaitUntil([&] { return deck->Received().size() > first + editor.size(); }));
        EXPECT_GE(TapeFrameOf(deck->Received()[first + editor.size()].data), long(resumed) - 1);
        graph.Clear();
    }
}

} // namespace
} // namespace orvane::dv
