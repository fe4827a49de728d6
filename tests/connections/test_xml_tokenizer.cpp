/*
 * Checks that the XML tokenizer turns a stream into (kind, text) tokens, and pins the exact text
 * of each kind, including how blanks and line breaks fold. The tokenizer fills a buffer from the
 * stream and cuts each fill at a line feed. Most tests check that rule: how long a line may be,
 * how a text or tag behaves across the cut, and which line an error names. Other tests cover the
 * large tokenizer, which buffers the whole stream, where the stream is left when a tokenizer is
 * destroyed, and read errors passing through unchanged.
 */
#include "connections/ECXMLTokenizer.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace orvane {
namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

// The constructor already stands on the first token, so each loop reads the current kind and text
// before it advances; tkEnd itself is never stored.
template <class Tokenizer = TXMLTokenizer> Tokens Tokenize(const std::string &Input)
{
    TStringStream stream(Input);
    Tokenizer tokenizer(stream);
    Tokens tokens;
    while (tokenizer.TokenKind() != tkEnd) {
        tokens.emplace_back(tokenizer.TokenKind(), tokenizer.TokenString());
        tokenizer.NextToken();
    }
    // At the end the text must be empty, so a stale token text after the last token would fail
    // every table case.
    EXPECT_EQ(tokenizer.TokenString(), "");
    return tokens;
}

struct TokenCase {
    const char *name;
    std::string input;
    Tokens expected;
};

TEST(XMLTokenizer, TokenKindsAndTexts)
{
    using namespace std::string_literals;
    // A comment ends at its first '>', not at "-->". Inside a text, CR LF is deleted, but CR LF
    // followed by indentation becomes one blank. A lone CR or LF and tabs are kept, while runs of
    // spaces shrink to one. A zero byte acts as the end of the data.
    const TokenCase cases[] = {
        {"empty stream", "", {}},
        {"blanks only", " \r\n\t ", {}},
        {"instructions in any case",
         "<?xml version=\"1.0\"?><?XML v?><?xml-stylesheet href=\"a.xsl\"?>",
         {{tkXMLInstruction, "<?xml version=\"1.0\"?>"},
          {tkXMLInstruction, "<?XML v?>"},
          {tkXMLInstruction, "<?xml-stylesheet href=\"a.xsl\"?>"}}},
        {"other instructions and doctypes are start tags",
         "<?php x?><!DOCTYPE a>",
         {{tkStartTag, "<?php x?>"}, {tkStartTag, "<!DOCTYPE a>"}}},
        {"comment ends at its first >",
         "<!-- a > b -->",
         {{tkComment, "<!-- a >"}, {tkText, "b -->"}}},
        {"empty comment", "<!-->", {{tkComment, "<!-->"}}},
        {"cdata runs to ]]> and keeps its bytes",
         "<![CDATA[a > b\r\n  c]]>x",
         {{tkCData, "<![CDATA[a > b\r\n  c]]>"}, {tkText, "x"}}},
        {"cdata in small letters", "<![cdata[x]]>", {{tkCData, "<![cdata[x]]>"}}},
        {"tags",
         "<a><a x=\"1\"></a><br/><e x=\"1\"/></>",
         {{tkStartTag, "<a>"},
          {tkStartTag, "<a x=\"1\">"},
          {tkEndTag, "</a>"},
          {tkEmptyTag, "<br/>"},
          {tkEmptyTag, "<e x=\"1\"/>"},
          {tkEmptyTag, "</>"}}},
        {"CR LF inside a text is deleted", "a\r\nb  <", {{tkText, "ab"}, {tkStartTag, "<"}}},
        {"CR LF with indentation becomes one blank", "a\r\n  b", {{tkText, "a b"}}},
        {"LF CR is deleted too", "a\n\rb", {{tkText, "ab"}}},
        {"lone breaks and tabs stay", "a\nb\rc\t\td", {{tkText, "a\nb\rc\t\td"}}},
        {"runs of blanks shrink", "a     b", {{tkText, "a b"}}},
        {"a tag over two lines", "<a\r\n    x=\"1\"\r\n  >", {{tkStartTag, "<a x=\"1\" >"}}},
        {"a zero byte ends the tokens", "<a>\0<b>"s, {{tkStartTag, "<a>"}}},
        {"a zero byte ends a text", "ab\0c<b>"s, {{tkText, "ab"}}},
        {"an unclosed tag at the end of the data",
         "<a>x<b",
         {{tkStartTag, "<a>"}, {tkText, "x"}, {tkStartTag, "<b"}}},
        {"bytes above 127 are text", "\xE0\xFF <a>", {{tkText, "\xE0\xFF"}, {tkStartTag, "<a>"}}},
    };
    // Each row is labelled by its name, so a failure shows which rule broke.
    for (const TokenCase &c : cases)
        EXPECT_EQ(Tokenize(c.input), c.expected) << c.name;
}

TEST(XMLTokenizer, LineFeedsBetweenTokensCountForErrors)
{
    // Three line feeds before the long line, one of them inside a text, which is not counted.
    const std::string input = "\n\n<a>x\ny\n" + std::string(5000, 'x');
    TStringStream stream(input);
    try {
        TXMLTokenizer tokenizer(stream);
        while (tokenizer.NextToken() != tkEnd) {
        }
        FAIL() << "no error";
    } catch (const EParserError &e) {
        EXPECT_STREQ(e.what(), "Line too long on line 4");
    }
}

// Here 3 + 4088 + 4 = 4095 bytes fit in one fill because the fill reaches the end of the data.
TEST(XMLTokenizer, BufferLimitWithoutLineFeed)
{
    // 4095 bytes are read in one fill to the end; 4096 fill the buffer and need a line feed.
    const std::string body4095 = "<a>" + std::string(4095 - 7, 'x') + "</a>";
    ASSERT_EQ(body4095.size(), 4095u);
    const Tokens tokens = Tokenize(body4095);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].second.size(), 4088u);

    // Each input errors in the constructor's first fill. The first is 4096 bytes with no line
    // feed, the second is 10000 bytes, and the third has only lone CRs, which do not count as line
    // feeds.
    for (const std::string &input :
         {body4095 + " ", std::string(10000, 'x'), "<a>" + std::string(5000, 'x') + "\r\r</a>"}) {
        TStringStream stream(input);
        try {
            TXMLTokenizer tokenizer(stream);
            FAIL() << "no error for " << input.size() << " bytes";
        } catch (const EParserError &e) {
            EXPECT_STREQ(e.what(), "Line too long on line 1");
        }
    }
}

// The CR LF after each end tag gives no token, because the expected list holds only tags and
// texts. The text's letter cycles a to z, so a token taken from the wrong line would not match.
TEST(XMLTokenizer, LongDocumentsAreReadLineByLine)
{
    // Lines of 100 bytes: many refills; no token is lost or split.
    std::string input;
    Tokens expected;
    for (int i = 0; i < 200; ++i) {
        const std::string text = std::string(90, char('a' + i % 26));
        input += "<e>" + text + "</e>\r\n";
        expected.push_back({tkStartTag, "<e>"});
        expected.push_back({tkText, text});
        expected.push_back({tkEndTag, "</e>"});
    }
    EXPECT_EQ(Tokenize(input), expected);
}

// The 5009 bytes exceed one fill, so the first fill is cut after the CR LF. The text then arrives
// as two tokens, and that CR LF, which a text would otherwise delete, is simply the boundary.
TEST(XMLTokenizer, TextAcrossTheCutComesInTwoPieces)
{
    const std::string input =
        "<a>" + std::string(3000, 'x') + "\r\n" + std::string(2000, 'y') + "</a>";
    const Tokens tokens = Tokenize(input);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_TRUE(tokens[1] == (std::pair<int, std::string>{tkText, std::string(3000, 'x')}));
    EXPECT_TRUE(tokens[2] == (std::pair<int, std::string>{tkText, std::string(2000, 'y')}));
}

// The normal tokenizer errors rather than return half a tag. The large tokenizer keeps the tag's
// lone line feed as it is.
TEST(XMLTokenizer, TagAcrossTheCutIsAnErrorNotGarbage)
{
    // The last line feed of the first fill lies inside a tag.
    const std::string input = "<r>\n" + std::string(4000, 'x') + "\n<b\nc=\"1\">" +
                              std::string(200, 'y') + "</r>\r\n\r\n";
    TStringStream stream(input);
    EXPECT_THROW(
        {
            TXMLTokenizer tokenizer(stream);
            while (tokenizer.NextToken() != tkEnd) {
            }
        },
        EParserError);
    // The whole-stream buffer holds it in one piece.
    const Tokens tokens = Tokenize<TXMLLargeTokenizer>(input);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[2].second, "<b\nc=\"1\">");
}

// From the start, 6000 bytes without a line feed fill its buffer and error. From offset 10, the
// 5990 bytes do not fill it. With 6001 bytes, the trailing line feed lies past the full buffer and
// still errors.
TEST(XMLTokenizer, LargeTokenizerNeedsOneLineFeedOnlyFromTheStart)
{
    // Lines of 3000 bytes; the text is cut at the line feed like any text at a cut.
    const std::string oneBreak = std::string(3000, 'x') + "\n" + std::string(3000, 'y');
    const Tokens tokens = Tokenize<TXMLLargeTokenizer>(oneBreak);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_TRUE(tokens[0].second == std::string(3000, 'x'));
    EXPECT_TRUE(tokens[1].second == std::string(3000, 'y'));

    const std::string noBreak(6000, 'x');
    TStringStream from0(noBreak);
    EXPECT_THROW(TXMLLargeTokenizer t(from0), EParserError);
    // Started later, its buffer is never full.
    TStringStream later(noBreak);
    later.SetPosition(10);
    EXPECT_EQ(TXMLLargeTokenizer(later).TokenString().size(), 5990u);
    // Its only line feed as the very last byte is not looked at.
    TStringStream lastByte(noBreak + "\n");
    EXPECT_THROW(TXMLLargeTokenizer t(lastByte), EParserError);

    TStringStream empty("");
    EXPECT_EQ(TXMLLargeTokenizer(empty).TokenKind(), tkEnd);
}

// On destruction the stream is left at the current token's start. That is offset 4 for "<a>" after
// the blanks and offset 9 for "<b>". Once the tokens are exhausted it is left at the end, offset
// 12.
TEST(XMLTokenizer, DestroyLeavesTheStreamAtTheCurrentToken)
{
    TStringStream stream("xx  <a>  <b>");
    stream.SetPosition(2);
    {
        TXMLTokenizer tokenizer(stream);
        EXPECT_EQ(tokenizer.TokenString(), "<a>");
    }
    EXPECT_EQ(stream.Position(), 4);
    {
        TXMLTokenizer tokenizer(stream);
        tokenizer.NextToken();
        EXPECT_EQ(tokenizer.TokenString(), "<b>");
    }
    EXPECT_EQ(stream.Position(), 9);
    {
        TXMLTokenizer tokenizer(stream);
        while (tokenizer.NextToken() != tkEnd) {
        }
    }
    EXPECT_EQ(stream.Position(), 12);
}

class FailingStream : public TStringStream {
public:
    using TStringStream::TStringStream;
    // Every read throws, so the first fill in the constructor fails.
    size_t Read(void *, size_t) override { throw EReadError("Stream read error"); }
};

TEST(XMLTokenizer, ReadErrorsPropagate)
{
    FailingStream stream("<a>");
    // The read error reaches the caller as EReadError and is not turned into a parser error.
    EXPECT_THROW(TXMLTokenizer t(stream), EReadError);
}

} // namespace
} // namespace orvane
