/*
 * Answers a connection's questions about the files its client plays: the DV file named in a
 * special AVI's tag, that file's linked project entry, and its standard taken from its frame rate.
 * Every file is checked with stat before it is read.
 */
#include "connections/ConnectionFileFacts.h"

#include "engine/unOrvane_DSF_Util.h"
#include "engine/unOrvane_DSF_Util_Media.h"

#include <sys/stat.h>
#include <utility>

namespace orvane {

namespace {

bool IsRegularFile(const std::string &Path)
{
    struct stat st {};
    // An empty path is rejected before stat is called. stat follows symbolic links, so a link to a
    // regular file passes.
    return !Path.empty() && ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool CheckFileVideoFormat(const std::string &FileName, TDVStandard &Standard, std::string &Text)
{
    Standard = stdPAL;
    Text.clear();
    RefTime duration = 0;
    double rate = 0;
    if (!IsRegularFile(FileName) || !GetVideoFileInfo(FileName, duration, rate))
        return false;
    // The rate must equal the table's value exactly; a close value is still unsupported.
    if (rate == DVStandards[stdPAL].FPS)
        return true;
    if (rate == DVStandards[stdNTSC].FPS) {
        Standard = stdNTSC;
        return true;
    }
    Text = UnsupportedFPSText(FileName, rate);
    return false;
}

TConnectionFileFacts::TConnectionFileFacts(const TLinkedProjectFile &Linked,
                                           std::function<void(const std::string &)> ShowError)
    : FLinked(Linked), ShowError(std::move(ShowError))
{
}

std::string TConnectionFileFacts::SpecialAVIDVFile(const std::string &AVIFile)
{
    std::string tag;
    if (!IsRegularFile(AVIFile) || !ReadAVIFileTag(AVIFile, tag))
        return {};
    return ExtractTagFileName(tag);
}

bool TConnectionFileFacts::LoadLinkedProjectConfig(const std::string &DVFile, std::string &Project,
                                                   std::string &Shift)
{
    // The special-AVI result is not used by this interface.
    bool specialAVI = false;
    return FLinked.LoadLinkedProjectConfig(DVFile, Project, Shift, specialAVI);
}

TDVStandard TConnectionFileFacts::GetFileVideoFormat(const std::string &DVFile)
{
    TDVStandard standard = stdPAL;
    std::string text;
    // The error shows only when a rate was read but not supported. An unreadable file silently
    // gives stdPAL.
    if (!CheckFileVideoFormat(DVFile, standard, text) && !text.empty() && ShowError)
        ShowError(text);
    return standard;
}

} // namespace orvane
