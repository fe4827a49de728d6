// XML documents of the linked project files: the element tree TXMLItem with its reader and
// writer, and the document component TECXMLParser that owns a tree's root, loads it from a
// stream or file (retrying with a whole-stream buffer) and saves it behind the XML declaration.
//
// The format is a simplified XML on single-byte text: one text per element written before its
// sub-elements, attributes in double quotes, five escapes, and line breaks inside a text written
// as "<br/>". No character set is converted.
#pragma once

#include "connections/ECXMLTokenizer.h"
#include "connections/Stream.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

class TECXMLParser;
class TXMLItem;

// "List index out of bounds (<n>)"
class EListError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// Readers refuse documents nested deeper than this.
inline constexpr int kMaxXMLDepth = 256;
// The writer indents no further than this many columns (sixteen levels below the root).
inline constexpr int kMaxXMLIndent = 34;

// Attribute lines "name=value", values decoded. Lookups by name ignore letter case.
using TXMLParams = std::vector<std::string>;
std::string ParamName(const std::string &Line);
std::string ParamValue(const std::string &Line);
// Index of the first line whose name equals Name without regard to case; -1 when none.
int ParamIndexOfName(const TXMLParams &Params, const std::string &Name);

using TXMLItemChanged = std::function<void(TECXMLParser &Sender, TXMLItem &XMLItem)>;
using TXMLLoadSaveEvent = std::function<void(TECXMLParser &Sender, bool &Allow)>;
using TNotifyEvent = std::function<void(TECXMLParser &Sender)>;

class TXMLItem {
public:
    TXMLItem();
    // Frees the sub-items. An item still listed by its parent takes itself out of the list.
    ~TXMLItem();
    TXMLItem(const TXMLItem &) = delete;
    TXMLItem &operator=(const TXMLItem &) = delete;

    const std::string &Name() const { return FName; }
    void SetName(const std::string &Value);
    const std::string &Text() const { return FText; }
    void SetText(const std::string &Value);
    const std::string &CData() const { return FCData; }
    void SetCData(const std::string &Value) { FCData = Value; }
    // Changes made through the list itself notify nobody.
    TXMLParams &Params() { return FParams; }
    const TXMLParams &Params() const { return FParams; }
    void SetParams(const TXMLParams &Value);
    int SubItemCount() const { return int(FItems.size()); }
    int Count() const { return int(FItems.size()); }
    TXMLItem *Parent() const { return FParent; }
    // Moves the item to the end of NewParent's list (nullptr detaches it, and the caller then
    // owns it). Making an item a sub-item of itself or of its own sub-items is refused with
    // std::invalid_argument.
    void SetParent(TXMLItem *NewParent);
    // The names from the root down to this item, joined by "/".
    std::string FullName() const;
    TECXMLParser *Parser() const { return FParser; }
    void SetParser(TECXMLParser *Parser);
    bool Formatted() const { return FFormatted; }
    void SetFormatted(bool Flag) { FFormatted = Flag; }

    void Clear();
    TXMLItem *New();
    void Delete(int Index);
    void Move(TXMLItem *Item, int NewIndex);
    int IndexOf(const TXMLItem *Item) const;
    int IndexOfName(const std::string &Name, int StartIndex = 0) const;
    TXMLItem *GetItem(int Index) const;

    // The item at a "/"-separated path, creating missing items. A path that begins with "/"
    // starts at the document's root, its first segment standing for the root element.
    TXMLItem *ItemByPath(const std::string &Path);

    // Replace this item's content by the document read. They need the item's parser.
    void LoadFromStream(TStream &Stream);
    void LoadFromStreamLarge(TStream &Stream);
    void LoadFromString(const std::string &S);

    // Also hands this item's formatting flag down to every sub-item it writes.
    std::string GetXML(int Indent);
    std::string ParamsToString() const;

private:
    void Changed();
    template <class Tokenizer> void Load(TStream &Stream);
    void ReadTokens(TXMLTokenizer &Tokenizer);
    void WriteXML(std::string &Out, int Indent);
    TXMLItem *RootItem();

    std::string FText;
    std::string FName;
    TXMLParams FParams;
    std::vector<TXMLItem *> FItems;
    TXMLItem *FParent = nullptr;
    TECXMLParser *FParser = nullptr;
    bool FNotify = true;
    bool FFormatted = true;
    std::string FCData;
};

// Character escapes of texts and attribute values.
std::string EncodeXMLText(const std::string &S);
std::string DecodeXMLText(const std::string &S);
// Taking tokens of the tokenizer apart.
std::string GetTagName(const std::string &Token);
std::string GetCDataText(const std::string &Token);
void ParseTagParams(const std::string &Token, TXMLParams &Params);

// The document interface of the component.
class IECXMLParser {
public:
    virtual TXMLItem *GetRoot() = 0;
    virtual void Clear() = 0;
    virtual void LoadFromFile(const std::string &FileName) = 0;
    virtual void SaveToFile(const std::string &FileName) = 0;
    virtual void LoadFromStream(TStream &Stream) = 0;
    virtual void SaveToStream(TStream &Stream, bool OmitStyleSheet) = 0;

protected:
    ~IECXMLParser() = default;
};

class TECXMLParser : public IECXMLParser {
public:
    // The head line of every saved document; no character conversion is made.
    static constexpr const char *kDeclaration =
        "<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n";

    TECXMLParser();
    virtual ~TECXMLParser();
    TECXMLParser(const TECXMLParser &) = delete;
    TECXMLParser &operator=(const TECXMLParser &) = delete;

    TXMLItem *GetRoot() override { return FRoot; }
    void Clear() override;
    // Refuses anything but a regular file, and documents over kMaxXMLDocumentSize bytes.
    void LoadFromFile(const std::string &FileName) override;
    // Writes a temporary file beside FileName and renames it over FileName only when all of
    // the document was written; a failed or refused save leaves an existing file as it was.
    void SaveToFile(const std::string &FileName) override;
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream, bool OmitStyleSheet) override;

    const std::string &StyleSheet() const { return FStyleSheet; }
    void SetStyleSheet(const std::string &Value) { FStyleSheet = Value; }
    bool CrLfInAsString() const { return FRoot->Formatted(); }
    void SetCrLfInAsString(bool Value) { FRoot->SetFormatted(Value); }

    TXMLItemChanged XMLItemChanged;
    TNotifyEvent OnLoaded;
    TNotifyEvent OnCleared;
    TNotifyEvent OnSaved;
    TXMLLoadSaveEvent BeforeLoad;
    TXMLLoadSaveEvent BeforeSave;
    TXMLLoadSaveEvent BeforeClear;

private:
    // False when BeforeSave refused.
    bool DoSaveToStream(TStream &Stream, bool OmitStyleSheet);

    TXMLItem *FRoot;
    std::string FStyleSheet;
    bool FSavedEventOn = true;
};

} // namespace orvane
