// The help pages: every topic has its page, every link leads to a page that exists, and the
// resolver finds the pages next to the program, in the installed folder, and nowhere else.
#include <gtest/gtest.h>

#include "panel/HelpFiles.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace orvane;

namespace {

std::string Read(const fs::path &File)
{
    std::ifstream in(File);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Touch(const fs::path &File)
{
    fs::create_directories(File.parent_path());
    std::ofstream(File) << "<html></html>";
}

// Every page of Folder is a whole page and every relative link of it leads to a file; the
// links are returned as the paths they lead to.
std::set<fs::path> CheckPages(const fs::path &Folder)
{
    std::set<fs::path> targets;
    for (const auto &entry : fs::directory_iterator(Folder)) {
        if (entry.path().extension() != ".html")
            continue;
        const std::string page = entry.path().filename().string();
        const std::string text = Read(entry.path());
        EXPECT_NE(text.find("<title>"), std::string::npos) << page;
        EXPECT_NE(text.find("</html>"), std::string::npos) << page;
        for (const std::string attribute : {"href=\"", "src=\""}) {
            for (size_t at = text.find(attribute); at != std::string::npos;
                 at = text.find(attribute, at + 1)) {
                const size_t from = at + attribute.size();
                const std::string target =
                    text.substr(from, text.find_first_of("\"#", from) - from);
                if (target.empty() || target.find("://") != std::string::npos)
                    continue;
                const fs::path file = (Folder / target).lexically_normal();
                EXPECT_TRUE(fs::is_regular_file(file)) << Folder << page << " links to " << target;
                targets.insert(file);
            }
        }
    }
    return targets;
}

} // namespace

TEST(HelpPages, EveryTopicHasAPageAndEveryLinkLeadsSomewhere)
{
    const fs::path folder = fs::path(ORVANE_SOURCE_HELP);
    for (const std::string &topic : HelpTopics())
        EXPECT_TRUE(fs::is_regular_file(folder / (topic + ".html"))) << topic;
    CheckPages(folder);
}

// A help context number leads to a page and to a place that page has; other numbers lead
// nowhere.
TEST(HelpPages, TheHelpContextOfThePositionBarLeadsToItsPlace)
{
    THelpPlace place;
    ASSERT_TRUE(HelpContextPlace(110, place));
    EXPECT_EQ(place.Topic, "playback");
    EXPECT_EQ(place.Anchor, "position-bar");
    const std::string page = Read(fs::path(ORVANE_SOURCE_HELP) / (place.Topic + ".html"));
    const size_t at = page.find("id=\"" + place.Anchor + "\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(page.find("position bar", at), std::string::npos);
    for (int other : {0, -1, 109, 111})
        EXPECT_FALSE(HelpContextPlace(other, place)) << other;
}

// The pages lead to the automation document and the example client where the pages are read:
// in the sources, next to the program in the build tree, and installed.
TEST(HelpPages, TheAutomationDocumentAndExampleAreWhereThePagesLinkToThem)
{
    orvane::testing::TempDir dir;
    const fs::path prefix = fs::path(dir.Path()) / "prefix";
    const std::string install = std::string("\"") + ORVANE_CMAKE + "\" --install \"" +
                                ORVANE_BINARY_DIR + "\" --prefix \"" + prefix.string() +
                                "\" --component orvane_data > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;

    const struct {
        const char *name;
        fs::path help;
    } places[] = {{"sources", ORVANE_SOURCE_HELP},
                  {"build tree", fs::path(ORVANE_PROGRAM_FOLDER) / "help"},
                  {"installed", prefix / "share/orvane/help"}};
    for (const auto &place : places) {
        SCOPED_TRACE(place.name);
        const std::set<fs::path> targets = CheckPages(place.help);
        const fs::path document = (place.help / "../docs/automation.md").lexically_normal();
        const fs::path example =
            (place.help / "../examples/automation_client.py").lexically_normal();
        EXPECT_EQ(targets.count(document), 1u);
        EXPECT_EQ(targets.count(example), 1u);
        EXPECT_TRUE(Read(document) == Read(fs::path(ORVANE_SOURCE_HELP) / "../docs/automation.md"))
            << document << " is not the document of the sources";
        EXPECT_NE(fs::status(example).permissions() & fs::perms::owner_exec, fs::perms::none);
    }
    // The interface file beside them, as generated.
    EXPECT_EQ(Read(prefix / "share/dbus-1/interfaces/Orvane_Config.IOrvaneTransport.xml"),
              Read(ORVANE_INTERFACE_XML));
    EXPECT_FALSE(Read(ORVANE_INTERFACE_XML).empty());
    // And the C header for native clients, as in the sources.
    const std::string header =
        Read(prefix / "share/dbus-1/interfaces/Orvane_Config.IOrvaneTransport.h");
    EXPECT_FALSE(header.empty());
    EXPECT_EQ(header,
              Read(fs::path(ORVANE_SOURCE_HELP) / "../include/Orvane_Config.IOrvaneTransport.h"));
}

TEST(HelpPages, TheBuildPutsThemNextToTheProgram)
{
    EXPECT_EQ(
        HelpFilePath("", ORVANE_PROGRAM_FOLDER),
        (fs::path(ORVANE_PROGRAM_FOLDER) / "help" / "index.html").lexically_normal().string());
    EXPECT_FALSE(HelpFilePath("hot-key", ORVANE_PROGRAM_FOLDER).empty());
}

TEST(HelpPages, FindsThePageBesideTheProgramThenInTheDataFolder)
{
    orvane::testing::TempDir dir;
    const fs::path root = dir.Path();
    const std::string bin = (root / "bin").string() + "/";
    fs::create_directories(root / "bin");
    EXPECT_EQ(HelpFilePath("capture", bin), "") << "no page anywhere";

    Touch(root / "share" / "orvane" / "help" / "capture.html");
    EXPECT_EQ(HelpFilePath("capture", bin), (root / "share/orvane/help/capture.html").string());
    Touch(root / "bin" / "help" / "capture.html");
    EXPECT_EQ(HelpFilePath("capture", bin), (root / "bin/help/capture.html").string());

    Touch(root / "bin" / "secret.html");
    for (const char *bad : {"../secret", "/etc/passwd", "help/capture", "Capture.html"})
        EXPECT_EQ(HelpFilePath(bad, bin), "") << bad;
}

TEST(HelpPages, ProgramFolderIsTheTestsOwn)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::exists(fs::path(folder) / "test_help_files"));
}
