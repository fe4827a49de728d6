// Pin finders, a file's video rate and length, and the special AVI tag.
#include "engine/unOrvane_DSF_Consts.h"
#include "engine/unOrvane_DSF_Util_Media.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/riff_reader.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace orvane;
using namespace orvane::testing;
using media::FourCC;

namespace {

// A pin with a chosen answer to ConnectedTo and a list of offered types.
class FakePin : public BaseInputPin {
public:
    // The direction is written into the base's direction_ after construction, since the base
    // constructor shown takes only a name, filter and lock; Connected becomes the fixed answer of
    // ConnectedTo, and Types keeps its order as the offer order.
    FakePin(std::string Name, BaseFilter *F, CritSec *L, PinDirection D, HRESULT Connected,
            std::vector<Guid> Types)
        : BaseInputPin(std::move(Name), F, L), connectedResult_(Connected), types_(std::move(Types))
    {
        direction_ = D;
    }
    // The peer is always null, so the code under test can tell a free pin from a connected one
    // only by the returned HRESULT.
    HRESULT ConnectedTo(BasePin **Peer) override
    {
        *Peer = nullptr;
        return connectedResult_;
    }
    // Offers types_ by index. Any position outside 0..size-1 ends the list with
    // VFW_S_NO_MORE_ITEMS, so a pin built with no types ends it at position 0. Only majortype is
    // set; the rest stays default.
    HRESULT GetMediaType(int Position, MediaType *Type) override
    {
        if (Position < 0 || size_t(Position) >= types_.size())
            return VFW_S_NO_MORE_ITEMS;
        *Type = MediaType{};
        Type->majortype = types_[size_t(Position)];
        return S_OK;
    }
    HRESULT CheckMediaType(const MediaType *) override { return S_OK; }

private:
    HRESULT connectedResult_;
    std::vector<Guid> types_;
};

// Owns its pins and the lock they share, and reports them in the order Add was called, which is
// what "first pin" means in the tests below.
class FakeFilter : public BaseFilter {
public:
    FakeFilter() : BaseFilter("Fake", &lock_) {}
    void Add(const char *Name, PinDirection D, HRESULT Connected, std::vector<Guid> Types = {})
    {
        pins_.push_back(std::make_unique<FakePin>(Name, this, &lock_, D, Connected, Types));
    }
    int GetPinCount() override { return int(pins_.size()); }
    // Indexes pins_ directly; callers stay within 0..GetPinCount()-1.
    BasePin *GetPin(int I) override { return pins_[size_t(I)].get(); }

private:
    CritSec lock_;
    std::vector<std::unique_ptr<FakePin>> pins_;
};

// Turns a null pin into "(none)", so each case compares plain strings.
std::string PinName(BasePin *P)
{
    return P ? P->Name() : "(none)";
}

// "%10d" right-aligns the number in ten characters. For example, frame 7 and "a.avi" give "<N>
// 7</N><F>a.avi</F>". The 16-byte buffer holds any int plus its terminator.
std::string SpecialTag(int Frame, const std::string &DvFile)
{
    char n[16];
    std::snprintf(n, sizeof n, "%10d", Frame);
    return "<N>" + std::string(n) + "</N><F>" + DvFile + "</F>";
}

// A special AVI: the tag of frame 0 as the ORVA chunk (or ChunkText), one tag per sample.
std::vector<uint8_t> SpecialAvi(const std::string *ChunkText, const std::string &DvFile, int Frames,
                                size_t PadSample0 = 0)
{
    // The stream rate is 10000000 / 400000 = 25 frames per second, and each sample holds its own
    // frame's tag.
    AviSpec spec;
    AviSpec::Stream s;
    s.fccType = FourCC("vids");
    s.fccHandler = FourCC("ORVB");
    s.scale = 400000;
    s.rate = 10000000;
    s.format = BitmapFormat(1, 1, FourCC("ORVB"));
    for (int i = 0; i < Frames; ++i) {
        const std::string t = SpecialTag(i, DvFile);
        s.samples.emplace_back(t.begin(), t.end());
    }
    // Resizes sample 0 to PadSample0 bytes, filling any growth with 'x'. Zero or an empty stream
    // leaves the samples alone.
    if (PadSample0 && !s.samples.empty())
        s.samples[0].resize(PadSample0, 'x');
    spec.streams.push_back(s);
    // A null ChunkText adds no ORVA chunk at all, while an empty string adds a chunk of length
    // zero; the tag tests treat these two cases differently.
    if (ChunkText)
        spec.extraChunks.push_back({FourCC("ORVA"), {ChunkText->begin(), ChunkText->end()}});
    return BuildAvi(spec);
}

} // namespace

TEST(GetFilterPin, FindsTheFirstPinOfDirectionAndState)
{
    FakeFilter f;
    f.Add("out free", PinDirection::Output, VFW_E_NOT_CONNECTED);
    // Ahead of "in connected" in pin order, so the Input/connected case must pick this pin. That
    // proves only VFW_E_NOT_CONNECTED means free.
    f.Add("in odd error", PinDirection::Input, E_FAIL); // any other answer counts as connected
    f.Add("in free", PinDirection::Input, VFW_E_NOT_CONNECTED);
    f.Add("in connected", PinDirection::Input, S_OK);
    struct {
        PinDirection dir;
        bool connected;
        const char *expected;
    } cases[] = {
        {PinDirection::Input, false, "in free"},
        {PinDirection::Input, true, "in odd error"},
        {PinDirection::Output, false, "out free"},
        {PinDirection::Output, true, "(none)"},
    };
    for (const auto &c : cases) {
        // Starting from a non-null pin shows that a search that finds nothing (Output/connected)
        // still writes null.
        BasePin *pin = f.GetPin(3); // a stale value the call must overwrite
        GetFilterPin(&f, c.dir, c.connected, pin);
        EXPECT_EQ(PinName(pin), c.expected) << int(c.dir) << c.connected;
    }
    FakeFilter empty;
    BasePin *pin = nullptr;
    GetFilterPin(&empty, PinDirection::Input, false, pin);
    EXPECT_EQ(pin, nullptr);
}

// "no types" offers nothing, "video then iavs" offers Interleaved only second, and "iavs input"
// has the wrong direction. The connected "iavs" is still found, so connection state plays no part
// in this search. The Audio search then overwrites the earlier result with null.
TEST(GetFilterPinByMajorType, LooksOnlyAtTheFirstOfferedType)
{
    FakeFilter f;
    f.Add("no types", PinDirection::Output, VFW_E_NOT_CONNECTED);
    f.Add("video then iavs", PinDirection::Output, VFW_E_NOT_CONNECTED,
          {MEDIATYPE_Video, MEDIATYPE_Interleaved});
    f.Add("iavs input", PinDirection::Input, VFW_E_NOT_CONNECTED, {MEDIATYPE_Interleaved});
    f.Add("iavs", PinDirection::Output, S_OK, {MEDIATYPE_Interleaved});
    BasePin *pin = nullptr;
    GetFilterPinByMajorType(&f, PinDirection::Output, MEDIATYPE_Interleaved, pin);
    EXPECT_EQ(PinName(pin), "iavs");
    GetFilterPinByMajorType(&f, PinDirection::Output, MEDIATYPE_Audio, pin);
    EXPECT_EQ(pin, nullptr);
}

TEST(GetVideoFileInfo, DvFilesMatchTheStandardsExactly)
{
    // The DV fixtures are made with ffmpeg, so without it the test is skipped instead of failing.
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is needed";
    TempDir dir;
    for (bool pal : {true, false}) {
        const std::string raw = dir.File("x.dv"), avi = dir.File("x.avi");
        ASSERT_TRUE(MakeRawDv(raw, pal));
        ASSERT_TRUE(MakeType2(raw, avi));
        const auto rawFrames = ReadRawFrames(raw, pal);
        const int64_t frames = int64_t(rawFrames.size());
        // The standard's FPS and AvgTimePerFrame are the exact values both file layouts must give
        // back, with duration being the frame count times the frame time.
        const TDVStandardInfo &std = DVStandards[pal ? stdPAL : stdNTSC];
        // Type-1: the interleaved stream counts as the video stream.
        WriteFile(dir.File("t1.avi"), BuildType1(rawFrames, pal, pal ? 1 : 1001, pal ? 25 : 30000));
        // Starting from -1 makes it visible if a reported success left a value unwritten.
        RefTime d1 = -1;
        double r1 = -1;
        ASSERT_TRUE(GetVideoFileInfo(dir.File("t1.avi"), d1, r1));
        EXPECT_EQ(r1, std.FPS);
        EXPECT_EQ(d1, frames * std.AvgTimePerFrame);
        for (bool odd : {false, true}) {
            if (odd) {
                // From the second pass on, the type-2 file stays patched to scale AvgTimePerFrame
                // over rate 10000000. The expected rate and duration are still the standard's
                // exact values.
                ASSERT_TRUE(PatchVideoRate(avi, uint32_t(std.AvgTimePerFrame), 10000000));
            }
            RefTime duration = -1;
            double rate = -1;
            ASSERT_TRUE(GetVideoFileInfo(avi, duration, rate));
            EXPECT_EQ(rate, std.FPS) << pal << odd;
            EXPECT_EQ(duration, frames * std.AvgTimePerFrame);
        }
    }
}

// A missing file, a file with only an audio stream, and a type-1 file with zero frames must each
// return false and keep 123 and 4.5.
TEST(GetVideoFileInfo, FailuresLeaveTheCallersValues)
{
    TempDir dir;
    WriteFile(dir.File("audio-only.avi"), [] {
        AviSpec spec;
        AviSpec::Stream s;
        s.fccType = FourCC("auds");
        s.format = std::vector<uint8_t>(18, 0);
        s.samples = {{1, 2, 3, 4}};
        spec.streams.push_back(s);
        return BuildAvi(spec);
    }());
    WriteFile(dir.File("no-frames.avi"), BuildType1({}, true, 1, 25));
    for (const char *name : {"missing.avi", "audio-only.avi", "no-frames.avi"}) {
        RefTime duration = 123;
        double rate = 4.5;
        EXPECT_FALSE(GetVideoFileInfo(dir.File(name), duration, rate)) << name;
        EXPECT_EQ(duration, 123);
        EXPECT_EQ(rate, 4.5);
    }
    // 1.5 seconds of video at 20 frames per second.
    RefTime duration = 0;
    double rate = 0;
    // 30 samples at rate 20 over scale 1 last 30 / 20 = 1.5 s, which is 15000000 units of 100 ns.
    WriteFile(dir.File("short.avi"), [] {
        AviSpec spec;
        AviSpec::Stream s;
        s.fccType = FourCC("vids");
        s.scale = 1;
        s.rate = 20;
        s.format = BitmapFormat(1, 1, FourCC("ORVB"));
        s.samples.assign(30, {1});
        spec.streams.push_back(s);
        return BuildAvi(spec);
    }());
    ASSERT_TRUE(GetVideoFileInfo(dir.File("short.avi"), duration, rate));
    EXPECT_EQ(duration, 15000000);
    EXPECT_EQ(rate, 20.0);
}

// A non-empty ORVA chunk beats sample 0. An empty chunk falls back to sample 0's tag. Without any
// chunk the result is false, even when the samples hold tags. Chunk text is cut to 1025 bytes,
// while a sample 0 over 1025 bytes fails. Every failure leaves the tag empty.
TEST(ReadAVIFileTag, ChunkFirstThenSampleZeroNeverWithoutChunk)
{
    TempDir dir;
    const std::string dv = "/media/clips/a.avi";
    const std::string empty;
    const std::string other = SpecialTag(0, "/elsewhere/b.avi");
    const std::string big(2000, 'q');
    struct {
        const char *name;
        std::vector<uint8_t> file;
        bool result;
        std::string tag;
    } cases[] = {
        {"chunk wins over the sample", SpecialAvi(&other, dv, 3), true, other},
        {"empty chunk: sample 0", SpecialAvi(&empty, dv, 3), true, SpecialTag(0, dv)},
        {"no chunk: nothing, though the samples hold tags", SpecialAvi(nullptr, dv, 3), false, ""},
        {"chunk longer than 1025 bytes is cut", SpecialAvi(&big, dv, 1), true,
         std::string(1025, 'q')},
        {"empty chunk and no samples", SpecialAvi(&empty, dv, 0), false, ""},
        {"empty chunk and a sample 0 over 1025 bytes", SpecialAvi(&empty, dv, 2, 1500), false, ""},
        {"not an AVI", std::vector<uint8_t>(50, 'x'), false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File("s.avi"), c.file);
        // Starting from "stale" shows that each outcome writes the tag, failures included.
        std::string tag = "stale";
        EXPECT_EQ(ReadAVIFileTag(dir.File("s.avi"), tag), c.result);
        EXPECT_EQ(tag, c.tag);
    }
    std::string tag = "stale";
    EXPECT_FALSE(ReadAVIFileTag(dir.File("missing.avi"), tag));
    EXPECT_EQ(tag, "");
}

// Per these cases, the result is everything after "<F>" with "</F>" taken out. So text after the
// end mark is kept, a missing end mark takes the rest, no "<F>" gives "", and angle brackets
// inside the name survive.
TEST(ExtractTagFileName, TakesTheTextBetweenTheMarks)
{
    const struct {
        std::string tag, name;
    } cases[] = {
        {SpecialTag(0, "C:\\a.avi"), "C:\\a.avi"},
        {SpecialTag(12345, "/home/u/My Clip <1>.avi"), "/home/u/My Clip <1>.avi"},
        {"<F>x.avi</F>tail", "x.avitail"},
        {"<N>0</N><F>no end", "no end"},
        {"no marks at all", ""},
        {"", ""},
        {"<F></F>", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractTagFileName(c.tag), c.name) << c.tag;
}
