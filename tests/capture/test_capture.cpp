// The capture thread end to end: a virtual deck playing its tape in real time (or a FireWire
// device on a fake bus) into Type-1 and Type-2 files, checked with our reader and with
// ffprobe/ffmpeg; the messages; drops, stalls, an unplug, a full disk and files that may not
// be made.
#include "capture_test_util.h"

#include "engine/unOrvane_DSF_Util.h"
#include "platform/dv/fake_firewire_bus.h"
#include "platform/dv/firewire_catalog.h"
#include "platform/media/media_fixtures.h"
#include "support/temp_dir.h"
#include "support/tmpfs_mount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::CaptureWindow;
using testing::Mount;
using testing::TempDir;

constexpr HRESULT kDiskFull = HResultFromWin32(112);
constexpr HRESULT kFileExists = HResultFromWin32(80);
constexpr HRESULT kAccessDenied = HResultFromWin32(5);

uint32_t Fault(int32_t Fault)
{
    return uint32_t(Fault);
}

// A capture that never ran: its preparation's result, the zero timecode, and a finish with
// nothing captured and no fault, in that order and nothing else.
void ExpectPreparedThenFinishedEmpty(const CaptureWindow &W, HRESULT Prepared)
{
    ASSERT_EQ(W.Numbers(), (std::vector<uint32_t>{WM_CAPTUREPREPARED, WM_CAPTURETIMECODEPAL,
                                                  WM_CAPTUREFINISHED}));
    EXPECT_EQ(W.All()[0].As<TCapturePrepared>()->Result, int32_t(Prepared));
    EXPECT_EQ(W.All()[1].As<TCaptureTimecodePAL>()->Time, 0);
    EXPECT_EQ(*W.All()[2].As<TCaptureFinished>(), (TCaptureFinished{0, false, 0}));
}

// A short tape shared by the tests of this program.
class CaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        tape_ = new std::vector<std::vector<uint8_t>>(test::MakeTape(dir_->File("tape.dv"), 3));
    }
    static void TearDownTestSuite()
    {
        delete tape_;
        delete dir_;
    }
    void SetUp() override
    {
        if (tape_->empty())
            GTEST_SKIP() << "ffmpeg could not make the tape";
    }
    static std::string Tape() { return dir_->File("tape.dv"); }
    static const std::vector<std::vector<uint8_t>> &Frames() { return *tape_; }

    // Prepares a capture, checks the two messages of the building and runs it.
    std::unique_ptr<TDVCapture> Start(const std::string &File, FilterPtr Device, uint8_t Type,
                                      CaptureWindow &W, TDVCaptureOptions Options = {})
    {
        auto c = std::make_unique<TDVCapture>(File, std::move(Device), Type, W.Wnd(), Options);
        const auto prepared = W.WaitFor<TCapturePrepared>(60s);
        EXPECT_TRUE(prepared);
        EXPECT_EQ(prepared ? prepared->Result : 1, 0);
        EXPECT_TRUE(W.WaitFor<TCaptureTimecodePAL>(60s));
        const auto *zero = W.All().size() > 1 ? W.All()[1].As<TCaptureTimecodePAL>() : nullptr;
        EXPECT_TRUE(zero && zero->Time == 0) << "the zero timecode right after the preparation";
        c->Pause(); // as the capture page does right after the preparation
        c->Run();
        return c;
    }
    static TCaptureFinished Finished(CaptureWindow &W, std::chrono::milliseconds Timeout = 60s)
    {
        const auto finished = W.WaitFor<TCaptureFinished>(Timeout);
        EXPECT_TRUE(finished);
        return finished.value_or(TCaptureFinished{0, false, -1});
    }

    TempDir out_;

private:
    static TempDir *dir_;
    static std::vector<std::vector<uint8_t>> *tape_;
};
TempDir *CaptureTest::dir_ = nullptr;
std::vector<std::vector<uint8_t>> *CaptureTest::tape_ = nullptr;

void ExpectWhole(const test::FileCheck &c, bool type2, size_t frames)
{
    EXPECT_TRUE(c.readerOpened);
    EXPECT_EQ(c.frames, frames);
    EXPECT_TRUE(c.videoMatches);
    EXPECT_EQ(c.ffprobeFrames, long(frames));
    EXPECT_TRUE(c.ffmpegVideoMatches);
    if (type2) {
        EXPECT_TRUE(c.audioMatches);
        EXPECT_TRUE(c.ffmpegAudioMatches);
    }
}

TEST_F(CaptureTest, SixtySecondsOfTapeIntoType1AndType2AtOnce)
{
    const int seconds = std::getenv("ORVANE_CAPTURE_SECONDS")
                            ? std::atoi(std::getenv("ORVANE_CAPTURE_SECONDS"))
                            : 60;
    const auto tape = test::MakeTape(out_ / "long.dv", seconds);
    ASSERT_EQ(tape.size(), size_t(seconds) * 25);
    auto deck1 = test::MakeDeck(out_ / "long.dv", {}, "one");
    auto deck2 = test::MakeDeck(out_ / "long.dv", {}, "two");
    CaptureWindow w1, w2;
    auto c1 = Start(out_ / "type1.avi", deck1->CreateFilter(), 0, w1);
    auto c2 = Start(out_ / "type2.avi", deck2->CreateFilter(), 1, w2);
    EXPECT_EQ(c1->Connections(), (std::vector<std::pair<std::string, std::string>>{
                                     {"DV in", "DVCapTC"}, {"DVCapTC", "AVI Mux"}}));
    EXPECT_EQ(c2->Connections(),
              (std::vector<std::pair<std::string, std::string>>{{"DV in", "DVCapTC"},
                                                                {"DVCapTC", "DV Splitter"},
                                                                {"DV Splitter", "AVI Mux"},
                                                                {"DV Splitter", "AVI Mux"}}));
    const auto timeout = std::chrono::seconds(seconds + 30);
    for (CaptureWindow *w : {&w1, &w2})
        ASSERT_TRUE(w->WaitForCount<TCaptureTimecodePAL>(tape.size() + 1, timeout));
    for (TDVCapture *c : {c1.get(), c2.get()}) {
        c->StopGraph();
        c->Finish();
    }
    for (CaptureWindow *w : {&w1, &w2}) {
        EXPECT_EQ(Finished(*w), (TCaptureFinished{0, true, 0}));
        // The timecodes follow the tape: one per frame, frame n at n frame times.
        const auto tc = w->Messages<TCaptureTimecodePAL>();
        ASSERT_EQ(tc.size(), tape.size() + 1);
        for (size_t i = 1; i < tc.size(); ++i)
            ASSERT_EQ(tc[i].Time, int64_t(i - 1) * 400000) << i;
        for (const TDroppedFrames &m : w->Messages<TDroppedFrames>())
            ASSERT_EQ(m.Count, 0);
        EXPECT_TRUE(w->Messages<TCaptureTimecodeNTSC>().empty());
    }
    ExpectWhole(test::CheckFile(out_ / "type1.avi", false, test::Prefix(tape, tape.size())), false,
                tape.size());
    ExpectWhole(test::CheckFile(out_ / "type2.avi", true, test::Prefix(tape, tape.size())), true,
                tape.size());
}

// A writer that stalls once, at frame At, for Stall: as a busy disk holds one write.
std::function<void(uint32_t)> StallAt(uint32_t At, std::chrono::milliseconds Stall)
{
    return [At, Stall](uint32_t Frame) {
        if (Frame == At)
            std::this_thread::sleep_for(Stall);
    };
}

TEST_F(CaptureTest, AFiveSecondWriteStallLosesNoFrame)
{
    // The disk stalls six seconds into a ten-second tape and is still stalled when the tape
    // ends: the device goes on, and Stop writes out what waits before the file is closed.
    const auto tape = test::MakeTape(out_ / "ten.dv", 10);
    ASSERT_EQ(tape.size(), 250u);
    auto deck1 = test::MakeDeck(out_ / "ten.dv", {}, "one");
    auto deck2 = test::MakeDeck(out_ / "ten.dv", {}, "two");
    TDVCaptureOptions options;
    options.BeforeWrite = StallAt(150, 5s);
    CaptureWindow w1, w2;
    auto c1 = Start(out_ / "stall1.avi", deck1->CreateFilter(), 0, w1, options);
    auto c2 = Start(out_ / "stall2.avi", deck2->CreateFilter(), 1, w2, options);
    for (CaptureWindow *w : {&w1, &w2})
        ASSERT_TRUE(w->WaitForCount<TCaptureTimecodePAL>(tape.size() + 1, 60s));
    for (TDVCapture *c : {c1.get(), c2.get()}) {
        c->StopGraph();
        c->Finish();
    }
    for (CaptureWindow *w : {&w1, &w2}) {
        EXPECT_EQ(Finished(*w, 60s), (TCaptureFinished{0, true, 0})); // no fault
        const auto tc = w->Messages<TCaptureTimecodePAL>();
        ASSERT_EQ(tc.size(), tape.size() + 1);
        for (size_t i = 1; i < tc.size(); ++i)
            ASSERT_EQ(tc[i].Time, int64_t(i - 1) * 400000) << i;
        for (const TDroppedFrames &m : w->Messages<TDroppedFrames>())
            ASSERT_TRUE(m.Count == 0 && !m.DiskTooSlow);
    }
    ExpectWhole(test::CheckFile(out_ / "stall1.avi", false, test::Prefix(tape, tape.size())), false,
                tape.size());
    ExpectWhole(test::CheckFile(out_ / "stall2.avi", true, test::Prefix(tape, tape.size())), true,
                tape.size());
}

TEST_F(CaptureTest, AStallLongerThanTheQueueDropsCountedFramesAndTheCaptureGoesOn)
{
    // A queue of 20 frames and a disk that stalls 2 s (50 frame times) at frame 10.
    TDVCaptureOptions options;
    options.QueueLimit = 20 * 155648;
    options.BeforeWrite = StallAt(10, 2s);
    auto deck1 = test::MakeDeck(Tape(), {}, "one");
    auto deck2 = test::MakeDeck(Tape(), {}, "two");
    CaptureWindow w1, w2;
    auto c1 = Start(out_ / "over1.avi", deck1->CreateFilter(), 0, w1, options);
    auto c2 = Start(out_ / "over2.avi", deck2->CreateFilter(), 1, w2, options);
    for (CaptureWindow *w : {&w1, &w2})
        ASSERT_TRUE(w->WaitForCount<TCaptureTimecodePAL>(Frames().size() + 1, 60s));
    for (TDVCapture *c : {c1.get(), c2.get()}) {
        c->StopGraph();
        c->Finish();
    }
    for (bool type2 : {false, true}) {
        SCOPED_TRACE(type2 ? "Type-2" : "Type-1");
        CaptureWindow &w = type2 ? w2 : w1;
        const auto [dropped, captured, fault] = Finished(w);
        // The capture went on to the end of the tape, no fault.
        EXPECT_TRUE(captured);
        EXPECT_EQ(fault, 0);
        // A frame the disk could not take is reported right after its timecode; the others
        // are in the file, in tape order.
        std::vector<const std::vector<uint8_t> *> kept;
        bool slowSeen = false;
        for (const Message &m : w.All()) {
            if (const auto *tc = m.As<TCaptureTimecodePAL>())
                kept.push_back(&Frames().at(size_t(tc->Time / 400000)));
            if (const auto *drop = m.As<TDroppedFrames>(); drop && drop->DiskTooSlow) {
                ASSERT_FALSE(kept.empty());
                kept.pop_back();
                slowSeen = true;
            }
        }
        kept.erase(kept.begin()); // the zero that follows the preparation, not a frame
        EXPECT_TRUE(slowSeen);
        EXPECT_GE(dropped, 20); // about 50 frame times less the 20 the queue held
        EXPECT_EQ(size_t(dropped), Frames().size() - kept.size());
        ExpectWhole(test::CheckFile(out_ / (type2 ? "over2.avi" : "over1.avi"), type2, kept), type2,
                    kept.size());
    }
}

TEST_F(CaptureTest, DropsAndAShortStallAreCountedAndTheRestIsInTheFile)
{
    dv::CaptureSimulation sim;
    sim.dropFrames = {10, 11, 40};
    sim.stallAtFrame = 50;
    sim.stall = 1s; // 25 frame times
    auto deck = test::MakeDeck(Tape(), sim);
    CaptureWindow w;
    auto c = Start(out_ / "drops.avi", deck->CreateFilter(), 1, w);
    const size_t arrive = Frames().size() - 3;
    ASSERT_TRUE(w.WaitForCount<TCaptureTimecodePAL>(arrive + 1, 60s));
    c->StopGraph();
    c->Finish();
    EXPECT_EQ(Finished(w), (TCaptureFinished{28, true, 0}));
    std::vector<int32_t> counts;
    for (const TDroppedFrames &m : w.Messages<TDroppedFrames>())
        if (counts.empty() || counts.back() != m.Count)
            counts.push_back(m.Count);
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 2, 3, 28}));

    std::vector<const std::vector<uint8_t> *> expected;
    for (size_t i = 0; i < Frames().size(); ++i)
        if (!sim.dropFrames.count(i))
            expected.push_back(&Frames()[i]);
    ExpectWhole(test::CheckFile(out_ / "drops.avi", true, expected), true, expected.size());
}

TEST_F(CaptureTest, APauseIsNoLossAndKeepsItsFramesOutOfTheFile)
{
    auto deck = test::MakeDeck(Tape());
    CaptureWindow w;
    auto c = Start(out_ / "pause.avi", deck->CreateFilter(), 0, w);
    ASSERT_TRUE(w.WaitForCount<TCaptureTimecodePAL>(11, 60s));
    c->Pause();
    std::this_thread::sleep_for(400ms);
    c->Run();
    c->Run(); // while running: nothing
    ASSERT_TRUE(w.WaitForCount<TCaptureTimecodePAL>(21, 60s));
    c->StopGraph();
    c->Finish();
    const auto [dropped, captured, fault] = Finished(w);
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(captured);
    for (const TDroppedFrames &m : w.Messages<TDroppedFrames>())
        EXPECT_EQ(m.Count, 0);
    // The file holds what passed while running: a start of the tape, a gap, then more.
    const auto tc = w.Messages<TCaptureTimecodePAL>();
    EXPECT_EQ(test::ReaderFrames(out_ / "pause.avi", false), long(tc.size() - 1));
}

TEST_F(CaptureTest, AnUnplugEndsTheCaptureByItselfWithAReadableFile)
{
    dv::CaptureSimulation sim;
    sim.unplugAtFrame = 30;
    auto deck = test::MakeDeck(Tape(), sim);
    CaptureWindow w;
    auto c = Start(out_ / "unplug.avi", deck->CreateFilter(), 1, w);
    const auto [dropped, captured, fault] = Finished(w);
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(captured);
    EXPECT_EQ(Fault(fault), uint32_t(dv::VFW_E_DEVICE_LOST));
    c->Run(); // after the end: nothing happens
    c->Finish();
    ExpectWhole(test::CheckFile(out_ / "unplug.avi", true, test::Prefix(Frames(), 30)), true, 30);
}

TEST_F(CaptureTest, ASourceSilentForTwoSecondsEndsTheCapture)
{
    dv::CaptureSimulation sim;
    sim.stallAtFrame = 20;
    sim.stall = 30s;
    auto deck = test::MakeDeck(Tape(), sim);
    CaptureWindow w;
    const auto start = std::chrono::steady_clock::now();
    auto c = Start(out_ / "silent.avi", deck->CreateFilter(), 0, w);
    const auto [dropped, captured, fault] = Finished(w);
    EXPECT_LT(std::chrono::steady_clock::now() - start, sim.stall - 5s) << "waited out the stall";
    EXPECT_TRUE(captured);
    EXPECT_EQ(Fault(fault), uint32_t(VFW_E_TIMEOUT));
    ExpectWhole(test::CheckFile(out_ / "silent.avi", false, test::Prefix(Frames(), 20)), false, 20);
}

TEST_F(CaptureTest, NothingCapturedLeavesNoFile)
{
    for (bool run : {false, true}) {
        dv::CaptureSimulation sim;
        // Run, but no frame arrives yet: the first frames stay away for longer than a loaded
        // machine keeps this thread from pausing, and less than the silence that ends a capture.
        for (uint32_t i = 0; i < 40; ++i)
            sim.dropFrames.insert(i);
        auto deck = test::MakeDeck(Tape(), sim);
        CaptureWindow w;
        const std::string file = out_ / (run ? "ran.avi" : "never.avi");
        auto c = std::make_unique<TDVCapture>(file, deck->CreateFilter(), 0, w.Wnd());
        ASSERT_TRUE(w.WaitFor<TCapturePrepared>(60s));
        EXPECT_TRUE(std::filesystem::exists(file));
        if (run) {
            c->Run();
            std::this_thread::sleep_for(100ms);
            c->Pause();
        }
        c->Finish();
        EXPECT_TRUE(c->WaitFinished(60s)); // as Exit waits for the file to be closed
        Finished(w);
        ExpectPreparedThenFinishedEmpty(w, S_OK);
        EXPECT_FALSE(std::filesystem::exists(file)) << run;
    }
}

TEST_F(CaptureTest, AFileThatMayNotBeMadeFailsThePreparationAndLosesNothing)
{
    // An existing file is never written over, nor deleted.
    const std::string existing = out_ / "existing.avi";
    std::ofstream(existing) << "the user's own file";
    // A folder nobody may write to: a read-only mount (as root) or a read-only mode.
    const std::string ro = out_ / "ro";
    std::filesystem::create_directory(ro);
    const Mount mount(ro, MS_RDONLY, "size=64k");
    const bool mounted = mount.ok;
    if (!mounted)
        std::filesystem::permissions(ro, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    const bool rootWithoutMount = !mounted && ::geteuid() == 0;

    struct Case {
        std::string file;
        HRESULT hr;
    } cases[] = {
        {existing, kFileExists},
        // A read-only file system says so; a folder's mode denies access.
        {ro + "/capture.avi", mounted ? HResultFromWin32(19) : kAccessDenied},
        {out_ / "no/such/folder.avi", HResultFromWin32(3)},
    };
    for (const Case &k : cases) {
        if (k.hr == kAccessDenied && rootWithoutMount)
            continue; // root writes into any mode; without a mount this case cannot be made
        auto deck = test::MakeDeck(Tape());
        CaptureWindow w;
        TDVCapture c(k.file, deck->CreateFilter(), 1, w.Wnd());
        EXPECT_EQ(Finished(w), (TCaptureFinished{0, false, 0}));
        SCOPED_TRACE(k.file);
        ExpectPreparedThenFinishedEmpty(w, k.hr);
    }
    EXPECT_EQ(testing::ReadFile(existing),
              std::vector<uint8_t>({'t', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's', ' ', 'o',
                                    'w', 'n', ' ', 'f', 'i', 'l', 'e'}));
}

TEST_F(CaptureTest, ADeviceThatCannotCaptureFailsTheBuildingAndTheFileGoes)
{
    auto deck = test::MakeDeck(Tape());
    FilterPtr player = deck->CreateFilter();
    ASSERT_TRUE(deck->ClaimOutput(player.get())); // the device shows frames for the player
    for (uint8_t type : {0, 1}) {
        CaptureWindow w;
        const std::string file = out_ / "busy.avi";
        TDVCapture c(file, deck->CreateFilter(), type, w.Wnd());
        const auto finished = Finished(w);
        EXPECT_EQ(finished, (TCaptureFinished{0, false, 0}));
        const auto prepared = w.Messages<TCapturePrepared>();
        ASSERT_EQ(prepared.size(), 1u);
        EXPECT_TRUE(Failed(HRESULT(prepared[0].Result)));
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    deck->Release(player.get());
}

TEST_F(CaptureTest, AFullDiskEndsTheCaptureWithTheFileReadableToItsLastWholeFrame)
{
    const std::string small = out_ / "small";
    std::filesystem::create_directory(small);
    // About 20 frames fit.
    const Mount mount(small, 0, "size=3m");
    if (!mount.ok)
        GTEST_SKIP() << "no tmpfs mount here; test_capture_faults covers a full disk with a "
                        "file size limit";
    for (uint8_t type : {0, 1}) {
        const std::string file = small + "/full" + std::to_string(type) + ".avi";
        auto deck = test::MakeDeck(Tape());
        CaptureWindow w;
        TDVCaptureOptions options;
        auto c = Start(file, deck->CreateFilter(), type, w, options);
        const auto [dropped, captured, fault] = Finished(w);
        EXPECT_TRUE(captured);
        EXPECT_EQ(Fault(fault), uint32_t(kDiskFull));
        const long frames = test::ReaderFrames(file, type == 1);
        ASSERT_GE(frames, 5);
        const size_t n = size_t(frames);
        EXPECT_LE(n, 22u);
        ExpectWhole(test::CheckFile(file, type == 1, test::Prefix(Frames(), n)), type == 1, n);
        std::filesystem::remove(file);
    }
}

TEST_F(CaptureTest, WhatTheWriterThrowsEndsTheCaptureWithTheFramesWrittenKept)
{
    // It ended the program: the writer thread had no boundary.
    for (uint8_t type : {0, 1}) {
        SCOPED_TRACE(int(type));
        const std::string file = out_ / ("thrown" + std::to_string(type) + ".avi");
        auto deck = test::MakeDeck(Tape());
        CaptureWindow w;
        TDVCaptureOptions options;
        options.BeforeWrite = [](uint32_t Frame) {
            if (Frame == 10)
                throw std::runtime_error("injected fault");
        };
        auto c = Start(file, deck->CreateFilter(), type, w, options);
        const auto [dropped, captured, fault] = Finished(w);
        EXPECT_TRUE(captured);
        EXPECT_EQ(Fault(fault), uint32_t(E_UNEXPECTED));
        EXPECT_EQ(test::ReaderFrames(file, type == 1), 10);
        ExpectWhole(test::CheckFile(file, type == 1, test::Prefix(Frames(), 10)), type == 1, 10);
    }
}

TEST_F(CaptureTest, OpenDmlFilesBeyondTheRiffLimitReadWhole)
{
    auto deck = test::MakeDeck(Tape());
    CaptureWindow w;
    TDVCaptureOptions options;
    options.RiffLimit = 2u << 20; // a new RIFF every dozen frames
    auto c = Start(out_ / "odml.avi", deck->CreateFilter(), 1, w, options);
    ASSERT_TRUE(w.WaitForCount<TCaptureTimecodePAL>(Frames().size() + 1, 60s));
    c->StopGraph();
    c->Finish();
    EXPECT_EQ(Finished(w), (TCaptureFinished{0, true, 0}));
    const auto bytes = testing::ReadFile(out_ / "odml.avi");
    size_t avix = 0;
    for (size_t i = 0; i + 12 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], "RIFF", 4) == 0 && std::memcmp(&bytes[i + 8], "AVIX", 4) == 0)
            ++avix;
    EXPECT_GE(avix, 5u);
    ExpectWhole(test::CheckFile(out_ / "odml.avi", true, test::Prefix(Frames(), Frames().size())),
                true, Frames().size());
}

TEST_F(CaptureTest, FromAFireWireDeviceThroughTheReceiveStream)
{
    auto bus = std::make_shared<dv::fw::test::FakeBus>();
    bus->nodes.push_back({{0, 1, 0x0800460104a0c1d2ull, "Deck"}, false, true});
    dv::fw::FireWireCatalog catalog(bus);
    catalog.Flush();
    ASSERT_EQ(catalog.Devices().size(), 1u);
    CaptureWindow w;
    auto c = Start(out_ / "fw.avi", catalog.Devices()[0]->CreateFilter(), 1, w);
    // The device sends ten frames, one of them damaged in transit (not delivered).
    for (size_t i = 0; i < 10; ++i) {
        {
            std::lock_guard<std::mutex> l(bus->m);
            bus->incoming.emplace_back(Frames()[i], i != 4);
        }
        std::this_thread::sleep_for(40ms);
    }
    ASSERT_TRUE(w.WaitForCount<TCaptureTimecodePAL>(10, 60s));
    c->StopGraph();
    c->Finish();
    // Arrival times decide the drop count: not checked here.
    const TCaptureFinished finished = Finished(w);
    EXPECT_TRUE(finished.Captured);
    EXPECT_EQ(finished.Fault, 0);
    std::vector<const std::vector<uint8_t> *> expected;
    for (size_t i = 0; i < 10; ++i)
        if (i != 4)
            expected.push_back(&Frames()[i]);
    ExpectWhole(test::CheckFile(out_ / "fw.avi", true, expected), true, 9);
}

TEST_F(CaptureTest, AFireWireDeviceLosesNothingToAWriteStallLongerThanItsReceiveBuffer)
{
    // The receive side holds 8 frames (320 ms); the disk stalls 1.5 s while 20 frames arrive.
    auto bus = std::make_shared<dv::fw::test::FakeBus>();
    bus->nodes.push_back({{0, 1, 0x0800460104a0c1d2ull, "Deck"}, false, true});
    dv::fw::FireWireCatalog catalog(bus);
    catalog.Flush();
    ASSERT_EQ(catalog.Devices().size(), 1u);
    TDVCaptureOptions options;
    options.BeforeWrite = StallAt(1, 1500ms);
    CaptureWindow w;
    auto c = Start(out_ / "fwstall.avi", catalog.Devices()[0]->CreateFilter(), 0, w, options);
    for (size_t i = 0; i < 20; ++i) {
        {
            std::lock_guard<std::mutex> l(bus->m);
            bus->incoming.emplace_back(Frames()[i], true);
        }
        std::this_thread::sleep_for(40ms);
    }
    ASSERT_TRUE(w.WaitForCount<TCaptureTimecodePAL>(21, 60s));
    c->StopGraph();
    c->Finish();
    const TCaptureFinished finished = Finished(w);
    EXPECT_TRUE(finished.Captured);
    EXPECT_EQ(finished.Fault, 0);
    ExpectWhole(test::CheckFile(out_ / "fwstall.avi", false, test::Prefix(Frames(), 20)), false,
                20);
}

} // namespace
} // namespace orvane
