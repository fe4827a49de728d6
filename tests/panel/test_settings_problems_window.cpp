// The settings file where the user meets it: what cannot be read or saved shows in red on the
// real window's status line, and the connection parameter rows that a flood of hellos leaves
// stay bounded in the file that the next start reads.
#include "connections/ConnectionParams.h"
#include "connections/ConnectionRecords.h"
#include "panel/StatusColour.h"
#include "panel/fmProp.h"
#include "panel/pages/OptConnectionsPage.h"
#include "qt_app.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class SettingsProblemsWindow : public ::testing::Test {
protected:
    void SetUp() override { testing::PrepareWindowFolder(dir.Path()); }
    void TearDown() override { CloseSettingsRegistry(); }

    fs::path Folder() const { return dir / "settings"; }
    fs::path File() const { return Folder() / "settings.conf"; }
    // The next start: a new store reads the file.
    void Restart() { UseSettingsFolder(Folder()); }

    testing::TWindowApp Make()
    {
        return testing::TWindowApp(testing::VirtualDeckWindowOptions(dir.Path()));
    }
    static void ExitAndDestroy(testing::TWindowApp &w)
    {
        w->TrayMenu()->findChild<QAction *>(QStringLiteral("miExit"))->trigger();
        w.reset();
    }
    // The status line once it says Text (the problems arrive from the store's writer thread).
    static bool StatusSays(TfmProp &w, const QString &Text)
    {
        // Only the test's own timeout should end this wait; the problem always comes.
        return QTest::qWaitFor([&] { return w.laStat->text().contains(Text); }, 300'000);
    }
    static bool Red(TfmProp &w)
    {
        return w.laStat->palette().color(QPalette::WindowText) == QColor(0xFF, 0, 0);
    }
    static std::string ReadBytes(const fs::path &File)
    {
        std::ifstream in(File, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const fs::path &File, const std::string &Bytes)
    {
        std::ofstream(File, std::ios::binary) << Bytes;
    }
    size_t StoredRows() const
    {
        std::ifstream in(File());
        size_t rows = 0;
        for (std::string line; std::getline(in, line);)
            rows += line.rfind("[Connections/", 0) == 0;
        return rows;
    }

    testing::TempDir dir;
};

TEST_F(SettingsProblemsWindow, ATooLargeFileIsReportedKeptAsideAndTheNextSettingsLast)
{
    // What 2,100 hellos with long descriptions once made: the options came after the rows.
    CloseSettingsRegistry();
    fs::create_directories(Folder());
    {
        std::ofstream out(File());
        out << "[Connections/0]\n\"Description\" = string \"" << std::string(9u << 20, 'd')
            << "\"\n[General]\n\"edSyncSensitivity_Value\" = binary 0000000000001440\n";
    }
    const auto size = fs::file_size(File());
    Restart();

    auto w = Make();
    ASSERT_TRUE(StatusSays(*w, "could not be read"));
    // One line: the file without its folder (the log has it whole).
    EXPECT_TRUE(w->laStat->text().startsWith("Settings file \"settings.conf\" could not be read"));
    EXPECT_TRUE(w->laStat->text().contains("larger than 8 MiB")) << w->laStat->text().toStdString();
    EXPECT_TRUE(Red(*w));
    w->tsOptConnections->edSyncSensitivity->setValue(7);
    ExitAndDestroy(w);

    // The user's file is whole under its new name; the new one is read at the next start.
    EXPECT_EQ(fs::file_size(File().string() + ".unreadable"), size);
    Restart();
    EXPECT_EQ(SettingsRegistry().ReadProblem(), "");
    w = Make();
    EXPECT_EQ(w->tsOptConnections->edSyncSensitivity->value(), 7);
    EXPECT_EQ(w->laStat->text(), "Open DV AVI File");
}

TEST_F(SettingsProblemsWindow, ADamagedFileIsReportedItsRestIsInForceAndItIsKeptAsItWas)
{
    // The user's settings: an edited connection row and an option.
    auto w = Make();
    int32_t id = 0;
    ASSERT_EQ(w.App().Core().Transport().ID("Mine", "Filter", "", 1, 0, &id), S_OK);
    size_t index = 0;
    ASSERT_TRUE(w.App().Core().Host().Parameters().Table.FindConnectionParams("Mine", &index));
    ASSERT_TRUE(w.App().Core().Host().Parameters().NewText(index, pcTCComp, "3"));
    w->tsOptConnections->edSyncSensitivity->setValue(7);
    ExitAndDestroy(w);
    CloseSettingsRegistry();
    const std::string saved = ReadBytes(File());
    const size_t general = saved.find("\n[General]\n");
    ASSERT_NE(general, std::string::npos);
    ASSERT_LT(saved.find("[Connections/0]"), general);

    // A few bytes written over a header after the ones that matter here; the file's last line.
    std::string damaged = saved;
    const size_t last = damaged.rfind("\n[", damaged.size() - 2);
    ASSERT_GT(last, general);
    damaged.replace(last + 1, 3, "\x13\xfe\x01");
    std::mt19937 random(41);
    std::string noise(200'000, '\0');
    for (char &c : noise)
        c = char(random());

    const struct {
        const char *what;
        std::string text;
        QString status;
        bool inForce;
    } cases[] = {
        {"a damaged header", damaged, "Settings file \"settings.conf\": damaged line", true},
        {"random bytes", noise,
         "Settings file \"settings.conf\" could not be read: damaged lines 1-", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Folder());
        fs::create_directories(Folder());
        WriteBytes(File(), c.text);
        Restart();
        w = Make();
        ASSERT_TRUE(StatusSays(*w, c.status)) << w->laStat->text().toStdString();
        EXPECT_TRUE(Red(*w));
        TConnectionParamsTable &table = w.App().Core().Host().Parameters().Table;
        if (c.inForce) {
            EXPECT_TRUE(w->laStat->text().endsWith("left out, the rest is in use"))
                << w->laStat->text().toStdString();
            ASSERT_TRUE(table.FindConnectionParams("Mine", &index));
            EXPECT_EQ(table.Row(index).TCComp, 3);
            EXPECT_EQ(w->tsOptConnections->edSyncSensitivity->value(), 7);
        } else {
            EXPECT_FALSE(table.FindConnectionParams("Mine"));
        }
        // Exit saves the settings in force; the user's file is still there as it was.
        ExitAndDestroy(w);
        CloseSettingsRegistry();
        EXPECT_EQ(ReadBytes(File().string() + ".unreadable"), c.text);
        EXPECT_NE(ReadBytes(File()), c.text);
        Restart();
        EXPECT_EQ(SettingsRegistry().ReadProblem(), "");
        EXPECT_EQ(SettingsRegistry().GetValue("Connections\\0", "Description"),
                  c.inForce ? std::optional(settings::Value::String("Mine")) : std::nullopt);
        CloseSettingsRegistry();
    }
}

TEST_F(SettingsProblemsWindow, ASaveThatFailsIsReportedWithItsCause)
{
    CloseSettingsRegistry();
    fs::remove_all(Folder());
    std::ofstream(Folder()) << "a file where the settings folder should be";
    Restart();
    auto w = Make();
    // A hello stores the connection parameter rows.
    int32_t id = 0;
    ASSERT_EQ(w.App().Core().Transport().ID("Editor", "Filter", "", 1, 0, &id), S_OK);
    ASSERT_TRUE(StatusSays(*w, "Settings not saved")) << w->laStat->text().toStdString();
    EXPECT_EQ(w->laStat->text(), "Settings not saved to \"settings.conf\": cannot create a file "
                                 "in its folder: Not a directory");
    EXPECT_TRUE(Red(*w));
}

TEST_F(SettingsProblemsWindow, TenThousandHellosWithNewDescriptionsKeepTheRowsBounded)
{
    auto w = Make();
    IOrvaneTransport &transport = w.App().Core().Transport();
    TConnectionParameters &params = w.App().Core().Host().Parameters();
    int32_t id = 0;
    ASSERT_EQ(transport.ID("Mine", "Filter", "", 1, 0, &id), S_OK);
    size_t index = 0;
    ASSERT_TRUE(params.Table.FindConnectionParams("Mine", &index));
    ASSERT_TRUE(params.NewText(index, pcTCComp, "3"));
    transport.ByeBye(id);
    // Past the hello limit: refused, and no row.
    EXPECT_EQ(transport.ID(std::string(kMaxConnectionText + 1, 'd'), "Filter", "", 1, 0, &id),
              E_INVALIDARG);

    constexpr int kHellos = 10000;
    for (int i = 0; i < kHellos; ++i) {
        ASSERT_EQ(transport.ID("Editor " + std::to_string(i), "Filter", "", 1, 0, &id), S_OK);
        ASSERT_EQ(transport.ByeBye(id), S_OK);
    }
    EXPECT_LE(params.Table.Count(), kMaxDefaultParamsRows + 1);
    EXPECT_EQ(w->tsOptConnections->VCT->model()->rowCount(), int(params.Table.Count()));
    ExitAndDestroy(w);
    CloseSettingsRegistry();
    EXPECT_EQ(StoredRows(), kMaxDefaultParamsRows + 1);

    // The next start finds the user's row and the newest hellos.
    Restart();
    w = Make();
    TConnectionParamsTable &table = w.App().Core().Host().Parameters().Table;
    EXPECT_LE(table.Count(), kMaxDefaultParamsRows + 1);
    ASSERT_TRUE(table.FindConnectionParams("Mine", &index));
    EXPECT_EQ(table.Row(index).TCComp, 3);
    EXPECT_TRUE(table.FindConnectionParams("Editor " + std::to_string(kHellos - 1)));
    EXPECT_FALSE(table.FindConnectionParams(std::string(kMaxConnectionText + 1, 'd')));
}

} // namespace
} // namespace orvane
