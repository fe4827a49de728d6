// A main window under test that plays to an unpaced virtual deck: a generated PAL DV AVI
// file (50 frames, timecode 10:00:00:00 at frame 0) with its special AVI and a linked project
// file that stores a Shift of 10 frames, the window made and made again on the same settings,
// and what the deck shows read back as frame numbers.
#pragma once

#include "panel/fmProp.h"
#include "panel/unOrvane_RegUtils.h"
#include "platform/media/media_fixtures.h"
#include "support/special_avi.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QMenu>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace orvane::testing {

inline constexpr RefTime kFT = 400000;  // PAL
inline constexpr int kShiftFrames = 10; // stored in the linked project file

class DeckWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveFfmpeg())
            return;
        files_ = new TempDir();
        dv_ = files_->File("clip.avi");
        special_ = files_->File("special.avi");
        const std::string raw = files_->File("clip.dv");
        if (!MakeRawDv(raw, true, 2) || !MakeType2(raw, dv_) ||
            !MakeSpecialAVI(special_, dv_, 10 * kFT, stdPAL))
            return;
        // The special AVI is made: opening the file asks nothing.
        WriteLinkedProjectFile(dv_, "Feature", "00:00:00.10");
        ready_ = true;
    }
    static void TearDownTestSuite()
    {
        delete files_;
        files_ = nullptr;
    }
    void SetUp() override
    {
        if (!ready_)
            GTEST_SKIP() << "ffmpeg is needed for the fixtures";
        PrepareWindowFolder(dir_.Path());
        std::filesystem::create_directories(dir_ / "virtual-devices");
        Make();
    }
    void TearDown() override
    {
        Exit();
        CloseSettingsRegistry();
    }
    // The window on the settings of the previous one, if any.
    void Make()
    {
        w_ = testing::TWindowApp(VirtualDeckWindowOptions(dir_.Path()));
        QCoreApplication::processEvents();
        Deck()->SetPaced(false);
        Deck()->SetRecordLimit(400);
    }
    // Exit from the tray menu: the settings are saved.
    void Exit()
    {
        if (!w_)
            return;
        w_->TrayMenu()->findChild<QAction *>(QStringLiteral("miExit"))->trigger();
        w_.reset();
    }
    void Restart()
    {
        Exit();
        UseSettingsFolder(dir_ / "settings");
        Make();
    }

    std::shared_ptr<dv::VirtualDevice> Deck()
    {
        return w_.App().PlayUI().Devices()->Virtual().Find("default");
    }
    // The frame of the file the deck shows last, -1 for none.
    long Shown()
    {
        const auto r = Deck()->Received();
        if (r.empty())
            return -1;
        const long tc = TimecodeOf(r.back().data);
        return tc < 0 ? -1 : (tc / 100 % 100) * 25 + tc % 100;
    }
    static bool WaitFor(const std::function<bool()> &Done, int Ms = 60000)
    {
        for (int waited = 0; waited < Ms; waited += 5) {
            if (Done())
                return true;
            QTest::qWait(5);
        }
        return Done();
    }
    // Waits until the deck shows Frame and the player's report of it reached the DV time.
    bool ShowsFrame(long Frame)
    {
        const bool ok = WaitFor([&] {
            return Shown() == Frame && w_.App().Core().Host().Timecodes().DVTime == Frame * kFT;
        });
        if (!ok)
            ADD_FAILURE() << "the deck shows " << Shown() << ", wanted " << Frame;
        return ok;
    }
    TPlayControl &Play() { return w_.App().PlayUI().Play(); }
    // Opens the file as the Open dialog does and waits until its first frame is shown.
    bool OpenFile()
    {
        Play().OpenChosenFile(dv_);
        return WaitFor([&] { return Play().IsPlayerReady(); }) && ShowsFrame(0);
    }

    static inline TempDir *files_ = nullptr;
    static inline bool ready_ = false;
    static inline std::string dv_, special_;
    TempDir dir_;
    testing::TWindowApp w_;
};

} // namespace orvane::testing
