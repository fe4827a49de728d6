// Files as they are found after a crash or a full disk: a child process that writes a capture
// is killed at random moments, or runs out of space; our reader must then read every whole
// frame that reached the disk, in order, as ffmpeg does.
#include "platform/graph/filter_graph.h"
#include "platform/media/avi_splitter.h"
#include "platform/media/dv_avi_writer.h"
#include "platform/media/file_source.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_test_util.h"
#include "platform/media/riff_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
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

// What our reader makes of the file: its frames, each compared with what was written.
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

// A full disk, made real for the writing process by its file size limit: the write that
// crosses it is cut short and the next fails, as on a disk that fills up.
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
                SCOPED_TRACE(std::string(type == DvAviType::Type1 ? "Type-1" : "Type-2") +
                             ", RIFF limit " + std::to_string(riffLimit) + ", disk of " +
                             std::to_string(limit));
                const std::string path = dir / ("full" + std::to_string(n++) + ".avi");
                int p[2];
                ASSERT_EQ(::pipe(p), 0);
                const pid_t pid = ::fork();
                if (pid == 0) {
                    ::signal(SIGXFSZ, SIG_IGN);
                    const rlimit rl{rlim_t(limit), rlim_t(limit)};
                    ::setrlimit(RLIMIT_FSIZE, &rl);
                    DvAviWriter w(type, riffLimit);
                    uint32_t reported = 0;
                    if (w.Open(path, true)) {
                        for (uint32_t k = 0; k < 400; ++k) {
                            const Frame f = Stamped(source_, k);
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
                ASSERT_EQ(::read(p[0], &reported, sizeof reported), ssize_t(sizeof reported));
                ::close(p[0]);
                ::waitpid(pid, nullptr, 0);

                const size_t ours = CheckOurFrames(path, source_);
                EXPECT_EQ(reported, ours);
                EXPECT_EQ(ours, WholeFrames(FfmpegPackets(path), frame));
                if (limit > (2u << 20)) {
                    EXPECT_GT(ours, 0u);
                }
            }
}

} // namespace
