// The editors' video windows as a user meets their hiding: client processes with windows of
// their own on a private X server with a window manager say hello to the window's automation
// object on a private session bus, the window itself offscreen. A followed connection's window
// goes off screen and comes back once the connection is no longer followed (deselected, another
// one selected, its client left) and at Exit; the Hide box moves the windows of every connection
// of its row.
#include "connections/ConnectionParams.h"
#include "connections/OrvaneTransportBus.h"
#include "connections/Orvane_Config_TLB.h"
#include "connections/bus_session.h"
#include "panel/ConnectionTableModel.h"
#include "panel/fmProp.h"
#include "panel/pages/OptConnectionsPage.h"
#include "platform/automation/temp_env.h"
#include "platform/desktop/managed_desktop.h"
#include "platform/desktop/wm_fixture.h"
#include "qt_app.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QMenu>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

using P = std::pair<int, int>;

struct HideCase {
    const char *name;
    uint8_t type;
    const char *typeText; // as the table's editor delivers it
    const char *mask;
    bool helloCarriesWindow; // "Caption" finds the window through the client's process alone
};
const HideCase kCases[] = {
    {"Internal", kHideTypeInternal, "Internal", "", true},
    {"Caption", kHideTypeCaption, "Caption", "*PREVIEW*", false},
};

class WindowHidingE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.Unavailable().empty())
            GTEST_SKIP() << desktop_.Unavailable();
        ASSERT_TRUE(desktop_.Open());
        testing::App();
        bus_ = std::make_unique<testing::BusSession>();
        ASSERT_TRUE(bus_->Ok());
        // The clients' liveness locks are where the window looks for them.
        runtime_ = std::make_unique<testing::ScopedEnv>("XDG_RUNTIME_DIR", bus_->RuntimeDir());
    }
    void TearDown() override
    {
        Exit();
        bus_.reset();
    }

    // A fresh window with its settings, serving the bus.
    TfmProp &Open(const std::string &Settings)
    {
        testing::PrepareWindowFolder(dir_.Path(), Settings);
        TOrvaneApp::Options o = testing::WindowOptions(dir_.Path());
        w_ = testing::TWindowApp(std::move(o));
        QCoreApplication::processEvents();
        conn_ = bus_->Connection();
        object_ = MakeOrvaneTransportBusObject(w_.App().Core().Host(), TPeerRule::Owned);
        EXPECT_TRUE(object_->Register(conn_, OrvaneTransportObjectPath));
        EXPECT_EQ(automation::RequestBusName(conn_, OrvaneTransportBusName),
                  automation::BusNameResult::Owned);
        return *w_;
    }
    // Exit from the tray menu; the window's hiding worker runs what Exit queued.
    void Exit()
    {
        if (!w_)
            return;
        w_->TrayMenu()->findChild<QAction *>(QStringLiteral("miExit"))->trigger();
        w_.App().HideVW().Flush();
        conn_.unregisterObject(OrvaneTransportObjectPath);
        conn_.interface()->unregisterService(OrvaneTransportBusName);
        object_.reset();
        w_.reset();
        CloseSettingsRegistry();
    }
    TConnectionsHost &Host() { return w_.App().Core().Host(); }
    // Waits for the hiding jobs started so far.
    void Settle()
    {
        QCoreApplication::processEvents();
        w_.App().HideVW().Flush();
    }
    P At(uint64_t Window)
    {
        P p{0, 0};
        EXPECT_TRUE(desktop_.At(Window, p));
        return p;
    }
    static P Mirror(P p) { return {-10000 - p.first, -10000 - p.second}; }
    void ClickCell(QTableView *View, int Row, int Column)
    {
        const QRect r = View->visualRect(View->model()->index(Row, Column));
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, r.center());
        Settle();
    }
    // What a click in the connection's Ext cell does: selects it, or deselects it when it is
    // selected.
    void ClickExt(int32_t ID)
    {
        Host().List().ToggleRow(Host().List().RowOf(ID));
        Settle();
    }
    void ClickHide(const std::string &Name)
    {
        size_t row = 0;
        ASSERT_TRUE(Host().Parameters().Table.FindConnectionParams(Name, &row));
        w_->SelectPage(2);
        ClickCell(w_->tsOptConnections->VCT, int(row), pcHide);
    }

    // An editor: its own process with a window on the test display, talking to the window over
    // the bus and holding its liveness lock.
    class Editor {
    public:
        Editor(WindowHidingE2E &T, int X, int Y, const std::string &Caption) : t(T)
        {
            QProcessEnvironment env = T.bus_->Environment();
            env.insert("DISPLAY", QString::fromStdString(T.desktop_.Display()));
            p = T.bus_->Start(ORVANE_TEST_CLIENT, {}, &env);
            window = std::strtoull(
                Send("window " + std::to_string(X) + " " + std::to_string(Y) + " " + Caption)
                    .c_str(),
                nullptr, 10);
            EXPECT_NE(window, 0u) << "the client could not open its window";
            if (window)
                home = T.At(window);
        }
        std::string Send(const std::string &Line)
        {
            p->write((Line + "\n").c_str());
            QElapsedTimer timer;
            timer.start();
            while (!p->canReadLine() && timer.elapsed() < 20000) {
                QCoreApplication::processEvents();
                p->waitForReadyRead(5);
            }
            return p->canReadLine() ? p->readLine().trimmed().toStdString() : "no answer";
        }
        // Says hello as Desc, with its window id or none; the connection's ID.
        int32_t Hello(const std::string &Desc, bool WithWindow)
        {
            std::istringstream in(Send("hello " + Desc + " Filter /nonexistent/special.avi " +
                                       std::to_string(WithWindow ? window : 0)));
            int hr = -1, id = 0;
            in >> hr >> id;
            EXPECT_EQ(hr, 0);
            EXPECT_EQ(Send("lock " + std::to_string(id)), "locked");
            t.Settle();
            return id;
        }
        void ByeBye(int32_t ID)
        {
            EXPECT_EQ(Send("call ByeBye " + std::to_string(ID)), "0");
            t.Settle();
        }
        bool Hidden() { return t.At(window) == Mirror(home); }
        bool Home() { return t.At(window) == home; }

        uint64_t window = 0;
        P home{0, 0};

    private:
        WindowHidingE2E &t;
        QProcess *p = nullptr;
    };

    testing::ManagedDesktop desktop_;
    testing::TempDir dir_;
    std::unique_ptr<testing::BusSession> bus_;
    std::unique_ptr<testing::ScopedEnv> runtime_;
    QDBusConnection conn_{QString()};
    std::unique_ptr<automation::BusObject> object_;
    testing::TWindowApp w_;
};

TEST_F(WindowHidingE2E, AFollowedConnectionsWindowIsOffScreenUntilItIsNoLongerFollowed)
{
    for (const HideCase &c : kCases) {
        SCOPED_TRACE(c.name);
        Open(std::string("settings-") + c.name);
        // A stored row that hides the editor's window; the other editor's row is made at its
        // hello and hides nothing.
        TConnectionParams row;
        row.Name = "Editor";
        row.HideType = c.type;
        row.Mask = c.mask;
        row.Hide = true;
        ASSERT_TRUE(Host().Parameters().Table.AddConnectionParams(row));

        Editor editor(*this, 120, 80, "Clip preview - Editor");
        Editor other(*this, 420, 300, "Preview of another editor");
        ASSERT_TRUE(editor.window && other.window);
        const int32_t id = editor.Hello("Editor", c.helloCarriesWindow);
        const int32_t otherID = other.Hello("Other", true);
        EXPECT_TRUE(editor.Home()) << "a hello alone moves nothing";

        ClickExt(id);
        ASSERT_EQ(Host().Records().ExtConnID(), id);
        EXPECT_TRUE(editor.Hidden());
        EXPECT_TRUE(other.Home()) << "its caption matches, but it is another process";
        ClickExt(id); // deselected
        ASSERT_EQ(Host().Records().ExtConnID(), -1);
        EXPECT_TRUE(editor.Home());

        ClickExt(id);
        EXPECT_TRUE(editor.Hidden());
        ClickExt(otherID); // another one selected
        ASSERT_EQ(Host().Records().ExtConnID(), otherID);
        EXPECT_TRUE(editor.Home());
        EXPECT_TRUE(other.Home());

        ClickExt(id);
        EXPECT_TRUE(editor.Hidden());
        editor.ByeBye(id); // its client left
        EXPECT_EQ(Host().List().RowOf(id), Host().List().RowCount());
        EXPECT_TRUE(editor.Home());

        const int32_t again = editor.Hello("Editor", c.helloCarriesWindow);
        ClickExt(again);
        EXPECT_TRUE(editor.Hidden());
        // A second timeline of the same editor, with the same window, is selected: the window
        // stays off screen, also when the first timeline's connection goes.
        const int32_t second = editor.Hello("Editor", c.helloCarriesWindow);
        ClickExt(second);
        ASSERT_EQ(Host().Records().ExtConnID(), second);
        EXPECT_TRUE(editor.Hidden());
        editor.ByeBye(again);
        EXPECT_TRUE(editor.Hidden());
        Exit();
        EXPECT_TRUE(editor.Home());
        EXPECT_TRUE(other.Home());
    }
}

TEST_F(WindowHidingE2E, TheHideBoxMovesTheWindowsOfEveryConnectionOfItsRow)
{
    for (const HideCase &c : kCases) {
        SCOPED_TRACE(c.name);
        Open(std::string("settings-") + c.name);
        // Two connections share the row "Editor"; "Editors" has a row of its own.
        Editor first(*this, 60, 60, "First preview");
        Editor second(*this, 400, 100, "Second preview");
        Editor third(*this, 200, 400, "Third preview");
        ASSERT_TRUE(first.window && second.window && third.window);
        first.Hello("Editor", c.helloCarriesWindow);
        second.Hello("Editor", c.helloCarriesWindow);
        third.Hello("Editors", c.helloCarriesWindow);

        TConnectionParameters &params = Host().Parameters();
        size_t row = 0;
        ASSERT_TRUE(params.Table.FindConnectionParams("Editor", &row));
        ASSERT_TRUE(params.NewText(row, pcHideType, c.typeText));
        ASSERT_TRUE(params.NewText(row, pcMask, c.mask));
        Settle();
        EXPECT_TRUE(first.Home()) << "a new hide type or mask waits for the Hide box";

        ClickHide("Editor");
        ASSERT_TRUE(params.Table.Row(row).Hide);
        EXPECT_TRUE(first.Hidden());
        EXPECT_TRUE(second.Hidden());
        EXPECT_TRUE(third.Home());

        ClickHide("Editor");
        ASSERT_FALSE(params.Table.Row(row).Hide);
        EXPECT_TRUE(first.Home());
        EXPECT_TRUE(second.Home());
        EXPECT_TRUE(third.Home());
        Exit();
    }
}

} // namespace
} // namespace orvane
