#include "panel/AVIGenPage.h"

#include "engine/WindowMessages.h"
#include "engine/unOrvane_DSF_Util_Media.h"
#include "platform/media/avi_writer.h"

#include "panel/StatusColour.h"
#include "panel/unOrvane_RegUtils.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_test_util.h"
#include "support/tmpfs_mount.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using orvane::testing::FlatValue;
using orvane::testing::HaveFfmpeg;
using orvane::testing::MakeRawDv;
using orvane::testing::MakeType2;
using orvane::testing::ProbeStreams;
using orvane::testing::TempDir;

// The page's controls and dialogs as plain fields; the dialogs answer what the test set.
struct FakeView : IAVIGenView {
    std::string status;
    std::vector<std::string> statuses;
    TStatusKind kind = stOK;
    std::string time = "  :  :  .  ";
    int fps = 0;
    std::string dvavi, project, pattern = "*_vnq";
    bool generating = false;
    int progress = 0;
    std::vector<int> progressSeen;
    int saveDialogs = 0, asks = 0;
    std::optional<std::string> saveAnswer; // unset: cancel
    std::optional<std::string> openAnswer;
    std::optional<std::string> askAnswer; // the typed project name; unset: "No"
    std::string askedWith;

    void SetStatus(TStatusKind Kind, const std::string &Text) override
    {
        kind = Kind;
        status = Text;
        statuses.push_back(Text);
    }
    std::string TimeText() override { return time; }
    void SetTimeText(const std::string &Text) override { time = Text; }
    int FPSIndex() override { return fps; }
    void SetFPSIndex(int Index) override { fps = Index; }
    std::string DVAVIText() override { return dvavi; }
    void SetDVAVIText(const std::string &Text) override { dvavi = Text; }
    std::string ProjectName() override { return project; }
    void SetProjectName(const std::string &Text) override { project = Text; }
    std::string Pattern() override { return pattern; }
    bool RunSaveDialog(std::string &FileName, const std::string &) override
    {
        ++saveDialogs;
        if (!saveAnswer)
            return false;
        FileName = *saveAnswer;
        return true;
    }
    bool RunOpenDialog(std::string &FileName) override
    {
        if (!openAnswer)
            return false;
        FileName = *openAnswer;
        return true;
    }
    bool AskForSpecAVI(std::string &ProjectName) override
    {
        ++asks;
        askedWith = ProjectName;
        if (!askAnswer)
            return false;
        ProjectName = *askAnswer;
        return true;
    }
    void SetGenerating(bool Generating) override { generating = Generating; }
    void SetProgress(int Position) override
    {
        progress = Position;
        progressSeen.push_back(Position);
    }
};

class AVIGenPage : public ::testing::Test {
protected:
    AVIGenPage() { UseSettingsFolder(settings.Path()); }
    ~AVIGenPage() override { CloseSettingsRegistry(); }

    // A 2-second Type-2 DV AVI.
    std::string DvFile(const std::string &Name, bool Pal)
    {
        const std::string raw = dir.File(Name + ".dv"), avi = dir.File(Name + ".avi");
        EXPECT_TRUE(MakeRawDv(raw, Pal));
        EXPECT_TRUE(MakeType2(raw, avi));
        return avi;
    }
    bool WaitInfo()
    {
        return loop.RunUntil([&] { return !page.InfoPending(); });
    }
    bool WaitDone()
    {
        return loop.RunUntil([&] { return !page.Running(); }, std::chrono::seconds(60));
    }
    void Set(const std::string &File, const std::string &Content)
    {
        std::ofstream(File, std::ios::binary) << Content;
    }
    std::string Get(const std::string &File)
    {
        std::ifstream in(File, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir settings, dir;
    QueuedMessageLoop loop;
    // The window the generator reports to, handing its messages to the page.
    HWND genWnd = loop.CreateWindow([this](const Message &M) {
        if (const auto *progress = M.As<TAVIGenProgress>())
            page.WMAVIGenProgress(progress->Progress);
        else if (const auto *done = M.As<TAVIGenDone>()) {
            ++dones;
            page.WMAVIGenDone(done->Generated);
        }
    });
    FakeView view;
    int dones = 0;
    TAVIGenPage page{view, loop, genWnd};
};

TEST_F(AVIGenPage, MakesTheSpecialAVIOfAPalAndAnNtscFile)
{
    if (!HaveFfmpeg() || !orvane::testing::HaveTool("ffprobe"))
        GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    // ffmpeg makes 50 PAL and 59 NTSC frames of 2 seconds. An NTSC second is no whole number
    // of frames, so its time text reads back a little short and the truncating frame count
    // loses the fraction.
    struct Case {
        bool pal;
        const char *rate;
        int fps;
        const char *time;
        int samples;
    };
    for (const Case c : {Case{true, "25/1", 0, "00:00:02.00", 51},
                         Case{false, "10000000/333667", 1, "00:00:01.29", 59}}) {
        SCOPED_TRACE(c.pal);
        const std::string name = c.pal ? "pal" : "ntsc";
        const std::string dv = DvFile(name, c.pal);
        view.fps = 1 - c.fps;
        page.SetAVIGenSourceFile(dv);
        // The fields that need no reading are there at once.
        EXPECT_EQ(view.dvavi, dv);
        EXPECT_EQ(view.project, name + ".avi");
        EXPECT_EQ(page.SaveFileName(), name + "_vnq");
        ASSERT_TRUE(WaitInfo());
        EXPECT_EQ(view.status, "OK");
        EXPECT_EQ(view.fps, c.fps);
        EXPECT_EQ(view.time, c.time);

        const std::string target = dir.File(name + "_vnq.avi");
        view.saveAnswer = target;
        view.project = "Project " + name;
        view.progressSeen.clear();
        ASSERT_TRUE(page.buAVIGenMakeClick());
        EXPECT_EQ(view.status, "Creating special avi file");
        EXPECT_TRUE(view.generating);
        ASSERT_TRUE(WaitDone());
        EXPECT_EQ(view.status, "Generation of special AVI comleted");
        EXPECT_EQ(view.kind, stOK);
        EXPECT_FALSE(view.generating);
        EXPECT_EQ(view.progress, 0);
        ASSERT_GE(view.progressSeen.size(), 2u);
        EXPECT_EQ(view.progressSeen[view.progressSeen.size() - 2], 100);

        const std::string flat = ProbeStreams(target);
        EXPECT_EQ(FlatValue(flat, "streams.stream.0.nb_read_packets"), std::to_string(c.samples));
        EXPECT_EQ(FlatValue(flat, "streams.stream.0.r_frame_rate"), c.rate);
        EXPECT_EQ(FlatValue(flat, "streams.stream.0.width"), "1");
        EXPECT_EQ(FlatValue(flat, "streams.stream.0.height"), "1");
        EXPECT_EQ(FlatValue(flat, "streams.stream.0.codec_tag_string"), "ORVB");

        std::string tag;
        ASSERT_TRUE(ReadAVIFileTag(target, tag));
        EXPECT_EQ(tag, SpecialAVITag(0, dv));
        std::string project, shift;
        bool special = false;
        struct NoHost : ILinkedProjectHost {
            bool GetSelectedConnection(TSelectedConnection &) override { return false; }
            std::string PlayFile() override { return {}; }
            void SetTCStartForDVFile(const std::string &, RefTime) override {}
        } host;
        ASSERT_TRUE(TLinkedProjectFile(host).LoadLinkedProjectConfig(dv, project, shift, special));
        EXPECT_TRUE(special);
        EXPECT_EQ(project, "Project " + name);
    }
}

TEST_F(AVIGenPage, BreakInTheMiddleLeavesTheEarlierFileAndNoMark)
{
    const std::string dv = dir.File("clip.avi"), target = dir.File("clip_vnq.avi");
    Set(dv, "stands in for a DV file");
    Set(target, "an earlier special AVI");
    view.dvavi = dv;
    view.time = "23:00:00.00"; // two million frames: long enough to break
    view.saveAnswer = target;
    ASSERT_TRUE(page.buAVIGenMakeClick());
    // The first step of progress comes after tens of thousands of frames, however slowly a
    // loaded machine writes them: the wait ends with it (or with the test's own timeout).
    ASSERT_TRUE(loop.RunUntil([&] { return view.progress > 0; }, std::chrono::hours(24)));
    // A second Make while this one runs opens no dialog and starts nothing.
    EXPECT_FALSE(page.buAVIGenMakeClick());
    EXPECT_EQ(view.saveDialogs, 1);
    page.buAVIGenBreakClick();
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(dones, 1);
    // The user's own Break is no failure and is not reported as one.
    EXPECT_EQ(view.status, "");
    EXPECT_EQ(view.kind, stOK);
    EXPECT_FALSE(view.generating);
    EXPECT_EQ(Get(target), "an earlier special AVI");
    // Neither a temporary file nor a linked project file is left.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"clip.avi", "clip_vnq.avi"}));
}

TEST_F(AVIGenPage, SourceFilesThatGiveNoInfo)
{
    const std::string text = dir.File("notes.txt"), fifo = dir.File("pipe.avi");
    Set(text, "not an AVI");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string file;
        std::string status;
    };
    for (const Case &c : {Case{text, "Can't get info from notes.txt"},
                          Case{dir.File("gone.avi"), "Can't get info from gone.avi"},
                          // Nobody writes to the FIFO: reading it would never end.
                          Case{fifo, "Can't get info from pipe.avi"}}) {
        SCOPED_TRACE(c.file);
        view.time = "01:02:03.04";
        page.SetAVIGenSourceFile(c.file);
        ASSERT_TRUE(WaitInfo());
        EXPECT_EQ(view.status, c.status);
        EXPECT_EQ(view.kind, stError);
        EXPECT_EQ(view.time, "01:02:03.04");
        EXPECT_EQ(view.dvavi, c.file);
    }
    // "Recent play" before anything was played.
    view.pattern = "*_vnq";
    page.buAVIGenRecentPlayClick();
    EXPECT_FALSE(page.InfoPending());
    EXPECT_EQ(view.status, "Empty file name");
    EXPECT_EQ(view.dvavi, "");
    EXPECT_EQ(view.project, "");
    EXPECT_EQ(page.SaveFileName(), "_vnq");
    // "Recent capture" reads its own setting.
    RegWriteString(reg::General, reg::DVCapFile, text);
    page.buAVIGenRecentCaptureClick();
    ASSERT_TRUE(WaitInfo());
    EXPECT_EQ(view.dvavi, text);
    EXPECT_EQ(view.status, "Can't get info from notes.txt");
}

TEST_F(AVIGenPage, RatesThatAreNeitherStandard)
{
    // 50 frames at 20 per second.
    const std::string dv = dir.File("odd.avi");
    orvane::testing::AviSpec spec;
    orvane::testing::AviSpec::Stream s;
    s.fccType = media::FourCC("vids");
    s.scale = 1;
    s.rate = 20;
    s.format = orvane::testing::BitmapFormat(1, 1, media::FourCC("ORVB"));
    s.samples.assign(50, {1});
    spec.streams.push_back(s);
    orvane::testing::WriteFile(dv, orvane::testing::BuildAvi(spec));
    view.fps = 1;
    page.SetAVIGenSourceFile(dv);
    ASSERT_TRUE(WaitInfo());
    EXPECT_EQ(view.status, "File odd.avi has unsupported FPS - 20");
    EXPECT_EQ(view.kind, stError);
    EXPECT_EQ(view.time, "00:00:02.10"); // frames of 1/20 second
    EXPECT_EQ(view.fps, 1);
}

TEST_F(AVIGenPage, MakesThatStartNothing)
{
    const std::string dv = dir.File("clip.avi"), target = dir.File("clip_vnq.avi");
    Set(target, "earlier");
    struct Case {
        std::string dvavi;
        std::string target;
        std::string status;
    };
    fs::create_directory(dir.File("folder.avi"));
    Set(dv, "x");
    for (const Case &c :
         {Case{dir.File("missing.avi"), target, "DV file not exists"},
          Case{"", target, "DV file not exists"},
          Case{dv, dir.File("folder.avi"), "Can't override folder.avi. File is in use."}}) {
        SCOPED_TRACE(c.dvavi + " " + c.target);
        view.dvavi = c.dvavi;
        view.saveAnswer = c.target;
        page.buAVIGenMakeClick();
        EXPECT_EQ(view.status, c.status);
        EXPECT_EQ(view.kind, stError);
        EXPECT_FALSE(page.Running());
        EXPECT_FALSE(view.generating);
    }
    EXPECT_EQ(Get(target), "earlier");
    EXPECT_EQ(loop.Pending(), 0u);
    // Cancelling the save dialog does nothing at all.
    view.status = "before";
    view.saveAnswer.reset();
    EXPECT_FALSE(page.buAVIGenMakeClick());
    EXPECT_EQ(view.status, "before");
}

TEST_F(AVIGenPage, TargetsThatCannotBeWritten)
{
    const std::string dv = dir.File("clip.avi");
    Set(dv, "x");
    // /proc takes no new files, not even from root; a file cannot hold a folder; a read-only
    // disk takes none either (root only: the disk is a tmpfs mount). Each says why, with the
    // file.
    const std::string ro = dir.File("ro");
    fs::create_directories(ro);
    const testing::Mount mount(ro, MS_RDONLY, "size=64k");
    struct {
        std::string target, cause;
    } cases[] = {
        {"/proc/clip_vnq.avi", "No such file or directory"},
        {dv + "/clip_vnq.avi", "Not a directory"},
        {ro + "/clip_vnq.avi", "Read-only file system"},
    };
    for (const auto &c : cases) {
        const std::string &target = c.target;
        SCOPED_TRACE(target);
        if (target.rfind(ro, 0) == 0 && !mount.ok)
            GTEST_SKIP() << "mounting a read-only tmpfs needs root; the root pass runs this";
        view.dvavi = dv;
        view.saveAnswer = target;
        ASSERT_TRUE(page.buAVIGenMakeClick());
        ASSERT_TRUE(WaitDone());
        EXPECT_EQ(view.status, "Can't make special avi: " + target + ": " + c.cause);
        EXPECT_EQ(view.kind, stError);
        EXPECT_FALSE(view.generating);
        EXPECT_FALSE(fs::exists(dir.File("clip.vnq")));
    }
}

TEST_F(AVIGenPage, EmptyTimeMakesOneFrame)
{
    const std::string dv = dir.File("clip.avi"), target = dir.File("one.avi");
    Set(dv, "x");
    view.dvavi = dv;
    view.project = "P";
    view.saveAnswer = target;
    ASSERT_TRUE(page.buAVIGenMakeClick());
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(view.status, "Generation of special AVI comleted");
    std::string tag;
    ASSERT_TRUE(ReadAVIFileTag(target, tag));
    EXPECT_EQ(tag, SpecialAVITag(0, dv));
}

TEST_F(AVIGenPage, ProposedNames)
{
    struct Case {
        const char *pattern;
        const char *dv;
        const char *name;
    };
    for (const Case &c : {
             Case{"*_vnq", "/v/clip.avi", "clip_vnq"},
             Case{"*-*", "/v/a.b.avi", "a.b-a.b"},
             Case{"x\\/:?\"<>|*", "/v/clip.avi", "xclip"},
             Case{"*_vnq", "", "_vnq"},
             Case{"fixed", "/v/clip.avi", "fixed"},
         }) {
        view.pattern = c.pattern;
        EXPECT_EQ(page.MakeSpecialAVIName(c.dv), c.name) << c.pattern;
    }
    // A pattern change proposes anew from the DV file shown.
    view.dvavi = "/v/clip.avi";
    view.pattern = "n_*";
    page.edDefSpAviNameChange();
    EXPECT_EQ(page.SaveFileName(), "n_clip");
    // The DV file's own browse button sets only its edit.
    view.openAnswer = "/w/other.avi";
    view.time = "00:00:01.00";
    view.project = "P";
    page.edAVIGenDVAVIButtonClick();
    EXPECT_EQ(view.dvavi, "/w/other.avi");
    EXPECT_EQ(view.time, "00:00:01.00");
    EXPECT_EQ(view.project, "P");
    EXPECT_EQ(page.SaveFileName(), "n_clip");
    EXPECT_EQ(TAVIGenPage::edAVIGenProjectNameAfterDialog("/p/q/song.prj"), "song.prj");
}

TEST_F(AVIGenPage, QuestionAfterACaptureOrAnOpen)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is needed";
    const std::string dv = DvFile("cap", true);
    const std::string target = dir.File("cap_vnq.avi");
    view.saveAnswer = target;

    // A missing file is not offered.
    page.AskMakeSpecialAVI(dir.File("none.avi"));
    EXPECT_EQ(view.asks, 0);

    // "No" (as Esc and closing) changes nothing.
    page.AskMakeSpecialAVI(dv);
    EXPECT_EQ(view.asks, 1);
    EXPECT_EQ(view.askedWith, "cap.avi");
    EXPECT_EQ(view.saveDialogs, 0);
    EXPECT_EQ(view.dvavi, "");

    // "Yes": the page is filled from the file, the typed name kept, and Make runs at once,
    // going on when the file's length is known.
    view.askAnswer = "Typed project";
    const std::string relative = fs::relative(dv).string();
    page.AskMakeSpecialAVI(relative);
    EXPECT_EQ(view.dvavi, dv); // expanded
    EXPECT_EQ(view.project, "Typed project");
    EXPECT_EQ(view.saveDialogs, 1);
    ASSERT_TRUE(WaitDone());
    // The length read first, then the creation shown while it runs.
    ASSERT_GE(view.statuses.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(view.statuses.end() - 3, view.statuses.end()),
              (std::vector<std::string>{"OK", "Creating special avi file",
                                        "Generation of special AVI comleted"}));
    EXPECT_EQ(view.time, "00:00:02.00");
    EXPECT_EQ(view.status, "Generation of special AVI comleted");
    EXPECT_EQ(orvane::testing::FlatValue(ProbeStreams(target), "streams.stream.0.nb_read_packets"),
              orvane::testing::HaveTool("ffprobe") ? "51" : "");

    // "Yes" for a file whose length cannot be read makes nothing.
    const std::string text = dir.File("cap2.avi");
    Set(text, "not DV");
    view.saveAnswer = dir.File("cap2_vnq.avi");
    page.AskMakeSpecialAVI(text);
    ASSERT_TRUE(WaitDone());
    EXPECT_EQ(view.status, "Can't get info from cap2.avi");
    EXPECT_FALSE(view.generating);
    EXPECT_FALSE(fs::exists(dir.File("cap2_vnq.avi")));
}

} // namespace
} // namespace orvane
