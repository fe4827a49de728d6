#include "media_test_util.h"
#include "platform/dv/builtin_tape.h"
#include "platform/media/ffmpeg_loader.h"
#include "platform/media/media_detector.h"
#include "platform/media/media_ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

using namespace orvane;
using namespace orvane::testing;

namespace {

constexpr const char *kChildSwitch = "ORVANE_TEST_BROKEN_MODULE_CHILD";

void WriteFile(const std::string &Path, const std::string &Text)
{
    std::ofstream(Path, std::ios::binary) << Text;
}

} // namespace

TEST(FfmpegModule, LoadsOnFirstUseAndServesTheDvTables)
{
    std::string error;
    const OrvaneFfmpeg *ffmpeg = media::FfmpegModule(&error);
    ASSERT_NE(ffmpeg, nullptr) << error;
    OrvaneDvProfile pal{}, ntsc{};
    ASSERT_EQ(ffmpeg->DvCodecProfile(720, 576, &pal), 0);
    ASSERT_EQ(ffmpeg->DvCodecProfile(720, 480, &ntsc), 0);
    EXPECT_EQ(pal.frameSize, 144000);
    EXPECT_EQ(pal.dsf, 1);
    EXPECT_EQ(ntsc.frameSize, 120000);
    EXPECT_EQ(ntsc.dsf, 0);
    EXPECT_NE(pal.audioShuffle, nullptr);
    // One load for the process: the same table every time.
    EXPECT_EQ(media::FfmpegModule(), ffmpeg);
}

// A copy of this program with a file that is no library where the module is looked for first,
// beside the executable: every use that needs FFmpeg fails with the loader's reason, naming the
// module, and the program goes on.
TEST(FfmpegModule, AModuleThatDoesNotLoadIsAnErrorNamingItNotACrash)
{
    TempDir dir;
    const std::string copy = dir.Path() + "/program";
    std::filesystem::copy_file("/proc/self/exe", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    WriteFile(dir.Path() + "/" + media::kFfmpegModuleName, "not a shared library\n");
    WriteFile(dir.Path() + "/clip.mkv", "not a media file either\n");
    int status = -1;
    const std::string out = RunCommand(std::string(kChildSwitch) + "='" + dir.Path() + "' '" +
                                           copy + "' --gtest_filter=FfmpegModuleChild.* 2>&1",
                                       &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_NE(out.find("module error: cannot load the media module liborvane_ffmpeg.so: " +
                       dir.Path() + "/liborvane_ffmpeg.so"),
              std::string::npos)
        << out;
}

TEST(FfmpegModuleChild, UsesWithTheModuleBroken)
{
    const char *dir = std::getenv(kChildSwitch);
    if (!dir)
        GTEST_SKIP() << "run by AModuleThatDoesNotLoadIsAnErrorNamingItNotACrash";
    std::string error;
    EXPECT_EQ(media::FfmpegModule(&error), nullptr);
    std::cout << "module error: " << error << std::endl;

    // A file that is no AVI is simply not one we can read.
    media::MediaDetector detector;
    EXPECT_EQ(detector.put_Filename(std::string(dir) + "/clip.mkv"), VFW_E_INVALID_FILE_FORMAT);

    // The built-in deck's tape says why it has no frames.
    std::vector<uint8_t> frame;
    dv::DVFrameInfo info;
    std::string why;
    EXPECT_FALSE(dv::BuiltInTape::Get()->Frame(0, frame, info, why));
    EXPECT_EQ(why, "test tape: " + error);
}
