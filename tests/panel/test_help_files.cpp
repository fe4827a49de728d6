// The help pages: every topic has its page, every link leads to a page that exists, and the
// resolver finds the pages next to the program, in the installed folder, and nowhere else.
#include <gtest/gtest.h>

#include "panel/HelpFiles.h"
#include "support/temp_dir.h"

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

} // namespace

TEST(HelpPages, EveryTopicHasAPageAndEveryLinkLeadsSomewhere)
{
    const fs::path folder = fs::path(ORVANE_SOURCE_HELP);
    std::set<std::string> pages;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".html")
            pages.insert(entry.path().filename().string());
    for (const std::string &topic : HelpTopics())
        EXPECT_EQ(pages.count(topic + ".html"), 1u) << topic;

    for (const std::string &page : pages) {
        const std::string text = Read(folder / page);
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
                EXPECT_TRUE(fs::exists(folder / target)) << page << " links to " << target;
            }
        }
    }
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
