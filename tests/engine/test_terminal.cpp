// The terminal and the player on real DV AVI files (PAL and NTSC, Type-1 and Type-2) with the
// virtual deck: every seek and step puts exactly the frame asked for on the device.
#include "engine/WindowMessages.h"
#include "engine/unOrvaneBuffer.h"
#include "engine/unOrvane_DSF_Util.h"
#include "engine/unOrvane_DVPlayer.h"
#include "engine/unOrvane_Terminal.h"
#include "engine/unOrvane_Terminal_In.h"
#include "platform/dv/virtual_device.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_ids.h"
#include "platform/media/register.h"
#include "support/recording_sink.h"
#include "support/wait_until.h"

#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

using orvane::testing::TempDir;
using orvane::testing::WaitUntil;

// The result code of an "opened" or an output report; 0 for any other message.
int32_t ResultOf(const Message &M)
{
    if (const auto *opened = M.As<TTermOpened>())
        return opened->Result;
    if (const auto *output = M.As<TTermOutput>())
        return output->Result;
    return 0;
}

// One generated file of each kind, made once for the whole test program.
struct Fixture {
    std::string path;
    bool pal;
    std::vector<long> timecodes; // of every frame, from the raw DV
};

class Files {
public:
    static Files &Get()
    {
        static Files files;
        return files;
    }
    bool ok = false;
    Fixture palType1, palType2, ntscType1, ntscType2;
    // PAL files whose headers give 24 fps (Type-1) and 23.976 fps (Type-2): opened as PAL,
    // they are PAL frames.
    Fixture oddType1, oddType2;
    std::string text, empty;

private:
    Files()
    {
        if (!orvane::testing::HaveFfmpeg())
            return;
        ok = Make(true, palType1, palType2) && Make(false, ntscType1, ntscType2) && MakeOdd();
        text = dir_.File("notes.avi");
        orvane::testing::WriteFile(text, std::vector<uint8_t>(5000, 'x'));
        // An AVI whose only stream has no frames.
        orvane::testing::AviSpec spec;
        orvane::testing::AviSpec::Stream s;
        s.fccType = MakeFourCC('i', 'a', 'v', 's');
        s.fccHandler = MakeFourCC('d', 'v', 's', 'd');
        s.scale = 400000;
        s.rate = 10000000;
        s.chunkSuffix = "__";
        s.format.assign(32, 0);
        spec.streams.push_back(s);
        empty = dir_.File("empty.avi");
        orvane::testing::WriteFile(empty, orvane::testing::BuildAvi(spec));
    }
    bool Make(bool pal, Fixture &type1, Fixture &type2)
    {
        const std::string tag = pal ? "pal" : "ntsc";
        const std::string raw = dir_.File(tag + ".dv");
        if (!orvane::testing::MakeRawDv(raw, pal, 2))
            return false;
        auto frames = orvane::testing::ReadRawFrames(raw, pal);
        std::vector<long> tcs;
        for (const auto &f : frames)
            tcs.push_back(orvane::testing::TimecodeOf(f));
        type1 = {dir_.File(tag + "1.avi"), pal, tcs};
        orvane::testing::WriteFile(
            type1.path, orvane::testing::BuildType1(frames, pal, pal ? 400000 : 333667, 10000000));
        type2 = {dir_.File(tag + "2.avi"), pal, tcs};
        return orvane::testing::MakeType2(raw, type2.path);
    }
    bool MakeOdd()
    {
        const std::string raw = dir_.File("pal.dv");
        oddType1 = {dir_.File("odd1.avi"), true, palType1.timecodes};
        orvane::testing::WriteFile(
            oddType1.path,
            orvane::testing::BuildType1(orvane::testing::ReadRawFrames(raw, true), true, 1, 24));
        oddType2 = {dir_.File("odd2.avi"), true, palType2.timecodes};
        return orvane::testing::MakeType2(raw, oddType2.path) &&
               orvane::testing::PatchVideoRate(oddType2.path, 1001, 24000);
    }
    TempDir dir_;
};

class TerminalTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!Files::Get().ok)
            GTEST_SKIP() << "ffmpeg is needed for the fixtures";
        wnd_ = loop_.CreateWindow([this](const Message &M) { messages_.push_back(M); });
        dv::VirtualDeviceConfig config;
        config.name = "Test Deck";
        deck_ = dv::VirtualDevice::Create("test", config, "", "");
        deck_->SetPaced(false);
        device_ = deck_->CreateFilter();
    }
    const Fixture &File() const
    {
        Files &f = Files::Get();
        const Fixture *all[] = {&f.palType1,  &f.palType2, &f.ntscType1,
                                &f.ntscType2, &f.oddType1, &f.oddType2};
        return *all[GetParam()];
    }
    TDVStandard Standard() const { return File().pal ? stdPAL : stdNTSC; }
    int64_t Frame(int64_t n) const { return n * FrameTime(Standard()); }

    // Runs messages until one with this number arrives; its result code.
    int32_t WaitFor(uint32_t msg)
    {
        size_t seen = 0;
        int32_t result = -1;
        loop_.RunUntil(
            [&] {
                for (; seen < messages_.size(); ++seen)
                    if (messages_[seen].Msg() == msg) {
                        result = ResultOf(messages_[seen]);
                        messages_.erase(messages_.begin(), messages_.begin() + long(seen) + 1);
                        return true;
                    }
                return false;
            },
            orvane::testing::EventDeadline);
        return result;
    }
    // Waits until the device has had no new frame for a while; its frame count then.
    uint64_t Settle()
    {
        uint64_t count = deck_->ReceivedCount();
        for (int quiet = 0; quiet < 10;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const uint64_t now = deck_->ReceivedCount();
            quiet = now == count ? quiet + 1 : 0;
            count = now;
        }
        return count;
    }
    // The timecode of the next frame the device shows after Count frames.
    long NextShown(uint64_t count)
    {
        if (!WaitUntil([&] { return deck_->ReceivedCount() > count; }))
            return -2;
        return orvane::testing::TimecodeOf(deck_->Received().back().data);
    }
    // Opens a file with the output on and waits until the device shows its start frame, so
    // nothing of the open is still on its way when a test counts the frames after it.
    void OpenAndShow(TDVTerminal &term, const Fixture &f, int64_t start)
    {
        const uint64_t count = deck_->ReceivedCount();
        term.OpenFile(f.path, Frame(start), Standard());
        ASSERT_EQ(WaitFor(WM_TERMOPENED), 0);
        ASSERT_EQ(NextShown(count), f.timecodes[size_t(start)]);
    }
    int64_t LastReported()
    {
        loop_.ProcessMessages();
        int64_t pos = -1;
        for (const auto &m : messages_)
            if (const auto *moved = m.As<TTermPosition>())
                pos = moved->Position;
        return pos;
    }

    QueuedMessageLoop loop_;
    HWND wnd_;
    std::vector<Message> messages_;
    std::shared_ptr<dv::VirtualDevice> deck_;
    FilterPtr device_;
};

TEST_P(TerminalTest, EverySeekAndStepShowsExactlyTheFrameAskedFor)
{
    const Fixture &f = File();
    const int64_t frames = int64_t(f.timecodes.size());
    TDVTerminal term(wnd_, stdPAL);
    EXPECT_EQ(term.StartOutput(device_), TERM_NO_MEDIA_TYPE); // no type known yet
    EXPECT_EQ(WaitFor(WM_TERMOUTPUT), TERM_NO_MEDIA_TYPE);

    // The device given before any type is known is used once the open has learnt the type,
    // and the first frame it shows is the start frame.
    uint64_t count = deck_->ReceivedCount();
    term.OpenFile(f.path, Frame(7), Standard());
    EXPECT_EQ(WaitFor(WM_TERMOUTPUT), 0);
    EXPECT_EQ(WaitFor(WM_TERMOPENED), 0);
    EXPECT_EQ(term.LastFrame(), Frame(frames - 1));
    EXPECT_EQ(NextShown(count), f.timecodes[7]);
    ASSERT_GE(deck_->Received().size(), 1u);
    EXPECT_EQ(orvane::testing::TimecodeOf(deck_->Received().front().data), f.timecodes[7]);

    struct Move {
        const char *what;
        std::function<void()> act;
        int64_t frame;
    };
    const Move moves[] = {
        {"seek 0",
         [&] {
             int64_t p = 0;
             term.SetPosition(p, 1);
         },
         0},
        {"seek 1",
         [&] {
             int64_t p = Frame(1);
             term.SetPosition(p, 1);
         },
         1},
        {"seek mid",
         [&] {
             int64_t p = Frame(frames / 2);
             term.SetPosition(p, 1);
         },
         frames / 2},
        {"seek inside a frame",
         [&] {
             int64_t p = Frame(5) + 3;
             term.SetPosition(p, 1);
         },
         5},
        {"step", [&] { term.StepNext(); }, 6},
        {"step by 3", [&] { term.StepBy(3); }, 9},
        {"step back", [&] { term.StepPrev(); }, 8},
        {"last", [&] { term.SeekLast(); }, frames - 1},
        {"first", [&] { term.SeekFirst(); }, 0},
        {"past the end",
         [&] {
             int64_t p = Frame(frames + 10);
             term.SetPosition(p, 1);
         },
         frames - 1},
        {"fraction", [&] { term.SeekFraction(1, 2); }, (frames - 1) / 2},
        {"timecode", [&] { term.SeekTimecode(0, 0, 1, 3); }, (f.pal ? 25 : 30) + 3},
        {"same position again",
         [&] {
             int64_t p = Frame((f.pal ? 25 : 30) + 3);
             term.SetPosition(p, 1);
         },
         (f.pal ? 25 : 30) + 3},
    };
    for (const auto &m : moves) {
        count = Settle();
        m.act();
        EXPECT_EQ(NextShown(count), f.timecodes[size_t(m.frame)]) << m.what;
        // The input side reports the frame's position just after queueing it, so the report
        // may trail the frame at the device by a moment.
        WaitUntil([&] { return term.FPosition.load() == Frame(m.frame); });
        EXPECT_EQ(term.FPosition.load(), Frame(m.frame)) << m.what;
    }
    // Clamped requests at the position they clamp to do nothing.
    term.SeekFirst();
    count = Settle();
    int64_t p = -5;
    term.SetPosition(p, 1);
    EXPECT_EQ(p, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(deck_->ReceivedCount(), count);
    EXPECT_EQ(term.GetFraction(1000, term.LastFrame() / 2), 500);
    term.SeekFraction(1, 0); // nothing
}

TEST_P(TerminalTest, TrackOnlyMovesThePositionAndNotTheDevice)
{
    const Fixture &f = File();
    TDVTerminal term(wnd_, stdPAL);
    term.StartOutput(device_);
    OpenAndShow(term, f, 0);
    term.FTrackOnly = true;
    const uint64_t count = Settle();
    term.StepBy(4);
    term.StepNext();
    EXPECT_EQ(LastReported(), Frame(5));
    term.SeekLast();
    term.StepNext(); // at the last frame a step reports the last frame again
    EXPECT_EQ(LastReported(), term.LastFrame());
    int64_t p = Frame(12);
    term.SetPosition(p, 1);
    EXPECT_EQ(LastReported(), Frame(12));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(deck_->ReceivedCount(), count);
    // Back to output: a seek to the tracked position shows it.
    term.FTrackOnly = false;
    p = term.FPosition;
    term.SetPosition(p, 1);
    EXPECT_EQ(NextShown(count), f.timecodes[12]);
    // A step after tracking moves on from the tracked position, not from the frame shown last.
    term.FTrackOnly = true;
    p = Frame(20);
    term.SetPosition(p, 1);
    term.FTrackOnly = false;
    const uint64_t shown = Settle();
    term.StepNext();
    EXPECT_EQ(NextShown(shown), f.timecodes[21]);
    EXPECT_EQ(LastReported(), Frame(21));
}

TEST_P(TerminalTest, ASeekOrStepReadsOnlyTheFrameItDelivers)
{
    const Fixture &f = File();
    const int64_t frames = int64_t(f.timecodes.size());
    const uint64_t frameBytes = f.pal ? 144000 : 120000;
    // One frame's audio: 48 kHz stereo 16-bit, spread over at most two chunks.
    const uint64_t audioBytes = 2 * 4 * 1602;
    TDVTerminal term(wnd_, stdPAL);
    term.StartOutput(device_);
    OpenAndShow(term, f, 3);
    struct Move {
        const char *what;
        std::function<void()> act;
        int64_t frame;
    };
    const Move moves[] = {
        {"seek",
         [&] {
             int64_t p = Frame(frames / 2);
             term.SetPosition(p, 1);
         },
         frames / 2},
        {"step", [&] { term.StepNext(); }, frames / 2 + 1},
        {"step back", [&] { term.StepPrev(); }, frames / 2},
        {"first", [&] { term.SeekFirst(); }, 0},
        {"step", [&] { term.StepNext(); }, 1},
        {"last", [&] { term.SeekLast(); }, frames - 1},
    };
    for (const auto &m : moves) {
        const uint64_t count = Settle();
        const uint64_t before = term.InputBytesRead();
        m.act();
        EXPECT_EQ(NextShown(count), f.timecodes[size_t(m.frame)]) << m.what;
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // nothing reads on
        const uint64_t read = term.InputBytesRead() - before;
        EXPECT_GE(read, frameBytes) << m.what;
        EXPECT_LE(read, frameBytes + audioBytes) << m.what << ": read more than its frame";
        EXPECT_EQ(Settle(), count + 1) << m.what << ": one frame reaches the device";
    }
}

// The output holds frames of the reading side's pool (the queue keeps the upstream's frames and
// the muxer passes the splitter's on): a device that keeps the output busy holds one, the queue
// another, and seeks must still read on and never wait for the device.
TEST_P(TerminalTest, ABusyDeviceNeverHoldsUpTheSeeks)
{
    const Fixture &f = File();
    auto sink = orvane::testing::RecordingSink::Create("Busy Deck");
    sink->Requirements = {4, 144008, 1, 0};
    std::promise<void> free;
    std::shared_future<void> freed = free.get_future().share();
    sink->OnSample = [freed](const orvane::testing::RecordedSample &) { freed.wait(); };
    TDVTerminal term(wnd_, stdPAL);
    term.OpenFile(f.path, 0, Standard());
    ASSERT_EQ(WaitFor(WM_TERMOPENED), 0);
    ASSERT_EQ(term.StartOutput(sink), 0); // the device takes the start frame and stays busy
    ASSERT_TRUE(sink->WaitForCount(1));
    const int64_t frames = int64_t(f.timecodes.size());
    auto seeks = std::async(std::launch::async, [&] {
        for (const int64_t frame : {int64_t(3), frames / 2, int64_t(1), frames - 1, int64_t(5)}) {
            int64_t p = Frame(frame);
            term.SetPosition(p, 1);
        }
    });
    EXPECT_EQ(seeks.wait_for(orvane::testing::EventDeadline), std::future_status::ready);
    free.set_value();
    seeks.wait();
    // The newest frame reaches the device once it is free.
    WaitUntil(
        [&] { return orvane::testing::TimecodeOf(sink->Samples().back().data) == f.timecodes[5]; });
    EXPECT_EQ(orvane::testing::TimecodeOf(sink->Samples().back().data), f.timecodes[5]);
    term.StopOutput();
}

TEST_P(TerminalTest, AnOpenShowsItsStartFrameOnce)
{
    const Fixture &f = File();
    TDVTerminal term(wnd_, stdPAL);
    term.OpenFile(f.path, 0, Standard());
    ASSERT_EQ(WaitFor(WM_TERMOPENED), 0);
    ASSERT_EQ(term.StartOutput(device_), 0);
    // The open starts the output itself; the start frame went through the input twice when
    // the open's own seek was still on its way as the output started.
    for (int round = 0; round < 10; ++round) {
        term.StopOutput();
        const uint64_t count = Settle();
        const int64_t start = 2 + round;
        term.OpenFile(f.path, Frame(start), Standard());
        ASSERT_EQ(WaitFor(WM_TERMOPENED), 0);
        EXPECT_EQ(NextShown(count), f.timecodes[size_t(start)]);
        EXPECT_EQ(Settle(), count + 1) << "round " << round;
    }
}

TEST_P(TerminalTest, AStepQueuedBehindAnOpenMovesOnFromItsStart)
{
    // Open and step posted together, so the step runs the moment the open is done: with the
    // output running, stopped (the open starts it) and unable to start (the device serves a
    // capture, so the open shows nothing). The step always lands on the frame after the start,
    // and the last report says so.
    const Fixture &f = File();
    enum Output { Running, Stopped, Held };
    struct Round {
        Output output;
        int64_t start;
    };
    const Round rounds[] = {{Running, 3}, {Stopped, 9},  {Held, 14}, {Running, 6},
                            {Held, 2},    {Stopped, 11}, {Held, 7},  {Running, 20}};
    TDVTerminal term(wnd_, stdPAL);
    term.PostStartOutput(device_); // remembered until an open learns the type
    FilterGraph captureGraph;
    for (const Round &r : rounds) {
        const std::string what = "start " + std::to_string(r.start);
        if (r.output != Running)
            term.PostStopOutput();
        if (r.output == Held) {
            term.WaitIdle();
            ASSERT_TRUE(deck_->ClaimCapture(&captureGraph));
        }
        term.PostOpenFile(f.path, Frame(r.start), Standard());
        term.PostStepBy(1);
        term.WaitIdle();
        EXPECT_EQ(term.FPosition.load(), Frame(r.start + 1)) << what;
        EXPECT_EQ(LastReported(), Frame(r.start + 1)) << what;
        messages_.clear();
        if (r.output == Held) {
            deck_->Release(&captureGraph);
            term.PostStartOutput(device_); // shows the position
            term.WaitIdle();
        }
        long shown = -1;
        WaitUntil([&] {
            const auto received = deck_->Received();
            shown = received.empty() ? -1 : orvane::testing::TimecodeOf(received.back().data);
            return shown == f.timecodes[size_t(r.start + 1)];
        });
        EXPECT_EQ(shown, f.timecodes[size_t(r.start + 1)]) << what;
    }
}

std::string FileName(const ::testing::TestParamInfo<int> &Info)
{
    static const char *const names[] = {"PalType1",  "PalType2",     "NtscType1",
                                        "NtscType2", "OddRateType1", "OddRateType2"};
    return names[Info.param];
}

INSTANTIATE_TEST_SUITE_P(Files, TerminalTest, ::testing::Values(0, 1, 2, 3, 4, 5), FileName);

class TerminalResults : public TerminalTest {};

TEST_F(TerminalResults, ResultCodes)
{
    Files &files = Files::Get();
    TDVTerminal term(wnd_, stdPAL);
    struct OpenCase {
        std::string path;
        int32_t code;
    };
    const OpenCase opens[] = {
        {files.text + ".missing", TERM_FILE_NOT_FOUND},
        {"", TERM_FILE_NOT_FOUND},
        {files.text, TERM_CANNOT_CONNECT}, // no AVI at all
    };
    for (const auto &c : opens) {
        term.OpenFile(c.path, 0, stdPAL);
        EXPECT_EQ(WaitFor(WM_TERMOPENED), c.code) << c.path;
        EXPECT_FALSE(term.FLoaded);
    }
    EXPECT_EQ(term.StartOutput(device_), TERM_NO_MEDIA_TYPE);
    // A DV stream without frames connects (its type is learnt) but has nothing to play.
    term.OpenFile(files.empty, 0, stdPAL);
    EXPECT_EQ(WaitFor(WM_TERMOPENED), E_UNEXPECTED);
    EXPECT_FALSE(term.FLoaded);

    term.OpenFile(files.palType2.path, 0, stdPAL);
    ASSERT_EQ(WaitFor(WM_TERMOPENED), 0);
    EXPECT_EQ(term.StartOutput(nullptr), TERM_NO_DEVICE);
    // A device busy with a capture has no free input.
    FilterGraph captureGraph;
    ASSERT_TRUE(deck_->ClaimCapture(&captureGraph));
    EXPECT_EQ(term.StartOutput(device_), TERM_NO_FREE_PIN);
    deck_->Release(&captureGraph);
    EXPECT_EQ(term.StartOutput(device_), 0);
    EXPECT_TRUE(term.FOutputOn);
    term.StopOutput();
    EXPECT_FALSE(term.FOutputOn);
}

TEST_F(TerminalResults, NonDVVideoDoesNotConnect)
{
    // A video stream that is not DV: the splitter connects, the terminal input refuses it.
    orvane::testing::AviSpec spec;
    orvane::testing::AviSpec::Stream s;
    s.fccType = MakeFourCC('v', 'i', 'd', 's');
    s.fccHandler = MakeFourCC('M', 'J', 'P', 'G');
    s.scale = 1;
    s.rate = 25;
    s.format = orvane::testing::BitmapFormat(720, 576, MakeFourCC('M', 'J', 'P', 'G'));
    s.samples.assign(3, std::vector<uint8_t>(100, 1));
    spec.streams.push_back(s);
    TempDir dir;
    const std::string path = dir.File("mjpeg.avi");
    orvane::testing::WriteFile(path, orvane::testing::BuildAvi(spec));
    TDVTerminal term(wnd_, stdPAL);
    term.OpenFile(path, 0, stdPAL);
    EXPECT_EQ(WaitFor(WM_TERMOPENED), TERM_CANNOT_CONNECT);
}

TEST_F(TerminalResults, AFileOfTheOtherStandardRetimesTheRunningOutput)
{
    Files &files = Files::Get();
    auto sink = orvane::testing::RecordingSink::Create("Deck");
    sink->Requirements = {4, 144008, 1, 0};
    TDVTerminal term(wnd_, stdPAL);
    term.OpenFile(files.palType2.path, 0, stdPAL);
    ASSERT_EQ(WaitFor(WM_TERMOPENED), 0);
    ASSERT_EQ(term.StartOutput(sink), 0);
    ASSERT_TRUE(sink->WaitForCount(1));
    term.OpenFile(files.ntscType2.path, 0, stdNTSC); // the output keeps running
    ASSERT_EQ(WaitFor(WM_TERMOPENED), 0);
    // The one-frame queue hands the device the newest frame, so a frame stepped past before
    // the device took it never reaches it: wait for each frame before the next step.
    const auto reached = [&](size_t frame) {
        return WaitUntil([&] {
            const auto all = sink->Samples();
            return !all.empty() &&
                   orvane::testing::TimecodeOf(all.back().data) == files.ntscType2.timecodes[frame];
        });
    };
    ASSERT_TRUE(reached(0));
    term.StepNext();
    ASSERT_TRUE(reached(1));
    term.StepNext();
    ASSERT_TRUE(reached(2));
    const auto samples = sink->Samples();
    ASSERT_TRUE(samples.front().time.has_value());
    EXPECT_EQ(samples.front().time->second - samples.front().time->first, 400000);
    ASSERT_TRUE(samples.back().time.has_value());
    EXPECT_EQ(samples.back().time->second - samples.back().time->first, 333667);
    const auto &prev = samples[samples.size() - 2];
    ASSERT_TRUE(prev.time.has_value());
    EXPECT_EQ(samples.back().time->first, prev.time->second) << "the stream times run on";
    term.StopOutput();
}

TEST_F(TerminalResults, AStoppingInputRefusesSoTheSplitterStopsReading)
{
    // The input graph on its own, the splitter pushing as it does for any renderer: when the
    // terminal input stops, the frame waiting at its gate is refused and the splitter stops
    // reading at once instead of reading on through the file.
    TOrvaneBuffer queue;
    FilterGraph g(media::MediaFilterClasses());
    FilterPtr source, splitter, muxer;
    ASSERT_EQ(g.AddSourceFilter(Files::Get().palType2.path, "src", &source), S_OK);
    ASSERT_EQ(g.CreateFilter(media::CLSID_AviSplitter, splitter), S_OK);
    ASSERT_EQ(g.CreateFilter(media::CLSID_DVMux, muxer), S_OK);
    auto term = TTermIn::Create(&queue);
    g.AddFilter(splitter, "AVI Splitter");
    g.AddFilter(muxer, "DV Muxer");
    g.AddFilter(term, "DV Terminal Input");
    ASSERT_EQ(g.Connect(source->GetPin(0), term->Pin()), S_OK);
    g.SetSyncSource(nullptr);
    IFrameDelivery *counter = splitter->GetFrameDelivery();
    ASSERT_NE(counter, nullptr);
    ASSERT_EQ(g.Run(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return term->Pin()->Waiting(); }));
    const uint64_t before = counter->BytesRead();
    ASSERT_EQ(term->Pin()->Inactive(), S_OK); // what stopping the graph does first
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(counter->BytesRead(), before) << "the splitter read on after the refusal";
    g.Stop();
    g.Clear();
}

// A window whose "opened" message is held until the test lets it through, so the terminal's
// thread stays inside its open command for as long as the test needs.
class HeldOpenLoop : public QueuedMessageLoop {
public:
    bool PostMessage(HWND Wnd, Message M) override
    {
        if (M.As<TTermOpened>()) {
            std::unique_lock<std::mutex> l(m_);
            held_ = true;
            cv_.notify_all();
            cv_.wait(l, [this] { return released_; });
        }
        return QueuedMessageLoop::PostMessage(Wnd, std::move(M));
    }
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, orvane::testing::EventDeadline, [this] { return held_; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> l(m_);
        released_ = true;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool released_ = false;
};

TEST_F(TerminalResults, PostedOperationsNeverWaitForABusyTerminal)
{
    // The terminal's thread is held inside an open, as a slow disk would hold it: the calls
    // of the window and of the automation interface still return at once, and seeks that
    // have not started are overtaken or added together.
    HeldOpenLoop held;
    std::vector<uint32_t> seen;
    HWND wnd = held.CreateWindow([&](const Message &M) { seen.push_back(M.Msg()); });
    {
        TDVTerminal term(wnd, stdPAL);
        struct Release {
            HeldOpenLoop &loop;
            ~Release() { loop.Release(); }
        } release{held};
        term.PostOpenFile(Files::Get().palType2.path, 0, stdPAL);
        ASSERT_TRUE(held.WaitHeld()) << "the open has started";
        auto calls = std::async(std::launch::async, [&] {
            term.PostSetPosition(400000, 1);
            term.PostStepBy(3);
            term.PostSeekLast(); // overtakes the two above, which have not started
            term.PostSetRepeatLast(true);
            term.PostStepBy(1);
            term.PostStepBy(-3); // added to the step before it
            term.PostStartOutput(device_);
            term.PostCloseInput();
            term.PostStopOutput();
        });
        ASSERT_EQ(calls.wait_for(orvane::testing::EventDeadline), std::future_status::ready);
        EXPECT_EQ(term.QueuedCommands(), 6u);
        held.Release();
        term.WaitIdle();
        EXPECT_FALSE(term.FLoaded);
    }
    held.ProcessMessages();
    EXPECT_NE(std::find(seen.begin(), seen.end(), uint32_t(WM_TERMOPENED)), seen.end());
}

} // namespace
} // namespace orvane
