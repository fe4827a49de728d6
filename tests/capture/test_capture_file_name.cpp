/*
 * Checks how MakeCaptureFileName picks a free capture file name from a dialog name or from a
 * default folder and name, and how it refuses bad names and paths with a status text. Each case
 * builds files in a fresh temporary folder, calls the function and compares the result with paths
 * joined onto that folder. The helpers UserVideoFolder, IsValidFileName and IsDigitChar are
 * checked on their own at the end.
 */
#include "capture/CaptureFileName.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using orvane::MakeCaptureFileName;
using orvane::TCaptureNameInputs;

namespace {

// Creates a one-byte file and any missing parent folders, so a case can mark a name as taken.
void Touch(const std::string &Path)
{
    fs::create_directories(fs::path(Path).parent_path());
    std::ofstream(Path) << "x";
}

// One naming case: the inputs for MakeCaptureFileName, the files already present, and the name it
// must return.
struct NamingCase {
    // Shown through SCOPED_TRACE, so a failure names its case.
    const char *What;
    const char *Dialog; // relative to the test folder; empty: defaults are used
    const char *DefFolder;
    const char *DefName;
    std::vector<const char *> Existing; // relative to the test folder
    const char *Expected;               // relative to the test folder
};

} // namespace

TEST(CaptureFileName, NumbersContinueAndNeverTakeAnExistingName)
{
    // Numbering starts at 1 and takes the lowest free number: with DV.avi and DV_002.avi present
    // the answer is DV_001.avi. A dialog name that already ends in an underscore and three digits
    // counts on from that number, so take_005 becomes take_006 and take_999 becomes take_1000. A
    // stem that is only "_012", or a suffix of four digits, is not read as numbered and gets its
    // own "_001".
    const NamingCase cases[] = {
        {"defaults, folder missing", "", "Capture", "DV", {}, "Capture/DV.avi"},
        {"first number", "", "Capture", "DV", {"Capture/DV.avi"}, "Capture/DV_001.avi"},
        {"first free number from 1",
         "",
         "Capture",
         "DV",
         {"Capture/DV.avi", "Capture/DV_001.avi"},
         "Capture/DV_002.avi"},
        {"gap is filled",
         "",
         "Capture",
         "DV",
         {"Capture/DV.avi", "Capture/DV_002.avi"},
         "Capture/DV_001.avi"},
        {"both defaults empty", "", "", "", {}, "Capture/DV.avi"},
        {"blanks in the name", "", "Capture", "my clip", {}, "Capture/my clip.avi"},
        {"nested relative folder made", "", "a/b/c", "DV", {}, "a/b/c/DV.avi"},
        {"a folder of that name is taken too",
         "",
         "Capture",
         "DV",
         {"Capture/DV.avi/x"},
         "Capture/DV_001.avi"},
        {"dialog name continues its number",
         "Clips/take_005.avi",
         "",
         "",
         {"Clips/take_005.avi"},
         "Clips/take_006.avi"},
        {"next free number above it",
         "Clips/take_005.avi",
         "",
         "",
         {"Clips/take_005.avi", "Clips/take_006.avi"},
         "Clips/take_007.avi"},
        {"free dialog name used unchanged", "Clips/new.avi", "", "", {}, "Clips/new.avi"},
        {"made dialog name numbered",
         "Clips/new.avi",
         "",
         "",
         {"Clips/new.avi"},
         "Clips/new_001.avi"},
        {"upper-case extension kept", "Clips/shot.AVI", "", "", {}, "Clips/shot.AVI"},
        {"numbered in lower case",
         "Clips/shot.AVI",
         "",
         "",
         {"Clips/shot.AVI"},
         "Clips/shot_001.avi"},
        {"other extension gets .avi", "Clips/take.dv", "", "", {}, "Clips/take.dv.avi"},
        {"four-character name not numbered",
         "Clips/_012.avi",
         "",
         "",
         {"Clips/_012.avi"},
         "Clips/_012_001.avi"},
        {"999 goes on to 1000",
         "Clips/take_999.avi",
         "",
         "",
         {"Clips/take_999.avi"},
         "Clips/take_1000.avi"},
        {"_1000 is not taken as numbered",
         "Clips/take_1000.avi",
         "",
         "",
         {"Clips/take_1000.avi"},
         "Clips/take_1000_001.avi"},
        {"dialog folder missing is made", "New/Sub/take.avi", "", "", {}, "New/Sub/take.avi"},
    };
    for (const NamingCase &c : cases) {
        SCOPED_TRACE(c.What);
        // A new folder per case keeps the files of one case from taking names in the next.
        orvane::testing::TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        for (const char *e : c.Existing)
            Touch(dir / e);
        TCaptureNameInputs in;
        // An empty Dialog leaves DialogFileName empty, which makes the function use the defaults.
        in.DialogFileName = *c.Dialog ? dir / c.Dialog : std::string();
        in.DefCapFolder = c.DefFolder;
        in.DefCapName = c.DefName;
        in.VideoFolder = dir.Path();
        auto r = MakeCaptureFileName(in);
        EXPECT_TRUE(r.Ok) << r.StatusText;
        EXPECT_EQ(r.StatusText, "");
        EXPECT_EQ(r.FileName, dir / c.Expected);
        // The chosen name must be free, and its folder must exist after the call, even when the
        // case started with no folder.
        EXPECT_FALSE(fs::exists(r.FileName));
        EXPECT_TRUE(fs::is_directory(fs::path(r.FileName).parent_path()));
    }
}

// Each refusal still returns the joined name in FileName, so the page can show what was refused.
TEST(CaptureFileName, BadNamesAndPathsAreRefusedWithTheirText)
{
    orvane::testing::TempDir dir;
    // A plain file here makes any folder below it impossible to create.
    Touch(dir / "plain-file");
    struct {
        std::string DefFolder;
        std::string DefName;
        std::string Status;
        std::string Shown;
    } cases[] = {
        {"Capture", "a?b", "Invalid file name: a?b.avi", dir / "Capture/a?b.avi"},
        {"Capture", "x/y", "Invalid file name: x/y.avi", dir / "Capture/x/y.avi"},
        {"Capture", "a:b", "Invalid file name: a:b.avi", dir / "Capture/a:b.avi"},
        // A folder below a plain file can never be made.
        {"plain-file/sub", "DV", "Invalid path: " + (dir / "plain-file/sub/"),
         dir / "plain-file/sub/DV.avi"},
        // Stored values may hold a NUL; the file system would read the folder as the existing
        // test folder (where every numbered name seems taken) and the name as "a".
        {std::string("Capture\0", 8), "DV", "Invalid path: " + (dir / "Capture") + '\0' + "/",
         dir / "Capture" + '\0' + "/DV.avi"},
        {"Capture", std::string("a\0b", 3), "Invalid file name: a" + std::string(1, '\0') + "b.avi",
         dir / "Capture/a" + '\0' + "b.avi"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.DefName);
        // Fields in order: dialog name (empty, so the defaults apply), default folder, default
        // name, video folder.
        auto r = MakeCaptureFileName({"", c.DefFolder, c.DefName, dir.Path()});
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.StatusText, c.Status);
        EXPECT_EQ(r.FileName, c.Shown);
    }
    // The bad name is not a sub-folder: nothing was made for "x/".
    EXPECT_FALSE(fs::exists(dir / "Capture/x"));
}

// An absolute default folder is used as it stands, so the missing video folder passed in does not
// matter.
TEST(CaptureFileName, AbsoluteDefaultFolderIgnoresTheVideoFolder)
{
    orvane::testing::TempDir dir;
    auto r = MakeCaptureFileName({"", dir / "abs", "DV", "/nonexistent-video-folder"});
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.FileName, dir / "abs/DV.avi");
}

// An empty default folder and name fall back to Capture and DV, inside the folder UserVideoFolder
// reports.
TEST(CaptureFileName, RelativeFolderLiesInTheUsersVideoFolder)
{
    orvane::testing::TempDir dir;
    ::setenv("XDG_VIDEOS_DIR", (dir / "Videos").c_str(), 1);
    EXPECT_EQ(orvane::UserVideoFolder(), dir / "Videos");
    auto r = MakeCaptureFileName({"", "", "", ""});
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.FileName, dir / "Videos/Capture/DV.avi");

    ::unsetenv("XDG_VIDEOS_DIR");
    ::setenv("HOME", dir.Path().c_str(), 1);
    // With XDG_VIDEOS_DIR unset, the expected folder is HOME itself.
    EXPECT_EQ(orvane::UserVideoFolder(), dir.Path());
}

TEST(CaptureFileName, ValidNamesAndDigits)
{
    // Empty names and names holding any of these characters are refused.
    for (const char *bad : {"", "a\"b", "a*b", "a/b", "a:b", "a<b", "a>b", "a?b", "a\\b", "a|b"})
        EXPECT_FALSE(orvane::IsValidFileName(bad)) << bad;
    // The explicit length keeps the NUL inside the string, so the byte after it is tested too.
    EXPECT_FALSE(orvane::IsValidFileName(std::string_view("a\0b", 3)));
    // Blanks, tabs and non-ASCII bytes are accepted.
    for (const char *good : {"a b", "DV.avi", "\xc3\xa9t\xc3\xa9", "x\ty"})
        EXPECT_TRUE(orvane::IsValidFileName(good)) << good;
    EXPECT_TRUE(orvane::IsDigitChar('0'));
    EXPECT_TRUE(orvane::IsDigitChar('9'));
    // '/' and ':' sit just below '0' and just above '9' in ASCII, so these two cases test both
    // edges of the digit range.
    EXPECT_FALSE(orvane::IsDigitChar('/'));
    EXPECT_FALSE(orvane::IsDigitChar(':'));
}
