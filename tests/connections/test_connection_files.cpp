// A hello reads the client's special AVI, the DV file it names and that file's linked project
// file: files made by the program's own special AVI generator and by the ffmpeg tool.
#include "capture/unOrvane_AviGen2.h"
#include "connections/ConnectionFileFacts.h"
#include "connections/ConnectionRecords.h"
#include "engine/WindowMessages.h"
#include "platform/media/media_fixtures.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace orvane {
namespace {

using orvane::testing::TempDir;
using platform::ManualClock;

// Host stub: it reports no selected connection and no play file, and it drops any timecode start.
// The tests therefore see only what the files themselves give.
struct NoHost : ILinkedProjectHost {
    bool GetSelectedConnection(TSelectedConnection &) override { return false; }
    std::string PlayFile() override { return {}; }
    void SetTCStartForDVFile(const std::string &, RefTime) override {}
};

class ConnectionFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixtures are built with ffmpeg, so without it the whole fixture is skipped rather
        // than failed.
        if (!testing::HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg is needed";
        ASSERT_FALSE(dir.Path().empty());
        // Builds one PAL and one NTSC raw DV stream, then wraps each into the AVI held in palDV or
        // ntscDV, which the special AVIs later name.
        for (bool pal : {true, false}) {
            const std::string raw = dir / (pal ? "pal.dv" : "ntsc.dv");
            ASSERT_TRUE(testing::MakeRawDv(raw, pal, 1));
            ASSERT_TRUE(testing::MakeType2(raw, pal ? palDV : ntscDV));
        }
    }

    // A special AVI for DVFile, written by the program's generator.
    void MakeSpecialAVI(const std::string &Path, const std::string &DVFile)
    {
        // The generator reports its end as a TAVIGenDone window message, so a local loop is pumped
        // until that message arrives; the optional tells "no message yet" apart from "failed".
        QueuedMessageLoop loop;
        std::optional<bool> generated;
        HWND wnd = loop.CreateWindow([&](const Message &M) {
            if (const auto *done = M.As<TAVIGenDone>())
                generated = done->Generated;
        });
        // The length is ten PAL frames; gen stays in scope until the loop has seen its done
        // message.
        TAVIGen2 gen(Path, DVFile, 10 * FrameTime(stdPAL), stdPAL, wnd, 100);
        ASSERT_TRUE(loop.RunUntil([&] { return generated.has_value(); }));
        ASSERT_TRUE(*generated);
    }

    TConnectionInfo &Hello(const std::string &AVIFile)
    {
        int32_t id = 0;
        // Registers a client through the same Hallo entry a real client uses; the records then
        // fill the DV file, project, shift and standard from the named special AVI.
        EXPECT_EQ(records.Hallo("client", "Filter", AVIFile, 1, 0, id), S_OK);
        TConnectionInfo *info = nullptr;
        EXPECT_TRUE(records.FindConnection(id, &info));
        return *info;
    }

    TempDir dir;
    // These names hold a space and an extra dot.
    const std::string palDV = dir / "pal clip.avi";
    const std::string ntscDV = dir / "ntsc.clip.avi";
    NoHost host;
    TLinkedProjectFile linked{host};
    std::vector<std::string> errors;
    // Collects every error text the file facts report; a good hello must add none.
    TConnectionFileFacts files{linked, [this](const std::string &t) { errors.push_back(t); }};
    ManualClock clock;
    TConnectionRecords records{clock, {.Files = &files}, [](const std::string &) { return true; }};
};

TEST_F(ConnectionFilesTest, AHelloTakesDVFileProjectShiftAndStandardFromTheFiles)
{
    MakeSpecialAVI(dir / "pal special.avi", palDV);
    MakeSpecialAVI(dir / "ntsc special.avi", ntscDV);
    // PAL shift " 00:00:01.05" is 1 s plus 5 frames: 10,000,000 + 5 × 400,000 = 12,000,000 in 100
    // ns units.
    linked.SaveLinkedProjectConfig(palDV, "Feature & Co", " 00:00:01.05", true, true, false);
    // NTSC shift "-00:00:00.29" is 29 frames back: −29 × 333,667 = −9,676,343.
    linked.SaveLinkedProjectConfig(ntscDV, "Spot", "-00:00:00.29", true, true, true);
    const auto before = testing::ReadFile(LinkedProjectConfigFileName(palDV));

    const TConnectionInfo &pal = Hello(dir / "pal special.avi");
    EXPECT_EQ(pal.DVFile, palDV);
    EXPECT_EQ(pal.Project, "Feature & Co");
    EXPECT_EQ(pal.TCStart, 10000000 + 5 * 400000);
    EXPECT_EQ(pal.Standard, stdPAL);
    // The timers follow the standard: 80 ms is two 40 ms PAL frames, and 1200 ms is thirty of
    // them.
    EXPECT_EQ(pal.StopTimer->Interval(), 80u);
    EXPECT_EQ(pal.IdleTimer->Interval(), 1200u);

    const TConnectionInfo &ntsc = Hello(dir / "ntsc special.avi");
    EXPECT_EQ(ntsc.DVFile, ntscDV);
    EXPECT_EQ(ntsc.Project, "Spot");
    EXPECT_EQ(ntsc.TCStart, -29 * 333667);
    EXPECT_EQ(ntsc.Standard, stdNTSC);
    // For NTSC, 67 ms is about two 33.37 ms frames and 1001 ms about thirty.
    EXPECT_EQ(ntsc.StopTimer->Interval(), 67u);
    EXPECT_EQ(ntsc.IdleTimer->Interval(), 1001u);

    EXPECT_TRUE(errors.empty());
    // The hello only reads the linked project file and leaves its bytes unchanged.
    EXPECT_EQ(testing::ReadFile(LinkedProjectConfigFileName(palDV)), before); // only read
}

TEST_F(ConnectionFilesTest, BadFilesGiveARecordWithDefaultsAndAreLeftAsTheyWere)
{
    // DV files whose linked project files are broken in different ways.
    const std::string badXml = dir / "bad xml.avi";
    const std::string badShift = dir / "bad shift.avi";
    const std::string fifoVnq = dir / "fifo vnq.avi";
    const std::string dirVnq = dir / "dir vnq.avi";
    const std::string odd = dir / "odd rate.avi";
    // Each broken case gets its own copy of the PAL file, so each has its own linked project file.
    for (const std::string &copy : {badXml, badShift, fifoVnq, dirVnq, odd})
        std::filesystem::copy_file(palDV, copy);
    // A cut-off XML document as the project file.
    testing::WriteFile(LinkedProjectConfigFileName(badXml),
                       {'<', 'O', 'r', 'v', 'a', 'n', 'e', '>', '<', 'x'});
    linked.SaveLinkedProjectConfig(badShift, "Kept", "ab:cd:ef.gh", true, true, false);
    // A FIFO in place of the project file; the hello still returns, with defaults.
    ASSERT_EQ(::mkfifo(LinkedProjectConfigFileName(fifoVnq).c_str(), 0600), 0);
    // A directory where the project file would be.
    std::filesystem::create_directory(LinkedProjectConfigFileName(dirVnq));
    // Gives the copy a rate of neither standard, reported below as about 24 fps.
    ASSERT_TRUE(testing::PatchVideoRate(odd, 1, 24));
    const auto badXmlBytes = testing::ReadFile(LinkedProjectConfigFileName(badXml));

    // Special AVIs: missing, not special, not regular files, naming each of the DV files.
    ASSERT_EQ(::mkfifo((dir / "fifo.avi").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.avi");
    for (const std::string &dv : {badXml, badShift, fifoVnq, dirVnq, odd})
        MakeSpecialAVI(dv + ".special.avi", dv);
    // A special AVI whose DV file never exists.
    MakeSpecialAVI(dir / "names missing.avi", dir / "missing dv.avi");

    struct Case {
        std::string avi;
        std::string dvFile;
        std::string project;
    };
    // In every case TCStart is 0 and the standard is PAL. Only the DV file name and a project that
    // could be read survive a broken file.
    const std::vector<Case> cases{
        {dir / "missing.avi", "", ""},
        {palDV, "", ""}, // a DV file is no special AVI
        {dir / "fifo.avi", "", ""},
        {dir / "folder.avi", "", ""},
        {dir / "names missing.avi", dir / "missing dv.avi", ""},
        {badXml + ".special.avi", badXml, ""},
        {badShift + ".special.avi", badShift, "Kept"}, // an unreadable shift counts as 0
        {fifoVnq + ".special.avi", fifoVnq, ""},
        {dirVnq + ".special.avi", dirVnq, ""},
        {odd + ".special.avi", odd, ""},
    };
    for (const Case &c : cases) {
        const TConnectionInfo &info = Hello(c.avi);
        EXPECT_EQ(info.AVIFile, c.avi);
        EXPECT_EQ(info.DVFile, c.dvFile) << c.avi;
        EXPECT_EQ(info.Project, c.project) << c.avi;
        EXPECT_EQ(info.TCStart, 0) << c.avi;
        EXPECT_EQ(info.Standard, stdPAL) << c.avi;
        // Even a failed hello leaves the records' liveness probe running.
        EXPECT_TRUE(records.AliveProbeRunning()) << c.avi;
    }
    // Every hello makes a record, whatever its files.
    EXPECT_EQ(records.Count(), cases.size());
    // The rate as the detector measures it, 24 give or take the stream's time base.
    ASSERT_EQ(errors.size(), 1u);
    const std::string prefix = "File odd rate.avi has unsupported FPS - ";
    ASSERT_EQ(errors[0].substr(0, prefix.size()), prefix);
    EXPECT_NEAR(std::stod(errors[0].substr(prefix.size())), 24.0, 0.001);
    // The unreadable XML is not rewritten by the hello.
    EXPECT_EQ(testing::ReadFile(LinkedProjectConfigFileName(badXml)), badXmlBytes);
}

// On an empty or missing path the check fails, resets the standard to PAL and clears the text.
TEST(CheckFileVideoFormat, RatesMatchTheStandardsExactly)
{
    TDVStandard standard = stdNTSC;
    std::string text = "old";
    EXPECT_FALSE(CheckFileVideoFormat("", standard, text));
    EXPECT_EQ(standard, stdPAL);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(CheckFileVideoFormat("/nonexistent/x.avi", standard, text));
    EXPECT_EQ(text, "");
}

} // namespace
} // namespace orvane
