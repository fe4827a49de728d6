/*
 * Reads and writes a small XML file next to a DV file, holding a project name, a timecode shift
 * and a special-AVI mark below one root element. Loading and saving both resolve the path through
 * files::WriteThroughPath and parse it with a TECXMLParser. A failed save reports its cause
 * through the optional Why string; the two SaveXForFile methods also pass it to the FNotStored
 * callback. Those methods load the current file first and write nothing when the stored value
 * already equals the new one.
 */
#include "connections/LinkedProjectFile.h"

#include "connections/ECXMLParser.h"
#include "engine/unOrvane_DSF_Util.h"
#include "platform/files/replace_file.h"
#include "platform/logging/log.h"

#include <exception>
#include <sys/stat.h>

namespace orvane {

namespace {

const logging::Category kLog("linkedproject");

bool FileExists(const std::string &FileName)
{
    struct stat st;
    return ::stat(FileName.c_str(), &st) == 0;
}

} // namespace

std::string LinkedProjectNotStoredText(const std::string &Why)
{
    return "Linked project file not stored: " + Why;
}

// Swaps the last extension for ".vnq", or appends it when there is none or the last dot lies in a
// directory name: "a/b.dv" gives "a/b.vnq", "a.d/b" gives "a.d/b.vnq".
std::string LinkedProjectConfigFileName(const std::string &DVFile)
{
    const size_t dot = DVFile.rfind('.');
    const size_t slash = DVFile.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return DVFile + ".vnq";
    return DVFile.substr(0, dot) + ".vnq";
}

// A shift that does not convert as a timecode yields 0 instead of an exception.
RefTime LinkedShiftToRefTime(const std::string &Shift, TDVStandard Standard)
{
    try {
        return RoundToFrameStart(TimecodeStrToRefTime(Shift, Standard), Standard);
    } catch (const EConvertError &) {
        return 0;
    }
}

bool TLinkedProjectFile::LoadLinkedProjectConfig(const std::string &DVFile,
                                                 std::string &ProjectName, std::string &Shift,
                                                 bool &SpecialAVI) const
{
    // The outputs are reset first, so every false return leaves them at these defaults.
    ProjectName.clear();
    Shift = kDefaultShift;
    SpecialAVI = false;
    if (DVFile.empty())
        return false;
    const std::string fileName = LinkedProjectConfigFileName(DVFile);
    // Read through the user's own links only, as it is written.
    std::string refused;
    const std::string source = files::WriteThroughPath(fileName, &refused);
    if (source.empty()) {
        kLog.Warning("not read: " + refused);
        return false;
    }
    if (!FileExists(source))
        return false;
    try {
        TECXMLParser parser;
        parser.Clear();
        parser.LoadFromFile(source);
        TXMLItem *root = parser.GetRoot();
        // A file whose root element has another name counts as having no configuration.
        if (root->Name() != kRootName)
            return false;
        TXMLItem *config = root->ItemByPath("LinkedProjectConfig");
        // ItemByPath creates a missing element, so it reads as empty text; a file without Shift
        // therefore replaces kDefaultShift by "".
        const std::string shift = config->ItemByPath("Shift")->Text();
        const std::string project = config->ItemByPath("ProjectName")->Text();
        const bool special = config->ItemByPath("SpecialAVI")->Text() == kGenerated;
        // The outputs are assigned only after all three reads, so an exception during a read
        // leaves the defaults in place.
        Shift = shift;
        ProjectName = project;
        SpecialAVI = special;
        return true;
    } catch (const std::exception &) {
        logging::CurrentException(kLog, "reading " + fileName, logging::Level::Warning);
        return false;
    }
}

bool TLinkedProjectFile::SaveLinkedProjectConfig(const std::string &DVFile,
                                                 const std::string &ProjectName,
                                                 const std::string &Shift, bool SaveProject,
                                                 bool SaveShift, bool SpecialAVI,
                                                 std::string *Why) const
{
    if (Why)
        Why->clear();
    if (DVFile.empty())
        return false;
    const std::string fileName = LinkedProjectConfigFileName(DVFile);
    const auto notStored = [&](const std::string &Cause) {
        kLog.Warning("not stored: " + Cause);
        if (Why)
            *Why = Cause;
        return false;
    };
    std::string refused;
    const std::string source = files::WriteThroughPath(fileName, &refused);
    if (source.empty())
        return notStored(refused);
    try {
        TECXMLParser parser;
        parser.Clear();
        if (FileExists(source))
            parser.LoadFromFile(source);
        TXMLItem *root = parser.GetRoot();
        // A file with another root is emptied before the root is renamed, so none of its old
        // content is kept.
        if (root->Name() != kRootName) {
            parser.Clear();
            root->SetName(kRootName);
        }
        TXMLItem *config = root->ItemByPath("LinkedProjectConfig");
        config->SetText(kKeepText);
        // Only values whose flag is set are overwritten; the others keep whatever was loaded.
        if (SaveShift)
            config->ItemByPath("Shift")->SetText(Shift);
        if (SaveProject)
            config->ItemByPath("ProjectName")->SetText(ProjectName);
        // A false SpecialAVI never removes a mark that is already stored.
        if (SpecialAVI)
            config->ItemByPath("SpecialAVI")->SetText(kGenerated);
        parser.SaveToFile(fileName);
        return true;
    } catch (const std::exception &e) {
        const std::string what = e.what();
        // The stream errors name the file; the others (a document that cannot be read) not.
        return notStored(what.find(fileName) != std::string::npos ? what : fileName + ": " + what);
    }
}

void TLinkedProjectFile::ReportNotStored(const std::string &Why) const
{
    if (FNotStored)
        FNotStored(LinkedProjectNotStoredText(Why));
}

bool TLinkedProjectFile::HasSpecialAVI(const std::string &DVFile) const
{
    std::string project, shift;
    bool special = false;
    return LoadLinkedProjectConfig(DVFile, project, shift, special) && special;
}

void TLinkedProjectFile::SaveProjectNameForFile(const std::string &DVFile,
                                                const std::string &ProjectName)
{
    std::string file = DVFile;
    if (file.empty()) {
        ILinkedProjectHost::TSelectedConnection selected;
        // Without a DV file, the selected connection's file is used; with no selection nothing is
        // stored.
        if (!FHost.GetSelectedConnection(selected))
            return;
        file = selected.DVFile;
    }
    std::string project, shift;
    bool special = false;
    // The write is skipped when the stored name already matches; a missing or unreadable file
    // always leads to a save.
    if (LoadLinkedProjectConfig(file, project, shift, special) && project == ProjectName)
        return;
    std::string why;
    // The empty shift is not written, because SaveShift is false.
    if (!SaveLinkedProjectConfig(file, ProjectName, "", true, false, false, &why))
        ReportNotStored(why);
}

void TLinkedProjectFile::SaveShiftForFile(const std::string &DVFile, const std::string &Shift)
{
    std::string file = DVFile;
    ILinkedProjectHost::TSelectedConnection selected;
    const bool fromSelection = file.empty();
    if (fromSelection) {
        if (!FHost.GetSelectedConnection(selected))
            return;
        file = selected.DVFile;
        // A selection is accepted only when its file is also the file being played.
        if (file.empty() || file != FHost.PlayFile())
            return;
    }
    RefTime start;
    try {
        start =
            RoundToFrameStart(TimecodeStrToRefTime(Shift, selected.Standard), selected.Standard);
    } catch (const EConvertError &) {
        // A shift that is no timecode is neither applied nor stored.
        return;
    }
    if (fromSelection)
        FHost.SetTCStartForDVFile(file, start);
    std::string project, shift;
    bool special = false;
    if (LoadLinkedProjectConfig(file, project, shift, special) && shift == Shift)
        return;
    std::string why;
    if (!SaveLinkedProjectConfig(file, "", Shift, false, true, false, &why))
        ReportNotStored(why);
}

} // namespace orvane
