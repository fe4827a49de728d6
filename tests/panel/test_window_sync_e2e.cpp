// The real window and an editor end to end: a client process says hello to the window's
// automation object on a private session bus and reports its segments and samples; the window
// (offscreen) drives its real player on the unpaced virtual deck, whose frames are read back.
// What the options and the Lock Shift button of the window do is seen on the deck.
#include "capture/CapturePage.h"
#include "connections/OrvaneTransportBus.h"
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"
#include "deck_window_fixture.h"
#include "panel/StatusColour.h"
#include "panel/pages/CapturePanel.h"
#include "panel/pages/ConnectionsPage.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/EditorOptionsBox.h"
#include "panel/pages/OptCapturePage.h"
#include "panel/pages/OptConnectionsPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <sstream>

namespace orvane {
namespace {

using testing::kFT;
using testing::kShiftFrames;

class WindowSyncE2E : public testing::DeckWindow {
protected:
    void SetUp() override
    {
        testing::App();
        bus_ = std::make_unique<testing::BusSession>();
        ASSERT_TRUE(bus_->Ok());
        // The clients' liveness locks are where the window looks for them.
        runtime_ = std::make_unique<testing::ScopedEnv>("XDG_RUNTIME_DIR", bus_->RuntimeDir());
        DeckWindow::SetUp();
        if (!w_)
            return;
        conn_ = bus_->Connection();
        object_ = MakeOrvaneTransportBusObject(w_.App().Core().Host(), TPeerRule::Open);
        ASSERT_TRUE(object_->Register(conn_, OrvaneTransportObjectPath));
        ASSERT_EQ(platform::RequestBusName(conn_, OrvaneTransportBusName),
                  platform::BusNameResult::Owned);
        client_ = bus_->Start(ORVANE_TEST_CLIENT, {});
    }
    void TearDown() override
    {
        if (conn_.isConnected())
            conn_.unregisterObject(OrvaneTransportObjectPath);
        object_.reset();
        DeckWindow::TearDown();
        bus_.reset();
        runtime_.reset();
    }

    // One line to the client; its answer, the window's events running meanwhile.
    std::string Send(const std::string &Line)
    {
        client_->write((Line + "\n").c_str());
        std::string answer = "no answer";
        WaitFor(
            [&] {
                client_->waitForReadyRead(1);
                if (!client_->canReadLine())
                    return false;
                answer = client_->readLine().trimmed().toStdString();
                return true;
            },
            20000);
        return answer;
    }
    TConnectionInfo *Record(int32_t ID)
    {
        TConnectionInfo *info = nullptr;
        return w_.App().Core().Host().Records().FindConnection(ID, &info) ? info : nullptr;
    }
    // Hello with the special AVI, a segment at 5 frames and a sample a frame in: the connection
    // is selected, its file opens and the Shift locks at the stored 10 frames, so the deck
    // shows Ext 6 + Shift 10.
    int32_t Connect()
    {
        std::istringstream in(Send("hello Editor Filter " + special_));
        int hr = -1, id = 0;
        in >> hr >> id;
        EXPECT_EQ(hr, 0);
        EXPECT_EQ(Send("lock " + std::to_string(id)), "locked");
        const std::string ids = std::to_string(id);
        EXPECT_EQ(Send("segment " + ids + " " + std::to_string(5 * kFT)), "0");
        // A report the rewind rule drops is sent again.
        EXPECT_TRUE(WaitFor([&] {
            EXPECT_EQ(Send("receive " + ids + " " + std::to_string(kFT)), "0");
            return w_.App().Core().Host().Timecodes().ShiftLocked();
        }));
        EXPECT_TRUE(ShowsFrame(6 + kShiftFrames));
        return id;
    }
    // A segment at Start frames, then the next frame reported until the window judges the
    // editor playing; then the reports stop. The last frame reported.
    int64_t PlayThenStop(int32_t ID, int64_t Start)
    {
        const std::string ids = std::to_string(ID);
        EXPECT_EQ(Send("segment " + ids + " " + std::to_string(Start * kFT)), "0");
        EXPECT_TRUE(ShowsFrame(Start + kShiftFrames));
        int64_t frame = 0;
        for (; frame < 25; ++frame) {
            EXPECT_EQ(Send("receive " + ids + " " + std::to_string(frame * kFT)), "0");
            if (Record(ID)->ExtPlaying)
                return frame;
        }
        ADD_FAILURE() << "the editor never counted as playing";
        return frame;
    }

    std::unique_ptr<testing::BusSession> bus_;
    std::unique_ptr<testing::ScopedEnv> runtime_;
    QDBusConnection conn_{QString()};
    std::unique_ptr<platform::BusObject> object_;
    QProcess *client_ = nullptr;
};

// Off, a stop takes back the lead of the sync offset: the editor's frame + Shift. On, it shows
// the segment start + Shift + the frames to jump.
TEST_F(WindowSyncE2E, AStopRewindsWithTheRuleOnAndStepsBackTheOffsetWithout)
{
    w_->tsOptConnections->edSyncOffset->setValue(3);
    const int32_t id = Connect();
    // The editor counts as playing from its second next frame on, so the offset's step back
    // ends at least 2 frames after the segment start: a jump of 1 tells the two apart.
    const struct {
        bool rewind;
        int jump;
    } rows[] = {{false, 1}, {true, 1}, {false, 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.rewind ? "rewind on" : "rewind off");
        // Through the controls, as a user sets them.
        TEditorOptionsBox *options = w_.App().PlayUI().EditorOptions;
        if (!options->ckShowRewindWhenStop->isChecked())
            options->ckShowRewindWhenStop->click();
        options->edRewindWhenStopJump->setValue(row.jump);
        if (w_->tsControlAVI->ckRewindWhenStop->isChecked() != row.rewind)
            w_->tsControlAVI->ckRewindWhenStop->click();
        const int64_t start = 6;
        const int64_t last = PlayThenStop(id, start);
        ASSERT_GT(last, row.jump);
        // Silence: two frame periods later the window takes the picture back.
        const long expected =
            row.rewind ? start + kShiftFrames + row.jump : start + last + kShiftFrames;
        EXPECT_TRUE(WaitFor([&] { return !Record(id)->ExtPlaying; }));
        EXPECT_TRUE(ShowsFrame(expected)) << "last report " << last;
    }
}

// With the Shift locked, opening the file again (Reopen, Open, a command) keeps the picture at
// Ext + Shift, where the editor stands.
TEST_F(WindowSyncE2E, ReopeningWhileLockedKeepsExtPlusShiftOnTheDeck)
{
    Connect();
    ASSERT_TRUE(w_.App().Core().Host().Timecodes().ShiftLocked());
    const size_t mark = Deck()->ReceivedCount();
    QTest::mouseClick(w_->tsControlAVI->buStartPlayFile, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return Deck()->ReceivedCount() > mark; }));
    EXPECT_TRUE(WaitFor([&] { return Play().IsPlayerReady(); }));
    EXPECT_TRUE(ShowsFrame(6 + kShiftFrames));
    EXPECT_EQ(Play().FGraphReady.PlayFile, dv_);
    EXPECT_TRUE(w_.App().Core().Host().Timecodes().ShiftLocked());
}

// Clients whose special AVI is missing, or is no special AVI at all, picked by the user in the
// connection list: the user's file stays open on the deck and the status line says why the
// connection shows nothing. A file that fails to open leaves the device free for a capture.
TEST_F(WindowSyncE2E, AClientWithoutADVFileLeavesTheUsersFileAndTheDevice)
{
    ASSERT_TRUE(OpenFile());
    const struct {
        std::string avi;
        bool exists;
    } clients[] = {{dir_ / "missing.avi", false}, {dv_, true}};
    for (const auto &c : clients) {
        SCOPED_TRACE(c.avi);
        std::istringstream in(Send("hello Editor Filter " + c.avi));
        int hr = -1, id = 0;
        in >> hr >> id;
        ASSERT_EQ(hr, 0);
        ASSERT_EQ(Send("lock " + std::to_string(id)), "locked");
        const std::string ids = std::to_string(id);
        EXPECT_EQ(Send("segment " + ids + " " + std::to_string(5 * kFT)), "0");
        EXPECT_EQ(Send("receive " + ids + " " + std::to_string(3 * kFT)), "0");
        // The automatic rules pass over it; the user picks it in its Ext cell.
        ASSERT_TRUE(Record(id));
        EXPECT_FALSE(Record(id)->Selected);
        QTableView *list = w_->tsConn->VST;
        const int row = int(w_.App().Core().Host().List().RowOf(id));
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(WaitFor([&] { return Record(id) && Record(id)->Selected; }));
        EXPECT_EQ(w_->laStat->text().toStdString(),
                  status::ConnectionWithoutDVFile("Editor", c.avi, c.exists));
        EXPECT_EQ(Play().FGraphReady.PlayFile, dv_);
        EXPECT_TRUE(Play().IsPlayerReady());
        EXPECT_EQ(w_->paCapture->edPlayFileName->text().toStdString(), dv_);
        EXPECT_EQ(Shown(), 0);
        EXPECT_EQ(Send("call ByeBye " + ids), "0");
        ASSERT_EQ(Send("unlock"), "unlocked");
    }
    // A file that fails to open leaves no hold on the device: the capture's preparation
    // gets it.
    Play().OpenChosenFile(dir_ / "gone.avi");
    ASSERT_TRUE(WaitFor([&] { return w_->laStat->text() == "File not Exists: gone.avi"; }))
        << w_->laStat->text().toStdString();
    w_->tsOptCature->edDefCapFolder->setText(QString::fromStdString(dir_ / "caps"));
    QTest::mouseClick(w_->paCapture->buCapturePrepare, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return w_.App().CapturePage().CapturePrepared(); }))
        << w_->laStat->text().toStdString();
    EXPECT_EQ(w_->laStat->text().toStdString(), kStatusReadyToCapture);
}

} // namespace
} // namespace orvane
