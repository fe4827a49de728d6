#include "connections/ECXMLTokenizer.h"

#include "platform/logging/log.h"
#include "platform/logging/on_unwind.h"

#include <cstring>
#include <exception>

namespace orvane {

namespace {

bool StartsWithNoCase(const uint8_t *Text, size_t Length, const char *Prefix)
{
    const size_t n = std::strlen(Prefix);
    if (Length < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        uint8_t a = Text[i], b = uint8_t(Prefix[i]);
        if (a >= 'a' && a <= 'z')
            a = uint8_t(a - 32);
        if (b >= 'a' && b <= 'z')
            b = uint8_t(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

bool EndsWith(const uint8_t *Text, size_t Length, const char *Suffix)
{
    const size_t n = std::strlen(Suffix);
    return Length >= n && std::memcmp(Text + Length - n, Suffix, n) == 0;
}

void ReplaceAll(std::string &S, const std::string &From, const std::string &To)
{
    std::string out;
    size_t start = 0;
    for (size_t at; (at = S.find(From, start)) != std::string::npos; start = at + From.size())
        out.append(S, start, at - start).append(To);
    if (start == 0)
        return;
    out.append(S, start, std::string::npos);
    S.swap(out);
}

} // namespace

TXMLTokenizer::TXMLTokenizer(TStream &Stream) : FStream(Stream)
{
    Init(kBufferSize);
}

TXMLTokenizer::TXMLTokenizer(TStream &Stream, TLarge) : FStream(Stream)
{
    const int64_t size = Stream.Size();
    if (size > kMaxXMLDocumentSize)
        throw EXMLLimitError("Document too large");
    Init(size_t(size < 0 ? 0 : size));
}

void TXMLTokenizer::Init(size_t BufferSize)
{
    FBuffer.assign(BufferSize + 1, 0);
    FBufferEnd = BufferSize;
    // The destructor does not run for a constructor that fails: put the stream back here.
    logging::OnUnwind restore([this]() noexcept { RestoreStream(); });
    NextToken();
}

TXMLTokenizer::~TXMLTokenizer()
{
    RestoreStream();
}

void TXMLTokenizer::RestoreStream() noexcept
{
    if (FBuffer.empty())
        return;
    try {
        FStream.Seek(-int64_t(FDataEnd - FTokenStart), TSeekOrigin::soCurrent);
    } catch (const std::exception &) {
        logging::CurrentException(logging::Category("xml"), "putting the stream back");
    }
    FBuffer.clear();
}

void TXMLTokenizer::Error(const std::string &Message) const
{
    throw EParserError(Message + " on line " + std::to_string(FLineNo));
}

void TXMLTokenizer::PlaceSentinel(size_t At)
{
    FScanEnd = At;
    FSavedByte = FBuffer[At];
    FBuffer[At] = 0;
}

void TXMLTokenizer::ReadBuffer()
{
    FBuffer[FScanEnd] = FSavedByte;
    const size_t kept = FDataEnd - FScanPos;
    if (kept != 0 && FScanPos != 0)
        std::memmove(FBuffer.data(), FBuffer.data() + FScanPos, kept);
    FDataEnd = kept;
    // Refills happen only between tokens; the token about to start is at the front now.
    FTokenStart = 0;
    FScanPos = 0;
    FCut = false;
    // Consistent before the read, which may throw.
    PlaceSentinel(FDataEnd);
    if (FDataEnd < FBufferEnd) {
        const size_t room = FBufferEnd - FDataEnd;
        const size_t got = FStream.Read(FBuffer.data() + FDataEnd, room);
        FDataEnd += got < room ? got : room;
    }
    size_t end = FDataEnd;
    if (FBufferEnd != 0 && FDataEnd == FBufferEnd) {
        // A full buffer is tokenized up to its last whole line only; the first and the last
        // byte are not looked at.
        size_t lf = 0;
        for (size_t i = FBufferEnd >= 2 ? FBufferEnd - 2 : 0; i >= 1; --i) {
            if (FBuffer[i] == 10) {
                lf = i;
                break;
            }
        }
        if (lf == 0) {
            PlaceSentinel(FDataEnd);
            Error("Line too long");
        }
        end = lf + 1;
        FCut = true;
    }
    PlaceSentinel(end);
}

void TXMLTokenizer::SkipBlanks()
{
    for (;;) {
        const uint8_t c = FBuffer[FScanPos];
        if (c == 0) {
            ReadBuffer();
            if (FBuffer[FScanPos] == 0)
                return;
        } else if (c == 10) {
            ++FLineNo;
            ++FScanPos;
        } else if (c <= 32) {
            ++FScanPos;
        } else {
            return;
        }
    }
}

bool TXMLTokenizer::CollectToGreater()
{
    size_t p = FScanPos;
    while (FBuffer[p] != '>' && FBuffer[p] != 0)
        ++p;
    if (FBuffer[p] == 0) {
        FScanPos = p;
        return false;
    }
    FScanPos = p + 1;
    return true;
}

TTokenKind TXMLTokenizer::NextToken()
{
    SkipBlanks();
    FTokenStart = FScanPos;
    const uint8_t c = FBuffer[FScanPos];
    if (c == '<') {
        bool closed = CollectToGreater();
        const uint8_t *token = FBuffer.data() + FTokenStart;
        if (StartsWithNoCase(token, FScanPos - FTokenStart, "<?xml")) {
            FTokenKind = tkXMLInstruction;
        } else if (StartsWithNoCase(token, FScanPos - FTokenStart, "<!--")) {
            FTokenKind = tkComment;
        } else if (StartsWithNoCase(token, FScanPos - FTokenStart, "<![CDATA[")) {
            FTokenKind = tkCData;
            while (closed && !EndsWith(token, FScanPos - FTokenStart, "]]>"))
                closed = CollectToGreater();
        } else if (EndsWith(token, FScanPos - FTokenStart, "/>")) {
            FTokenKind = tkEmptyTag;
        } else if (StartsWithNoCase(token, FScanPos - FTokenStart, "</")) {
            FTokenKind = tkEndTag;
        } else {
            FTokenKind = tkStartTag;
        }
        // A token cut where a full buffer was cut would come apart into garbage; the
        // whole-stream buffer of the retry reads it in one piece. At the real end of the data
        // an unclosed token simply ends there.
        if (!closed && FCut && FScanPos == FScanEnd)
            Error("Line too long");
    } else if (c != 0) {
        size_t last = FScanPos;
        for (size_t p = FScanPos; FBuffer[p] != '<' && FBuffer[p] != 0; ++p)
            if (FBuffer[p] > 32)
                last = p;
        FScanPos = last + 1;
        FTokenKind = tkText;
    } else {
        FTokenKind = tkEnd;
    }
    return FTokenKind;
}

std::string TXMLTokenizer::TokenString() const
{
    if (FBuffer.empty())
        return {};
    std::string s(reinterpret_cast<const char *>(FBuffer.data()) + FTokenStart,
                  FScanPos - FTokenStart);
    if (FTokenKind == tkCData)
        return s;
    ReplaceAll(s, "\r\n", "");
    ReplaceAll(s, "\n\r", "");
    // Replacing every two blanks by one until none are left shrinks each run of blanks to one;
    // done in one walk, so that a long run costs its length and not that times its logarithm.
    size_t out = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != ' ' || out == 0 || s[out - 1] != ' ')
            s[out++] = s[i];
    s.resize(out);
    return s;
}

} // namespace orvane
