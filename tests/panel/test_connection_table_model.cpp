/*
 * Tests drive TConnectionRecords with hello and bye-bye calls and check that
 * TConnectionTableModel, built over a TConnectionList fed by those records, mirrors them as Qt
 * rows, roles and signals. The fixture's members are built in order: clock, then records, then the
 * list that takes the records, then the model that takes the list. Flashes expire against the
 * ManualClock, so the tests advance time by hand. The last two tests check that TQtDeferredCalls
 * holds posted work until the event loop runs, runs it in posting order, and drops what is still
 * queued when it is destroyed.
 */
#include "panel/ConnectionTableModel.h"
#include "panel/QtDeferredCalls.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace orvane {
namespace {

using platform::ManualClock;

// One QGuiApplication serves every test in the binary; argc and argv are static because Qt keeps
// references to them for the application's whole life.
QGuiApplication &App()
{
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    // The platform plugin is chosen when the application is constructed, so the variable is set
    // first; a value already in the environment is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// Records each project-name save as "file name", so a test can see which DV file an edit reached
// and how many saves it caused.
struct Projects : IProjectNameStore {
    std::vector<std::string> saved;
    void SaveProjectNameForFile(const std::string &DVFile, const std::string &Name) override
    {
        saved.push_back(DVFile + " " + Name);
    }
};

class ConnectionTableModelTest : public ::testing::Test {
protected:
    ConnectionTableModelTest()
    {
        App();
        // The list is built after the records and takes them in its constructor, so it is handed
        // to the records here, once all members exist.
        records.SetParts({.Rows = &list});
    }
    int32_t Hello(const std::string &Name, const std::string &DVFile)
    {
        // The hello fills id with the new connection's id; FindConnection is then expected to find
        // it, since info is used without a check.
        int32_t id = 0;
        records.Hallo(Name, "Filter", "", 1, 0, id);
        TConnectionInfo *info = nullptr;
        records.FindConnection(id, &info);
        info->DVFile = DVFile;
        return id;
    }

    ManualClock clock;
    Projects projects;
    // The predicate accepts every string.
    TConnectionRecords records{clock, {}, [](const std::string &) { return true; }};
    TConnectionList list{records, clock, {.Projects = &projects}};
    TConnectionTableModel model{list};
    // Checks every signal the model sends against what it reports.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ConnectionTableModelTest, RowsFollowTheRecords)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    const int32_t a = Hello("Editor Ä", "/dv/a.avi");
    const int32_t b = Hello("Editor B", "/dv/a.avi");
    const int32_t c = Hello("Editor C", "/dv/c.avi");
    ASSERT_EQ(inserted.count(), 3);
    // rowsInserted's second argument is the first inserted row, so the third hello was appended at
    // row 2.
    EXPECT_EQ(inserted.at(2).at(1).toInt(), 2);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), "Seek");
    EXPECT_EQ(model.data(model.index(0, colName)).toString(), QString::fromUtf8("Editor Ä"));
    EXPECT_EQ(model.data(model.index(1, colN)).toString(), "2");
    EXPECT_EQ(model.data(model.index(1, colTime)).toString(), "00:00:00.00");
    // The Play column has no display text; it only carries flash colours.
    EXPECT_FALSE(model.data(model.index(1, colPlay)).isValid());

    records.ByeBye(b);
    ASSERT_EQ(removed.count(), 1);
    // Removing b took out row 1, and c moved up into it.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(model.data(model.index(1, colName)).toString(), "Editor C");
    records.ByeBye(a);
    records.ByeBye(c);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ConnectionTableModelTest, MarksFlashesAndTheProjectCell)
{
    Hello("a", "/dv/a.avi");
    const int32_t b = Hello("b", "/dv/a.avi");
    const QModelIndex ext = model.index(1, colExt);
    EXPECT_EQ(model.data(ext, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(1, colCmd), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // After the toggle, the checked row's name is black and the unchecked row's name is another
    // colour.
    list.ToggleRow(1);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model.data(ext, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.data(ext, TConnectionTableModel::SelectedRole).toBool());
    EXPECT_EQ(model.data(model.index(1, colName), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::black));
    EXPECT_NE(model.data(model.index(0, colName), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::black));

    // A flash: lit in green (red in the low byte of the list's colour), dark after 80 ms.
    changed.clear();
    list.ConnectionActivity(b, colPlay, ActivityPlayInterval, clActivityPlay);
    const QModelIndex play = model.index(1, colPlay);
    EXPECT_EQ(model.data(play, TConnectionTableModel::FlashColorRole).value<QColor>(),
              QColor(0, 0x80, 0));
    list.ConnectionActivity(b, colSeek, ActivitySeekInterval, clActivitySeek);
    EXPECT_EQ(
        model.data(model.index(1, colSeek), TConnectionTableModel::FlashColorRole).value<QColor>(),
        QColor(0xFF, 0, 0));
    // Only the clock moves, with no event processing, and the flash already reads as dark.
    clock.Advance(80);
    EXPECT_FALSE(model.data(play, TConnectionTableModel::FlashColorRole).isValid());
    EXPECT_GE(changed.count(), 3);

    // Only the Project cell takes an edit; the edit reaches both rows of the same DV file.
    EXPECT_FALSE(model.flags(model.index(0, colName)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, colName), "x"));
    ASSERT_TRUE(model.flags(model.index(0, colProject)) & Qt::ItemIsEditable);
    // One edit saves once for the file, even though two rows share it.
    EXPECT_TRUE(model.setData(model.index(0, colProject), QString::fromUtf8("Fête")));
    EXPECT_EQ(projects.saved, (std::vector<std::string>{"/dv/a.avi Fête"}));
    EXPECT_EQ(model.data(model.index(1, colProject)).toString(), QString::fromUtf8("Fête"));

    list.HideAll();
    // Row 1, toggled earlier, stays visible after HideAll, while row 0 does not.
    EXPECT_FALSE(model.data(model.index(0, 0), TConnectionTableModel::VisibleRole).toBool());
    EXPECT_TRUE(model.data(model.index(1, 0), TConnectionTableModel::VisibleRole).toBool());
}

TEST_F(ConnectionTableModelTest, EndsTheEditOfARowThatGoes)
{
    int ended = 0;
    // The callback must fire when a row goes, so that an edit in progress does not outlive its
    // row.
    model.OnEndEdit = [&] { ++ended; };
    const int32_t a = Hello("a", "");
    records.ByeBye(a);
    EXPECT_EQ(ended, 1);
}

TEST(QtDeferredCalls, RunFromTheLoopInOrderAndNotAfterTheirPoster)
{
    App();
    std::vector<int> ran;
    {
        TQtDeferredCalls calls;
        calls.Post([&] { ran.push_back(1); });
        calls.Post([&] { ran.push_back(2); });
        EXPECT_TRUE(ran.empty());
        // Nothing runs when Post is called; both calls run in posting order once events are
        // processed.
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, (std::vector<int>{1, 2}));
        calls.Post([&] { ran.push_back(3); });
    }
    // Call 3 was still queued when its poster was destroyed, so it never runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(QtDeferredCalls, CommandListsOfAHelloRunAfterTheCall)
{
    App();
    struct Events : IConnectionCommandEvents {
        std::vector<int> lists;
        void RunCmdEvent(int ListID, int) override { lists.push_back(ListID); }
    } events;
    TQtDeferredCalls deferred;
    ManualClock clock;
    TConnectionRecords records(clock, {.Events = &events, .Deferred = &deferred},
                               [](const std::string &) { return true; });
    int32_t id = 0;
    records.Hallo("a", "Filter", "", 1, 0, id);
    records.ByeBye(id);
    // ByeBye has already run, yet no command list has, because both were only posted.
    EXPECT_TRUE(events.lists.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(events.lists, (std::vector<int>{cmdListFirstConnection, cmdListNoConnections}));
}

} // namespace
} // namespace orvane
