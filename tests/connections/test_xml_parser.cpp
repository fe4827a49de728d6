/*
 * Checks TECXMLParser saving and loading through streams and files. Every save writes the
 * declaration head, an optional stylesheet instruction and the root's XML, between the BeforeSave
 * and OnSaved events; a file save replaces the target only when the whole write succeeds, and
 * keeps its permissions. Loads go through the reader with a size limit and a retry on a long first
 * line, and leave no descriptor open. The tests check exact bytes, the events, the error types and
 * messages, and the limits on size, depth and indentation.
 */
#include "connections/ECXMLParser.h"
#include "xml_test_util.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The head every save begins with, encoding name included.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n";

// Counts the entries of /proc/self/fd, so it works on Linux only; the count includes "." and ".."
// and the descriptor of the open directory, which cancel out because only two counts are compared.
int OpenDescriptors()
{
    int n = 0;
    DIR *dir = ::opendir("/proc/self/fd");
    while (::readdir(dir))
        ++n;
    ::closedir(dir);
    return n;
}

// A document with every construct the writer knows.
void BuildDocument(TECXMLParser &Parser)
{
    TXMLItem *root = Parser.GetRoot();
    root->SetName("Orvane");
    // Characters that must be encoded in an attribute value.
    root->SetParams({"version=1 & <2>"});
    TXMLItem *config = root->ItemByPath("LinkedProjectConfig");
    config->SetText("Keep this file together with DV avi");
    // A CR LF pair, saved as "<br/>", beside characters that need entities.
    config->ItemByPath("ProjectName")->SetText("Tom & Jerry <cut>\r\nsecond line");
    config->ItemByPath("Shift")->SetText("-00:00:01.02");
    // CDATA keeps its blanks, angle brackets and line break raw.
    config->ItemByPath("Data")->SetCData(" raw  <bytes>\r\n ");
    // An element with no content.
    config->ItemByPath("Empty");
}

// The second argument of SaveToStream leaves the stylesheet out. A stylesheet of blanks only
// counts as none, while a leading blank in a real one is written as it is.
// SetCrLfInAsString(false) writes the tree on one line with no final CR LF, though the head keeps
// its own. A refused save writes nothing and raises no OnSaved, so four saves are counted.
TEST(XMLParser, SaveToStreamHead)
{
    TECXMLParser parser;
    parser.GetRoot()->SetName("Orvane");
    int saved = 0;
    parser.OnSaved = [&](TECXMLParser &) { ++saved; };

    TStringStream plain;
    parser.SaveToStream(plain, false);
    EXPECT_EQ(plain.DataString(), kHead + "  <Orvane>\r\n  </Orvane>\r\n");
    EXPECT_EQ(saved, 1);

    parser.SetStyleSheet(" my.xsl");
    TStringStream styled;
    parser.SaveToStream(styled, false);
    EXPECT_EQ(styled.DataString(), kHead +
                                       "<?xml-stylesheet type=\"text/xsl\" href=\" my.xsl\"?>\r\n"
                                       "  <Orvane>\r\n  </Orvane>\r\n");
    TStringStream omitted;
    parser.SaveToStream(omitted, true);
    EXPECT_EQ(omitted.DataString(), plain.DataString());

    parser.SetStyleSheet("  ");
    parser.SetCrLfInAsString(false);
    parser.GetRoot()->ItemByPath("A")->SetText("t");
    TStringStream oneLine;
    parser.SaveToStream(oneLine, false);
    EXPECT_EQ(oneLine.DataString(), kHead + "  <Orvane>  <A>  t  </A>  </Orvane>");

    parser.BeforeSave = [](TECXMLParser &, bool &Allow) { Allow = false; };
    TStringStream refused;
    parser.SaveToStream(refused, false);
    EXPECT_EQ(refused.DataString(), "");
    EXPECT_EQ(saved, 4);
}

// Saving, loading and saving again gives identical bytes, and the listing shows no other file
// beside the two.
TEST(XMLParser, FileRoundTripIsByteIdentical)
{
    TempDir dir;
    TECXMLParser parser;
    BuildDocument(parser);
    parser.SetStyleSheet("view.xsl");
    parser.SaveToFile(dir.File("a.vnq"));
    const std::string first = ReadFile(dir.File("a.vnq"));

    TECXMLParser again;
    again.LoadFromFile(dir.File("a.vnq"));
    EXPECT_EQ(again.StyleSheet(), "view.xsl");
    EXPECT_EQ(again.GetRoot()->ItemByPath("LinkedProjectConfig/ProjectName")->Text(),
              "Tom & Jerry <cut>\r\nsecond line");
    EXPECT_EQ(again.GetRoot()->Params(), TXMLParams{"version=1 & <2>"});
    again.SaveToFile(dir.File("b.vnq"));
    EXPECT_EQ(ReadFile(dir.File("b.vnq")), first);
    EXPECT_EQ(dir.Listing(), "a.vnq;b.vnq;");

    // The stylesheet stays through Clear and is never written into a stylesheet itself.
    again.Clear();
    // After Clear the root has no name and is written as "  </>".
    again.SaveToFile(dir.File("c.xml"));
    EXPECT_EQ(ReadFile(dir.File("c.xml")),
              kHead + "<?xml-stylesheet type=\"text/xsl\" href=\"view.xsl\"?>\r\n  </>\r\n");
    // Files ending in ".xsl", in any letter case, are written without the stylesheet instruction.
    again.SaveToFile(dir.File("d.xsl"));
    again.SaveToFile(dir.File("e.XSL"));
    EXPECT_EQ(ReadFile(dir.File("d.xsl")), kHead + "  </>\r\n");
    EXPECT_EQ(ReadFile(dir.File("e.XSL")), kHead + "  </>\r\n");
}

// A refused save leaves the old file and raises no OnSaved.
TEST(XMLParser, SaveToFileEvents)
{
    TempDir dir;
    const std::string file = dir.File("a.vnq");
    WriteFile(file, "old");
    TECXMLParser parser;
    int saved = 0;
    parser.OnSaved = [&](TECXMLParser &) { ++saved; };
    parser.BeforeSave = [](TECXMLParser &, bool &Allow) { Allow = false; };
    parser.SaveToFile(file);
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(saved, 0);
    parser.BeforeSave = nullptr;
    // A mode other than the default, so that keeping it is visible after the replacement.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    parser.SaveToFile(file);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(dir.Listing(), "a.vnq;");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u); // the replacement keeps the old permissions
}

TEST(XMLParser, RetryWithTheWholeStream)
{
    TempDir dir;
    const std::string longLine = "<a>" + std::string(5000, 'x') + "</a>";
    struct Case {
        const char *name;
        std::string content;
        bool loads;
    };
    const Case cases[] = {
        {"line feed after the first 4096 bytes", "<r>" + longLine + "\n<b/></r>", true},
        {"only line feed as the last byte", "<r>" + longLine + "</r>\n", false},
        {"no line feed at all", "<r>" + longLine + "</r>", false},
        {"exactly 4096 bytes", "<r>" + std::string(4096 - 7, 'y') + "</r>", false},
    };
    for (const Case &c : cases) {
        WriteFile(dir.File("f.xml"), c.content);
        TECXMLParser parser;
        int loaded = 0;
        parser.OnLoaded = [&](TECXMLParser &) { ++loaded; };
        // Counted before each load and compared after it, success or failure.
        const int fds = OpenDescriptors();
        if (c.loads) {
            parser.LoadFromFile(dir.File("f.xml"));
            EXPECT_EQ(parser.GetRoot()->Count(), 2) << c.name;
            EXPECT_EQ(parser.GetRoot()->GetItem(0)->Text().size(), 5000u) << c.name;
            EXPECT_EQ(loaded, 1) << c.name;
        } else {
            try {
                parser.LoadFromFile(dir.File("f.xml"));
                ADD_FAILURE() << c.name;
            } catch (const EParserError &e) {
                EXPECT_STREQ(e.what(), "Line too long on line 1") << c.name;
            }
            EXPECT_EQ(loaded, 0) << c.name;
        }
        EXPECT_EQ(OpenDescriptors(), fds) << c.name;
    }
}

// Shapes that once cost the square of their size, at the size a document may have: each
// must still come out whole and right.
TEST(XMLParser, LargeShapesReadCompletely)
{
    const std::string decl = "<?xml version=\"1.0\" ?>\r\n";
    auto load = [](TECXMLParser &Parser, const std::string &Doc) {
        ASSERT_LE(Doc.size(), size_t(kMaxXMLDocumentSize));
        TStringStream stream(Doc);
        Parser.LoadFromStream(stream);
    };
    // 100,000 attributes in a start tag, closed or never closed (a linked project file cut
    // short): every attribute, in order, with its value.
    constexpr int kAttributes = 100000;
    // Distinct names in base 36 after an "a": 37 gives "a11". Being distinct, no attribute is
    // taken for a repeat.
    auto name = [](int I) {
        std::string n;
        do
            n.insert(n.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[I % 36]);
        while ((I /= 36) != 0);
        return "a" + n;
    };
    std::string tag = "<Orvane";
    for (int i = 0; i < kAttributes; ++i)
        tag += " " + name(i) + "=\"" + std::to_string(i % 7) + "\"";
    // Without its closing '>' the tag still yields every attribute.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "unterminated");
        TECXMLParser parser;
        load(parser, decl + tag + (closed ? "></Orvane>" : ""));
        const TXMLItem *root = parser.GetRoot();
        EXPECT_EQ(root->Name(), "Orvane");
        const TXMLParams &params = root->Params();
        ASSERT_EQ(params.size(), size_t(kAttributes));
        bool inOrder = true;
        for (size_t i = 0; i < params.size(); ++i)
            inOrder = inOrder && params[i] == name(int(i)) + "=" + std::to_string(i % 7);
        EXPECT_TRUE(inOrder);
    }
    {
        // One name throughout a tag: the first value is decoded once more per repeat until
        // nothing changes, the repeats stay as read.
        std::string doc = decl + "<r x=\"&amp;amp;lt;\"";
        for (int i = 0; i < kAttributes; ++i)
            doc += " X";
        TECXMLParser parser;
        load(parser, doc + ">");
        const TXMLParams &params = parser.GetRoot()->Params();
        // One entry per attribute, the bare repeats included.
        ASSERT_EQ(params.size(), size_t(kAttributes) + 1);
        EXPECT_EQ(params[0], "X=<");
        EXPECT_EQ(params[1], "X");
        EXPECT_EQ(params.back(), "X");
    }
    {
        // Many elements at the deepest nesting allowed.
        std::string doc = decl;
        // These kMaxXMLDepth elements are never closed.
        for (int i = 0; i < kMaxXMLDepth; ++i)
            doc += "<d>";
        constexpr int kElements = 60000;
        for (int i = 0; i < kElements; ++i)
            doc += "<e n=\"" + std::to_string(i) + "\"/>\n";
        TECXMLParser parser;
        load(parser, doc);
        const TXMLItem *item = parser.GetRoot();
        // The root is the outermost <d>, so kMaxXMLDepth - 1 steps reach the innermost one, which
        // holds every <e>.
        for (int i = 0; i < kMaxXMLDepth - 1; ++i)
            item = item->GetItem(0);
        ASSERT_EQ(item->Count(), kElements);
        EXPECT_EQ(item->GetItem(kElements - 1)->Params(),
                  TXMLParams{"n=" + std::to_string(kElements - 1)});
    }
    {
        // A long text: runs of blanks shrink to one, entities are decoded once.
        std::string text, expected;
        for (int i = 0; i < 50000; ++i) {
            // Each piece reads as "&lt; x\t ": the four blanks shrink to one and the tab stays.
            text += "&amp;lt;    x\t ";
            expected += "&lt; x\t ";
        }
        // The final tab and blank are trimmed from the end of the text.
        expected.pop_back();
        expected.pop_back();
        TECXMLParser parser;
        load(parser, decl + "<r>" + text + "</r>");
        EXPECT_EQ(parser.GetRoot()->Text(), expected);
    }
    {
        // Line breaks, then a text in pieces between comments: the pieces join with breaks.
        constexpr int kPieces = 60000;
        std::string doc = decl + "<r>", expected;
        for (int i = 0; i < kPieces; ++i) {
            // Each "<br/>" reads as CR LF.
            doc += "<br/>";
            expected += "\r\n";
        }
        doc += "x";
        expected += "x";
        for (int i = 0; i < kPieces; ++i) {
            // An empty comment between pieces joins them with CR LF.
            doc += "<!---->x";
            expected += "\r\nx";
        }
        TECXMLParser parser;
        load(parser, doc + "</r>");
        EXPECT_EQ(parser.GetRoot()->Text(), expected);
    }
}

// Reading starts at the stream's current position, skipping "junk", and the retry for the long
// line starts there too; afterwards the position is at the end of the document.
TEST(XMLParser, RetryStartsWhereTheFirstAttemptStarted)
{
    const std::string doc = "<r><a>" + std::string(5000, 'x') + "</a></r>";
    TStringStream stream("junk" + doc);
    stream.SetPosition(4);
    TECXMLParser parser;
    parser.LoadFromStream(stream);
    EXPECT_EQ(parser.GetRoot()->Name(), "r");
    EXPECT_EQ(parser.GetRoot()->GetItem(0)->Text().size(), 5000u);
    EXPECT_EQ(stream.Position(), int64_t(4 + doc.size()));
}

// A refused Clear changes nothing; an allowed one empties the root, keeps the stylesheet and
// raises OnCleared once.
TEST(XMLParser, ClearEvents)
{
    TECXMLParser parser;
    parser.GetRoot()->SetName("x");
    parser.SetStyleSheet("s");
    int cleared = 0;
    parser.OnCleared = [&](TECXMLParser &) { ++cleared; };
    parser.BeforeClear = [](TECXMLParser &, bool &Allow) { Allow = false; };
    parser.Clear();
    EXPECT_EQ(parser.GetRoot()->Name(), "x");
    EXPECT_EQ(cleared, 0);
    parser.BeforeClear = nullptr;
    parser.Clear();
    EXPECT_EQ(parser.GetRoot()->Name(), "");
    EXPECT_EQ(parser.StyleSheet(), "s");
    EXPECT_EQ(cleared, 1);
}

// A missing file, a directory and a FIFO all fail with EFOpenError, the message naming the path
// for a missing file; a file bigger than kMaxXMLDocumentSize fails with EXMLLimitError.
TEST(XMLParser, UnreadableFiles)
{
    TempDir dir;
    TECXMLParser parser;
    try {
        parser.LoadFromFile(dir.File("missing.vnq"));
        ADD_FAILURE();
    } catch (const EFOpenError &e) {
        EXPECT_EQ(e.what(), "Cannot open file " + dir.File("missing.vnq"));
    }
    EXPECT_THROW(parser.LoadFromFile(dir.Path()), EFOpenError);
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    EXPECT_THROW(parser.LoadFromFile(dir.File("fifo")), EFOpenError); // and does not block

    std::string big = "<r>\r\n";
    // Grown until it passes the limit, then closed.
    while (big.size() <= size_t(kMaxXMLDocumentSize))
        big += "  <a>text</a>\r\n";
    WriteFile(dir.File("big.xml"), big + "</r>");
    EXPECT_THROW(parser.LoadFromFile(dir.File("big.xml")), EXMLLimitError);
}

// A save that fails leaves the old file with its content, no stray file beside it and no OnSaved.
TEST(XMLParser, FailedSavesLeaveTheOldFile)
{
    TempDir dir;
    const std::string file = dir.File("a.vnq");
    WriteFile(file, "old content");
    TECXMLParser parser;
    BuildDocument(parser);
    int saved = 0;
    parser.OnSaved = [&](TECXMLParser &) { ++saved; };
    {
        // Writes beyond 64 bytes fail as on a full disk.
        test::FileSizeLimit limit(64);
        EXPECT_THROW(parser.SaveToFile(file), EWriteError);
    }
    EXPECT_EQ(ReadFile(file), "old content");
    EXPECT_EQ(dir.Listing(), "a.vnq;");
    {
        test::PermissionsEnforced enforced;
        // A read-only directory, so the new file cannot be created in it.
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
        // Where the directory still takes new files, the check cannot be made.
        if (test::CanCreateIn(dir.Path())) {
            ::chmod(dir.Path().c_str(), 0755);
            GTEST_SKIP() << "permissions are not enforced here";
        }
        try {
            parser.SaveToFile(file);
            ADD_FAILURE();
        } catch (const EFCreateError &e) {
            // The message joins the path with the system text for EACCES.
            EXPECT_EQ(e.what(), "Cannot create file " + file + ". " + std::strerror(EACCES));
        }
        ::chmod(dir.Path().c_str(), 0755);
    }
    EXPECT_EQ(ReadFile(file), "old content");
    EXPECT_EQ(saved, 0);
}

// The compact form of a tree: the same for two trees of the same content.
std::string Content(TXMLItem *Root)
{
    // Written unformatted at indent 0 so that layout does not count, then the Formatted flag is
    // put back.
    const bool formatted = Root->Formatted();
    Root->SetFormatted(false);
    std::string xml = Root->GetXML(0);
    Root->SetFormatted(formatted);
    return xml;
}

TEST(XMLParser, DeepDocumentsSaveToWhatReadsAgain)
{
    // Elements with a text at the deepest nesting allowed, read at up to the read limit.
    // Indented as deep as they are, 2,000 of them would save at about 3 MB.
    struct Case {
        int elements;
        bool indented; // saved on lines of their own
    } cases[] = {{1, true}, {2000, true}, {87000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elements);
        TempDir dir;
        const std::string file = dir.File("deep.vnq");
        std::string doc = kHead;
        for (int i = 0; i < kMaxXMLDepth; ++i)
            doc += "<d>";
        for (int i = 0; i < c.elements; ++i)
            doc += "<e>" + std::to_string(i % 10000) + "</e>\n";
        ASSERT_LE(doc.size(), size_t(kMaxXMLDocumentSize));
        WriteFile(file, doc);
        TECXMLParser read;
        read.LoadFromFile(file);
        read.SaveToFile(file);
        const std::string saved = ReadFile(file);
        EXPECT_LE(saved.size(), size_t(kMaxXMLDocumentSize));
        // Lines of nested "<d>" appear only when the save kept indentation.
        EXPECT_EQ(saved.find("\r\n  <d>\r\n    <d>\r\n") != std::string::npos, c.indented);
        // Indentation never grows past kMaxXMLIndent blanks, however deep the element.
        EXPECT_EQ(saved.find(std::string(kMaxXMLIndent + 1, ' ')), std::string::npos);
        TECXMLParser again;
        again.LoadFromFile(file);
        // Layout may differ between the two saves, so the contents are compared in compact form.
        EXPECT_EQ(Content(again.GetRoot()), Content(read.GetRoot()));
    }

    // Too large to read again even without indentation: not saved, the old file stays.
    TempDir dir;
    const std::string file = dir.File("big.vnq");
    WriteFile(file, "old content");
    TECXMLParser parser;
    std::string lines;
    // More than half the limit in bytes is more than a quarter of it in CR LF pairs, and at 5
    // bytes each as "<br/>" the saved text passes the limit by more than a quarter.
    while (lines.size() <= size_t(kMaxXMLDocumentSize) / 2)
        lines += "\r\n";
    parser.GetRoot()->SetName("r");
    parser.GetRoot()->SetText("a" + lines + "b"); // each break saves as "<br/>"
    // The refused save leaves the old content and no other file.
    try {
        parser.SaveToFile(file);
        ADD_FAILURE();
    } catch (const EWriteError &e) {
        EXPECT_NE(std::string(e.what()).find("Document too large to save"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(file), "old content");
    EXPECT_EQ(dir.Listing(), "big.vnq;");
}

// Every write to /dev/full fails, so SaveToStream must throw EWriteError with this message.
TEST(XMLParser, StreamWriteErrorOnAFullDevice)
{
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    TFileStream full(fd);
    TECXMLParser parser;
    try {
        parser.SaveToStream(full, false);
        ADD_FAILURE();
    } catch (const EWriteError &e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
}

} // namespace
} // namespace orvane
