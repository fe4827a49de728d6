// The document component: owns the root item, loads with the buffered tokenizer and retries
// with the whole-stream one, saves behind the declaration and the stylesheet instruction.
#include "connections/ECXMLParser.h"

#include "platform/files/replace_file.h"
#include "platform/logging/on_unwind.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

bool IsBlank(const std::string &S)
{
    for (char c : S)
        if (uint8_t(c) > 32)
            return false;
    return true;
}

// The extension including its dot, in capitals; empty when the name has none.
std::string UpperExtension(const std::string &FileName)
{
    const size_t dot = FileName.rfind('.');
    const size_t slash = FileName.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = FileName.substr(dot);
    for (char &c : ext)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return ext;
}

} // namespace

TECXMLParser::TECXMLParser() : FRoot(new TXMLItem)
{
    FRoot->SetParser(this);
}

TECXMLParser::~TECXMLParser()
{
    delete FRoot;
}

void TECXMLParser::Clear()
{
    bool allow = true;
    if (BeforeClear)
        BeforeClear(*this, allow);
    if (!allow)
        return;
    FRoot->Clear();
    if (OnCleared)
        OnCleared(*this);
}

void TECXMLParser::LoadFromStream(TStream &Stream)
{
    const int64_t position = Stream.Position();
    if (Stream.Size() - position > kMaxXMLDocumentSize)
        throw EXMLLimitError("Document too large");
    try {
        FRoot->LoadFromStream(Stream);
    } catch (const EXMLLimitError &) {
        throw;
    } catch (const EParserError &) {
        Stream.SetPosition(position);
        FRoot->LoadFromStreamLarge(Stream);
    }
}

void TECXMLParser::LoadFromFile(const std::string &FileName)
{
    TFileStream stream = TFileStream::OpenRead(FileName);
    LoadFromStream(stream);
}

bool TECXMLParser::DoSaveToStream(TStream &Stream, bool OmitStyleSheet)
{
    bool allow = true;
    if (BeforeSave)
        BeforeSave(*this, allow);
    if (!allow)
        return false;
    std::string head = kDeclaration;
    if (!OmitStyleSheet && !IsBlank(FStyleSheet))
        head += "<?xml-stylesheet type=\"text/xsl\" href=\"" + FStyleSheet + "\"?>\r\n";
    // What is saved must read again: a document that would pass the read limit indented
    // goes without indentation, and one still too large is not written at all.
    std::string body = FRoot->GetXML(2);
    if (head.size() + body.size() > size_t(kMaxXMLDocumentSize)) {
        const bool formatted = FRoot->Formatted();
        FRoot->SetFormatted(false);
        body = FRoot->GetXML(0);
        FRoot->SetFormatted(formatted);
    }
    if (head.size() + body.size() > size_t(kMaxXMLDocumentSize))
        throw EWriteError("Document too large to save: " +
                          std::to_string(head.size() + body.size()) + " bytes, more than the " +
                          std::to_string(kMaxXMLDocumentSize) + " a file can be read at");
    Stream.WriteString(head);
    Stream.WriteString(body);
    if (FSavedEventOn && OnSaved)
        OnSaved(*this);
    return true;
}

void TECXMLParser::SaveToStream(TStream &Stream, bool OmitStyleSheet)
{
    DoSaveToStream(Stream, OmitStyleSheet);
}

void TECXMLParser::SaveToFile(const std::string &FileName)
{
    // A file that is a symbolic link stays one: its target is replaced. The new file is made
    // beside that target, so the rename stays on one file system, and keeps its permissions.
    std::string refused;
    const std::string target = files::WriteThroughPath(FileName, &refused);
    if (target.empty())
        throw EFCreateError("Cannot create file " + FileName + ". " + refused);
    std::string temp;
    const int fd = files::CreateTempFor(target, temp, 0666);
    if (fd < 0)
        throw EFCreateError("Cannot create file " + FileName + ". " + std::strerror(errno));
    // The stream keeps the descriptor, and with it the temporary's lock, open until the end.
    TFileStream stream(fd);
    bool saved = false;
    FSavedEventOn = false;
    {
        logging::OnUnwind removeTemp([&] {
            FSavedEventOn = true;
            stream.Close();
            ::unlink(temp.c_str());
        });
        saved = DoSaveToStream(stream, UpperExtension(FileName) == ".XSL");
        // The data must be on disk before the new name points at it.
        if (saved && ::fsync(fd) != 0)
            throw EWriteError("Stream write error");
    }
    FSavedEventOn = true;
    if (!saved) {
        ::unlink(temp.c_str());
        return;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw EFCreateError("Cannot create file " + FileName + ". " + std::strerror(err));
    }
    if (!stream.Close())
        throw EWriteError("Stream write error");
    if (OnSaved)
        OnSaved(*this);
}

} // namespace orvane
