// The AVI reader and the media detector on files made to be awkward: truncated, unindexed,
// empty, with impossible header values, and an OpenDML file over 1 GiB.
#include "platform/graph/filter_graph.h"
#include "platform/media/avi_splitter.h"
#include "platform/media/dv_muxer.h"
#include "platform/media/dv_stream_format.h"
#include "platform/media/file_source.h"
#include "platform/media/media_detector.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_ids.h"
#include "platform/media/riff_reader.h"
#include "support/recording_sink.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

using namespace orvane;
using namespace orvane::media;
using namespace orvane::testing;

namespace {

// Frames of the size of DV frames are enough for the reader: it never looks inside samples.
constexpr size_t kFrame = 144000;
// Frame i is filled with the byte i (mod 256), so frames can be told apart by content.
std::vector<std::vector<uint8_t>> FakeFrames(int N, size_t Size = kFrame)
{
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < N; ++i)
        frames.emplace_back(Size, uint8_t(i));
    return frames;
}

// Writes v little-endian over four existing bytes; the caller must keep at + 4 within the buffer.
void Set32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Returns the first byte offset where the four characters occur, anywhere in the data, or npos.
size_t Find(const std::vector<uint8_t> &b, const char *fourcc)
{
    for (size_t i = 0; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], fourcc, 4) == 0)
            return i;
    return std::string::npos;
}

// Opens the file through a splitter behind a file source; the splitter's result.
HRESULT ConnectSplitter(const std::string &Path, REFERENCE_TIME *Duration)
{
    // The graph is local, so it and its filters are released on return; only the HRESULT and
    // duration leave.
    FilterGraph g;
    FilterPtr source, splitter = AviSplitter::Create();
    HRESULT hr = FileSourceFilter::Create(Path, source);
    if (Failed(hr))
        return hr;
    g.AddFilter(source, "Source");
    g.AddFilter(splitter, "AVI Splitter");
    hr = g.ConnectDirect(source->GetPin(0), splitter->GetPin(0), nullptr);
    if (Succeeded(hr) && Duration)
        splitter->GetSeeking()->GetDuration(Duration);
    return hr;
}

struct BadCase {
    const char *name;
    std::function<std::vector<uint8_t>()> make;
    AviStatus status;
    long frames; // indexed video frames when the file opens
};

} // namespace

TEST(AviReader, AwkwardFilesGiveAResultNeverACrash)
{
    // Ten 144000-byte frames with scale 1 and rate 25, so each frame lasts 400000 units of 100 ns.
    const auto type1 = [] { return BuildType1(FakeFrames(10), true, 1, 25); };
    const std::vector<BadCase> cases = {
        {"text file", [] { return std::vector<uint8_t>(100, 'x'); }, AviStatus::NotAvi, 0},
        {"empty file", [] { return std::vector<uint8_t>(); }, AviStatus::NotAvi, 0},
        {"RIFF WAVE",
         [&] {
             auto b = type1();
             // Bytes 8 to 11 hold the RIFF form type, right after the "RIFF" tag and the 32-bit
             // size.
             std::memcpy(&b[8], "WAVE", 4);
             return b;
         },
         AviStatus::NotAvi, 0},
        {"cut inside the header",
         [&] {
             auto b = type1();
             b.resize(100);
             return b;
         },
         AviStatus::BadHeader, 0},
        {"cut inside the samples: whole frames before the cut",
         [&] {
             auto b = type1();
             // The data starts after the "movi" tag; each chunk is an 8-byte header plus 144000
             // bytes, so the cut falls 500 bytes into the fourth chunk and leaves three whole
             // frames.
             b.resize(Find(b, "movi") + 4 + 3 * (kFrame + 8) + 500);
             return b;
         },
         AviStatus::Ok, 3},
        {"no index: the sample lists are walked",
         [] {
             AviSpec s;
             auto t1 = BuildType1(FakeFrames(7), true, 1, 25);
             auto b = t1;
             const size_t idx1 = Find(b, "idx1");
             // The idx1 chunk begins 4 bytes before its tag; cutting there drops it, and the RIFF
             // size is reset to the file length minus the 8-byte RIFF header.
             b.resize(idx1);
             Set32(b, 4, uint32_t(b.size() - 8));
             return b;
         },
         AviStatus::Ok, 7},
        {"no frames", [] { return BuildType1({}, true, 1, 25); }, AviStatus::Ok, 0},
        {"format size beyond the list",
         [&] {
             auto b = type1();
             // The strf size field follows its tag and is set far beyond the enclosing list.
             Set32(b, Find(b, "strf") + 4, 0xFFFFFFF0u);
             return b;
         },
         AviStatus::BadHeader, 0},
        {"header list larger than the file",
         [&] {
             auto b = type1();
             // The 4 bytes before "hdrl" are the LIST size, set larger than the file.
             Set32(b, Find(b, "hdrl") - 4, 0x7FFFFFF0u);
             return b;
         },
         AviStatus::BadHeader, 0},
        {"index entries the file does not bear out give way to the sample lists",
         [&] {
             auto b = type1();
             const size_t idx1 = Find(b, "idx1");
             // idx1 entries are 16 bytes after an 8-byte chunk header, so entry 9 (the last of
             // ten) has its offset at +8 and entry 8 its size at +12.
             Set32(b, idx1 + 8 + 16 * 9 + 8, 0xFFFFFF00u);  // last entry's offset
             Set32(b, idx1 + 8 + 16 * 8 + 12, 0x7FFFFFFFu); // size of the one before
             return b;
         },
         AviStatus::Ok, 10},
        {"no stream header",
         [] {
             AviSpec s;
             return BuildAvi(s);
         },
         AviStatus::NoStreams, 0},
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("case.avi");
        WriteFile(path, c.make());
        AviFile f;
        ASSERT_EQ(f.Open(path), c.status);
        if (c.status == AviStatus::Ok) {
            // "iavs" is the stream that BuildType1 writes, so every Ok case must have one.
            const int v = f.FindStream(FourCC("iavs"));
            ASSERT_GE(v, 0);
            EXPECT_EQ(long(f.Streams()[size_t(v)].index.size()), c.frames);
            std::vector<uint8_t> buf(kFrame + 1000);
            for (long n = 0; n < c.frames; ++n)
                EXPECT_EQ(f.ReadSample(v, size_t(n), buf.data(), buf.size()), int64_t(kFrame));
            // Reading one past the last indexed frame gives -1.
            EXPECT_EQ(f.ReadSample(v, size_t(c.frames), buf.data(), buf.size()), -1);
            REFERENCE_TIME duration = -1;
            EXPECT_EQ(ConnectSplitter(path, &duration), S_OK);
            // Each frame lasts 400000, so the ten-frame case gives 4000000 and the empty file
            // gives 0.
            EXPECT_EQ(duration, c.frames * 400000);
        } else {
            EXPECT_TRUE(Failed(ConnectSplitter(path, nullptr)));
        }
    }
}

TEST(AviReader, ImpossibleRatesAndMissingFilesAreRefused)
{
    TempDir dir;
    const std::string path = dir.File("rate.avi");
    // A zero scale, a zero rate, and a scale of 0xFFFFFFFF over 1 (whose frame time comes out as
    // 0) are each refused by the splitter.
    for (auto [scale, rate] : {std::pair{0u, 25u}, {1u, 0u}, {0xFFFFFFFFu, 1u}}) {
        WriteFile(path, BuildType1(FakeFrames(3), true, scale, rate));
        EXPECT_EQ(ConnectSplitter(path, nullptr), VFW_E_INVALID_FILE_FORMAT)
            << scale << "/" << rate;
    }
    FilterPtr f;
    // A missing path and a directory give two different errors from the file source.
    EXPECT_EQ(FileSourceFilter::Create(dir.File("missing.avi"), f), HResultFromWin32(2));
    EXPECT_EQ(FileSourceFilter::Create(dir.Path(), f), HResultFromWin32(5));
}

TEST(AviReader, FrameTimeComesFromTheStreamHeader)
{
    // The result is scale / rate seconds in 100 ns units, rounded: 1001/30000 is 333666.67 and
    // becomes 333667, while 1001/24000 is 417083.33 and becomes 417083.
    EXPECT_EQ(FrameTimeOf(1, 25), 400000);
    EXPECT_EQ(FrameTimeOf(400000, 10000000), 400000);
    EXPECT_EQ(FrameTimeOf(1001, 30000), 333667);
    EXPECT_EQ(FrameTimeOf(333667, 10000000), 333667);
    EXPECT_EQ(FrameTimeOf(1001, 24000), 417083);
    // Equal huge scale and rate give exactly one second without overflow.
    EXPECT_EQ(FrameTimeOf(0xFFFFFFFFu, 0xFFFFFFFFu), 10000000);
    EXPECT_EQ(FrameTimeOf(0xFFFFFFFFu, 1), 0); // beyond an hour per frame
}

TEST(AviReader, ExtraChunksAreReadBoundedWhereverTheyStand)
{
    AviSpec spec;
    AviSpec::Stream s;
    s.fccType = FourCC("vids");
    s.fccHandler = FourCC("ORVB");
    s.format = BitmapFormat(1, 1, FourCC("ORVB"));
    s.samples = {{'a', 'b'}};
    spec.streams.push_back(s);
    spec.extraChunks.push_back({FourCC("ORVA"), std::vector<uint8_t>(3000, 'z')});
    TempDir dir;
    WriteFile(dir.File("x.avi"), BuildAvi(spec));
    AviFile f;
    ASSERT_EQ(f.Open(dir.File("x.avi")), AviStatus::Ok);
    std::vector<uint8_t> out;
    // Only the first 1025 of the chunk's 3000 bytes are returned when 1025 is the bound.
    ASSERT_TRUE(f.ReadData(FourCC("ORVA"), out, 1025));
    EXPECT_EQ(out, std::vector<uint8_t>(1025, 'z'));
    EXPECT_FALSE(f.ReadData(FourCC("ORVX"), out, 1025));
}

TEST(AviReader, AnIndexNamingOnePartAgainAndAgainIsReadNoFurtherThanTheFileHolds)
{
    // A million super index entries, each naming the same 4 MiB: read a million times over,
    // it froze a hello for minutes. What an open reads stays within the file and the index.
    const std::string tag = "<F>/v/clip.avi";
    // BuildSuperIndexAvi takes the entry count, a second count and the tag placed in the first
    // sample.
    const std::vector<uint8_t> bytes = BuildSuperIndexAvi(1000000, 1u << 19, tag);
    TempDir dir;
    const std::string path = dir.File("superindex.avi");
    WriteFile(path, bytes);
    AviFile f;
    ASSERT_EQ(f.Open(path), AviStatus::Ok);
    // However many times the index names the same part, an open reads at most twice the file's
    // length.
    EXPECT_LE(f.BytesRead(), 2 * bytes.size());
    ASSERT_EQ(f.Streams().size(), 1u);
    EXPECT_EQ(f.Streams()[0].index.size(), 1u); // the one frame the lists hold

    // The tag needs the headers and a chunk or two, never the index.
    AviFile headers;
    ASSERT_EQ(headers.Open(path, AviFile::Reads::HeadersOnly), AviStatus::Ok);
    std::vector<uint8_t> orva;
    ASSERT_TRUE(headers.ReadData(FourCC("ORVA"), orva, 1025));
    std::vector<uint8_t> frame(1025);
    // The returned length is the tag plus its terminating NUL.
    EXPECT_EQ(headers.ReadFirstSample(0, frame.data(), frame.size()), int64_t(tag.size() + 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(frame.data())), tag);
    EXPECT_LT(headers.BytesRead(), 4096u);
}

TEST(AviReader, TheFirstSampleWithoutTheIndexIsTheIndexedOne)
{
    AviSpec spec;
    AviSpec::Stream audio, video;
    audio.fccType = FourCC("auds");
    audio.chunkSuffix = "wb";
    audio.samples = {{1, 2, 3}, {4, 5}};
    video.fccType = FourCC("vids");
    video.fccHandler = FourCC("ORVB");
    video.format = BitmapFormat(1, 1, FourCC("ORVB"));
    video.samples = {{'f', 'i', 'r', 's', 't'}, {'n', 'e', 'x', 't'}};
    spec.streams = {audio, video};
    spec.extraChunks.push_back({FourCC("JUNK"), std::vector<uint8_t>(7, 0)});
    TempDir dir;
    const std::string path = dir.File("x.avi");
    WriteFile(path, BuildAvi(spec));
    AviFile all, headers;
    ASSERT_EQ(all.Open(path), AviStatus::Ok);
    ASSERT_EQ(headers.Open(path, AviFile::Reads::HeadersOnly), AviStatus::Ok);
    // A headers-only open builds no index, so ReadFirstSample has to find the first sample without
    // one.
    EXPECT_TRUE(headers.Streams()[1].index.empty());
    for (int stream : {0, 1}) {
        SCOPED_TRACE(stream);
        std::vector<uint8_t> a(16), b(16);
        const int64_t n = all.ReadSample(stream, 0, a.data(), a.size());
        ASSERT_GT(n, 0);
        // Both the audio stream (0) and the video stream (1) must give the same length and bytes
        // as sample 0 from the full index.
        EXPECT_EQ(headers.ReadFirstSample(stream, b.data(), b.size()), n);
        EXPECT_EQ(a, b);
        // Larger than the buffer, or no such stream: nothing.
        EXPECT_EQ(headers.ReadFirstSample(stream, b.data(), 2), -1);
    }
    std::vector<uint8_t> b(16);
    // Stream 2 does not exist, so the result is -1.
    EXPECT_EQ(headers.ReadFirstSample(2, b.data(), b.size()), -1);
}

// One file of over 1 GiB for the whole binary; made by remuxing a looped DV stream.
TEST(AviReader, OpenDmlFileOverOneGiBReadsOnlyItsIndex)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is needed";
    TempDir dir;
    const std::string raw = dir.File("pal.dv"), big = dir.File("big.avi");
    ASSERT_TRUE(MakeRawDv(raw, true));
    const auto frames = ReadRawFrames(raw, true);
    // For example, 25 frames are 3600000 bytes; 2^30 / 3600000 is 298, plus 2 gives 300 loops, or
    // 1080000000 bytes, which is over 1 GiB.
    const int loops = int((1u << 30) / (frames.size() * 144000)) + 2;
    ASSERT_TRUE(RunFfmpeg(
        {"-stream_loop", std::to_string(loops - 1), "-i", raw, "-c", "copy", "-f", "avi", big}));

    AviFile f;
    ASSERT_EQ(f.Open(big), AviStatus::Ok);
    ASSERT_GT(f.FileSize(), uint64_t(1) << 30);
    EXPECT_LT(f.BytesRead(), uint64_t(1) << 20) << "opening must not read the frames";
    const int v = f.FindStream(FourCC("vids"));
    ASSERT_GE(v, 0);
    const size_t n = f.Streams()[size_t(v)].index.size();
    EXPECT_EQ(n, frames.size() * size_t(loops));
    std::vector<uint8_t> buf(144000);
    // The last, middle and first frames are read; k modulo the frame count picks the source frame
    // each one repeats.
    for (size_t k : {n - 1, n / 2, size_t(0)}) {
        ASSERT_EQ(f.ReadSample(v, k, buf.data(), buf.size()), 144000);
        EXPECT_EQ(buf, frames[k % frames.size()]) << "frame " << k;
    }

    REFERENCE_TIME duration = 0;
    EXPECT_EQ(ConnectSplitter(big, &duration), S_OK);
    EXPECT_EQ(duration, REFERENCE_TIME(n) * 400000);

    // The last frame through the whole input graph, audio joined in again by the muxer.
    {
        FilterGraph g;
        FilterPtr source, splitter = AviSplitter::Create();
        auto sink = RecordingSink::Create();
        ASSERT_EQ(FileSourceFilter::Create(big, source), S_OK);
        g.AddFilter(source, "Source");
        g.AddFilter(splitter, "AVI Splitter");
        g.AddFilter(DvMuxer::Create(), "DV Muxer");
        g.AddFilter(sink, "Sink");
        // The sink accepts only interleaved media, so Connect has to put the DV muxer between the
        // splitter's outputs and the sink.
        sink->AcceptType = [](const MediaType &t) { return t.majortype == MEDIATYPE_Interleaved; };
        ASSERT_EQ(g.Connect(source->GetPin(0), sink->GetPin(0)), S_OK);
        auto *split = static_cast<AviSplitter *>(splitter.get());
        EXPECT_LT(split->File()->BytesRead(), uint64_t(1) << 20);
        // Seeking to the start of the last frame leaves exactly one frame to deliver before the
        // end of stream.
        REFERENCE_TIME last = REFERENCE_TIME(n - 1) * 400000;
        split->GetSeeking()->SetPositions(&last, AM_SEEKING_AbsolutePositioning, nullptr,
                                          AM_SEEKING_NoPositioning);
        g.Run();
        orvane::testing::WaitUntil([&] { return sink->EndOfStreamCount() != 0; });
        g.Stop();
        const auto got = sink->Samples();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].data, frames[(n - 1) % frames.size()]);
    }

    MediaDetector det;
    ASSERT_EQ(det.put_Filename(big), S_OK);
    ASSERT_EQ(det.put_CurrentStream(0), S_OK);
    double rate = 0, length = 0;
    det.get_FrameRate(&rate);
    det.get_StreamLength(&length);
    EXPECT_EQ(rate, 25.0);
    // Each frame of the 25 fps file is 0.04 s long.
    EXPECT_DOUBLE_EQ(length, double(n) * 0.04);
}

TEST(MediaDetector, RatesAreExactForBothWaysOfWritingThemAndOthersDiffer)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is needed";
    TempDir dir;
    struct RateCase {
        const char *rate; // ffmpeg's -r
        uint32_t patchScale, patchRate;
        double expected;
    };
    // The NTSC rate is derived from the rounded 333667 frame time, so the 30000/1001 header and
    // the patched 333667/10000000 header give the same exact double.
    const double ntsc = 10000000.0 / 333667.0;
    const RateCase cases[] = {
        {"25", 0, 0, 25.0},
        {"30000/1001", 0, 0, ntsc},
        {"30000/1001", 333667, 10000000, ntsc},
        {"25", 400000, 10000000, 25.0},
        {"24000/1001", 0, 0, 10000000.0 / 417083.0},
        {"30", 0, 0, 10000000.0 / 333333.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string path = dir.File("rate.avi");
        ASSERT_TRUE(
            RunFfmpeg({"-f", "lavfi", "-i", std::string("testsrc=size=64x48:rate=") + c.rate,
                       "-frames:v", "15", "-c:v", "mpeg4", "-f", "avi", path}));
        if (c.patchScale) {
            ASSERT_TRUE(PatchVideoRate(path, c.patchScale, c.patchRate));
        }
        MediaDetector det;
        ASSERT_EQ(det.put_Filename(path), S_OK);
        long count = 0;
        det.get_OutputStreams(&count);
        ASSERT_EQ(count, 1);
        det.put_CurrentStream(0);
        Guid type;
        double rate = 0, length = 0;
        det.get_StreamType(&type);
        det.get_FrameRate(&rate);
        det.get_StreamLength(&length);
        EXPECT_EQ(type, MEDIATYPE_Video);
        EXPECT_EQ(rate, c.expected);
        // The length is 15 frames times the rounded frame time; at 25 fps that is 15 * 400000 /
        // 1e7 = 0.6 s.
        EXPECT_DOUBLE_EQ(length, 15 * std::round(1e7 / c.expected) / 1e7);
    }
    MediaDetector det;
    EXPECT_TRUE(Failed(det.put_Filename(dir.File("missing.avi"))));
    WriteFile(dir.File("junk.bin"), std::vector<uint8_t>(64, 7));
    EXPECT_TRUE(Failed(det.put_Filename(dir.File("junk.bin"))));
}

// Samples beyond 4 GiB: a sparse file whose OpenDML index points past every 32-bit offset, into
// the 'movi' list of an 'AVIX' form that starts at 2 GiB.
TEST(AviReader, OpenDmlOffsetsBeyondFourGiB)
{
    // All multi-byte values are little-endian; put64 writes the low word first.
    auto put32 = [](std::vector<uint8_t> &b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto put64 = [&](std::vector<uint8_t> &b, uint64_t v) {
        put32(b, uint32_t(v));
        put32(b, uint32_t(v >> 32));
    };
    // chunk writes the tag, the 32-bit data size, then the data, with no pad byte.
    auto chunk = [&](std::vector<uint8_t> &b, const char *id, const std::vector<uint8_t> &d) {
        b.insert(b.end(), id, id + 4);
        put32(b, uint32_t(d.size()));
        b.insert(b.end(), d.begin(), d.end());
    };
    const uint64_t base = (uint64_t(5) << 30) + 12346; // 5 GiB and a bit: the first chunk
    const uint64_t avix = uint64_t(2) << 30;
    const int frames = 4;
    const uint32_t frameSize = 144000, chunkSize = frameSize + 8;

    // ix00: a standard index of the four frames, relative to base.
    std::vector<uint8_t> ix;
    ix.push_back(2), ix.push_back(0), ix.push_back(0), ix.push_back(1); // longs, subtype, type
    put32(ix, frames);
    ix.insert(ix.end(), {'0', '0', 'd', 'c'});
    put64(ix, base);
    put32(ix, 0);
    for (int k = 0; k < frames; ++k) {
        // Entry offsets are relative to base and point past each 8-byte chunk header, so frame k's
        // data starts at base + k * 144008 + 8.
        put32(ix, uint32_t(k) * chunkSize + 8);
        put32(ix, frameSize);
    }

    std::vector<uint8_t> strl = {'s', 't', 'r', 'l'};
    std::vector<uint8_t> strh;
    // These are the stream header's fields in order, with scale 1, rate 25 and a length of four
    // frames.
    for (uint32_t v : {FourCC("vids"), FourCC("dvsd"), 0u, 0u, 0u, 1u, 25u, 0u, uint32_t(frames),
                       0u, 0u, 0u, 0u, 0u})
        put32(strh, v);
    chunk(strl, "strh", strh);
    chunk(strl, "strf", BitmapFormat(720, 576, FourCC("dvsd")));
    std::vector<uint8_t> indx;
    // One super index entry of four longs; its 64-bit offset is left at zero until ix00's place is
    // known.
    indx.push_back(4), indx.push_back(0), indx.push_back(0), indx.push_back(0);
    put32(indx, 1);
    indx.insert(indx.end(), {'0', '0', 'd', 'c'});
    put32(indx, 0), put32(indx, 0), put32(indx, 0);
    const size_t superEntry = indx.size();
    put64(indx, 0); // patched below: where ix00 stands
    // The entry's size counts ix00's 8-byte chunk header as well as its data.
    put32(indx, uint32_t(ix.size() + 8));
    put32(indx, frames);
    chunk(strl, "indx", indx);

    std::vector<uint8_t> hdrl = {'h', 'd', 'r', 'l'};
    chunk(hdrl, "avih", std::vector<uint8_t>(56, 0));
    chunk(hdrl, "LIST", strl);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    // The first RIFF's size makes it end exactly at avix, where the AVIX form begins.
    put32(file, uint32_t(avix - 8));
    file.insert(file.end(), {'A', 'V', 'I', ' '});
    chunk(file, "LIST", hdrl);
    const size_t ixAt = file.size();
    chunk(file, "ix00", ix);
    // The super index entry sits inside the header we already wrote: patch its offset.
    const size_t entryAt = 12 + 8 + 4 + 8 + 56 + 8 + 4 + 8 + strh.size() + 8 + 40 + 8 + superEntry;
    for (int i = 0; i < 8; ++i)
        file[entryAt + size_t(i)] = uint8_t(uint64_t(ixAt) >> (8 * i));
    // Padding up to the 'AVIX' form, which pads up to its 'movi' list.
    file.insert(file.end(), {'J', 'U', 'N', 'K'});
    // file.size() already includes the JUNK tag, so subtracting 4 more for the size field makes
    // the JUNK end at avix.
    put32(file, uint32_t(avix - file.size() - 4));
    // A RIFF size that cannot be true: the reader must cope.
    std::vector<uint8_t> avixHead = {'R',  'I',  'F', 'F', 0xFF, 0xFF,
                                     0xFF, 0xFF, 'A', 'V', 'I',  'X'};
    avixHead.insert(avixHead.end(), {'J', 'U', 'N', 'K'});
    // The JUNK inside AVIX runs from after its own 8-byte header at avix + 12 up to base - 12,
    // where the movi list header goes.
    put32(avixHead, uint32_t(base - 12 - (avix + 12) - 8));
    std::vector<uint8_t> moviHead = {'L', 'I', 'S', 'T'};
    // The movi size covers the "movi" tag and four whole chunks.
    put32(moviHead, 4 + frames * chunkSize);
    moviHead.insert(moviHead.end(), {'m', 'o', 'v', 'i'});

    TempDir dir;
    const std::string path = dir.File("sparse.avi");
    WriteFile(path, file);
    {
        FILE *f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        auto at = [&](uint64_t pos, const std::vector<uint8_t> &b) {
            ASSERT_EQ(fseeko(f, off_t(pos), SEEK_SET), 0);
            ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), f), b.size());
        };
        at(avix, avixHead);
        // The 12-byte LIST/movi header is placed just before base, so the first chunk starts
        // exactly at base.
        at(base - 12, moviHead);
        for (int k = 0; k < frames; ++k) {
            std::vector<uint8_t> c = {'0', '0', 'd', 'c'};
            put32(c, frameSize);
            // resize keeps the 8 header bytes and fills the rest with 0xA0 + k, so each frame's
            // data is distinct.
            c.resize(chunkSize, uint8_t(0xA0 + k));
            at(base + uint64_t(k) * chunkSize, c);
        }
        std::fclose(f);
    }
    AviFile f;
    ASSERT_EQ(f.Open(path), AviStatus::Ok);
    ASSERT_EQ(f.Streams().size(), 1u);
    ASSERT_EQ(f.Streams()[0].index.size(), size_t(frames));
    // Fewer than 4096 bytes read means the open followed the super index to ix00 and never touched
    // the samples past 4 GiB.
    EXPECT_LT(f.BytesRead(), 4096u);
    std::vector<uint8_t> buf(frameSize);
    // Frames are read from last to first, so each 64-bit offset is used on its own.
    for (int k = frames - 1; k >= 0; --k) {
        ASSERT_EQ(f.ReadSample(0, size_t(k), buf.data(), buf.size()), int64_t(frameSize));
        EXPECT_EQ(buf, std::vector<uint8_t>(frameSize, uint8_t(0xA0 + k)));
    }
}
