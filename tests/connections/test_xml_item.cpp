/*
 * Checks the XML text helpers and the TXMLItem tree of TECXMLParser. The free functions escape and
 * unescape text and take the name, CDATA and attributes out of one raw token. The tree tests check
 * which edits raise the parser's XMLItemChanged, how bad indexes fail, how ItemByPath finds or
 * creates items and what GetXML writes. LoadFromString runs the reader over the root, replacing
 * its content with notifications off, the depth limit enforced and the BeforeLoad and OnLoaded
 * events around it.
 */
#include "connections/ECXMLParser.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvane {
namespace {

// Encoding turns &, <, > and " into entities and a CR LF pair into <br/>; a lone CR or LF and
// apostrophes are left alone. Each case also decodes back to its text, so an "&amp;" already in
// the text comes back as written.
TEST(XMLEscapes, EncodeAndDecode)
{
    struct Case {
        std::string text, encoded;
    };
    const Case cases[] = {
        {"a & b < c > d \"e\"", "a &amp; b &lt; c &gt; d &quot;e&quot;"},
        {"line\r\nbreak", "line<br/>break"},
        {"lone\rcr\nlf 'apos'", "lone\rcr\nlf 'apos'"},
        {"&amp;", "&amp;amp;"},
        {"&lt;br/&gt;", "&amp;lt;br/&amp;gt;"},
        {"<br/>", "&lt;br/&gt;"},
        {"\xE0\xFF", "\xE0\xFF"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeXMLText(c.text), c.encoded) << c.text;
        EXPECT_EQ(DecodeXMLText(c.encoded), c.text) << c.encoded;
    }
    // Exact matches only; no other entity is known.
    EXPECT_EQ(DecodeXMLText("&LT;&apos;&#65;&amp;gt;"), "&LT;&apos;&#65;&gt;");
}

// The name runs from after '<' up to a blank or '>'; a tab does not end it, and a '/' ends it only
// before '>'. A closing tag has no name, and a token without '>' loses its last character: "<abc"
// gives "ab".
TEST(XMLTokenParts, TagNamesAndCData)
{
    const std::pair<const char *, const char *> names[] = {
        {"<a>", "a"},       {"<a x=\"1\">", "a"}, {"<br/>", "br"},       {"</a>", ""},
        {"<a\tb>", "a\tb"}, {"<a/b c>", "a/b"},   {"<?xml v?>", "?xml"}, {"<", ""},
        {"<abc", "ab"},
    };
    for (const auto &[token, name] : names)
        EXPECT_EQ(GetTagName(token), name) << token;
    // CDATA runs to the last "]]>", or to the end when there is none.
    EXPECT_EQ(GetCDataText("<![CDATA[a]]>b]]>"), "a]]>b");
    EXPECT_EQ(GetCDataText("<![CDATA[]]>"), "");
    EXPECT_EQ(GetCDataText("<![CDATA[ab"), "ab");
}

// Attributes are read only after a blank, and each is stored as "name=value" with its quotes
// removed, blanks trimmed and entities decoded. Names are compared without letter case: a repeat
// renames the first entry to its own spelling and decodes that value once more, while the repeat
// itself is kept as read, quotes included.
TEST(XMLTokenParts, TagParams)
{
    struct Case {
        const char *token;
        TXMLParams params;
    };
    const Case cases[] = {
        {"<a>", {}},
        {"<a\tx=\"1\">", {}}, // no blank: no attributes
        {"<a x=\"1\" y=\"two words\">", {"x=1", "y=two words"}},
        {"<a x=\"1\"/>", {"x=1"}},
        {"<a x=\" &lt;&amp;&quot; \" >", {"x=<&\""}},
        {"<a x=\"v\" X=\"w\">", {"X=v", "X=\"w\""}}, // the first entry twice, the second as read
        {"<a x=\"&amp;lt;\" x=\"2\">", {"x=<", "x=\"2\""}},
        {"<a x=abc>", {"x=abc"}},
        {"<a x=\"\">", {"x="}},
        {"<a flag x=\"1\">", {"flag=", "x=1"}},
    };
    for (const Case &c : cases) {
        // The stale entry shows that ParseTagParams empties the list before filling it.
        TXMLParams params{"stale=1"};
        ParseTagParams(c.token, params);
        EXPECT_EQ(params, c.params) << c.token;
    }
}

// Records, in order, every item for which the parser raises XMLItemChanged; root comes after
// parser because it is bound to the parser's root on construction.
class TreeTest : public ::testing::Test {
protected:
    TreeTest()
    {
        parser.XMLItemChanged = [this](TECXMLParser &, TXMLItem &item) {
            changed.push_back(&item);
        };
    }
    TECXMLParser parser;
    TXMLItem &root = *parser.GetRoot();
    std::vector<TXMLItem *> changed;
};

// New notifies the new item's parent, and SetName, SetText and SetParams notify the item itself;
// SetCData, editing Params() in place, Move, SetFormatted and SetParent raise nothing.
TEST_F(TreeTest, OperationsAndTheirNotifications)
{
    TXMLItem *a = root.New();
    EXPECT_EQ(changed, std::vector<TXMLItem *>{&root});
    EXPECT_EQ(a->Parent(), &root);
    EXPECT_EQ(a->Parser(), &parser);
    a->SetName("A");
    a->SetText("t");
    a->SetParams({"x=1"});
    EXPECT_EQ(changed, (std::vector<TXMLItem *>{&root, a, a, a}));
    changed.clear();

    TXMLItem *b = root.New();
    b->SetName("B");
    TXMLItem *c = root.New();
    c->SetName("SHIFT");
    changed.clear();
    a->SetCData("c");
    a->Params().push_back("y=2");
    root.Move(c, 0);
    a->SetFormatted(false);
    // SetParent takes b out of root's list, leaving c and a there.
    b->SetParent(a);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(root.Count(), 2);
    EXPECT_EQ(root.GetItem(0), c);
    EXPECT_EQ(root.IndexOf(a), 1);
    EXPECT_EQ(root.IndexOf(b), -1);
    EXPECT_EQ(a->GetItem(0), b);
    // The root has no name, so the path starts with "/".
    EXPECT_EQ(b->FullName(), "/A/B");
    b->SetParent(a); // the same parent: still listed once
    EXPECT_EQ(a->Count(), 1);
    // a cannot become a child of its own child.
    EXPECT_THROW(a->SetParent(b), std::invalid_argument);

    // IndexOfName ignores letter case and searches from a start index; a start past the end finds
    // nothing rather than failing.
    EXPECT_EQ(root.IndexOfName("Shift"), 0);
    EXPECT_EQ(root.IndexOfName("shift", 1), -1);
    EXPECT_EQ(root.IndexOfName("a", 5), -1);

    // Delete notifies the parent, as New does.
    root.Delete(0);
    EXPECT_EQ(changed, std::vector<TXMLItem *>{&root});
    EXPECT_EQ(root.Count(), 1);

    changed.clear();
    // Clear empties the name, text, CDATA, attributes and children without notifying.
    a->Clear();
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(a->Name(), "");
    EXPECT_EQ(a->Text(), "");
    EXPECT_EQ(a->CData(), "");
    EXPECT_TRUE(a->Params().empty());
    EXPECT_EQ(a->Count(), 0);
    EXPECT_FALSE(a->Formatted()); // kept by Clear
}

// An index out of range throws EListError naming the index and leaves the list as it was; moving
// an item that is not in the list reports it as -1. A negative start to IndexOfName fails, unlike
// a start past the end.
TEST_F(TreeTest, IndexErrorsChangeNothing)
{
    TXMLItem *a = root.New();
    // An item outside the tree, for the Move case.
    TXMLItem other;
    struct Case {
        std::function<void()> call;
        const char *message;
    };
    const Case cases[] = {
        {[&] { root.Delete(1); }, "List index out of bounds (1)"},
        {[&] { root.Delete(-1); }, "List index out of bounds (-1)"},
        {[&] { root.GetItem(1); }, "List index out of bounds (1)"},
        {[&] { root.Move(a, 1); }, "List index out of bounds (1)"},
        {[&] { root.Move(&other, 0); }, "List index out of bounds (-1)"},
        {[&] { root.IndexOfName("a", -2); }, "List index out of bounds (-2)"},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EListError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(root.Count(), 1);
        EXPECT_EQ(root.GetItem(0), a);
    }
}

// ItemByPath creates every missing segment, compares names without letter case and ignores a
// trailing "/". A path starting with "/" is taken from the root, whatever the root is named. Only
// A, B and C are ever created, as the count of 1 and the index of C show.
TEST_F(TreeTest, ItemByPath)
{
    root.SetName("Whatever");
    // An empty path neither finds nor creates anything.
    EXPECT_EQ(root.ItemByPath(""), nullptr);
    TXMLItem *b = root.ItemByPath("A/B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name(), "B");
    EXPECT_EQ(b->Parent()->Name(), "A");
    EXPECT_EQ(root.ItemByPath("a/b"), b); // letter case is not compared
    EXPECT_EQ(root.ItemByPath("a/b/"), b);
    EXPECT_EQ(root.ItemByPath("/Orvane/A/B"), b); // the first segment stands for the root
    // "/x" alone names the root, even when asked from B.
    EXPECT_EQ(b->ItemByPath("/x"), &root);
    EXPECT_EQ(b->ItemByPath("/x/A"), b->Parent());
    EXPECT_EQ(b->Parent()->ItemByPath("B//A"), &root); // a rest with "/" restarts at the root
    EXPECT_EQ(root.Count(), 1);
    // C is created under A, after B.
    TXMLItem *c = root.ItemByPath("A/C");
    EXPECT_EQ(b->Parent()->IndexOf(c), 1); // appended after the existing ones
}

// Deleting an item detaches it from its parent's list, so the count drops from 2 to 1.
TEST_F(TreeTest, DeletingAnItemTakesItOutOfItsParent)
{
    TXMLItem *a = root.New();
    root.New();
    delete a;
    EXPECT_EQ(root.Count(), 1);
}

// The tree of a linked project file.
void BuildLinkedTree(TXMLItem &Root)
{
    Root.SetName("Orvane");
    TXMLItem *config = Root.ItemByPath("LinkedProjectConfig");
    config->SetText("Keep");
    config->ItemByPath("ProjectName");
    config->ItemByPath("Shift")->SetText("-00:00:01.02");
}

// Formatted, each tag and each text sits on its own CR LF-ended line, indented two blanks per
// level from the given base of 2; an element without children still gets its end tag on a separate
// line.
TEST_F(TreeTest, WriterLayout)
{
    BuildLinkedTree(root);
    EXPECT_EQ(root.GetXML(2), "  <Orvane>\r\n"
                              "    <LinkedProjectConfig>\r\n"
                              "      Keep\r\n"
                              "      <ProjectName>\r\n"
                              "      </ProjectName>\r\n"
                              "      <Shift>\r\n"
                              "        -00:00:01.02\r\n"
                              "      </Shift>\r\n"
                              "    </LinkedProjectConfig>\r\n"
                              "  </Orvane>\r\n");
    // Unformatted, the same pieces follow one another, each after two blanks, with no line ends at
    // all.
    root.SetFormatted(false);
    EXPECT_EQ(root.GetXML(2), "  <Orvane>  <LinkedProjectConfig>  Keep  <ProjectName>  "
                              "</ProjectName>  <Shift>  -00:00:01.02  </Shift>  "
                              "</LinkedProjectConfig>  </Orvane>");

    // A lone item with every part: the attribute's quote is encoded, the text is written as stored
    // after the indent, and the CDATA is closed by "]]>" straight after its own "]]".
    TXMLItem all;
    all.SetName("e");
    all.SetParams({"x=a\"b", "y="});
    all.SetText("  t  ");
    all.SetCData("c]]");
    EXPECT_EQ(all.GetXML(0),
              "<e x=\"a&quot;b\" y=\"\">\r\n    t  \r\n  <![CDATA[c]]]]>\r\n</e>\r\n");
}

// A nameless item is written as just "</>"; reading that back gives a nameless root holding one
// nameless child.
TEST_F(TreeTest, NamelessItemRoundTrip)
{
    TXMLItem nameless;
    EXPECT_EQ(nameless.GetXML(0), "</>\r\n");
    root.LoadFromString("</>");
    EXPECT_EQ(root.Name(), "");
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(root.GetItem(0)->Name(), "");
}

// The first element becomes the root itself, and text and CDATA before it are given to it; the
// declaration and comments make no items, and everything after the root element closes is dropped.
// Entities are decoded once, text pieces split by a comment are joined with CR LF and blanks
// around text are trimmed. The stale child is gone: loading replaces the content.
TEST_F(TreeTest, ReaderBuildsTheTree)
{
    root.New()->SetName("stale");
    changed.clear();
    root.LoadFromString("<?xml version=\"1.0\"?>\r\n"
                        "<!-- c -->pre<![CDATA[ x  y ]]><Root a=\"1\">\r\n"
                        "  <E b=\"&lt;\"/>\r\n"
                        "  <S>\r\n"
                        "    one &amp;lt;<!-- split -->two &amp;\r\n"
                        "    <Deep>x</Deep>\r\n"
                        "  </S>\r\n"
                        "</Root>\r\n"
                        "after<late/></extra><![CDATA[z]]>\r\n");
    EXPECT_TRUE(changed.empty()); // notification is off while reading
    EXPECT_EQ(root.Name(), "Root");
    EXPECT_EQ(root.Params(), TXMLParams{"a=1"});
    EXPECT_EQ(root.Text(), "pre");
    EXPECT_EQ(root.CData(), " x  y ");
    ASSERT_EQ(root.Count(), 2);
    EXPECT_EQ(root.GetItem(0)->Name(), "E");
    EXPECT_EQ(root.GetItem(0)->Params(), TXMLParams{"b=<"});
    TXMLItem *s = root.GetItem(1);
    EXPECT_EQ(s->Text(), "one &lt;\r\ntwo &");
    ASSERT_EQ(s->Count(), 1);
    EXPECT_EQ(s->GetItem(0)->Text(), "x");
    // The root now has a name, so the path has no leading "/".
    EXPECT_EQ(s->GetItem(0)->FullName(), "Root/S/Deep");
    // XML instructions are not items and the event is back on.
    root.SetText("x");
    EXPECT_EQ(changed.size(), 1u);
}

// A lone element does not become the root: the root stays nameless and holds it as a child. A
// stray end tag first ends reading with nothing kept, and runs of blanks in text shrink to one
// with both ends trimmed.
TEST_F(TreeTest, ReaderEdgeDocuments)
{
    root.LoadFromString("<only a=\"1\"/>");
    EXPECT_EQ(root.Name(), "");
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(root.GetItem(0)->Params(), TXMLParams{"a=1"});

    root.LoadFromString("</x><a>t</a>");
    EXPECT_EQ(root.Name(), "");
    EXPECT_EQ(root.Count(), 0);

    root.LoadFromString("  text   with  blanks \r\n  <a/>");
    EXPECT_EQ(root.Text(), "text with blanks");
}

// CR LF pairs in text are saved as "<br/>" and read back as CR LF, not as child elements, so a
// second save gives the same bytes.
TEST_F(TreeTest, LineBreaksSurviveWriteAndRead)
{
    root.SetName("R");
    root.ItemByPath("T")->SetText("\r\nfirst\r\n\r\nsecond\r\n");
    const std::string once = root.GetXML(2);
    EXPECT_NE(once.find("<br/>first<br/><br/>second<br/>"), std::string::npos);
    root.LoadFromString(once);
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(root.GetItem(0)->Text(), "\r\nfirst\r\n\r\nsecond\r\n");
    EXPECT_EQ(root.GetItem(0)->Count(), 0);
    EXPECT_EQ(root.GetXML(2), once);
}

// A document without a stylesheet instruction keeps the old stylesheet. The instruction's name and
// href are matched without letter case and the value is kept as written; one without href clears
// the stylesheet.
TEST_F(TreeTest, StyleSheetInstruction)
{
    parser.SetStyleSheet("old.xsl");
    root.LoadFromString("<a/>");
    EXPECT_EQ(parser.StyleSheet(), "old.xsl");
    root.LoadFromString("<?XML-Stylesheet type=\"text/xsl\" Href=\"My.xsl\"?><a/>");
    EXPECT_EQ(parser.StyleSheet(), "My.xsl");
    root.LoadFromString("<?xml-stylesheet type=\"text/xsl\"?><a/>");
    EXPECT_EQ(parser.StyleSheet(), "");
}

// nested(d) opens d + 1 elements around a leaf, so nested(kMaxXMLDepth - 1) puts kMaxXMLDepth
// levels of <e> around it and loads, while one level more throws EXMLLimitError.
TEST_F(TreeTest, DepthLimit)
{
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i <= depth; ++i)
            s += "<e>";
        return s + "<leaf/>";
    };
    root.LoadFromString(nested(kMaxXMLDepth - 1));
    EXPECT_THROW(root.LoadFromString(nested(kMaxXMLDepth)), EXMLLimitError);
}

// A BeforeLoad that refuses leaves the tree unchanged and OnLoaded silent. The 5000-character line
// with nothing after it fails with EParserError; what was read until then stays, and notifications
// come back on. OnLoaded fires once, for the load that succeeds.
TEST_F(TreeTest, LoadEvents)
{
    int loaded = 0;
    parser.OnLoaded = [&](TECXMLParser &) { ++loaded; };
    parser.BeforeLoad = [](TECXMLParser &, bool &Allow) { Allow = false; };
    root.SetName("kept");
    root.LoadFromString("<a/>");
    EXPECT_EQ(root.Name(), "kept");
    EXPECT_EQ(loaded, 0);

    parser.BeforeLoad = nullptr;
    EXPECT_THROW(root.LoadFromString("<a>\n" + std::string(5000, 'x')), EParserError);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(root.Name(), "a"); // what was read before the failure
    changed.clear();
    root.SetName("n"); // the change event is restored after a failure
    EXPECT_EQ(changed.size(), 1u);
    root.LoadFromString("<a/>");
    EXPECT_EQ(loaded, 1);
}

} // namespace
} // namespace orvane
