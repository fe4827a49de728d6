// The capture's timecode filter: the frames pass untouched, the timecode messages carry each
// frame's start time, and the dropped-frame count follows its rules.
#include "capture/unOrvane_Capture_TC.h"
#include "engine/WindowMessages.h"
#include "engine/unOrvane_DSF_Util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

// A message the filter posts, in words: "PAL <start>", "NTSC <start>", "dropped <count>" with
// " slow" when the disk was too slow.
std::string Describe(const Message &M)
{
    if (const auto *pal = M.As<TCaptureTimecodePAL>())
        return "PAL " + std::to_string(pal->Time);
    if (const auto *ntsc = M.As<TCaptureTimecodeNTSC>())
        return "NTSC " + std::to_string(ntsc->Time);
    if (const auto *d = M.As<TDroppedFrames>())
        return "dropped " + std::to_string(d->Count) + (d->DiskTooSlow ? " slow" : "");
    return "message " + std::to_string(M.Msg());
}

struct Fixture {
    QueuedMessageLoop loop;
    std::vector<Message> messages;
    HWND wnd = loop.CreateWindow([this](const Message &M) { messages.push_back(M); });
    std::shared_ptr<TDVCaptureTC> tc = TDVCaptureTC::Create(wnd);
    std::vector<uint8_t> buffer = std::vector<uint8_t>(144000, 0x5A);

    // One frame through Transform; the messages it posted.
    std::vector<Message> Frame(std::optional<std::pair<int64_t, int64_t>> times,
                               long length = 144000)
    {
        auto sample = std::make_shared<MediaSample>(buffer.data(), long(buffer.size()));
        sample->SetActualDataLength(length);
        if (times)
            sample->SetTime(&times->first, &times->second);
        EXPECT_EQ(tc->Transform(sample), S_OK);
        messages.clear();
        loop.ProcessMessages();
        return messages;
    }
    // The dropped-frame counts posted by frames starting at Starts (PAL, 400000 each).
    std::vector<long> Counts(const std::vector<int64_t> &starts)
    {
        std::vector<long> out;
        for (int64_t s : starts) {
            long count = -1;
            for (const Message &m : Frame(std::make_pair(s, s + 400000)))
                if (const auto *d = m.As<TDroppedFrames>())
                    count = long(d->Count);
            out.push_back(count); // -1: no message
        }
        return out;
    }
};

TEST(CaptureTC, PassesEveryTypeAndLeavesTheFrameAlone)
{
    Fixture f;
    MediaType anything;
    anything.majortype = MEDIATYPE_Audio;
    EXPECT_EQ(f.tc->CheckInputType(&anything), S_OK);
    EXPECT_EQ(f.tc->ObjectName(), "DVCaptureTC");
    EXPECT_EQ(f.tc->ClassID(), CLSID_DVCaptureTC);
    f.Frame(std::make_pair(0, 400000));
    EXPECT_EQ(f.buffer, std::vector<uint8_t>(144000, 0x5A));
}

TEST(CaptureTC, TimecodeMessagesByFrameLengthWithTheWholeStartTime)
{
    struct Case {
        long length;
        int64_t start;
        const char *expected;
    } cases[] = {
        {144000, 400000, "PAL 400000"},
        {120000, 333667, "NTSC 333667"},
        {100, 0, "NTSC 0"},
        {144000, 5000000000LL, "PAL 5000000000"}, // past 32 bits
        {144000, 0xFFFFFFFFLL, "PAL 4294967295"},
        {144000, -400000, "PAL -400000"},
    };
    for (const Case &c : cases) {
        Fixture f;
        const auto messages = f.Frame(std::make_pair(c.start, c.start + 400000), c.length);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(Describe(messages[0]), c.expected) << c.length << " " << c.start;
    }
}

TEST(CaptureTC, DroppedFrameCounts)
{
    struct Case {
        const char *what;
        std::vector<int64_t> starts;
        std::vector<long> counts; // -1: no WM_DROPPEDFRAMES for that frame
    } cases[] = {
        {"no loss: every frame reports 0", {400000, 800000, 1200000, 1600000}, {0, 0, 0, 0}},
        {"a gap of two frames, then quiet while the spacing holds",
         {400000, 800000, 2000000, 2400000},
         {0, 0, 2, -1}},
        {"the first frame is the baseline wherever it starts", {0, 400000}, {0, 0}},
        {"a late first frame is no loss", {8000000, 8400000}, {0, 0}},
        {"a device clock that steps back takes nothing away",
         {0, 1200000, 800000, 1200000},
         {0, 2, 2, -1}},
        {"jitter rounds to whole frames", {0, 400100, 1199900}, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.tc->ResetCounters();
        EXPECT_EQ(f.Counts(c.starts), c.counts) << c.what;
    }
}

TEST(CaptureTC, ARunAfterAPauseKeepsTheCountAndTheFrameTime)
{
    Fixture f;
    f.tc->ResetCounters();
    EXPECT_EQ(f.Counts({0, 1200000}), (std::vector<long>{0, 2}));
    f.tc->NewBaseline(); // paused for a while, then run again
    EXPECT_EQ(f.Counts({90000000, 90400000, 91200000}), (std::vector<long>{-1, -1, 3}));
    EXPECT_EQ(f.tc->Dropped(), 3);
    EXPECT_EQ(f.tc->FrameTime(), 400000);
    EXPECT_EQ(f.tc->LastEnd(), 91600000);

    f.tc->ResetCounters(); // a new capture
    EXPECT_EQ(f.tc->Dropped(), 0);
    EXPECT_EQ(f.tc->LastEnd(), 91600000); // kept until read
}

TEST(CaptureTC, FrameTimeFromTheFrameLengthAndFramesWithoutTimes)
{
    Fixture f;
    f.tc->ResetCounters();
    // No time at all: the frame passes without a report.
    EXPECT_TRUE(f.Frame(std::nullopt).empty());
    // Zero durations: the NTSC frame time comes from the length.
    f.Frame(std::make_pair(0, 0), 120000);
    EXPECT_EQ(f.tc->FrameTime(), 333667);
    const auto m = f.Frame(std::make_pair(1001001, 1001001), 120000); // two frames on
    EXPECT_EQ(Describe(m.back()), "dropped 2");
    // A length of no standard and no duration: nothing to divide by, no count.
    Fixture g;
    g.tc->ResetCounters();
    g.Frame(std::make_pair(0, 0), 1000);
    const auto n = g.Frame(std::make_pair(5000000, 5000000), 1000);
    EXPECT_EQ(g.tc->Dropped(), 0);
    EXPECT_EQ(Describe(n.back()), "dropped 0");
}

} // namespace
} // namespace orvane
