// The capture page's logic against a recording window and recording capture threads: the
// way through a capture, the device released before a new one, the failures, and the clicks
// that must not reach a capture that is finishing.
#include "capture/CapturePage.h"
#include "platform/dv/dv_device.h"
#include "platform/dv/virtual_device.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
namespace {

using Log = std::vector<std::string>;

struct FakeCapture : ICaptureRun {
    Log &log;
    bool finishes = true;
    explicit FakeCapture(Log &l) : log(l) {}
    void Run() override { log.push_back("cap.Run"); }
    void Pause() override { log.push_back("cap.Pause"); }
    void StopGraph() override { log.push_back("cap.StopGraph"); }
    void Finish() override { log.push_back("cap.Finish"); }
    bool WaitFinished(std::chrono::milliseconds) override
    {
        log.push_back("cap.WaitFinished");
        return finishes;
    }
    ~FakeCapture() override { log.push_back("cap.destroyed"); }
};

struct Host : ICapturePageHost {
    Log log;
    std::shared_ptr<dv::VirtualDevice> deck =
        dv::VirtualDevice::Create("deck", dv::DefaultVirtualDeck(), "", "");
    bool hasDevice = true;
    bool playerReady = false;
    bool cmdWaiting = false;
    TCaptureNameInputs names;
    std::map<std::string, std::string> settings;

    void SetStatus(TStatusKind Kind, const std::string &Text) override
    {
        log.push_back("status " + std::to_string(int(Kind)) + " " + Text);
    }
    bool GetDVDevice(FilterPtr &Filter) override
    {
        Filter = hasDevice ? deck->CreateFilter() : nullptr;
        return hasDevice;
    }
    std::string DeviceUID() override { return "/dev/deck"; }
    TCaptureNameInputs CaptureNameInputs() override { return names; }
    void ShowFileName(const std::string &F) override { log.push_back("name " + F); }
    void EnablePrepareButtons(bool E) override { log.push_back(E ? "prep on" : "prep off"); }
    void EnableCaptureButtons(bool E) override { log.push_back(E ? "cap on" : "cap off"); }
    void SetCaptureButtonDown(int W) override { log.push_back("down " + std::to_string(W)); }
    void EnableCapturePlayPanel(bool E) override { log.push_back(E ? "panel on" : "panel off"); }
    void ShowMode(bool C) override { log.push_back(C ? "mode Capture" : "mode Play"); }
    void ShowDroppedFrames(int32_t N) override { log.push_back("drop " + std::to_string(N)); }
    void ClearDroppedFrames() override { log.push_back("drop clear"); }
    void ShowCaptureTimecode(const std::string &T) override { log.push_back("tc " + T); }
    void WarnDroppedFrames(const std::string &T) override { log.push_back("warn " + T); }
    void ShowStatusImages(bool Ok) override { log.push_back(Ok ? "images ok" : "images bad"); }
    void SelectOptionsPage() override { log.push_back("options page"); }
    void WriteSetting(const std::string &N, const std::string &V) override { settings[N] = V; }
    std::string ReadSetting(const std::string &N) override { return settings[N]; }
    bool IsPlayerReady() override { return playerReady; }
    void StopPlayerForCapture() override
    {
        playerReady = false;
        log.push_back("stop player");
    }
    void SwitchToPlay() override { log.push_back("switch to play"); }
    void SetPlayFile(const std::string &F, int32_t Id) override
    {
        log.push_back("play file " + F + " " + std::to_string(Id));
    }
    void SetPlayerActive(bool A) override { log.push_back(A ? "player on" : "player off"); }
    void EnablePlayControls(bool E) override { log.push_back(E ? "controls on" : "controls off"); }
    void DeselectExtConnection() override { log.push_back("deselect"); }
    void RunCmdEvent(int L, int I) override
    {
        log.push_back("event " + std::to_string(L) + " " + std::to_string(I));
    }
    bool ResumeWaitingCmdList() override
    {
        if (!cmdWaiting)
            return false;
        log.push_back("resume list");
        return true;
    }
    bool CmdListWaiting() override { return cmdWaiting; }
    void AskMakeSpecialAVI(const std::string &F) override { log.push_back("ask special " + F); }
};

class CapturePage : public ::testing::Test {
protected:
    CapturePage() { host.names = {"", "Capture", "DV", dir.Path()}; }
    bool Has(const std::string &Entry) const
    {
        return std::find(host.log.begin(), host.log.end(), Entry) != host.log.end();
    }
    // The log since the last call.
    Log Take()
    {
        Log l;
        l.swap(host.log);
        return l;
    }

    testing::TempDir dir;
    Host host;
    FilterPtr dvFilter;
    std::vector<std::string> made; // file names the page started captures on
    std::vector<int> types;
    TCapturePage page{host, dvFilter, [this](const std::string &F, FilterPtr Device, uint8_t Type) {
                          made.push_back(F);
                          types.push_back(Type);
                          EXPECT_NE(Device, nullptr);
                          return std::make_unique<FakeCapture>(host.log);
                      }};
};

TEST_F(CapturePage, AWholeCaptureFromNextToTheOpenedFile)
{
    page.rgCapFileTypeClick(1);
    page.buCapturePrepareClick();
    const std::string file = dir / "Capture/DV.avi";
    ASSERT_EQ(made, std::vector<std::string>{file});
    EXPECT_EQ(types, std::vector<int>{1});
    EXPECT_EQ(Take(), (Log{"event 41 1", "player off", "controls off", "mode Capture", "deselect",
                           "prep off", "status 2 ", "name " + file}));
    EXPECT_TRUE(page.CaptureMode());

    page.WMCapturePrepared(S_OK);
    EXPECT_EQ(Take(), (Log{"down 2", "cap.Pause", "status 2 Capture paused", "cap on",
                           "status 2 Ready. Press 'capture'", "images ok"}));
    EXPECT_EQ(host.settings["DeviceUID"], "/dev/deck");
    EXPECT_EQ(host.settings["DVCapFile"], file);

    page.buCapturePlayClick();
    page.WMCaptureTimecode(0, 0);
    page.WMDroppedFrames(0, false);
    EXPECT_EQ(Take(), (Log{"down 1", "panel off", "cap.Run", "status 2 Capture", "tc 00:00:00.00",
                           "drop 0"}));
    // A disk that cannot keep up: the count, and the line says why; the capture goes on.
    page.WMDroppedFrames(2, true);
    page.WMDroppedFrames(3, false);
    EXPECT_EQ(Take(), (Log{"drop 2", "status 1 Capture: the disk is too slow, frames are dropped",
                           "drop 3"}));

    page.buCaptureStopClick();
    EXPECT_EQ(Take(), (Log{"down 0", "cap.StopGraph", "cap.Finish", "cap off",
                           "status 2 Capture stopped"}));
    EXPECT_TRUE(page.CaptureFileReady());
    page.WMDroppedFrames(3, true); // a late report keeps "Capture stopped"
    EXPECT_EQ(Take(), Log{"drop 3"});
    // The finishing capture takes no further clicks.
    page.buCapturePlayClick();
    page.buCaptureStopClick();
    page.buCapturePauseClick();
    EXPECT_EQ(Take(), Log{});

    std::filesystem::create_directories(dir / "Capture");
    std::ofstream(dir / "Capture/DV.vnq") << "<x/>";
    page.WMCaptureFinished(3, true, S_OK);
    EXPECT_EQ(Take(), (Log{"cap.destroyed", "warn Dropped frames: 3", "down 0", "cap off",
                           "prep on", "panel on", "images bad", "event 42 1", "mode Play",
                           "drop clear", "player on", "controls on", "play file " + file + " -1",
                           "switch to play", "ask special " + file}));
    EXPECT_FALSE(std::filesystem::exists(dir / "Capture/DV.vnq"));
    EXPECT_FALSE(page.CaptureMode());
    EXPECT_FALSE(page.HasCapture());
}

TEST_F(CapturePage, FailuresReturnToPlayMode)
{
    // No device: nothing changes mode, no event list runs.
    host.hasDevice = false;
    page.buCapturePrepareClick();
    EXPECT_EQ(Take(), (Log{"status 1 No DV Device"}));
    EXPECT_FALSE(page.CaptureMode());
    host.hasDevice = true;

    // A bad name: shown, reported, back to play mode.
    host.names.DefCapName = "a?b";
    page.buCapturePrepareClick();
    Log l = Take();
    EXPECT_TRUE(made.empty());
    const Log tail(l.end() - 8, l.end());
    EXPECT_EQ(tail, (Log{"name " + (dir / "Capture/a?b.avi"), "status 1 Invalid file name: a?b.avi",
                         "prep on", "event 42 1", "mode Play", "drop clear", "player on",
                         "controls on"}));
    EXPECT_FALSE(page.CaptureMode());
    host.names.DefCapName = "DV";

    // Graph building fails; the thread's end brings play mode and opens nothing.
    struct {
        HRESULT result;
        Log expected;
    } cases[] = {
        {E_NOINTERFACE, {"status 1 No DV Device", "options page", "images bad"}},
        {E_FAIL, {"status 1 Unknown error", "images bad"}},
    };
    for (const auto &c : cases) {
        page.buCapturePrepareClick();
        Take();
        page.WMCapturePrepared(c.result);
        EXPECT_EQ(Take(), c.expected);
        page.WMCaptureFinished(0, false, S_OK);
        l = Take();
        EXPECT_FALSE(page.CaptureMode());
        EXPECT_FALSE(page.HasCapture());
        for (const std::string &e : l)
            EXPECT_EQ(e.find("play file"), std::string::npos) << e;
        EXPECT_FALSE(Has("ask special"));
    }
}

TEST_F(CapturePage, TheDeviceIsReleasedBeforeANewCapture)
{
    // The player holds the device: it closes first; its close starts the preparation.
    host.playerReady = true;
    page.buCapturePrepareClick();
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(Has("stop player"));
    // Another "Next" while the player is still closing does not take the device early.
    page.buCapturePrepareClick();
    EXPECT_TRUE(made.empty());
    page.AfterCaptureReleased();
    ASSERT_EQ(made.size(), 1u);

    // A second "Next" while that preparation runs (a command list) is refused.
    page.buCapturePrepareClick();
    EXPECT_EQ(made.size(), 1u);

    // "Next" while prepared (a command list): the capture finishes with its file, and the next
    // one is prepared when its end arrives; the waiting list resumes on the new answer only.
    page.WMCapturePrepared(S_OK);
    host.cmdWaiting = true;
    Take();
    page.buCapturePrepareClick();
    EXPECT_TRUE(Has("cap.Finish"));
    EXPECT_EQ(made.size(), 1u);
    // Clicks between the "Next" and the end do not reach the finishing capture.
    page.buCapturePlayClick();
    EXPECT_FALSE(Has("cap.Run"));
    Take();
    std::ofstream(made[0]) << "frames";
    page.WMCaptureFinished(0, true, S_OK);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1], dir / "Capture/DV_001.avi");
    EXPECT_FALSE(Has("resume list"));
    EXPECT_TRUE(page.CaptureMode());
    page.WMCapturePrepared(S_OK);
    EXPECT_TRUE(Has("resume list"));

    // Exit: the prepared capture is told to finish and waited for, bounded.
    Take();
    page.FinishForExit(std::chrono::milliseconds(100));
    EXPECT_EQ(Take(), (Log{"cap.Finish", "cap.WaitFinished", "cap.destroyed"}));
    EXPECT_FALSE(page.HasCapture());
}

// "Next" while prepared and no command list waits: the finished capture is still set for play
// and offered its special AVI, while the next one prepares under its own name.
TEST_F(CapturePage, ARestartedNextStillOffersThePreviousCapture)
{
    page.buCapturePrepareClick();
    page.WMCapturePrepared(S_OK);
    page.buCapturePlayClick();
    page.buCapturePrepareClick(); // "Next" again: this capture finishes first
    ASSERT_EQ(made.size(), 1u);
    std::ofstream(made[0]) << "frames";
    Take();
    page.WMCaptureFinished(0, true, S_OK);
    ASSERT_EQ(made.size(), 2u);
    const Log l = Take();
    auto at = [&](const std::string &e) { return std::find(l.begin(), l.end(), e) - l.begin(); };
    EXPECT_LT(at("play file " + made[0] + " -1"), long(l.size()));
    EXPECT_LT(at("ask special " + made[0]), long(l.size()));
    EXPECT_EQ(l[size_t(at("ask special " + made[0])) - 1], "name " + made[1]);
    EXPECT_TRUE(page.CaptureMode());
}

TEST_F(CapturePage, AFaultThatEndsTheCaptureIsShownInRedAndTheFileStillOpens)
{
    page.buCapturePrepareClick();
    page.WMCapturePrepared(S_OK);
    page.buCapturePlayClick();
    Take();
    page.WMCaptureFinished(0, true, dv::VFW_E_DEVICE_LOST);
    EXPECT_TRUE(Has("status 1 Capture stopped: the DV device was unplugged"));
    EXPECT_TRUE(Has("play file " + (dir / "Capture/DV.avi") + " -1"));
    // Opening it would say "Ready for play" over the cause; nor is a special AVI offered.
    EXPECT_FALSE(Has("switch to play"));
    EXPECT_FALSE(Has("ask special " + (dir / "Capture/DV.avi")));
    EXPECT_EQ(CaptureFaultText(HResultFromWin32(112)), "Capture stopped: the disk is full");
    EXPECT_EQ(CaptureFaultText(S_OK), "");
    EXPECT_EQ(CaptureFaultText(E_UNEXPECTED),
              "Capture stopped: the file's writer failed (the log says why)");
}

// A file chosen for play while a capture stands prepared lets the capture go first; the file
// opens once, when the capture has ended, whatever the capture held.
TEST_F(CapturePage, AFileWaitingForTheDeviceOpensOnceTheCaptureHasEnded)
{
    for (const bool captured : {false, true}) {
        SCOPED_TRACE(captured);
        page.buCapturePrepareClick();
        page.WMCapturePrepared(S_OK);
        Take();
        page.FPlayAfterCapture = true; // as the play control asks it
        page.FreeCapture();
        EXPECT_EQ(Take(), Log{"cap.Finish"});
        if (captured)
            std::ofstream(made.back()) << "frames";
        page.WMCaptureFinished(0, captured, S_OK);
        const Log l = Take();
        EXPECT_EQ(std::count(l.begin(), l.end(), "switch to play"), captured ? 2 : 1);
        EXPECT_FALSE(page.FPlayAfterCapture);
        EXPECT_FALSE(page.CaptureMode());
        page.AfterCaptureReleased(); // a later release opens nothing more
        EXPECT_FALSE(Has("switch to play"));
    }
}

// A failed preparation names its cause: the system's text with the file or the device.
TEST(CapturePageStatic, PreparationFailuresNameTheirCause)
{
    auto deck = dv::VirtualDevice::Create("deck", dv::DefaultVirtualDeck(), "", "");
    const FilterPtr filter = deck->CreateFilter();
    deck->OpenCapture(); // no tape: the device keeps the reason
    struct {
        HRESULT result;
        std::string text;
    } cases[] = {
        {HResultFromWin32(5), "Can't create /v/DV.avi: Permission denied"},
        {HResultFromWin32(19), "Can't create /v/DV.avi: Read-only file system"},
        {HResultFromWin32(112), "Can't create /v/DV.avi: No space left on device"},
        {HResultFromWin32(3), "Can't create /v/DV.avi: No such file or directory"},
        {VFW_E_CANNOT_CONNECT, "Can't capture from Virtual DV VCR: Device or resource busy"},
        {dv::VFW_E_NO_CAPTURE_HARDWARE,
         "Can't capture from Virtual DV VCR: no tape in Virtual DV VCR"},
        {dv::VFW_E_DEVICE_LOST, "Can't capture from Virtual DV VCR: the device was unplugged"},
        {E_FAIL, "Unknown error"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CapturePreparedText(c.result, "/v/DV.avi", filter), c.text);
    EXPECT_EQ(CapturePreparedText(VFW_E_CANNOT_CONNECT, "/v/DV.avi", nullptr),
              "Can't capture from the DV device: Device or resource busy");
}

TEST(CapturePageStatic, FileTypeHints)
{
    EXPECT_EQ(TCapturePage::CapFileTypeHint(0), "Single interleaved stream");
    EXPECT_EQ(TCapturePage::CapFileTypeHint(1),
              "Two streams, one that contains DV video and another that contains audio");
    EXPECT_EQ(TCapturePage::CapFileTypeHint(-1), "");
}

} // namespace
} // namespace orvane
