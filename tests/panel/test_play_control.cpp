// The play logic and the device list without a display: the speed presets, the buttons and
// bars against the play state, the player's answers and their texts, the frame-rate check of
// generated files, and the device list over virtual devices described by files.
#include "engine/unOrvane_Terminal.h"
#include "panel/DVDeviceList.h"
#include "panel/PlayControl.h"
#include "panel/StatusColour.h"
#include "panel/unOrvane_RegUtils.h"
#include "platform/automation/timer.h"
#include "platform/dv/virtual_catalog.h"
#include "platform/media/media_fixtures.h"
#include "support/wait_until.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orvane {
namespace {

using orvane::testing::TempDir;

// The page as the logic sees it: the bars hold their positions and a moved speed bar reports
// its change, as the slider does.
class FakeView : public IPlayView {
public:
    TPlayControl *Control = nullptr;
    int Speed = 0;
    int Position = 0;
    std::string File;
    std::vector<std::pair<TStatusKind, std::string>> Status;
    int Images[2] = {-1, -1};
    bool Stop = true;
    bool Enabled = true;
    bool AVIControl = true;

    int SpeedBarPosition() override { return Speed; }
    void SetSpeedBar(int P) override
    {
        P = std::clamp(P, SpeedMin, SpeedMax);
        if (P == Speed)
            return;
        Speed = P;
        Control->tbSpeed_Change(P);
    }
    int PositionBarPosition() override { return Position; }
    void SetPositionBar(int P) override { Position = P; }
    void ShowPlayFile(const std::string &F) override { File = F; }
    void SetStatus(TStatusKind K, const std::string &T) override { Status.emplace_back(K, T); }
    void SetStatusImage(bool Ok, int Which) override { Images[Which] = Ok ? 0 : 1; }
    bool StopWhenRelease() override { return Stop; }
    bool PlayCtrlsEnabled() override { return Enabled; }
    bool AVIControlDown() override { return AVIControl; }
    void DisableCaptureButtons() override { Log.push_back("capture buttons off"); }
    bool LockShiftDown() override { return Locked; }
    void ApplyShiftEdit() override { Log.push_back("apply shift"); }
    void LockShiftForConnection(int32_t Code, const TDVPlayerFileInfo &R) override
    {
        Log.push_back("lock for " + std::to_string(R.Tag) + " code " + std::to_string(Code));
    }
    void ResumeCmdList() override { Log.push_back("resume"); }
    void AfterPlayerRelease() override { Log.push_back("released"); }

    bool Locked = false;
    std::vector<std::string> Log;
};

TEST(SpeedPresets, TableOfKeysAndModifiers)
{
    using K = TSpeedKey;
    const TKeyModifiers alt{false, false, true}, altShift{true, false, true},
        ctrl{false, true, false}, ctrlShift{true, true, false};
    struct Row {
        K key;
        int alt, ctrl;
    };
    const Row rows[] = {{K::Digit1, 10, 10}, {K::Digit2, 9, 11}, {K::Digit3, 8, 12},
                        {K::Digit4, 7, 14},  {K::Digit5, 6, 16}, {K::Digit6, 5, 18},
                        {K::Digit7, 4, 21},  {K::Digit8, 3, 24}, {K::Digit9, 2, 27},
                        {K::Digit0, 1, 30},  {K::Minus, 0, 0}};
    for (const Row &r : rows) {
        int s = 99;
        ASSERT_TRUE(SpeedPreset(r.key, alt, s));
        EXPECT_EQ(s, r.alt) << int(r.key);
        ASSERT_TRUE(SpeedPreset(r.key, altShift, s));
        EXPECT_EQ(s, -r.alt) << int(r.key);
        ASSERT_TRUE(SpeedPreset(r.key, ctrl, s));
        EXPECT_EQ(s, r.ctrl) << int(r.key);
        ASSERT_TRUE(SpeedPreset(r.key, ctrlShift, s));
        EXPECT_EQ(s, -r.ctrl) << int(r.key);
    }
    // Other modifier sets and other keys make no preset.
    int s = 99;
    const TKeyModifiers none{}, shift{true, false, false}, ctrlAlt{false, true, true},
        altMeta{false, false, true, true};
    for (TKeyModifiers m : {none, shift, ctrlAlt, altMeta})
        EXPECT_FALSE(SpeedPreset(K::Digit1, m, s));
    EXPECT_FALSE(SpeedPreset(K::None, alt, s));
    EXPECT_EQ(s, 99);
}

TEST(FrameRateText, UnsupportedRateShowsTheNameWithoutFolderAndTheRate)
{
    EXPECT_EQ(status::UnsupportedFPS("/media/clips/a.avi", 15),
              "File a.avi has unsupported FPS - 15");
    EXPECT_EQ(status::UnsupportedFPS("b.avi", 23.976), "File b.avi has unsupported FPS - 23.976");
}

// Logic over a real player, the virtual deck and generated files.
class PlayControl : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!orvane::testing::HaveFfmpeg())
            return;
        dir_ = new TempDir();
        const std::string pal = dir_->File("pal.dv"), ntsc = dir_->File("ntsc.dv");
        if (orvane::testing::MakeRawDv(pal, true, 2) &&
            orvane::testing::MakeRawDv(ntsc, false, 2)) {
            orvane::testing::MakeType2(pal, dir_->File("pal.avi"));
            orvane::testing::MakeType2(ntsc, dir_->File("ntsc.avi"));
            orvane::testing::MakeType2(pal, dir_->File("odd.avi"));
            orvane::testing::PatchVideoRate(dir_->File("odd.avi"), 1, 15);
            orvane::testing::WriteFile(dir_->File("text.avi"),
                                       std::vector<uint8_t>(4000, uint8_t('x')));
            ok_ = true;
        }
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override
    {
        if (!ok_)
            GTEST_SKIP() << "ffmpeg is needed for the fixtures";
        UseSettingsFolder(settings_.Path());
        deck_ = dv::VirtualDevice::Create("deck", dv::DefaultVirtualDeck(), "", "");
        deck_->SetPaced(false);
        deck_->SetRecordLimit(200);
        player_ = std::make_unique<TDVPlayer>(loop_);
        timer_ = std::make_unique<TSeekTimer>(clock_);
        timer2_ = std::make_unique<TSeekTimer2>();
        control_ = std::make_unique<TPlayControl>(view_, loop_, uid_);
        view_.Control = control_.get();
        control_->Attach(player_.get(), timer_.get(), timer2_.get());
        control_->OutputDevice = [this] { return deck_->CreateFilter(); };
        player_->Events.On<TPlayerOpened>([this](const TPlayerOpened &e) {
            ++opened_;
            control_->PlayerOpened(e.Code, e.Request);
        });
        player_->Events.On<TPlayerPosition>([this](const TPlayerPosition &e) {
            ++positions_;
            control_->PlayerPosition(e.Position);
        });
        player_->Events.On<TPlayerOutputState>(
            [this](const TPlayerOutputState &e) { control_->PlayerOutputState(e.Code); });
    }
    void TearDown() override
    {
        if (!ok_)
            return;
        timer2_.reset();
        control_.reset();
        player_.reset();
        CloseSettingsRegistry();
    }

    // Opens a file as the Open button does and waits for the player's answer.
    void OpenFile(const std::string &Name)
    {
        const int before = opened_;
        control_->OpenChosenFile(Name);
        ASSERT_TRUE(loop_.RunUntil([&] { return opened_ > before; }));
        // What the open set going is done and its reports are handled before the test goes on.
        if (auto term = player_->Terminal())
            term->WaitIdle();
        loop_.ProcessMessages();
    }
    void Drain()
    {
        loop_.RunUntil([] { return false; }, std::chrono::milliseconds(150));
    }
    long LastTimecode()
    {
        const auto r = deck_->Received();
        return r.empty() ? -1 : orvane::testing::TimecodeOf(r.back().data);
    }
    bool WaitForTimecode(long Tc)
    {
        // The deck's record posts nothing: look at it between short runs of the loop.
        bool ok = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ok && std::chrono::steady_clock::now() < end)
            ok =
                loop_.RunUntil([&] { return LastTimecode() == Tc; }, std::chrono::milliseconds(10));
        if (!ok)
            ADD_FAILURE() << "last timecode " << LastTimecode() << ", wanted " << Tc;
        return ok;
    }

    static inline TempDir *dir_ = nullptr;
    static inline bool ok_ = false;
    TempDir settings_;
    std::string uid_ = "virtual:deck";
    QueuedMessageLoop loop_;
    platform::ManualClock clock_;
    FakeView view_;
    std::shared_ptr<dv::VirtualDevice> deck_;
    std::unique_ptr<TDVPlayer> player_;
    std::unique_ptr<TSeekTimer> timer_;
    std::unique_ptr<TSeekTimer2> timer2_;
    std::unique_ptr<TPlayControl> control_;
    int opened_ = 0;
    int positions_ = 0;
};

TEST_F(PlayControl, FrameRateCheckOfGeneratedFiles)
{
    struct Case {
        const char *file;
        bool ok;
        TDVStandard standard;
        double rate; // -1: not read
    } cases[] = {
        {"pal.avi", true, stdPAL, 25.0},
        {"ntsc.avi", true, stdNTSC, DVStandards[stdNTSC].FPS},
        {"odd.avi", false, stdPAL, 1e7 / 666667}, // the rate of the file's frame time
        {"text.avi", false, stdPAL, -1},
        {"missing.avi", false, stdPAL, -1},
        {"fifo.avi", false, stdPAL, -1}, // no writer: reading it would never end
    };
    std::filesystem::remove(dir_->File("fifo.avi"));
    ASSERT_EQ(::mkfifo(dir_->File("fifo.avi").c_str(), 0600), 0);
    for (const Case &c : cases) {
        TDVStandard standard = 7;
        double rate = -1;
        EXPECT_EQ(ReadFileVideoFormat(dir_->File(c.file), standard, rate), c.ok) << c.file;
        EXPECT_EQ(standard, c.standard) << c.file;
        EXPECT_EQ(rate, c.rate) << c.file;
    }
}

TEST_F(PlayControl, OpenWaitsForTheRateCheckThenOpensInTheFilesStandard)
{
    control_->SetPlayFile(dir_->File("ntsc.avi"), -1);
    control_->SwitchToPlay();
    // The check reads the file on its worker; nothing is opened before its answer.
    EXPECT_EQ(control_->FGraphReady.Mode, gmOpening);
    ASSERT_TRUE(loop_.RunUntil([&] { return opened_ > 0; }));
    EXPECT_EQ(control_->FGraphReady.Mode, gmReady);
    EXPECT_EQ(control_->FGraphReady.Standard, stdNTSC);
    EXPECT_EQ(control_->FGraphReady.ConnID, -1);
    EXPECT_EQ(player_->Current.Standard, stdNTSC);
    EXPECT_EQ(view_.Status.back(), std::make_pair(stOK, std::string("Ready for play")));
    EXPECT_EQ(view_.Images[siDVAVI], 0);
    EXPECT_EQ(view_.File, dir_->File("ntsc.avi"));
    // What a successful open stores.
    EXPECT_EQ(RegReadString(reg::General, reg::DVFile, ""), dir_->File("ntsc.avi"));
    EXPECT_EQ(RegReadString(reg::General, reg::DeviceUID, ""), "virtual:deck");
}

TEST_F(PlayControl, TheOpenFileOpenedAgainAnswersThroughTheLoop)
{
    OpenFile(dir_->File("pal.avi"));
    ASSERT_TRUE(control_->IsPlayerReady());
    // A connection's file needs no rate check: the player is asked at once.
    control_->SetPlayFileFromConnection(dir_->File("pal.avi"), 7, stdPAL, 0);
    const int before = opened_;
    control_->SwitchToPlay();
    EXPECT_EQ(opened_, before); // not inside the call
    EXPECT_EQ(control_->FGraphReady.Mode, gmOpening);
    ASSERT_TRUE(loop_.RunUntil([&] { return opened_ > before; }));
    EXPECT_EQ(control_->FGraphReady.Mode, gmReady);
    EXPECT_EQ(control_->FGraphReady.ConnID, 7);
}

// The order of an "opened" answer: the locked Shift is applied to the new file, the
// connections lock theirs, and only then does a waiting command list go on.
TEST_F(PlayControl, OpenedAppliesTheLockedShiftLocksForTheConnectionAndResumesLast)
{
    OpenFile(dir_->File("pal.avi"));
    ASSERT_FALSE(view_.Log.empty());
    EXPECT_EQ(view_.Log.front(), "capture buttons off");
    TDVPlayerFileInfo r;
    r.FileName = dir_->File("pal.avi");
    r.Tag = 7;
    const struct {
        int32_t code;
        bool locked;
        std::vector<std::string> log;
    } rows[] = {
        {0, true, {"apply shift", "lock for 7 code 0", "resume"}},
        {0, false, {"lock for 7 code 0", "resume"}},
        {33, true, {"lock for 7 code 33", "resume"}},
    };
    for (const auto &row : rows) {
        view_.Log.clear();
        view_.Locked = row.locked;
        control_->PlayerOpened(row.code, r);
        EXPECT_EQ(view_.Log, row.log) << row.code << " " << row.locked;
    }
}

TEST_F(PlayControl, OpeningFailuresAndTheirTexts)
{
    struct Case {
        std::string file;
        TStatusKind kind;
        std::string text; // empty: no text after the cleared line
    } cases[] = {
        {dir_->File("missing.avi"), stError, "File not Exists: missing.avi"},
        {dir_->File("text.avi"), stError, "text.avi is not a valid DV file."},
        {"", stOK, ""},
    };
    for (const Case &c : cases) {
        view_.Status.clear();
        OpenFile(c.file);
        EXPECT_EQ(control_->FGraphReady.Mode, gmClosed) << c.file;
        EXPECT_EQ(view_.Images[siDVAVI], 1) << c.file;
        ASSERT_FALSE(view_.Status.empty());
        EXPECT_EQ(view_.Status.back(), std::make_pair(c.kind, c.text)) << c.file;
    }
    // Any other code.
    control_->PlayerOpened(0x80004005, TDVPlayerFileInfo{"x.avi", stdPAL, -1, 0});
    EXPECT_EQ(view_.Status.back(), std::make_pair(stError, std::string("Unknown error")));
}

// A DV file whose header gives a rate neither PAL nor NTSC keeps PAL and is opened all the
// same; its "opened" lets a waiting list go on. Its red text shows only while nothing has
// cleared the status line since it was chosen.
TEST_F(PlayControl, UnsupportedRateOpensAsPAL)
{
    const std::string odd = dir_->File("odd.avi");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        view_.Status.clear();
        view_.Log.clear();
        if (round == 0)
            OpenFile(odd); // chosen and opened at once
        else {
            const int before = opened_;
            control_->SwitchToPlay(); // opened again, the check's answer already there
            ASSERT_TRUE(loop_.RunUntil([&] { return opened_ > before; }));
        }
        EXPECT_TRUE(control_->IsPlayerReady());
        EXPECT_EQ(control_->FGraphReady.Standard, stdPAL);
        EXPECT_EQ(player_->Current.FileName, odd);
        EXPECT_EQ(player_->Current.Standard, stdPAL);
        // The opening cleared the line; the player's answer took it.
        EXPECT_EQ(view_.Status.back(), std::make_pair(stOK, std::string("Ready for play")));
        for (const auto &s : view_.Status)
            EXPECT_NE(s.first, stError) << s.second;
        EXPECT_EQ(view_.Log.back(), "resume");
        EXPECT_TRUE(WaitForTimecode(10000000)); // its start frame on the deck
    }
    // Chosen without opening, the check's text shows in red.
    view_.Status.clear();
    control_->SetPlayFile(dir_->File("odd.avi"), 4);
    ASSERT_TRUE(loop_.RunUntil([&] { return !control_->FormatCheckPending(); }));
    ASSERT_FALSE(view_.Status.empty());
    EXPECT_EQ(view_.Status.back(),
              std::make_pair(stError,
                             std::string("File odd.avi has unsupported FPS - 14.9999925000037")));
    EXPECT_EQ(control_->FGraphReady.ConnID, 4);
}

// A file to play while a capture stands prepared: the capture is let go first and nothing is
// opened; once the device is free, the file opens. In capture mode nothing happens at all.
TEST_F(PlayControl, APreparedCaptureIsLetGoBeforeTheFileOpens)
{
    bool mode = true, prepared = true;
    int released = 0;
    control_->CaptureMode = [&] { return mode; };
    control_->CapturePrepared = [&] { return prepared; };
    control_->ReleaseCaptureForPlay = [&] { ++released; };
    control_->SetPlayFile(dir_->File("pal.avi"), -1);
    ASSERT_TRUE(loop_.RunUntil([&] { return !control_->FormatCheckPending(); }));
    view_.Log.clear();
    control_->SwitchToPlay();
    EXPECT_TRUE(view_.Log.empty()); // capture mode: not even the buttons
    mode = false;
    control_->SwitchToPlay();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(view_.Log, std::vector<std::string>{"capture buttons off"});
    Drain();
    EXPECT_EQ(opened_, 0);
    prepared = false; // the capture has let go: what the page's release step calls now opens
    control_->SwitchToPlay();
    ASSERT_TRUE(loop_.RunUntil([&] { return opened_ == 1; }));
    EXPECT_TRUE(control_->IsPlayerReady());
    EXPECT_EQ(released, 1);
}

TEST_F(PlayControl, ButtonsActOnlyWhenReadyReverseAlways)
{
    view_.Speed = 5;
    control_->buPlayClick();
    control_->buPauseClick();
    control_->buStepNextClick();
    control_->buStepPrivClick();
    EXPECT_EQ(view_.Speed, 5);
    control_->buChangePlayDirClick();
    EXPECT_EQ(view_.Speed, -5);
    EXPECT_FALSE(timer_->Enabled()); // not ready: the speed is noted, no timer runs
    control_->buChangePlayDirClick();
    control_->buPauseClick();
    view_.Speed = 0;
    control_->tbSpeed_Change(0);

    OpenFile(dir_->File("pal.avi"));
    ASSERT_TRUE(WaitForTimecode(10000000));
    control_->buStepNextClick();
    EXPECT_TRUE(WaitForTimecode(10000001));
    control_->buSeekLastClick();
    EXPECT_TRUE(WaitForTimecode(10000124)); // frame 49 of 50: 10:00:01:24
    control_->buStepPrivClick();
    EXPECT_TRUE(WaitForTimecode(10000123));
    control_->buSeekFirstClick();
    EXPECT_TRUE(WaitForTimecode(10000000));

    // Play runs the clock-driven timer at 10, any other speed the window timer.
    control_->buPlayClick();
    EXPECT_EQ(view_.Speed, 10);
    EXPECT_TRUE(timer2_->Active());
    EXPECT_FALSE(timer_->Enabled());
    view_.SetSpeedBar(-3);
    EXPECT_FALSE(timer2_->Active());
    EXPECT_TRUE(timer_->Enabled());
    EXPECT_EQ(timer_->Speed(), -3);
    control_->buStepNextClick(); // a step stops the shuttle first
    EXPECT_EQ(view_.Speed, 0);
    EXPECT_FALSE(timer_->Enabled());
}

TEST_F(PlayControl, ReleaseOfKeysAndMouseStopsOnlyWithTheBoxChecked)
{
    OpenFile(dir_->File("pal.avi"));
    const TKeyModifiers alt{false, false, true}, none{};
    EXPECT_TRUE(control_->FormKeyDown(TSpeedKey::Digit2, alt));
    EXPECT_EQ(view_.Speed, 9);
    // Alt released first: the digit's release comes without it and the speed runs on.
    control_->FormKeyUp(TSpeedKey::Digit2, none);
    EXPECT_EQ(view_.Speed, 9);
    control_->FormKeyUp(TSpeedKey::Digit2, alt);
    EXPECT_EQ(view_.Speed, 0);
    // Without the box a release changes nothing; a bar disabled ignores presets.
    view_.Stop = false;
    control_->FormKeyDown(TSpeedKey::Digit0, {false, true, false});
    EXPECT_EQ(view_.Speed, 30);
    control_->FormKeyUp(TSpeedKey::Digit0, {false, true, false});
    control_->tbSpeed_EndOfChange();
    EXPECT_EQ(view_.Speed, 30);
    view_.Enabled = false;
    EXPECT_FALSE(control_->FormKeyDown(TSpeedKey::Minus, alt));
    EXPECT_EQ(view_.Speed, 30);
    view_.Stop = true;
    control_->ckStopWhenReleaseClick();
    EXPECT_EQ(view_.Speed, 0);
    // Up and Down on the speed bar stop and are swallowed; other keys pass.
    view_.SetSpeedBar(4);
    EXPECT_TRUE(control_->tbSpeedKeyDown(TBKey::Up));
    EXPECT_EQ(view_.Speed, 0);
    EXPECT_FALSE(control_->tbSpeedKeyDown(TBKey::Left));
}

TEST_F(PlayControl, PositionBarSeeksOnlyToNewValues)
{
    // Right after start-up the last seek counts as 0: Home seeks nothing (and nothing is
    // open anyway).
    EXPECT_TRUE(control_->TBKeyDown(TBKey::Home));
    OpenFile(dir_->File("pal.avi"));
    ASSERT_TRUE(WaitForTimecode(10000000));
    Drain(); // the open's own frames
    const uint64_t before = deck_->ReceivedCount();
    EXPECT_TRUE(control_->TBKeyDown(TBKey::Home));
    Drain();
    EXPECT_EQ(deck_->ReceivedCount(), before);

    // A drag to 200 seeks to the middle; a second drag ending there seeks nothing.
    view_.Position = 200;
    control_->TBChanging();
    EXPECT_TRUE(WaitForTimecode(10000024)); // 200/400 of the 49 frame steps: frame 24
    EXPECT_EQ(control_->FLastTBPosition, 200);
    const uint64_t after = deck_->ReceivedCount();
    control_->TBChanging();
    Drain();
    EXPECT_EQ(deck_->ReceivedCount(), after);

    // Page keys move by 25 within 0..400; End goes to the last frame.
    view_.Position = 10;
    EXPECT_TRUE(control_->TBKeyDown(TBKey::PageUp));
    EXPECT_EQ(view_.Position, 0);
    EXPECT_TRUE(WaitForTimecode(10000000));
    EXPECT_TRUE(control_->TBKeyDown(TBKey::PageDown));
    EXPECT_EQ(view_.Position, 25);
    EXPECT_TRUE(control_->TBKeyDown(TBKey::End));
    EXPECT_EQ(view_.Position, 400);
    EXPECT_TRUE(WaitForTimecode(10000124));
    view_.Position = 390;
    EXPECT_TRUE(control_->TBKeyDown(TBKey::PageDown));
    EXPECT_EQ(view_.Position, 400);
    // Left and Right step; Up and Down are swallowed and do nothing; other keys pass.
    EXPECT_TRUE(control_->TBKeyDown(TBKey::Left));
    EXPECT_TRUE(WaitForTimecode(10000123));
    EXPECT_TRUE(control_->TBKeyDown(TBKey::Up));
    EXPECT_EQ(view_.Position, 400);
    EXPECT_FALSE(control_->TBKeyDown(TBKey::Other));

    // The hidden shortcuts work only with the "AVI Control" page chosen and the controls on.
    view_.AVIControl = false;
    control_->miVK_RIGHTClick(int(TBKey::Home));
    EXPECT_EQ(view_.Position, 400);
    view_.AVIControl = true;
    control_->miVK_RIGHTClick(int(TBKey::Home));
    EXPECT_EQ(view_.Position, 0);
}

TEST_F(PlayControl, DraggingThePositionBarPausesTheShuttleOfTheCurrentSpeed)
{
    OpenFile(dir_->File("pal.avi"));
    view_.SetSpeedBar(10);
    ASSERT_TRUE(timer2_->Active());
    control_->TBBegOfChange();
    EXPECT_FALSE(timer2_->Active());
    EXPECT_EQ(view_.Speed, 10); // the bar keeps its position
    control_->TBEndOfChange();
    EXPECT_TRUE(timer2_->Active());
    view_.SetSpeedBar(-20);
    control_->TBBegOfChange();
    EXPECT_FALSE(timer_->Enabled());
    control_->TBEndOfChange();
    EXPECT_TRUE(timer_->Enabled());
    EXPECT_EQ(timer_->Speed(), -20);
}

TEST_F(PlayControl, Win2KCompatibilityRepeatsTheShownFrameToTheDevice)
{
    // Set before any file is open, it holds for the file opened later.
    control_->ckWin2KCompClick(true);
    OpenFile(dir_->File("pal.avi"));
    ASSERT_TRUE(WaitForTimecode(10000000));
    const uint64_t first = deck_->ReceivedCount();
    // The deck's record posts nothing: look at it between runs of the loop.
    ASSERT_TRUE(orvane::testing::WaitUntil([&] {
        loop_.ProcessMessages();
        return deck_->ReceivedCount() > first + 3;
    }));
    EXPECT_EQ(LastTimecode(), 10000000); // the same frame again and again

    // Off: one frame per position.
    control_->ckWin2KCompClick(false);
    control_->buStepNextClick();
    ASSERT_TRUE(WaitForTimecode(10000001));
    Drain();
    const uint64_t settled = deck_->ReceivedCount();
    Drain();
    EXPECT_EQ(deck_->ReceivedCount(), settled);
}

// The device list -------------------------------------------------------------------------

class DeviceList : public ::testing::Test {
protected:
    void SetUp() override
    {
        Write("deck2", "name=Edit Deck\ndescription=Room 2\nmode=DVHS\n");
        Write("cam", "name=Camera Only\nmode=Camera\ndv-input=no\n");
        catalog_ = std::make_unique<dv::VirtualCatalog>(dir_.Path(), "");
        list_ = std::make_unique<TDVDeviceList>(loop_, uid_, off_);
        list_->SetProviders({catalog_.get()});
        list_->SetPlayerOutput = [this](const FilterPtr &f) { given_.push_back(f); };
    }
    void TearDown() override
    {
        list_.reset();
        catalog_.reset();
    }
    void Write(const std::string &Id, const std::string &Text)
    {
        std::ofstream(dir_.File(Id + ".device")) << Text;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> n;
        for (const TDVDeviceInfo &i : list_->Nodes())
            n.push_back(i.Name + "|" + i.Description + "|" + i.Mode + (i.Checked ? "|x" : ""));
        return n;
    }
    int Row(const std::string &Path) const
    {
        for (size_t i = 0; i < list_->Nodes().size(); ++i)
            if (list_->Nodes()[i].DevicePath == Path)
                return int(i);
        return -1;
    }

    TempDir dir_;
    QueuedMessageLoop loop_;
    std::string uid_ = "virtual:deck2";
    bool off_ = false;
    std::unique_ptr<dv::VirtualCatalog> catalog_;
    std::unique_ptr<TDVDeviceList> list_;
    std::vector<FilterPtr> given_;
};

TEST_F(DeviceList, ListsDevicesWithAnInputUnlessShowAllAndBindsTheRemembered)
{
    list_->RefreshDVDevices();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Virtual DV VCR|Software DV deck|VCR",
                                                 "Edit Deck|Room 2|DVHS|x"}));
    FilterPtr f;
    ASSERT_TRUE(list_->GetDVDevice(f));
    EXPECT_EQ(f, list_->FDVDevice());
    ASSERT_EQ(given_.size(), 1u);
    EXPECT_EQ(given_[0], f);

    // A rebuild with the same device bound leaves the player alone.
    list_->buVDTRefreshClick();
    EXPECT_EQ(given_.size(), 1u);
    ASSERT_TRUE(list_->FDVDevice());

    // "Show All" lists the camera without input; it can be checked and bound.
    list_->ckVDTShowAllCapDevClick(true);
    ASSERT_EQ(list_->Nodes().size(), 3u);
    list_->ClickNode(Row("virtual:cam"));
    EXPECT_EQ(uid_, "virtual:cam");
    EXPECT_TRUE(list_->Nodes()[size_t(Row("virtual:cam"))].Checked);
    EXPECT_FALSE(list_->Nodes()[size_t(Row("virtual:deck2"))].Checked);
    ASSERT_EQ(given_.size(), 2u);
    EXPECT_TRUE(given_[1]);

    // A click on the checked device forgets it and stops the output.
    list_->ClickNode(Row("virtual:cam"));
    EXPECT_EQ(uid_, "");
    EXPECT_FALSE(list_->GetDVDevice(f));
    EXPECT_EQ(given_.back(), nullptr);
    for (const TDVDeviceInfo &i : list_->Nodes())
        EXPECT_FALSE(i.Checked);
}

TEST_F(DeviceList, AnEmptyRememberedPathChecksNothingAndOutputOffGivesTheTerminalNothing)
{
    uid_.clear();
    list_->RefreshDVDevices();
    EXPECT_FALSE(list_->FDVDevice());
    ASSERT_EQ(given_.size(), 1u);
    EXPECT_EQ(given_[0], nullptr);
    off_ = true;
    list_->ClickNode(Row("virtual:deck2"));
    EXPECT_TRUE(list_->FDVDevice());   // bound and checked ...
    EXPECT_EQ(given_.back(), nullptr); // ... but the player gets nothing while Off
    EXPECT_EQ(uid_, "virtual:deck2");
}

TEST_F(DeviceList, PlugEventsThroughTheWatcherUnbindAndBindAgain)
{
    ASSERT_TRUE(catalog_->StartWatching());
    list_->CreateDeviceWatcher();
    list_->RefreshDVDevices();
    ASSERT_TRUE(list_->FDVDevice());
    given_.clear();

    // The bound deck's file goes: the list loses it, the player its device; the path stays.
    std::filesystem::remove(dir_.File("deck2.device"));
    ASSERT_TRUE(loop_.RunUntil([&] { return Row("virtual:deck2") < 0 && !given_.empty(); }));
    EXPECT_FALSE(list_->FDVDevice());
    EXPECT_EQ(given_.back(), nullptr);
    EXPECT_EQ(uid_, "virtual:deck2");

    // It comes back: bound again and given to the player.
    Write("deck2", "name=Edit Deck\n");
    ASSERT_TRUE(loop_.RunUntil([&] { return Row("virtual:deck2") >= 0 && given_.size() >= 2; }));
    EXPECT_TRUE(list_->FDVDevice());
    EXPECT_EQ(given_.back(), list_->FDVDevice());

    // The last device of all goes: nothing stays bound.
    catalog_->SimulateUnplug("deck2");
    catalog_->SimulateUnplug("default");
    ASSERT_TRUE(loop_.RunUntil([&] { return list_->Nodes().empty(); }));
    EXPECT_FALSE(list_->FDVDevice());
    EXPECT_EQ(given_.back(), nullptr);
    list_->FreeDeviceWatcher();
}

TEST_F(DeviceList, OnlyArrivalAndRemovalOfTheVideoInputClassRebuild)
{
    list_->RefreshDVDevices();
    Write("extra", "name=Extra\n");
    catalog_->Rescan(); // no watcher: the list does not know yet
    const size_t before = list_->Nodes().size();
    list_->DoDeviceChange({0x0007, dv::DBT_DEVTYP_DEVICEINTERFACE}); // DBT_DEVNODES_CHANGED
    list_->DoDeviceChange({dv::DBT_DEVICEARRIVAL, 2});               // a volume, not an interface
    EXPECT_EQ(list_->Nodes().size(), before);
    list_->DoDeviceChange({dv::DBT_DEVICEARRIVAL, dv::DBT_DEVTYP_DEVICEINTERFACE});
    EXPECT_EQ(list_->Nodes().size(), before + 1);
}

} // namespace
} // namespace orvane
