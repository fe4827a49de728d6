// Paths that name a FIFO, a device or a folder, as a user or a client may hand them over: every
// reader refuses them at once instead of waiting for a writer that never comes.
#include "platform/dv/tape_file.h"
#include "platform/dv/virtual_capture.h"
#include "platform/media/avi_writer.h"
#include "platform/media/file_source.h"
#include "platform/media/media_detector.h"
#include "platform/media/riff_reader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvane;
using namespace orvane::media;
using orvane::testing::TempDir;

namespace {

// Runs Call on a thread of its own; if it has not returned within a minute, both ends of
// the FIFO are opened so that a blocked open returns, and the call counts as hanging.
bool ReturnsAtOnce(const std::string &Fifo, const std::function<void()> &Call)
{
    auto done = std::async(std::launch::async, Call);
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
        return true;
    const int r = ::open(Fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int w = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK);
    done.wait();
    for (int fd : {r, w})
        if (fd >= 0)
            ::close(fd);
    return false;
}

} // namespace

TEST(SpecialFiles, AFifoADeviceAndAFolderAreRefusedAtOnce)
{
    TempDir dir;
    const std::string fifo = dir / "capture.avi";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), (dir / "link.avi").c_str()), 0);
    for (const std::string &path : {fifo, dir / "link.avi", std::string("/dev/null"), dir.Path()}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(ReturnsAtOnce(fifo, [&] {
            FilterPtr source;
            EXPECT_EQ(FileSourceFilter::Create(path, source), HResultFromWin32(5));
        }));
        EXPECT_TRUE(ReturnsAtOnce(fifo, [&] {
            AviFile f;
            EXPECT_EQ(f.Open(path), AviStatus::CannotOpen);
        }));
        EXPECT_TRUE(ReturnsAtOnce(fifo, [&] {
            MediaDetector det;
            EXPECT_TRUE(Failed(det.put_Filename(path)));
        }));
        EXPECT_TRUE(ReturnsAtOnce(fifo, [&] {
            AviWriter w;
            EXPECT_FALSE(w.Open(path, false));
        }));
        EXPECT_TRUE(ReturnsAtOnce(fifo, [&] {
            std::string error;
            EXPECT_EQ(dv::VirtualCaptureStream::Open(nullptr, path, 0, {}, error), nullptr);
        }));
        EXPECT_TRUE(ReturnsAtOnce(fifo, [&] {
            dv::TapeFile tape(path); // the transport's reader of the same file
            EXPECT_EQ(tape.Frames(), 0u);
        }));
    }
}
