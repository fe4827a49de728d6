// Linked project files are untrusted: any bytes must end in a document or in EParserError, with
// both tokenizers, the reader and the writer staying inside their buffers.
#include "connections/ECXMLParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace orvane;

namespace {

template <class Tokenizer> void Tokenize(const std::string &Input)
{
    TStringStream stream(Input);
    try {
        Tokenizer tokenizer(stream);
        while (tokenizer.TokenKind() != tkEnd) {
            // Only texts are looked at here: the parser below takes every token's string.
            if (tokenizer.TokenKind() == tkText) {
                const std::string token = tokenizer.TokenString();
                if (token.empty() || uint8_t(token.front()) <= 32 || uint8_t(token.back()) <= 32)
                    std::abort();
            }
            tokenizer.NextToken();
        }
    } catch (const EParserError &) {
    }
    if (stream.Position() > int64_t(Input.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    Tokenize<TXMLTokenizer>(input);
    Tokenize<TXMLLargeTokenizer>(input);

    TECXMLParser parser;
    TStringStream stream(input);
    try {
        parser.LoadFromStream(stream);
    } catch (const EParserError &) {
    }
    TXMLItem *root = parser.GetRoot();
    (void)root->ItemByPath("/Orvane/LinkedProjectConfig/Shift")->Text();
    (void)root->ItemByPath(input.substr(0, 64));
    // The document is read again from its compact form, which costs about what the input did;
    // the indented form, the one files are saved in, is written and read back by the
    // linked-project target, as the program does.
    root->SetFormatted(false);
    const std::string xml = root->GetXML(0);

    TECXMLParser again;
    try {
        again.GetRoot()->LoadFromString(xml);
    } catch (const EParserError &) {
    }
    return 0;
}
