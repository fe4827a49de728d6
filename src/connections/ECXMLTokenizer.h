// Forward-only tokenizer of the single-byte XML dialect kept in linked project files. It cuts a
// byte stream into tags, texts, comments, CDATA sections and XML instructions without building
// structure or checking well-formedness; entities are left to the document reader.
#pragma once

#include "connections/Stream.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

// "<message> on line <n>". The buffered reader raises it for a line that does not fit its
// buffer; the document component then retries with the whole-stream buffer.
class EParserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A document refused as unreadable because of its size or depth. Retrying cannot help, so the
// document component passes it on at once.
class EXMLLimitError : public EParserError {
public:
    using EParserError::EParserError;
};

// Documents larger than this, counted from the reading position, are not read.
inline constexpr int64_t kMaxXMLDocumentSize = 1 << 20;

// Token kinds; the reader dispatches on these codes.
using TTokenKind = uint8_t;
inline constexpr TTokenKind tkEnd = 0;
inline constexpr TTokenKind tkComment = 6;
inline constexpr TTokenKind tkXMLInstruction = 8;
inline constexpr TTokenKind tkText = 9;
inline constexpr TTokenKind tkStartTag = 10;
inline constexpr TTokenKind tkEndTag = 11;
inline constexpr TTokenKind tkEmptyTag = 12;
inline constexpr TTokenKind tkCData = 13;

class TXMLTokenizer {
public:
    static constexpr size_t kBufferSize = 4096;

    // Reads the first token from the stream's current position at once.
    explicit TXMLTokenizer(TStream &Stream);
    // Leaves the stream at the first byte of the current token, so that whatever was buffered
    // but not consumed is read again by the next reader of the stream.
    virtual ~TXMLTokenizer();
    TXMLTokenizer(const TXMLTokenizer &) = delete;
    TXMLTokenizer &operator=(const TXMLTokenizer &) = delete;

    TTokenKind NextToken();
    // The current token's bytes; outside CDATA, CR LF and LF CR pairs are deleted and runs of
    // blanks shrink to one.
    std::string TokenString() const;
    TTokenKind TokenKind() const { return FTokenKind; }
    int32_t LineNo() const { return FLineNo; }

protected:
    struct TLarge {};
    // Whole-stream buffer: as large as the stream's total size.
    TXMLTokenizer(TStream &Stream, TLarge);

private:
    void Init(size_t BufferSize);
    [[noreturn]] void Error(const std::string &Message) const;
    void ReadBuffer();
    void PlaceSentinel(size_t At);
    void SkipBlanks();
    // Advances FScanPos past the next ">"; false when the tokenizable part ends first.
    bool CollectToGreater();
    void RestoreStream() noexcept;

    TStream &FStream;
    // One byte beyond FBufferEnd is kept, always zero, so that the sentinel always has room
    // and no scan can leave the buffer.
    std::vector<uint8_t> FBuffer;
    size_t FDataEnd = 0;
    size_t FBufferEnd = 0;
    size_t FScanPos = 0;
    size_t FScanEnd = 0;
    size_t FTokenStart = 0;
    int32_t FLineNo = 1;
    uint8_t FSavedByte = 0;
    TTokenKind FTokenKind = tkEnd;
    // The current fill was cut after its last whole line: bytes follow FScanEnd.
    bool FCut = false;
};

class TXMLLargeTokenizer : public TXMLTokenizer {
public:
    explicit TXMLLargeTokenizer(TStream &Stream) : TXMLTokenizer(Stream, TLarge{}) {}
};

} // namespace orvane
