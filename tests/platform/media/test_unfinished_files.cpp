// Files as they are found after a crash or a full disk: a child process that writes a capture
// is killed at random moments, or runs out of space; our reader must then read every whole
// frame that reached the disk, in order, as ffmpeg does.
#include "platform/graph/filter_graph.h"
#include "platform/media/avi_splitter.h"
#include "platform/media/dv_avi_writer.h"
#include "platform/media/file_source.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_ids.h"
#include "platform/media/media_test_util.h"
#include "platform/media/riff_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orvane;
using namespace orvane::media;
using namespace orvane::testing;

namespace {

using Frame = std::vector<uint8_t>;

// Frame N of a capture: a source frame with N stamped into a video block, so that a frame
// shown under another number cannot pass for the right one.
Frame Stamped(const std::vector<Frame> &Source, uint32_t N)
{
    Frame f = Source[N % Source.size()];
    std::memcpy(&f[7 * 80 + 4], &N, sizeof N); // the first video block of the first sequence
    return f;
}

// The sizes of the video packets ffmpeg reads from a file, in order.
std::vector<size_t> FfmpegPackets(const std::string &Path)
{
    std::istringstream in(RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                     "packet=size -of csv=p=0 '" +
                                     Path + "' 2>/dev/null"));
    std::vector<size_t> sizes;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            sizes.push_back(size_t(std::stoul(line)));
    return sizes;
}

// ffmpeg hands out the remains of a frame cut short as a last, shorter packet: its whole frames.
size_t WholeFrames(const std::vector<size_t> &Packets, size_t FrameSize)
{
    size_t n = 0;
    while (n < Packets.size() && Packets[n] == FrameSize)
        ++n;
    EXPECT_LE(Packets.size(), n + 1) << "a short packet before the last";
    return n;
}

struct Child {
    pid_t pid = -1;
    int progress = -1; // one byte per frame written
};

// A process that writes Frames stamped frames into a new DV AVI file, reporting each, and then
// waits, its file still open, to be killed.
Child StartWriter(const std::string &Path, DvAviType Type, uint64_t RiffLimit,
                  const std::vector<Frame> &Source, uint32_t Frames)
{
    int p[2];
    if (::pipe(p) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        DvAviWriter w(Type, RiffLimit);
        if (!w.Open(Path, true))
            ::_exit(2);
        for (uint32_t n = 0; n < Frames; ++n) {
            const Frame f = Stamped(Source, n);
            if (!w.WriteFrame(f.data(), f.size()))
                ::_exit(3);
            if (::write(p[1], "f", 1) != 1)
                ::_exit(4);
        }
        for (;;)
            ::pause();
    }
    ::close(p[1]);
    return {pid, p[0]};
}

// Opens the file through a file source and a splitter, as the player does.
HRESULT ConnectSplitter(const std::string &Path, int64_t *Frames)
{
    FilterGraph g;
    FilterPtr source, splitter = AviSplitter::Create();
    HRESULT hr = FileSourceFilter::Create(Path, source);
    if (Failed(hr))
        return hr;
    g.AddFilter(source, "Source");
    g.AddFilter(splitter, "AVI Splitter");
    hr = g.ConnectDirect(source->GetPin(0), splitter->GetPin(0), nullptr);
    if (Succeeded(hr))
        *Frames = static_cast<AviSplitter *>(splitter.get())->FrameCount();
    return hr;
}

// What our reader makes of the file: its frames, each compared with what was written; the
// splitter of the player gives as many.
size_t CheckOurFrames(const std::string &Path, const std::vector<Frame> &Source)
{
    AviFile f;
    const AviStatus status = f.Open(Path);
    if (status != AviStatus::Ok)
        return 0; // cut inside the headers: nothing to read, and nothing shown
    int v = f.FindStream(FourCC("iavs"));
    if (v < 0)
        v = f.FindStream(FourCC("vids"));
    EXPECT_GE(v, 0);
    if (v < 0)
        return 0;
    const size_t n = f.Streams()[size_t(v)].index.size();
    Frame buf(Source[0].size());
    for (size_t k = 0; k < n; ++k) {
        EXPECT_EQ(f.ReadSample(v, k, buf.data(), buf.size()), int64_t(buf.size())) << k;
        if (buf != Stamped(Source, uint32_t(k))) {
            ADD_FAILURE() << "frame " << k << " is not the frame written as " << k;
            break;
        }
    }
    int64_t splitterFrames = -1;
    EXPECT_EQ(ConnectSplitter(Path, &splitterFrames), S_OK);
    EXPECT_EQ(splitterFrames, int64_t(n));
    return n;
}

class UnfinishedFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveFfmpeg())
            return;
        folder_ = new TempDir;
        const std::string raw = *folder_ / "pal.dv";
        if (MakeRawDv(raw, true, 1))
            source_ = ReadRawFrames(raw, true);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
        source_.clear();
    }
    void SetUp() override
    {
        if (source_.size() < 10)
            GTEST_SKIP() << "ffmpeg is needed to make DV frames";
    }
    static TempDir *folder_;
    static std::vector<Frame> source_;
};

TempDir *UnfinishedFiles::folder_ = nullptr;
std::vector<Frame> UnfinishedFiles::source_;

TEST_F(UnfinishedFiles, AWriterKilledAtAnyMomentLeavesEveryWholeFrameReadable)
{
    struct Config {
        const char *name;
        DvAviType type;
        uint64_t riffLimit;
    };
    const Config configs[] = {
        {"Type-1, small RIFFs", DvAviType::Type1, 1 << 20},
        {"Type-2, small RIFFs", DvAviType::Type2, 1 << 20},
        {"Type-1", DvAviType::Type1, AviWriter::kDefaultRiffLimit},
        {"Type-2", DvAviType::Type2, AviWriter::kDefaultRiffLimit},
    };
    constexpr int kKillsPerConfig = 13;
    constexpr uint32_t kFrames = 150;
    std::mt19937 rng(std::random_device{}());
    TempDir dir;
    int kill = 0;
    for (const Config &c : configs) {
        for (int i = 0; i < kKillsPerConfig; ++i, ++kill) {
            const uint32_t after = std::uniform_int_distribution<uint32_t>(0, kFrames)(rng);
            const int jitterUs = std::uniform_int_distribution<int>(0, 3000)(rng);
            SCOPED_TRACE(std::string(c.name) + ", killed after frame " + std::to_string(after) +
                         " + " + std::to_string(jitterUs) + " us");
            const std::string path = dir / ("kill" + std::to_string(kill) + ".avi");
            const Child child = StartWriter(path, c.type, c.riffLimit, source_, kFrames);
            ASSERT_GT(child.pid, 0);
            char b;
            uint32_t got = 0;
            while (got < after && ::read(child.progress, &b, 1) == 1)
                ++got;
            ASSERT_EQ(got, after) << "the writer stopped early";
            std::this_thread::sleep_for(std::chrono::microseconds(jitterUs));
            ::kill(child.pid, SIGKILL);
            int status = 0;
            ::waitpid(child.pid, &status, 0);
            ::close(child.progress);
            ASSERT_TRUE(WIFSIGNALED(status));

            const size_t ours = CheckOurFrames(path, source_);
            const size_t theirs = WholeFrames(FfmpegPackets(path), source_[0].size());
            EXPECT_EQ(ours, theirs);
            std::printf("[ kill %2d ] %-20s after %3u frames: ours %3zu, ffmpeg %3zu\n", kill,
                        c.name, after, ours, theirs);
            ::unlink(path.c_str());
        }
    }
}

void Set32(std::vector<uint8_t> &B, size_t At, uint32_t V)
{
    if (At + 4 <= B.size())
        for (int i = 0; i < 4; ++i)
            B[At + size_t(i)] = uint8_t(V >> (8 * i));
}

uint32_t Get32(const std::vector<uint8_t> &B, size_t At)
{
    return uint32_t(B[At]) | uint32_t(B[At + 1]) << 8 | uint32_t(B[At + 2]) << 16 |
           uint32_t(B[At + 3]) << 24;
}

size_t FindId(const std::vector<uint8_t> &B, const char *Id, size_t From = 0)
{
    for (size_t i = From; i + 4 <= B.size(); ++i)
        if (std::memcmp(&B[i], Id, 4) == 0)
            return i;
    return std::string::npos;
}

// A full disk, made real for the writing process by its file size limit: the write that
// crosses it is cut short and the next fails, as on a disk that fills up. The child writes
// frames until the writer fails, closes the file and hands back the frames the writer reports.
uint32_t WriteUntilFull(const std::string &Path, DvAviType Type, uint64_t RiffLimit, uint64_t Limit,
                        const std::vector<Frame> &Source)
{
    int p[2];
    if (::pipe(p) != 0)
        return ~0u;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{rlim_t(Limit), rlim_t(Limit)};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        DvAviWriter w(Type, RiffLimit);
        uint32_t reported = 0;
        if (w.Open(Path, true)) {
            for (uint32_t k = 0; k < 400; ++k) {
                const Frame f = Stamped(Source, k);
                if (!w.WriteFrame(f.data(), f.size()))
                    break;
            }
            w.Close();
            reported = w.Frames();
        }
        ::_exit(::write(p[1], &reported, sizeof reported) == sizeof reported ? 0 : 1);
    }
    ::close(p[1]);
    uint32_t reported = ~0u;
    if (::read(p[0], &reported, sizeof reported) != ssize_t(sizeof reported))
        reported = ~0u;
    ::close(p[0]);
    ::waitpid(pid, nullptr, 0);
    return reported;
}

const char *TypeName(DvAviType Type)
{
    return Type == DvAviType::Type1 ? "Type-1" : "Type-2";
}

TEST_F(UnfinishedFiles, AFullDiskEndsTheFileAtTheFramesTheWriterReports)
{
    TempDir dir;
    const size_t frame = source_[0].size();
    // Limits inside the headers, inside the first buffer, inside a frame, at a frame's end.
    const uint64_t limits[] = {2000, 300000, 1300000, 3 * (1u << 20) + 4567, 20u << 20};
    int n = 0;
    for (DvAviType type : {DvAviType::Type1, DvAviType::Type2})
        for (uint64_t riffLimit : {uint64_t(1) << 20, AviWriter::kDefaultRiffLimit})
            for (uint64_t limit : limits) {
                SCOPED_TRACE(std::string(TypeName(type)) + ", RIFF limit " +
                             std::to_string(riffLimit) + ", disk of " + std::to_string(limit));
                const std::string path = dir / ("full" + std::to_string(n++) + ".avi");
                const uint32_t reported = WriteUntilFull(path, type, riffLimit, limit, source_);
                const size_t ours = CheckOurFrames(path, source_);
                EXPECT_EQ(reported, ours);
                std::printf("[ full ] %s RIFF %10llu disk %8llu: reported %3u, ours %3zu\n",
                            TypeName(type), (unsigned long long)riffLimit,
                            (unsigned long long)limit, reported, ours);
                EXPECT_EQ(ours, WholeFrames(FfmpegPackets(path), frame));
                if (limit > (2u << 20)) {
                    EXPECT_GT(ours, 0u);
                }
            }
}

// The disk fills up while the writer ends a RIFF: in the frames' chunks before its indexes,
// in its indexes, in the next RIFF's header, in the first frame after it. The first RIFF ends
// with everything still in the writer's buffer, the second with its start already in the file.
// The frames of the RIFF stay (but for one, when its indexes no longer fit), and the file ends
// after them.
TEST_F(UnfinishedFiles, AFullDiskWhileARiffEndsKeepsItsFrames)
{
    TempDir dir;
    const size_t frame = source_[0].size();
    constexpr uint64_t kRiffLimit = 1 << 20;
    int n = 0;
    for (DvAviType type : {DvAviType::Type1, DvAviType::Type2}) {
        const std::string whole = dir / ("whole" + std::to_string(n) + ".avi");
        {
            DvAviWriter w(type, kRiffLimit);
            ASSERT_TRUE(w.Open(whole, true));
            for (uint32_t k = 0; k < 20; ++k) {
                const Frame f = Stamped(source_, k);
                ASSERT_TRUE(w.WriteFrame(f.data(), f.size()));
            }
            ASSERT_TRUE(w.Close());
            ASSERT_GE(w.RiffCount(), 3);
        }
        // Where the chunks of each of the first two RIFFs end and the next RIFF begins.
        const std::vector<uint8_t> b = ReadFile(whole);
        size_t riff = 0, chunks = FindId(b, "movi") + 4, frames = 0;
        for (int r = 0; r < 2; ++r) {
            const size_t next = riff + 8 + Get32(b, riff + 4);
            while (chunks + 8 <= next && std::memcmp(&b[chunks], "ix", 2) != 0) {
                frames += b[chunks + 1] == '0';
                chunks += 8 + Get32(b, chunks + 4);
            }
            ASSERT_LT(chunks, next);
            ASSERT_EQ(std::memcmp(&b[next], "RIFF", 4), 0);
            const uint64_t limits[] = {chunks,    chunks + 20, next - 4,
                                       next + 10, next + 24,   next + 24 + 100};
            for (uint64_t limit : limits) {
                SCOPED_TRACE(std::string(TypeName(type)) + ", disk of " + std::to_string(limit) +
                             ", RIFF " + std::to_string(r + 2) + " at " + std::to_string(next));
                const std::string path = dir / ("end" + std::to_string(n++) + ".avi");
                const uint32_t reported = WriteUntilFull(path, type, kRiffLimit, limit, source_);
                const size_t ours = CheckOurFrames(path, source_);
                EXPECT_EQ(reported, ours);
                EXPECT_EQ(ours, WholeFrames(FfmpegPackets(path), frame));
                if (limit >= next)
                    EXPECT_EQ(ours, frames);
                else
                    EXPECT_GE(ours + 1, frames);
            }
            riff = next;
            chunks = next + 24; // after 'RIFF' 'AVIX' and the 'movi' list header
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Damaged copies of finished files, written by ffmpeg and by our writer.

// A damaged file either opens and gives frame N as the Nth frame written, or is refused with a
// clear result; never a frame under another number. The number of frames it gives, or -1.
long CheckDamaged(const std::string &Path, const std::vector<Frame> &Frames)
{
    AviFile f;
    const AviStatus status = f.Open(Path);
    int64_t splitterFrames = -1;
    const HRESULT hr = ConnectSplitter(Path, &splitterFrames);
    if (status != AviStatus::Ok) {
        EXPECT_TRUE(Failed(hr)); // not an AVI file to the source, or an invalid one
        return -1;
    }
    const int v = f.FindStream(FourCC("vids"));
    if (v < 0 || f.Streams()[size_t(v)].scale == 0 || f.Streams()[size_t(v)].rate == 0) {
        EXPECT_EQ(hr, VFW_E_INVALID_FILE_FORMAT);
        return -1;
    }
    const auto &index = f.Streams()[size_t(v)].index;
    EXPECT_LE(index.size(), Frames.size());
    Frame buf(Frames[0].size());
    for (size_t k = 0; k < index.size() && k < Frames.size(); ++k) {
        if (f.ReadSample(v, k, buf.data(), buf.size()) != int64_t(buf.size()) || buf != Frames[k]) {
            ADD_FAILURE() << "frame " << k << " is not the frame written as " << k;
            return -1;
        }
    }
    if (Succeeded(hr)) {
        EXPECT_EQ(splitterFrames, int64_t(index.size()));
    }
    return long(index.size());
}

struct Damage {
    const char *name;
    std::function<void(std::vector<uint8_t> &)> apply;
    long frames; // what a sound reader gives: every frame still there (-2: any right answer)
};

class DamagedCopies : public UnfinishedFiles {};

TEST_F(DamagedCopies, FfmpegFilesPlayTheRightFramesOrFailClearly)
{
    TempDir dir;
    const std::string raw = dir / "pal.dv", avi = dir / "ffmpeg.avi";
    ASSERT_TRUE(MakeRawDv(raw, true, 1));
    ASSERT_TRUE(MakeType2(raw, avi));
    const auto frames = ReadRawFrames(raw, true);
    const std::vector<uint8_t> whole = ReadFile(avi);
    const size_t movi = FindId(whole, "movi") + 4, idx1 = FindId(whole, "idx1");
    ASSERT_NE(idx1, std::string::npos);
    const long all = long(frames.size());
    // The idx1 entry of the Nth video frame.
    auto entry = [&](const std::vector<uint8_t> &b, int n) {
        int seen = 0;
        for (size_t e = idx1 + 8; e + 16 <= b.size(); e += 16)
            if (std::memcmp(&b[e], "00dc", 4) == 0 && seen++ == n)
                return e;
        return std::string::npos;
    };
    auto chunkOf = [&](const std::vector<uint8_t> &b, int n) {
        return movi - 4 + Get32(b, entry(b, n) + 8);
    };
    const size_t frame = frames[0].size();
    const std::vector<Damage> cases = {
        {"cut in the header", [](auto &b) { b.resize(100); }, -1},
        {"cut in the stream headers", [](auto &b) { b.resize(5000); }, -1},
        {"cut in frame 0", [&](auto &b) { b.resize(movi + 8 + 500); }, 0},
        {"cut in frame 10", [&](auto &b) { b.resize(chunkOf(b, 10) + frame / 2); }, 10},
        {"cut before the index", [&](auto &b) { b.resize(idx1); }, all},
        {"cut in the index", [&](auto &b) { b.resize(idx1 + 8 + 16 * 21 + 5); }, all},
        {"index removed", [&](auto &b) { std::memcpy(&b[idx1], "JUNK", 4); }, all},
        {"index entry 5 offset past the end",
         [&](auto &b) { Set32(b, entry(b, 5) + 8, 0x7FFFFFF0u); }, all},
        {"index entry 5 offset moved by 8",
         [&](auto &b) { Set32(b, entry(b, 5) + 8, Get32(b, entry(b, 5) + 8) + 8); }, all},
        {"index entry 5 points at frame 6",
         [&](auto &b) { Set32(b, entry(b, 5) + 8, Get32(b, entry(b, 6) + 8)); }, all},
        {"index entries 5 and 7 swapped",
         [&](auto &b) {
             const uint32_t a = Get32(b, entry(b, 5) + 8), c = Get32(b, entry(b, 7) + 8);
             Set32(b, entry(b, 5) + 8, c);
             Set32(b, entry(b, 7) + 8, a);
         },
         all},
        {"index entry 5 size 1000", [&](auto &b) { Set32(b, entry(b, 5) + 12, 1000); }, all},
        {"every index size 1000",
         [&](auto &b) {
             for (size_t e = idx1 + 8; e + 16 <= b.size(); e += 16)
                 Set32(b, e + 12, 1000);
         },
         all},
        {"index entry 5 filed under the audio stream", [&](auto &b) { b[entry(b, 5) + 1] = '1'; },
         all},
        {"RIFF size 0", [](auto &b) { Set32(b, 4, 0); }, all},
        {"movi size 0", [&](auto &b) { Set32(b, movi - 8, 0); }, all},
        {"movi size of an empty list", [&](auto &b) { Set32(b, movi - 8, 4); }, 0},
        {"frame rate 0", [&](auto &b) { Set32(b, FindId(b, "strh") + 8 + 24, 0); }, -1},
        {"frame 10's chunk id damaged",
         [&](auto &b) { std::memcpy(&b[chunkOf(b, 10)], "x0dc", 4); }, -2},
        {"frame 10's chunk size damaged", [&](auto &b) { Set32(b, chunkOf(b, 10) + 4, 1000); }, -2},
        {"frame 10 filed under the audio stream", [&](auto &b) { b[chunkOf(b, 10) + 1] = '1'; },
         -2},
    };
    const std::string path = dir / "damaged.avi";
    for (const Damage &d : cases) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> b = whole;
        d.apply(b);
        WriteFile(path, b);
        const long got = CheckDamaged(path, frames);
        if (d.frames != -2) {
            EXPECT_EQ(got, d.frames);
        }
    }

    // Bytes changed at random in the headers, the index and the chunk headers.
    std::vector<size_t> places;
    for (size_t i = 0; i < movi; ++i)
        places.push_back(i);
    for (size_t i = idx1; i < whole.size(); ++i)
        places.push_back(i);
    for (int n = 0; n < all; ++n)
        for (size_t i = 0; i < 8; ++i)
            places.push_back(chunkOf(whole, n) + i);
    std::mt19937 rng(std::random_device{}());
    for (int copy = 0; copy < 200; ++copy) {
        std::vector<uint8_t> b = whole;
        std::string changed;
        const int count = std::uniform_int_distribution<int>(1, 6)(rng);
        for (int k = 0; k < count; ++k) {
            const size_t at =
                places[std::uniform_int_distribution<size_t>(0, places.size() - 1)(rng)];
            b[at] = uint8_t(rng());
            changed += " " + std::to_string(at);
        }
        SCOPED_TRACE("bytes changed at" + changed);
        WriteFile(path, b);
        CheckDamaged(path, frames);
    }
}

// Our own closed files with several RIFFs carry OpenDML indexes ('indx' and 'ix##').
TEST_F(DamagedCopies, DamagedOpenDmlIndexesNeverRenumberFrames)
{
    TempDir dir;
    const std::string avi = dir / "ours.avi";
    std::vector<Frame> frames;
    {
        DvAviWriter w(DvAviType::Type2, 1 << 20);
        ASSERT_TRUE(w.Open(avi, true));
        for (uint32_t k = 0; k < 40; ++k) {
            frames.push_back(Stamped(source_, k));
            ASSERT_TRUE(w.WriteFrame(frames.back().data(), frames.back().size()));
        }
        ASSERT_TRUE(w.Close());
    }
    const std::vector<uint8_t> whole = ReadFile(avi);
    // The standard index of the second RIFF of the video stream.
    const size_t ix = FindId(whole, "ix00", FindId(whole, "ix00") + 4);
    ASSERT_NE(ix, std::string::npos);
    const size_t indx = FindId(whole, "indx");
    const long all = long(frames.size());
    const uint32_t inUse = Get32(whole, ix + 8 + 4);
    ASSERT_GE(inUse, 3u);
    const std::vector<Damage> cases = {
        {"entry 2 offset moved by 8",
         [&](auto &b) { Set32(b, ix + 32 + 16, Get32(b, ix + 32 + 16) + 8); }, all},
        {"entry 2 offset past the end", [&](auto &b) { Set32(b, ix + 32 + 16, 0x7FFFFFF0u); }, all},
        {"entry 1 points at entry 2",
         [&](auto &b) { Set32(b, ix + 32 + 8, Get32(b, ix + 32 + 16)); }, all},
        {"every size 1000",
         [&](auto &b) {
             for (uint32_t e = 0; e < inUse; ++e)
                 Set32(b, ix + 32 + 8 * e + 4, 1000);
         },
         all},
        {"one entry fewer in use", [&](auto &b) { Set32(b, ix + 12, inUse - 1); }, all},
        {"base offset moved", [&](auto &b) { Set32(b, ix + 8 + 12, Get32(b, ix + 8 + 12) + 16); },
         all},
        {"super index emptied", [&](auto &b) { Set32(b, indx + 8 + 4, 0); }, all},
        {"first movi list ends after frame 3, at a chunk's end",
         [&](auto &b) {
             const size_t movi = FindId(b, "movi");
             size_t pos = movi + 4;
             for (int frames = 0; frames < 4;) {
                 frames += std::memcmp(&b[pos], "00dc", 4) == 0;
                 pos += 8 + Get32(b, pos + 4);
             }
             pos += 8 + Get32(b, pos + 4); // its audio
             Set32(b, movi - 4, uint32_t(pos - movi));
         },
         4},
        {"super index points at the wrong ix chunk",
         [&](auto &b) { Set32(b, indx + 8 + 24 + 16, Get32(b, indx + 8 + 24 + 32)); }, all},
    };
    const std::string path = dir / "damaged.avi";
    for (const Damage &d : cases) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> b = whole;
        d.apply(b);
        WriteFile(path, b);
        EXPECT_EQ(CheckDamaged(path, frames), d.frames);
    }
}

} // namespace
