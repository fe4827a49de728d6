// Faults that happen to the capturing process itself: it is killed at random moments, or a
// file size limit stands in for a full disk. Each time the file must read with ffprobe, ffmpeg
// and our own reader up to its last whole frame, and hold exactly the tape's first frames.
#include "capture_test_util.h"

#include "platform/media/media_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

struct Child {
    pid_t pid = -1;
    FILE *out = nullptr;
};

Child Spawn(const std::vector<std::string> &args)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, ::fdopen(fds[0], "r")};
}

std::string ReadLine(FILE *f)
{
    char line[256];
    return std::fgets(line, sizeof line, f) ? std::string(line) : std::string();
}

class CaptureFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        tape_ = test::MakeTape(dir_ / "tape.dv", 3);
        if (tape_.empty())
            GTEST_SKIP() << "ffmpeg could not make the tape";
    }
    TempDir dir_;
    std::vector<std::vector<uint8_t>> tape_;
};

TEST_F(CaptureFaults, AProcessKilledAtRandomMomentsLeavesAReadableFile)
{
    const int rounds =
        std::getenv("ORVANE_KILL_ROUNDS") ? std::atoi(std::getenv("ORVANE_KILL_ROUNDS")) : 16;
    const unsigned seed = unsigned(std::random_device{}());
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 2800); // the tape lasts 3 s
    for (int round = 0; round < rounds; ++round) {
        const bool type2 = round % 2 == 1;
        const std::string file = dir_ / ("killed" + std::to_string(round) + ".avi");
        const int ms = delay(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) +
                     ", killed after " + std::to_string(ms) + " ms");
        Child c = Spawn({CAPTURE_CHILD, dir_ / "tape.dv", file, type2 ? "1" : "0", "progress"});
        ASSERT_GT(c.pid, 0);
        // What the child says it has written before it is killed must be in the file.
        long written = 0;
        const auto progress = [&](const std::string &Line) {
            long n = 0;
            if (std::sscanf(Line.c_str(), "written %ld", &n) == 1)
                written = std::max(written, n);
        };
        std::string line;
        while ((line = ReadLine(c.out)) != "running\n" && !line.empty())
            progress(line);
        ASSERT_EQ(line, "running\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(c.pid, SIGKILL);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        while (!(line = ReadLine(c.out)).empty())
            progress(line);
        std::fclose(c.out);
        ASSERT_TRUE(WIFSIGNALED(status));

        ASSERT_TRUE(std::filesystem::exists(file)); // made when the capture was prepared
        if (std::filesystem::file_size(file) == 0) {
            EXPECT_EQ(written, 0);
            continue; // killed before its first frame: nothing to read, nothing lost
        }
        // ffprobe counts the whole frames; they are the tape's first frames, byte for byte.
        const long frames = test::CheckFile(file, type2, {}).ffprobeFrames;
        ASSERT_GE(frames, 0);
        const auto check = test::CheckFile(file, type2, test::Prefix(tape_, size_t(frames)));
        EXPECT_TRUE(check.ffmpegVideoMatches);
        if (type2)
            EXPECT_TRUE(check.ffmpegAudioMatches);
        // The frames written before the kill are all there.
        EXPECT_GE(frames, written);

        const bool readerOk = check.readerOpened && check.frames == size_t(frames) &&
                              check.videoMatches && (!type2 || check.audioMatches);
        EXPECT_TRUE(readerOk) << "our reader on a killed capture, " << frames << " frames";
        std::filesystem::remove(file);
    }
}

TEST_F(CaptureFaults, AFileSizeLimitEndsTheCaptureWithACompleteFile)
{
    for (const char *type : {"0", "1"}) {
        const bool type2 = type[0] == '1';
        const std::string file = dir_ / (std::string("limited") + type + ".avi");
        Child c = Spawn({CAPTURE_CHILD, dir_ / "tape.dv", file, type, "3000000"});
        ASSERT_GT(c.pid, 0);
        EXPECT_EQ(ReadLine(c.out), "running\n");
        int dropped = 0, captured = 0;
        unsigned fault = 0;
        const std::string finished = ReadLine(c.out);
        ASSERT_EQ(std::sscanf(finished.c_str(), "finished %d %d %u", &dropped, &captured, &fault),
                  3)
            << finished;
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        std::fclose(c.out);
        EXPECT_EQ(captured, 1);
        EXPECT_EQ(fault, uint32_t(HResultFromWin32(112))); // disk full
        EXPECT_LE(std::filesystem::file_size(file), 3000000u);

        const long frames = test::ReaderFrames(file, type2);
        ASSERT_GE(frames, 5);
        const auto check = test::CheckFile(file, type2, test::Prefix(tape_, size_t(frames)));
        EXPECT_TRUE(check.videoMatches);
        EXPECT_EQ(check.ffprobeFrames, frames);
        EXPECT_TRUE(check.ffmpegVideoMatches);
        if (type2)
            EXPECT_TRUE(check.audioMatches && check.ffmpegAudioMatches);
    }
}

} // namespace
} // namespace orvane
