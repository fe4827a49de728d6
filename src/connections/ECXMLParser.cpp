// The document component: owns the root item, loads with the buffered tokenizer and retries
// with the whole-stream one, saves behind the declaration and the stylesheet instruction.
#include "connections/ECXMLParser.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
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

// A new, exclusively created file in FileName's folder, so that the rename stays on one file
// system. The name is short and hidden, whatever the length of FileName's own name.
int CreateTempBeside(const std::string &FileName, std::string &TempName)
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const size_t slash = FileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : FileName.substr(0, slash + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        TempName = folder + ".xmlsave." + std::to_string(::getpid()) + "." +
                   std::to_string(counter++) + "." + std::to_string(random() % 100000);
        int fd = ::open(TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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
    Stream.WriteString(head);
    Stream.WriteString(FRoot->GetXML(2));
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
    std::string temp;
    const int fd = CreateTempBeside(FileName, temp);
    if (fd < 0)
        throw EFCreateError("Cannot create file " + FileName);
    TFileStream stream(fd);
    // The replacement keeps the permissions of the file it replaces.
    struct stat old;
    if (::stat(FileName.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    bool saved = false;
    FSavedEventOn = false;
    try {
        saved = DoSaveToStream(stream, UpperExtension(FileName) == ".XSL");
        // The data must be on disk before the new name points at it.
        if (saved && (::fsync(fd) != 0 || !stream.Close()))
            throw EWriteError("Stream write error");
    } catch (...) {
        FSavedEventOn = true;
        stream.Close();
        ::unlink(temp.c_str());
        throw;
    }
    FSavedEventOn = true;
    stream.Close();
    if (!saved) {
        ::unlink(temp.c_str());
        return;
    }
    if (::rename(temp.c_str(), FileName.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw EFCreateError("Cannot create file " + FileName);
    }
    if (OnSaved)
        OnSaved(*this);
}

} // namespace orvane
