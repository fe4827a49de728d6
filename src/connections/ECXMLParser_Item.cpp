// The element tree of TECXMLParser documents: tree operations, escapes, the token reader and
// the indented writer.
#include "connections/ECXMLParser.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace orvane {

namespace {

const char kCrLf[] = "\r\n";

std::string Trim(const std::string &S)
{
    size_t b = 0, e = S.size();
    while (b < e && uint8_t(S[b]) <= 32)
        ++b;
    while (e > b && uint8_t(S[e - 1]) <= 32)
        --e;
    return S.substr(b, e - b);
}

// Looked at from the end: while a document is read, a text grows at its end, and the reader
// asks after every piece. From the end the question stops at the latest piece that is not
// blank, so the line breaks piled up in front of it are not walked again for every piece.
bool IsBlank(const std::string &S)
{
    return std::all_of(S.rbegin(), S.rend(), [](char c) { return uint8_t(c) <= 32; });
}

char UpCase(char C)
{
    return C >= 'a' && C <= 'z' ? char(C - 32) : C;
}

bool SameText(const std::string &A, const std::string &B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (UpCase(A[i]) != UpCase(B[i]))
            return false;
    return true;
}

std::string ReplaceAll(const std::string &S, const std::string &From, const std::string &To)
{
    std::string out;
    size_t start = 0;
    for (size_t at; (at = S.find(From, start)) != std::string::npos; start = at + From.size())
        out.append(S, start, at - start).append(To);
    out.append(S, start, std::string::npos);
    return out;
}

[[noreturn]] void ListIndexError(long Index)
{
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Lines as the class library's string lists load them: CR, LF and CR LF each end a line.
std::vector<std::string> SplitLines(const std::string &S)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] != '\r' && S[i] != '\n')
            continue;
        lines.push_back(S.substr(start, i - start));
        if (S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < S.size())
        lines.push_back(S.substr(start));
    return lines;
}

// One pass over an attribute value: trimmed, one pair of double quotes taken off, decoded.
std::string UnquoteParamValue(const std::string &Raw)
{
    std::string value = Trim(Raw);
    if (value.size() > 2) {
        if (value.front() == '"')
            value.erase(0, 1);
        if (!value.empty() && value.back() == '"')
            value.pop_back();
    } else if (value == "\"\"") {
        value.clear();
    }
    return DecodeXMLText(Trim(value));
}

// Passes over the value of a name repeated in one tag, the first one included.
constexpr size_t kMaxValuePasses = 8;

} // namespace

// ---- attributes ----

std::string ParamName(const std::string &Line)
{
    return Line.substr(0, Line.find('='));
}

std::string ParamValue(const std::string &Line)
{
    const size_t eq = Line.find('=');
    return eq == std::string::npos ? std::string() : Line.substr(eq + 1);
}

int ParamIndexOfName(const TXMLParams &Params, const std::string &Name)
{
    for (size_t i = 0; i < Params.size(); ++i)
        if (SameText(ParamName(Params[i]), Name))
            return int(i);
    return -1;
}

// ---- escapes and token parts ----

std::string EncodeXMLText(const std::string &S)
{
    std::string r = ReplaceAll(S, "&", "&amp;");
    r = ReplaceAll(r, "<", "&lt;");
    r = ReplaceAll(r, ">", "&gt;");
    r = ReplaceAll(r, "\"", "&quot;");
    return ReplaceAll(r, kCrLf, "<br/>");
}

std::string DecodeXMLText(const std::string &S)
{
    // Every escape begins with one of these; most texts and values hold none.
    if (S.find_first_of("&<") == std::string::npos)
        return S;
    std::string r = ReplaceAll(S, "<br/>", kCrLf);
    r = ReplaceAll(r, "&lt;", "<");
    r = ReplaceAll(r, "&gt;", ">");
    r = ReplaceAll(r, "&quot;", "\"");
    return ReplaceAll(r, "&amp;", "&");
}

std::string GetTagName(const std::string &Token)
{
    if (Token.empty())
        return {};
    const std::string rest = Token.substr(1);
    size_t end = rest.find(' ');
    if (end == std::string::npos)
        end = rest.find('/');
    if (end == std::string::npos)
        end = rest.empty() ? 0 : rest.size() - 1;
    return rest.substr(0, end);
}

std::string GetCDataText(const std::string &Token)
{
    if (Token.size() < 12)
        return Token.size() > 9 ? Token.substr(9) : std::string();
    return Token.substr(9, Token.size() - 12);
}

void ParseTagParams(const std::string &Token, TXMLParams &Params)
{
    Params.clear();
    const size_t blank = Token.find(' ');
    if (blank == std::string::npos)
        return;
    size_t end = std::min(Token.find('>'), Token.size());
    if (end > blank + 1 && Token[end - 1] == '/' && end < Token.size())
        --end;
    if (end <= blank + 1)
        return;
    const std::string inner = Token.substr(blank + 1, end - blank - 1);
    // Each name="value" pair on a line of its own: blanks outside double quotes break lines.
    // The last character is not looked at.
    std::string broken;
    bool quoted = false;
    for (size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (i + 1 < inner.size()) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ' ' && !quoted) {
                broken += '\n';
                continue;
            }
        }
        broken += c;
    }
    for (std::string &line : SplitLines(broken))
        if (!line.empty())
            Params.push_back(std::move(line));
    // Each entry's value is that of the first entry of its name, unquoted, decoded and stored
    // back there under the entry's name; so a repeated name unquotes and decodes the first
    // value once more and leaves the later entry as read. The first entry of each name is
    // found through a hash of the names, and its repeated passes are counted and run after
    // the walk: looking it up and rewriting it per entry made a tag with many attributes cost
    // the square of their number.
    std::unordered_map<std::string, size_t> firstOfName;
    std::vector<size_t> passes(Params.size(), 0), lastName(Params.size(), 0);
    for (size_t i = 0; i < Params.size(); ++i) {
        std::string key = ParamName(Params[i]);
        std::transform(key.begin(), key.end(), key.begin(), UpCase);
        const size_t at = firstOfName.emplace(std::move(key), i).first->second;
        ++passes[at];
        lastName[at] = i;
    }
    for (size_t at = 0; at < Params.size(); ++at) {
        if (passes[at] == 0)
            continue;
        std::string value = ParamValue(Params[at]);
        // A pass that changes nothing is where further passes change nothing either; every
        // other pass shortens the value. Past kMaxValuePasses a value is left as it stands, so
        // that a name repeated throughout a long tag cannot make the passes quadratic.
        for (size_t pass = 0; pass < std::min(passes[at], kMaxValuePasses); ++pass) {
            std::string next = UnquoteParamValue(value);
            if (next == value)
                break;
            value.swap(next);
        }
        Params[at] = ParamName(Params[lastName[at]]) + "=" + value;
    }
}

// ---- tree ----

TXMLItem::TXMLItem() = default;

TXMLItem::~TXMLItem()
{
    FNotify = false;
    Clear();
    FNotify = false;
    if (FParent) {
        auto &list = FParent->FItems;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TXMLItem::Changed()
{
    if (FNotify && FParser && FParser->XMLItemChanged)
        FParser->XMLItemChanged(*FParser, *this);
}

void TXMLItem::SetName(const std::string &Value)
{
    FName = Value;
    Changed();
}

void TXMLItem::SetText(const std::string &Value)
{
    FText = Value;
    Changed();
}

void TXMLItem::SetParams(const TXMLParams &Value)
{
    FParams = Value;
    Changed();
}

void TXMLItem::SetParent(TXMLItem *NewParent)
{
    if (NewParent == FParent)
        return;
    for (const TXMLItem *p = NewParent; p; p = p->FParent)
        if (p == this)
            throw std::invalid_argument("An item cannot be moved below itself");
    if (FParent) {
        auto &list = FParent->FItems;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FParent = NewParent;
    if (NewParent)
        NewParent->FItems.push_back(this);
}

std::string TXMLItem::FullName() const
{
    std::string name = FName;
    for (const TXMLItem *p = FParent; p; p = p->FParent)
        name = p->FName + "/" + name;
    return name;
}

void TXMLItem::SetParser(TECXMLParser *Parser)
{
    FParser = Parser;
    for (TXMLItem *item : FItems)
        item->SetParser(Parser);
}

void TXMLItem::Clear()
{
    FNotify = false;
    std::vector<TXMLItem *> items;
    items.swap(FItems);
    for (TXMLItem *item : items) {
        item->FParent = nullptr;
        delete item;
    }
    FParams.clear();
    FName.clear();
    FText.clear();
    FCData.clear();
    FNotify = true;
}

TXMLItem *TXMLItem::New()
{
    // A new item has no sub-items, so it cannot be an ancestor of this one: appended without
    // the walk up the tree that moving an item needs, which the reader would pay per element.
    auto *item = new TXMLItem;
    item->FParent = this;
    FItems.push_back(item);
    item->FParser = FParser;
    Changed();
    return item;
}

void TXMLItem::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    TXMLItem *item = FItems[size_t(Index)];
    FItems.erase(FItems.begin() + Index);
    item->FParent = nullptr;
    delete item;
    Changed();
}

void TXMLItem::Move(TXMLItem *Item, int NewIndex)
{
    const int from = IndexOf(Item);
    if (NewIndex < 0 || NewIndex >= Count())
        ListIndexError(NewIndex);
    if (from < 0)
        ListIndexError(from);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + NewIndex, Item);
}

int TXMLItem::IndexOf(const TXMLItem *Item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

int TXMLItem::IndexOfName(const std::string &Name, int StartIndex) const
{
    if (StartIndex < 0)
        ListIndexError(StartIndex);
    for (size_t i = size_t(StartIndex); i < FItems.size(); ++i)
        if (SameText(FItems[i]->FName, Name))
            return int(i);
    return -1;
}

TXMLItem *TXMLItem::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    return FItems[size_t(Index)];
}

TXMLItem *TXMLItem::RootItem()
{
    if (FParser)
        return FParser->GetRoot();
    TXMLItem *item = this;
    while (item->FParent)
        item = item->FParent;
    return item;
}

TXMLItem *TXMLItem::ItemByPath(const std::string &Path)
{
    if (Path.empty())
        return nullptr;
    std::string path = Path;
    if (path.back() == '/')
        path.pop_back();
    TXMLItem *item = this;
    for (;;) {
        if (!path.empty() && path[0] == '/') {
            // The first segment stands for the root element, whatever its name.
            TXMLItem *root = item->RootItem();
            const size_t slash = path.find('/', 1);
            if (slash == std::string::npos)
                return root;
            path.erase(0, slash + 1);
            item = root;
            continue;
        }
        const size_t slash = path.find('/');
        const std::string segment = path.substr(0, slash);
        const int at = item->IndexOfName(segment, 0);
        TXMLItem *sub;
        if (at >= 0) {
            sub = item->FItems[size_t(at)];
        } else {
            sub = item->New();
            sub->SetName(segment);
        }
        if (slash == std::string::npos)
            return sub;
        path.erase(0, slash + 1);
        item = sub;
    }
}

// ---- reading ----

void TXMLItem::ReadTokens(TXMLTokenizer &Tokenizer)
{
    Clear();
    TXMLItem *current = this;
    int depth = 0;
    // The writer turns a line break inside a text into "<br/>"; the text piece after it
    // continues the same line of text.
    bool afterBreak = false;
    auto descend = [&]() {
        if (depth >= kMaxXMLDepth)
            throw EXMLLimitError("Nesting too deep on line " + std::to_string(Tokenizer.LineNo()));
        return current->New();
    };
    while (Tokenizer.TokenKind() != tkEnd) {
        const std::string token = Tokenizer.TokenString();
        bool isBreak = false;
        switch (Tokenizer.TokenKind()) {
        case tkXMLInstruction: {
            std::string upper = token;
            std::transform(upper.begin(), upper.end(), upper.begin(), UpCase);
            if (FParser && upper.find("XML-STYLESHEET") != std::string::npos) {
                std::string sheet;
                const size_t href = upper.find("HREF=\"");
                if (href != std::string::npos) {
                    const size_t close = token.find('"', href + 6);
                    if (close != std::string::npos)
                        sheet = token.substr(href + 6, close - href - 6);
                }
                FParser->SetStyleSheet(sheet);
            }
            break;
        }
        case tkText:
            if (!current)
                break;
            if (afterBreak)
                current->FText += DecodeXMLText(token);
            else if (IsBlank(current->FText))
                current->FText = DecodeXMLText(token);
            else
                current->FText += kCrLf + DecodeXMLText(token);
            break;
        case tkStartTag:
            if (!current)
                break;
            if (!IsBlank(current->FName)) {
                current = descend();
                ++depth;
            }
            current->FName = GetTagName(token);
            ParseTagParams(token, current->FParams);
            break;
        case tkEndTag:
            // Nesting is by count; the end tag's name is not looked at. Once this item's own
            // element is closed, the rest of the document has nowhere to go.
            if (!current)
                break;
            current = depth == 0 ? nullptr : current->FParent;
            --depth;
            break;
        case tkEmptyTag:
            if (!current)
                break;
            if (token == "<br/>") {
                current->FText += kCrLf;
                isBreak = true;
            } else {
                TXMLItem *item = descend();
                item->FName = GetTagName(token);
                ParseTagParams(token, item->FParams);
            }
            break;
        case tkCData:
            if (current)
                current->FCData = GetCDataText(token);
            break;
        default: // comments
            break;
        }
        afterBreak = isBreak;
        Tokenizer.NextToken();
    }
}

template <class Tokenizer> void TXMLItem::Load(TStream &Stream)
{
    TECXMLParser *parser = FParser;
    bool allow = true;
    if (parser && parser->BeforeLoad)
        parser->BeforeLoad(*parser, allow);
    if (!allow)
        return;
    TXMLItemChanged changed;
    if (parser)
        changed = std::exchange(parser->XMLItemChanged, nullptr);
    {
        // The change event comes back however the reading ends.
        struct TRestoreChanged {
            TECXMLParser *Parser;
            TXMLItemChanged &Changed;
            ~TRestoreChanged()
            {
                if (Parser)
                    Parser->XMLItemChanged = std::move(Changed);
            }
        } restore{parser, changed};
        Tokenizer tokenizer(Stream);
        ReadTokens(tokenizer);
    }
    if (parser && parser->OnLoaded)
        parser->OnLoaded(*parser);
}

void TXMLItem::LoadFromStream(TStream &Stream)
{
    Load<TXMLTokenizer>(Stream);
}

void TXMLItem::LoadFromStreamLarge(TStream &Stream)
{
    Load<TXMLLargeTokenizer>(Stream);
}

void TXMLItem::LoadFromString(const std::string &S)
{
    TStringStream stream(S);
    LoadFromStream(stream);
}

// ---- writing ----

std::string TXMLItem::ParamsToString() const
{
    std::string s = FName;
    for (const std::string &line : FParams)
        s.append(" ")
            .append(ParamName(line))
            .append("=\"")
            .append(EncodeXMLText(ParamValue(line)))
            .append("\"");
    return s;
}

std::string TXMLItem::GetXML(int Indent)
{
    std::string out;
    WriteXML(out, Indent);
    return out;
}

void TXMLItem::WriteXML(std::string &Out, int Indent)
{
    // Indentation stops growing at kMaxXMLIndent columns: a deep document would otherwise
    // save at hundreds of blanks per element, many times the size it was read at.
    const int step = FFormatted && Indent + 2 <= kMaxXMLIndent ? 2 : 0;
    const char *nl = FFormatted ? kCrLf : "";
    const std::string head = ParamsToString();
    const bool hasText = !IsBlank(FText);
    if (!hasText && head.empty() && FItems.empty() && FCData.empty()) {
        Out.append(size_t(Indent), ' ').append("</>").append(nl);
        return;
    }
    Out.append(size_t(Indent), ' ').append("<").append(head).append(">").append(nl);
    if (hasText)
        Out.append(size_t(Indent + step), ' ').append(EncodeXMLText(FText)).append(nl);
    if (!FCData.empty())
        Out.append(size_t(Indent + step), ' ')
            .append("<![CDATA[")
            .append(FCData)
            .append("]]>")
            .append(nl);
    for (TXMLItem *item : FItems) {
        item->FFormatted = FFormatted;
        item->WriteXML(Out, Indent + step);
    }
    Out.append(size_t(Indent), ' ').append("</").append(FName).append(">").append(nl);
}

} // namespace orvane
