/*
 * Tests a generator that writes an AVI file of small text-tag samples on its own thread and
 * reports progress and completion as messages to a window. Each test builds a Receiver, starts a
 * TAVIGen2, waits for the done message, then reads the file back with the AVI test reader to check
 * the headers, the sample count and the tag in each sample. Other tests cover Break, bad input,
 * destroying a running generator, a missing folder and killed processes. In each of these, a
 * failed run must leave the earlier file and the folder as they were.
 */
#include "capture/unOrvane_AviGen2.h"
#include "engine/WindowMessages.h"

#include "platform/media/avi_test_reader.h"
#include "platform/media/media_test_util.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

using orvane::testing::AviFile;
using orvane::testing::Fcc;
using orvane::testing::FlatValue;
using orvane::testing::ReadAviFile;
using orvane::testing::TempDir;

// A window on a queued loop that records the generator's messages.
struct Receiver {
    // Messages reach the handler only while this loop runs (RunUntil or ProcessMessages), so
    // progress and done are filled on the test thread.
    QueuedMessageLoop loop;
    HWND wnd;
    // Each TAVIGenProgress value, in arrival order.
    std::vector<int32_t> progress;
    // 1 for a generated file and 0 otherwise; the tests expect exactly one entry per generator.
    std::vector<int32_t> done;
    Receiver()
    {
        // Any message other than progress or done fails the test, so the generator may send only
        // these two kinds.
        wnd = loop.CreateWindow([this](const Message &M) {
            if (const auto *p = M.As<TAVIGenProgress>())
                progress.push_back(p->Progress);
            else if (const auto *d = M.As<TAVIGenDone>())
                done.push_back(d->Generated ? 1 : 0);
            else
                ADD_FAILURE() << "message " << M.Msg();
        });
    }
    // Returns false if no done message arrives within 120 seconds.
    bool WaitDone()
    {
        // An hour of NTSC takes a while under the race detector on a busy machine.
        return loop.RunUntil([&] { return !done.empty(); }, std::chrono::seconds(120));
    }
};

// The names are sorted so that a comparison with a one-name vector catches any temporary file left
// beside the output.
std::vector<std::string> FolderEntries(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tag is "<N>", the number right-aligned in ten characters, "</N><F>", the path, then "</F>".
// That is 24 characters plus the path, so "C:\\a.avi" (8 characters) gives 32.
TEST(SpecialAVITag, TextAndLength)
{
    EXPECT_EQ(SpecialAVITag(0, "C:\\a.avi"), "<N>         0</N><F>C:\\a.avi</F>");
    EXPECT_EQ(SpecialAVITag(0, "C:\\a.avi").size(), 32u);
    const std::string t7 = SpecialAVITag(7, "C:\\a.avi");
    EXPECT_EQ(t7.substr(3, 10), "         7");
    // The largest int32 fills the ten-character field exactly, with no padding.
    EXPECT_EQ(SpecialAVITag(2147483647, "x").substr(3, 10), "2147483647");
    EXPECT_EQ(SpecialAVITag(123456, "/v/a.avi").size(), 24u + 8u);
}

struct GenCase {
    RefTime duration;
    TDVStandard standard;
    int32_t progressMax;
    int32_t frames;
    // Expected progress values in order; for zero frames the empty default stays empty.
    std::vector<int32_t> progress; // empty: 1..progressMax each once
};

TEST(TAVIGen2, FramesSamplesAndProgress)
{
    // Frames are the whole frame times in the duration, and samples are frames plus one. For
    // example, 399999 is under PAL's 400000 and gives 0 frames. For NTSC, 36000000000 / 333667
    // floors to 107892.
    const GenCase cases[] = {
        {399999, stdPAL, 100, 0, {}},           // shorter than a frame: one sample, no progress
        {400000, stdPAL, 100, 1, {100}},        // one frame: two samples, one message
        {200 * 400000LL, stdPAL, 100, 200, {}}, // 1, 2, ..., 100 each once
        {36000000000LL, stdNTSC, 100, 107892, {}},
        {10 * 333667LL, stdNTSC, 4, 10, {1, 2, 3, 4}},
    };
    for (const GenCase &c : cases) {
        SCOPED_TRACE(c.duration);
        TempDir dir;
        Receiver r;
        const std::string file = dir / "s.avi";
        TAVIGen2 gen(file, "/v/a.avi", c.duration, c.standard, r.wnd, c.progressMax);
        EXPECT_EQ(gen.Frames(), c.frames);
        ASSERT_TRUE(r.WaitDone());
        // Drains anything still queued after done, so a late progress message or a second done
        // shows up in the checks.
        r.loop.ProcessMessages();
        EXPECT_EQ(r.done, std::vector<int32_t>{1});
        EXPECT_FALSE(gen.Running());
        std::vector<int32_t> expected = c.progress;
        // Fills in the default of 1 through progressMax, each once. It is skipped for zero frames,
        // which send no progress.
        if (expected.empty() && c.frames > 0)
            for (int32_t p = 1; p <= c.progressMax; ++p)
                expected.push_back(int32_t(p));
        EXPECT_EQ(r.progress, expected);

        AviFile f;
        ASSERT_TRUE(ReadAviFile(file, &f));
        const auto samples = f.Chunks(Fcc("00dc"));
        ASSERT_EQ(samples.size(), size_t(c.frames) + 1);
        ASSERT_EQ(f.streams.size(), 1u);
        EXPECT_EQ(f.streams[0].U32(32), uint32_t(c.frames) + 1); // dwLength = samples written
        EXPECT_EQ(f.Avih(4), uint32_t(c.frames) + 1);
        // Checks the first, middle and last sample, each of which must carry the tag with its own
        // index.
        for (size_t i : {size_t(0), samples.size() / 2, samples.size() - 1}) {
            const auto d = f.Data(samples[i]);
            EXPECT_EQ(std::string(d.begin(), d.end()), SpecialAVITag(int32_t(i), "/v/a.avi"));
        }
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"s.avi"});
    }
}

// The file for "/v/a.avi", PAL, in full: headers of the stream, the tag in every sample and in
// the ORVA chunk, idx1 flags; ffprobe's view of it.
TEST(TAVIGen2, SpecialAviFileFormat)
{
    for (TDVStandard standard : {stdPAL, stdNTSC}) {
        SCOPED_TRACE(int(standard));
        TempDir dir;
        Receiver r;
        const std::string file = dir / "special.avi";
        const int32_t frames = 250;
        {
            // One frame time times 250, plus 1, floors to exactly 250 frames, so 251 samples.
            TAVIGen2 gen(file, "/v/a.avi", RefTime(frames) * FrameTime(standard) + 1, standard,
                         r.wnd, 100);
            ASSERT_TRUE(r.WaitDone());
        }
        EXPECT_EQ(r.done, std::vector<int32_t>{1});

        AviFile f;
        ASSERT_TRUE(ReadAviFile(file, &f));
        const std::string tag0 = SpecialAVITag(0, "/v/a.avi");
        ASSERT_EQ(tag0.size(), 32u);
        ASSERT_EQ(f.extra.count(Fcc("ORVA")), 1u);
        EXPECT_EQ(std::string(f.extra[Fcc("ORVA")].begin(), f.extra[Fcc("ORVA")].end()), tag0);

        const auto &s = f.streams.at(0);
        // The stream header as 32-bit words in order. The scale is the frame time and the rate is
        // 10000000, so PAL gives 10000000/400000 = 25 frames a second, matching ffprobe's 25/1
        // below.
        const uint32_t expectStrh[] = {Fcc("vids"),
                                       Fcc("ORVB"),
                                       1 /* disabled */,
                                       0 /* priority, language */,
                                       0 /* initial frames */,
                                       uint32_t(FrameTime(standard)),
                                       10000000,
                                       0 /* start */,
                                       uint32_t(frames) + 1,
                                       32 /* suggested buffer */,
                                       0 /* quality */,
                                       32 /* sample size */,
                                       0 /* rcFrame left, top */,
                                       1 | 1u << 16 /* right, bottom */};
        ASSERT_EQ(s.strh.size(), 56u);
        for (size_t i = 0; i < std::size(expectStrh); ++i)
            EXPECT_EQ(s.U32(4 * i), expectStrh[i]) << "strh field " << i;
        // A 40-byte BITMAPINFOHEADER: width 1, height 1, one plane, one bit per pixel, compression
        // ORVB, image size 1, and the rest zero.
        const std::vector<uint8_t> bih = {40, 0, 0,   0,   1,   0,   0, 0, 1, 0, 0, 0, 1, 0,
                                          1,  0, 'O', 'R', 'V', 'B', 1, 0, 0, 0, 0, 0, 0, 0,
                                          0,  0, 0,   0,   0,   0,   0, 0, 0, 0, 0, 0};
        EXPECT_EQ(s.strf, bih);

        const auto samples = f.Chunks(Fcc("00dc"));
        ASSERT_EQ(samples.size(), size_t(frames) + 1);
        for (size_t i = 0; i < samples.size(); ++i) {
            const auto d = f.Data(samples[i]);
            ASSERT_EQ(std::string(d.begin(), d.end()), SpecialAVITag(int32_t(i), "/v/a.avi"));
        }
        ASSERT_EQ(f.idx1.size(), samples.size());
        for (const auto &e : f.idx1) {
            // 0x10 is the idx1 keyframe flag, so every sample is marked as a keyframe.
            EXPECT_EQ(e.flags, 0x10u);
            EXPECT_EQ(e.size, 32u);
        }

        // Without ffprobe, only the reader checks above run for this standard.
        if (!orvane::testing::HaveTool("ffprobe"))
            continue;
        const std::string p = orvane::testing::RunCommand(
            "ffprobe -v error -count_packets -show_streams -of flat '" + file + "'");
        EXPECT_EQ(FlatValue(p, "streams.stream.0.codec_tag_string"), "ORVB");
        EXPECT_EQ(FlatValue(p, "streams.stream.0.width"), "1");
        EXPECT_EQ(FlatValue(p, "streams.stream.0.height"), "1");
        EXPECT_EQ(FlatValue(p, "streams.stream.0.r_frame_rate"),
                  standard == stdPAL ? "25/1" : "10000000/333667");
        EXPECT_EQ(FlatValue(p, "streams.stream.0.nb_read_packets"), std::to_string(frames + 1));
        // "sort -u" folds the packet sizes together, so a single "32" line means every packet is
        // 32 bytes.
        const std::string sizes = orvane::testing::RunCommand(
            "ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + file +
            "' | sort -u");
        EXPECT_EQ(sizes, "32\n");
    }
}

TEST(TAVIGen2, BreakAndFailuresLeaveTheEarlierFileUntouched)
{
    TempDir dir;
    const std::string file = dir / "s.avi";
    std::ofstream(file) << "earlier";
    // Counts calls of the finish hook; it must stay at 0 through all the failing runs.
    int hooks = 0;
    auto hook = [&](const std::string &) { ++hooks; };

    { // Break after the first progress message of a long generation.
        Receiver r;
        // A hundred hours with 1000 progress steps, so the Break lands well before the end.
        TAVIGen2 gen(file, "/v/a.avi", 100 * 36000000000LL, stdPAL, r.wnd, 1000, hook);
        ASSERT_TRUE(r.loop.RunUntil([&] { return !r.progress.empty(); }));
        gen.Break();
        ASSERT_TRUE(r.WaitDone());
        EXPECT_EQ(r.done, std::vector<int32_t>{0});
        EXPECT_LT(r.progress.size(), 1000u);
        // Broken, not failed: no reason to report.
        EXPECT_TRUE(gen.BreakAsked());
        EXPECT_EQ(gen.ErrorText(), "");
    }
    { // A tag that readers would cut short.
        Receiver r;
        // A 1001-character tag is refused before any frame is written, so no progress arrives.
        TAVIGen2 gen(file, std::string(1001, 'x'), 400000, stdPAL, r.wnd, 100, hook);
        ASSERT_TRUE(r.WaitDone());
        EXPECT_EQ(r.done, std::vector<int32_t>{0});
        EXPECT_TRUE(r.progress.empty());
    }
    { // A negative length.
        Receiver r;
        TAVIGen2 gen(file, "/v/a.avi", -400000, stdPAL, r.wnd, 100, hook);
        ASSERT_TRUE(r.WaitDone());
        EXPECT_EQ(r.done, std::vector<int32_t>{0});
    }
    { // Destroying a running generator breaks it and waits for it.
        Receiver r;
        auto gen = std::make_unique<TAVIGen2>(file, "/v/a.avi", 100 * 36000000000LL, stdPAL, r.wnd,
                                              100, hook);
        // Destroying the generator mid-run must still queue a done with 0, which ProcessMessages
        // then delivers.
        gen.reset();
        r.loop.ProcessMessages();
        EXPECT_EQ(r.done, std::vector<int32_t>{0});
    }
    // After the break, the bad inputs and the destruction, the earlier contents remain and no
    // temporary file is left.
    EXPECT_EQ(ReadText(file), "earlier");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"s.avi"});
    EXPECT_EQ(hooks, 0);

    { // A folder that does not exist: no progress, done with 0.
        Receiver r;
        TAVIGen2 gen(dir / "missing/s.avi", "/v/a.avi", 4000000, stdPAL, r.wnd, 100, hook);
        ASSERT_TRUE(r.WaitDone());
        EXPECT_EQ(r.done, std::vector<int32_t>{0});
        EXPECT_TRUE(r.progress.empty());
        EXPECT_FALSE(gen.BreakAsked());
        // The error text is the path followed by the system's message for the failed open.
        EXPECT_EQ(gen.ErrorText(), dir / "missing/s.avi" + ": No such file or directory");
    }

    { // Success replaces the earlier file and calls the hook once, before the done message.
        Receiver r;
        std::atomic<bool> hookedBeforeDone{false};
        // The hook receives the final file name and records whether the done message had been
        // handled yet.
        TAVIGen2 gen(file, "/v/b.avi", 4000000, stdPAL, r.wnd, 100, [&](const std::string &f) {
            EXPECT_EQ(f, file);
            hookedBeforeDone = r.done.empty();
            ++hooks;
        });
        ASSERT_TRUE(r.WaitDone());
        EXPECT_EQ(r.done, std::vector<int32_t>{1});
        EXPECT_TRUE(hookedBeforeDone);
    }
    EXPECT_EQ(hooks, 1);
    AviFile f;
    ASSERT_TRUE(ReadAviFile(file, &f));
    // 4000000 in PAL is 10 frames, so 11 samples replace the earlier text.
    EXPECT_EQ(f.Chunks(Fcc("00dc")).size(), 11u);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"s.avi"});
}

// A generation whose process is killed leaves its temporary file; the next one removes it.
TEST(TAVIGen2, AKilledGenerationLeavesNothingAfterTheNext)
{
    TempDir dir;
    const std::string file = dir / "s.avi";
    // Each child starts a long generation, reports back once progress arrives (so its temporary
    // file exists) and waits. It is then killed with SIGKILL, so it gets no chance to clean up.
    for (int kill = 0; kill < 3; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            Receiver r;
            TAVIGen2 gen(file, "/v/a.avi", 100 * 36000000000LL, stdPAL, r.wnd, 1000);
            r.loop.RunUntil([&] { return !r.progress.empty(); });
            (void)!::write(ready[1], "r", 1);
            ::pause();
            ::_exit(0);
        }
        char b;
        // Blocks until the child has seen progress; killing it earlier might leave no temporary
        // file to test.
        ASSERT_EQ(::read(ready[0], &b, 1), 1);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    // Each generation removes what the killed ones before it left: one temporary, not three.
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 1u);

    // A generation that completes must remove the temporary file left by the last killed one, as
    // well as its own.
    Receiver r;
    TAVIGen2 gen(file, "/v/b.avi", 4000000, stdPAL, r.wnd, 100);
    ASSERT_TRUE(r.WaitDone());
    EXPECT_EQ(r.done, std::vector<int32_t>{1});
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"s.avi"});
}

// 36000000000 / 400000 gives 90000 frames, plus one for 90001 samples. The stream length and the
// dmlh frame count must both equal the sample count.
TEST(TAVIGen2, OneHourOfPalGives90001Samples)
{
    TempDir dir;
    Receiver r;
    TAVIGen2 gen(dir / "hour.avi", "/v/a.avi", 36000000000LL, stdPAL, r.wnd, 100);
    EXPECT_EQ(gen.Frames(), 90000);
    ASSERT_TRUE(r.loop.RunUntil([&] { return !r.done.empty(); }, std::chrono::seconds(120)));
    EXPECT_EQ(r.done, std::vector<int32_t>{1});
    AviFile f;
    ASSERT_TRUE(ReadAviFile(dir / "hour.avi", &f));
    EXPECT_EQ(f.Chunks(Fcc("00dc")).size(), 90001u);
    EXPECT_EQ(f.streams.at(0).U32(32), 90001u);
    EXPECT_EQ(f.dmlhFrames, 90001u);
}

} // namespace
} // namespace orvane
