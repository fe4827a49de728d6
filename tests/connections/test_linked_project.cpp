/*
 * Tests TLinkedProjectFile, which keeps a project name, a shift and a SpecialAVI flag in an XML
 * file beside a DV file (same path, extension .vnq). FakeHost stands in for the host: it supplies
 * the selected connection and the play file, and it records the TCStart values pushed back and how
 * many repaints were asked for. Each fixture test gets a fresh temp folder, the clip.avi and
 * clip.vnq paths in it, and a TLinkedProjectFile bound to that host. Load turns one read into a
 * comparable Read. A write shows as a new inode of the .vnq file, so a skipped write keeps the old
 * inode.
 */
#include "connections/ECXMLParser.h"
#include "connections/LinkedProjectFile.h"
#include "engine/unOrvane_DSF_Util.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace orvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The connection list and play state of the main window.
class FakeHost : public ILinkedProjectHost {
public:
    // One row of the connection list; several rows may share a DVFile, as
    // ShiftOfTheSelectedPlayFile relies on.
    struct Record {
        std::string DVFile;
        TDVStandard Standard;
        RefTime TCStart;
    };
    std::vector<Record> Records;
    // An index into Records; any value outside it means nothing is selected, and
    // GetSelectedConnection then returns false.
    int Selected = -1; // ExtConnID -1: none
    std::string Play;
    int Repaints = 0;

    // Copies only DVFile and Standard of the selected row; TCStart is not part of a selection.
    bool GetSelectedConnection(TSelectedConnection &S) override
    {
        if (Selected < 0 || Selected >= int(Records.size()))
            return false;
        S.DVFile = Records[size_t(Selected)].DVFile;
        S.Standard = Records[size_t(Selected)].Standard;
        return true;
    }
    std::string PlayFile() override { return Play; }
    // Sets TCStart on every row with that DVFile and counts one repaint per call, even when no row
    // matches, so Repaints counts calls rather than rows.
    void SetTCStartForDVFile(const std::string &DVFile, RefTime TCStart) override
    {
        for (Record &r : Records)
            if (r.DVFile == DVFile)
                r.TCStart = TCStart;
        ++Repaints;
    }
};

// Returns 0 when stat fails, so a missing file reads as inode 0, as the selected-connection check
// expects.
ino_t Inode(const std::string &File)
{
    struct stat st;
    return ::stat(File.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The loader's return value plus its three out values; the defaulted == lets EXPECT_EQ compare all
// four at once.
struct Read {
    bool ok;
    std::string project, shift;
    bool special;
    bool operator==(const Read &) const = default;
};

// Lets gtest print a Read when a comparison fails.
std::ostream &operator<<(std::ostream &os, const Read &r)
{
    return os << r.ok << " '" << r.project << "' '" << r.shift << "' " << r.special;
}

class LinkedProjectTest : public ::testing::Test {
protected:
    // Starts from a value-initialised Read, so an out value the loader leaves alone compares as
    // empty or false.
    Read Load(const std::string &DVFile)
    {
        Read r{};
        r.ok = linked.LoadLinkedProjectConfig(DVFile, r.project, r.shift, r.special);
        return r;
    }
    // Members initialise in declaration order: dir must precede dv and vnq, whose initialisers
    // call dir.File, and host must precede linked, which is bound to it.
    TempDir dir;
    std::string dv = dir.File("clip.avi");
    std::string vnq = dir.File("clip.vnq");
    FakeHost host;
    TLinkedProjectFile linked{host};
};

// A failed read still yields the all-zero shift text; a file that reads but lacks the elements
// yields an empty shift instead (see "no LinkedProjectConfig").
const Read kDefaults{false, "", "00:00:00.00", false};

// Only the last extension of the file name is replaced, whatever its case; a dot in a folder name
// does not count, and a name without an extension gets .vnq appended.
TEST(LinkedProjectFileName, ExtensionReplaced)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/v/clip.avi", "/v/clip.vnq"}, {"/v/clip", "/v/clip.vnq"}, {"/v/a.b.AVI", "/v/a.b.vnq"},
        {"/v.d/clip", "/v.d/clip.vnq"}, {"clip.avi", "clip.vnq"},
    };
    for (const auto &[dv, vnq] : cases)
        EXPECT_EQ(LinkedProjectConfigFileName(dv), vnq) << dv;
}

// Results are in 100 ns units: a PAL frame is 400000, so -00:00:01.02 is -(10000000 + 800000) =
// -10800000; one NTSC second is 30 frames of 333667 = 10010010. Empty or unparseable text gives 0.
TEST(LinkedProjectFileName, ShiftTextFromAFile)
{
    EXPECT_EQ(LinkedShiftToRefTime("-00:00:01.02", stdPAL), -(10000000 + 2 * 400000));
    EXPECT_EQ(LinkedShiftToRefTime("00:00:01.00", stdNTSC), 30 * 333667); // frame start
    EXPECT_EQ(LinkedShiftToRefTime("", stdPAL), 0);
    EXPECT_EQ(LinkedShiftToRefTime("ab:cd:ef.gh", stdPAL), 0);
}

TEST_F(LinkedProjectTest, ExactLayoutAndRoundTrip)
{
    // The name holds markup characters and two blanks; reading collapses the blanks into one.
    linked.SaveLinkedProjectConfig(dv, "A & <B>  \"q\"", "", true, false, true);
    EXPECT_EQ(Load(dv), (Read{true, "A & <B> \"q\"", "", true}));
    // Row 0 is both selected and the play file, so the empty DVFile below resolves to dv.
    host.Records = {{dv, stdPAL, 0}};
    host.Selected = 0;
    host.Play = dv;
    // The leading blank stands for the sign of a positive shift; the host gets 62 s plus 3 PAL
    // frames = 620000000 + 1200000.
    linked.SaveShiftForFile("", " 00:01:02.03");
    // CRLF line ends, two blanks of indent per level, each text on its own line one level deeper,
    // escaped entities, an encoding in the declaration and a fixed note inside
    // LinkedProjectConfig.
    const std::string expected = "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n"
                                 "  <Orvane>\r\n"
                                 "    <LinkedProjectConfig>\r\n"
                                 "      Keep this file together with DV avi\r\n"
                                 "      <ProjectName>\r\n"
                                 "        A &amp; &lt;B&gt; &quot;q&quot;\r\n"
                                 "      </ProjectName>\r\n"
                                 "      <SpecialAVI>\r\n"
                                 "        Generated\r\n"
                                 "      </SpecialAVI>\r\n"
                                 "      <Shift>\r\n"
                                 "         00:01:02.03\r\n"
                                 "      </Shift>\r\n"
                                 "    </LinkedProjectConfig>\r\n"
                                 "  </Orvane>\r\n";
    EXPECT_EQ(ReadFile(vnq), expected);
    EXPECT_EQ(host.Records[0].TCStart, 62 * 10000000LL + 3 * 400000);

    // The shift reads back without its sign blank.
    const Read read = Load(dv);
    EXPECT_EQ(read, (Read{true, "A & <B> \"q\"", "00:01:02.03", true}));
    // Saving what was read, with the blank restored, gives the same bytes; the listing shows no
    // stray file beside the .vnq.
    linked.SaveLinkedProjectConfig(dv, read.project, " 00:01:02.03", true, true, true);
    EXPECT_EQ(ReadFile(vnq), expected);
    EXPECT_EQ(dir.Listing(), "clip.vnq;");
}

TEST_F(LinkedProjectTest, ReadingDefaults)
{
    const std::string head = "<?xml version=\"1.0\"?>\r\n";
    struct Case {
        const char *name;
        std::string content; // empty: no file
        Read expected;
    };
    // The root name must match exactly ("orvane" is foreign and "<Orvane/>" fails), while elements
    // below it match in any case; only the exact value "Generated" sets the flag.
    const Case cases[] = {
        {"missing file", "", kDefaults},
        {"foreign root",
         head + "<orvane><LinkedProjectConfig><SpecialAVI>Generated</SpecialAVI>"
                "</LinkedProjectConfig></orvane>",
         kDefaults},
        {"not parseable", std::string(5000, 'x'), kDefaults},
        {"no LinkedProjectConfig", head + "<Orvane></Orvane>", {true, "", "", false}},
        {"root as an empty element", head + "<Orvane/>", kDefaults},
        {"no Shift",
         head + "<Orvane><LinkedProjectConfig><ProjectName>P</ProjectName>"
                "<SpecialAVI>Generated</SpecialAVI></LinkedProjectConfig></Orvane>",
         {true, "P", "", true}},
        {"generated in small letters",
         head + "<Orvane><linkedprojectconfig><SPECIALAVI>generated</SPECIALAVI><shift>"
                "-00:00:01.00</shift></linkedprojectconfig></Orvane>",
         {true, "", "-00:00:01.00", false}},
    };
    // Each case starts with no file; HasSpecialAVI must agree with the loader's flag.
    for (const Case &c : cases) {
        ::unlink(vnq.c_str());
        if (!c.content.empty())
            WriteFile(vnq, c.content);
        EXPECT_EQ(Load(dv), c.expected) << c.name;
        EXPECT_EQ(linked.HasSpecialAVI(dv), c.expected.special) << c.name;
    }
    // A folder in the file's place reads as unreadable, and is not written over.
    ::unlink(vnq.c_str());
    ASSERT_EQ(::mkdir(vnq.c_str(), 0755), 0);
    EXPECT_EQ(Load(dv), kDefaults);
    // The save fails quietly; the folder stays a folder.
    linked.SaveLinkedProjectConfig(dv, "P", "", true, false, false);
    struct stat st;
    ASSERT_EQ(::stat(vnq.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(LinkedProjectTest, EmptyDVFileDoesNothing)
{
    // The selected row and the play file both have an empty DVFile, so resolving through the
    // selection still gives no file: nothing is written, TCStart stays 5 and no repaint is asked
    // for.
    host.Records = {{"", stdPAL, 5}};
    host.Selected = 0;
    host.Play = "";
    linked.SaveLinkedProjectConfig("", "P", "", true, false, true);
    linked.SaveProjectNameForFile("", "P");
    linked.SaveShiftForFile("", "-00:00:01.00");
    EXPECT_EQ(Load(""), kDefaults);
    EXPECT_FALSE(linked.HasSpecialAVI(""));
    EXPECT_EQ(host.Records[0].TCStart, 5);
    EXPECT_EQ(host.Repaints, 0);
    EXPECT_EQ(dir.Listing(), "");
}

TEST_F(LinkedProjectTest, WritesKeepWhatTheyDoNotSet)
{
    // Holds a second processing instruction, a root attribute, element names in other cases, free
    // text, an unknown element and a sibling of LinkedProjectConfig.
    WriteFile(vnq, "<?xml version=\"1.0\"?>\r\n"
                   "<?xml-stylesheet type=\"text/xsl\" href=\"v.xsl\"?>\r\n"
                   "<Orvane a=\"1\"><LINKEDPROJECTCONFIG>old text<projectname>Old</projectname>"
                   "<Extra>e</Extra><SpecialAVI>Generated</SpecialAVI><Shift>-00:00:02.00</Shift>"
                   "</LINKEDPROJECTCONFIG><Other/></Orvane>");
    // Only the project name changes; everything else is kept and re-indented, the free text
    // becomes the fixed note, and the declaration gains the encoding.
    linked.SaveProjectNameForFile(dv, "New");
    EXPECT_EQ(ReadFile(vnq), "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n"
                             "<?xml-stylesheet type=\"text/xsl\" href=\"v.xsl\"?>\r\n"
                             "  <Orvane a=\"1\">\r\n"
                             "    <LINKEDPROJECTCONFIG>\r\n"
                             "      Keep this file together with DV avi\r\n"
                             "      <projectname>\r\n"
                             "        New\r\n"
                             "      </projectname>\r\n"
                             "      <Extra>\r\n"
                             "        e\r\n"
                             "      </Extra>\r\n"
                             "      <SpecialAVI>\r\n"
                             "        Generated\r\n"
                             "      </SpecialAVI>\r\n"
                             "      <Shift>\r\n"
                             "        -00:00:02.00\r\n"
                             "      </Shift>\r\n"
                             "    </LINKEDPROJECTCONFIG>\r\n"
                             "    <Other>\r\n"
                             "    </Other>\r\n"
                             "  </Orvane>\r\n");

    // Another root: the whole content is replaced.
    WriteFile(vnq, "<ORVANE><Keep>me</Keep></ORVANE>");
    // "ORVANE" does not match the root name, so the old content goes and a fresh file is written.
    linked.SaveLinkedProjectConfig(dv, "", "-00:00:00.01", false, true, false);
    EXPECT_EQ(Load(dv), (Read{true, "", "-00:00:00.01", false}));
    EXPECT_EQ(ReadFile(vnq).find("Keep>"), std::string::npos);
}

TEST_F(LinkedProjectTest, ProjectNameIsWrittenOnlyWhenItChanges)
{
    // A first save whose name differs from the one below, so the next call must write.
    linked.SaveLinkedProjectConfig(dv, "", "-00:00:01.00", false, true, true);
    linked.SaveProjectNameForFile(dv, "Name");
    ino_t ino = Inode(vnq);
    // An unchanged name is not written, so the inode stays the same.
    linked.SaveProjectNameForFile(dv, "Name");
    EXPECT_EQ(Inode(vnq), ino);
    linked.SaveProjectNameForFile(dv, "Other");
    EXPECT_NE(Inode(vnq), ino);
    EXPECT_EQ(Load(dv), (Read{true, "Other", "-00:00:01.00", true}));
    // Two blanks read back as one, so the same name is written again every time.
    linked.SaveProjectNameForFile(dv, "Two  blanks");
    ino = Inode(vnq);
    // The stored name reads back with one blank, never equals the new one, and so is rewritten
    // each time.
    linked.SaveProjectNameForFile(dv, "Two  blanks");
    EXPECT_NE(Inode(vnq), ino);

    // An empty DVFile means the selected connection's.
    host.Records = {{dir.File("sel.avi"), stdPAL, 0}};
    // Nothing is selected yet, so no sel.vnq appears.
    linked.SaveProjectNameForFile("", "Sel");
    EXPECT_EQ(Inode(dir.File("sel.vnq")), ino_t(0));
    host.Selected = 0;
    linked.SaveProjectNameForFile("", "Sel");
    EXPECT_EQ(Load(dir.File("sel.avi")), (Read{true, "Sel", "", false}));
}

TEST_F(LinkedProjectTest, ShiftOfTheSelectedPlayFile)
{
    const std::string other = dir.File("other.avi");
    // Two rows share dv, so one shift must reach both of them.
    host.Records = {{dv, stdNTSC, 1}, {other, stdNTSC, 2}, {dv, stdNTSC, 3}};
    host.Play = dv;

    // With nothing selected, or with a selection that is not the play file, the shift is ignored:
    // no file, no TCStart change, no repaint.
    linked.SaveShiftForFile("", "-00:00:01.00"); // nothing selected
    host.Selected = 1;                           // selected, but not the play file
    linked.SaveShiftForFile("", "-00:00:01.00");
    EXPECT_EQ(host.Records[0].TCStart, 1);
    EXPECT_EQ(host.Records[1].TCStart, 2);
    EXPECT_EQ(host.Repaints, 0);
    EXPECT_EQ(dir.Listing(), "");

    host.Selected = 0;
    // Unparseable shift text neither writes a file nor changes TCStart.
    linked.SaveShiftForFile("", "not a time");
    EXPECT_EQ(host.Records[0].TCStart, 1);
    EXPECT_EQ(dir.Listing(), "");

    // Both dv rows get -30 × 333667 = -10010010, with one repaint for the call.
    linked.SaveShiftForFile("", "-00:00:01.00");
    EXPECT_EQ(host.Records[0].TCStart, -30 * 333667);
    EXPECT_EQ(host.Records[1].TCStart, 2);
    EXPECT_EQ(host.Records[2].TCStart, -30 * 333667);
    EXPECT_EQ(host.Repaints, 1);
    EXPECT_EQ(Load(dv), (Read{true, "", "-00:00:01.00", false}));

    // A negative shift is not written again; a positive one loses its sign blank on reading
    // and is written again every time, with the same bytes.
    ino_t ino = Inode(vnq);
    linked.SaveShiftForFile("", "-00:00:01.00");
    EXPECT_EQ(Inode(vnq), ino);
    // An explicit DVFile bypasses the selection.
    linked.SaveShiftForFile(dv, " 00:00:01.00");
    const std::string bytes = ReadFile(vnq);
    ino = Inode(vnq);
    linked.SaveShiftForFile(dv, " 00:00:01.00");
    EXPECT_NE(Inode(vnq), ino);
    EXPECT_EQ(ReadFile(vnq), bytes);
}

TEST_F(LinkedProjectTest, FailedWritesSayWhyAndKeepTheOldFile)
{
    std::string why = "stale";
    // Success clears the text left in why.
    EXPECT_TRUE(linked.SaveLinkedProjectConfig(dv, "Old", "", true, false, false, &why));
    EXPECT_EQ(why, "");
    EXPECT_FALSE(linked.SaveLinkedProjectConfig("", "Old", "", true, false, false, &why));
    EXPECT_EQ(why, ""); // no DV file, no file: nothing to say
    const std::string old = ReadFile(vnq);
    {
        // Writes above 100 bytes fail while limit lives; the failed save keeps the old bytes and
        // leaves no stray file.
        test::FileSizeLimit limit(100);
        EXPECT_FALSE(linked.SaveLinkedProjectConfig(dv, "New", "", true, false, true, &why));
    }
    EXPECT_EQ(why, vnq + ": Stream write error");
    EXPECT_EQ(ReadFile(vnq), old);
    EXPECT_EQ(dir.Listing(), "clip.vnq;");

    // An existing file that cannot be read is not replaced.
    WriteFile(vnq, std::string(5000, 'x'));
    EXPECT_FALSE(linked.SaveLinkedProjectConfig(dv, "New", "", true, false, true, &why));
    EXPECT_EQ(why.rfind(vnq + ": ", 0), 0u) << why;
    EXPECT_EQ(ReadFile(vnq), std::string(5000, 'x'));

    // The edits that write hand their failure on, as the status line's text.
    WriteFile(vnq, old);
    std::vector<std::string> said;
    // This constructor hands each failure text of the editing calls to the callback.
    TLinkedProjectFile reporting(host, [&](const std::string &Text) { said.push_back(Text); });
    test::PermissionsEnforced enforced;
    // Makes the folder read-only; if files can still be created there (e.g. as root), the test is
    // skipped.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    if (test::CanCreateIn(dir.Path())) {
        ::chmod(dir.Path().c_str(), 0755);
        GTEST_SKIP() << "permissions are not enforced here";
    }
    reporting.SaveProjectNameForFile(dv, "New");
    // The file still holds "Old" because the save above failed, so this call writes nothing and
    // reports nothing.
    reporting.SaveProjectNameForFile(dv, "Old"); // unchanged: nothing written, nothing said
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(said, std::vector<std::string>{"Linked project file not stored: Cannot create file " +
                                             vnq + ". Permission denied"});
    EXPECT_EQ(ReadFile(vnq), old);
}

TEST_F(LinkedProjectTest, DeepFileStaysReadableAfterASave)
{
    // A file read at near the read limit, its other content nested as deep as a file may be:
    // saved indented as deep as it is, it would be some 70 MB and never read again.
    std::string deep = "<Other>";
    // Nests the rest of the document close to the parser's depth limit.
    for (int i = 1; i < kMaxXMLDepth - 1; ++i)
        deep += "<d>";
    // Fills to 400 bytes under the size limit; the number inside each leaf changes with the
    // length, so no two leaves in a row are alike.
    while (deep.size() < size_t(kMaxXMLDocumentSize) - 400)
        deep += "<e>" + std::to_string(deep.size() % 9973) + "</e>\n";
    WriteFile(vnq, "<Orvane><LinkedProjectConfig><ProjectName>Old</ProjectName>"
                   "</LinkedProjectConfig>" +
                       deep + "</Orvane>");
    // Reads the file again and returns Other unindented, so the comparison does not depend on
    // layout.
    auto other = [&] {
        TECXMLParser parser;
        parser.LoadFromFile(vnq);
        TXMLItem *item = parser.GetRoot()->ItemByPath("Other");
        item->SetFormatted(false);
        return item->GetXML(0);
    };
    const std::string before = other();
    linked.SaveProjectNameForFile(dv, "New");
    // The file stays readable after the save, and Other is unchanged.
    EXPECT_EQ(Load(dv), (Read{true, "New", "", false}));
    EXPECT_EQ(other(), before);
}

} // namespace
} // namespace orvane
