// The linked project file beside a DV AVI file: the DV file's name with the extension ".vnq",
// an XML document remembering the editing project's name, the shift between the editor's
// timeline and the DV file, and whether a special AVI was generated for it.
//
// The main window owns a TLinkedProjectFile and forwards to it; the connection list and the
// play state are reached through ILinkedProjectHost. No operation throws; a write that did not
// store the file says so (its result, and the NotStored report of the edits that write).
//
// The file lies beside the DV file, often in a folder others can write too: a link there is
// read or written through only when it is the user's own (files::WriteThroughPath).
#pragma once

#include "engine/unOrvane_DSF_Consts.h"

#include <functional>
#include <string>

namespace orvane {

// What the linked project operations need of the main window.
class ILinkedProjectHost {
public:
    struct TSelectedConnection {
        std::string DVFile;
        TDVStandard Standard = stdPAL;
    };
    // The selected connection's record; false when none is selected or its record is gone.
    virtual bool GetSelectedConnection(TSelectedConnection &Selected) = 0;
    // The play state's PlayFile.
    virtual std::string PlayFile() = 0;
    // Gives every connection record whose DVFile is exactly DVFile this TCStart, then repaints
    // the connection list.
    virtual void SetTCStartForDVFile(const std::string &DVFile, RefTime TCStart) = 0;

protected:
    ~ILinkedProjectHost() = default;
};

// The file name: DVFile's extension (from the last "." after the last "/") replaced by
// ".vnq", or ".vnq" appended when it has none.
std::string LinkedProjectConfigFileName(const std::string &DVFile);

// The status text of a linked project file that was not stored; Why names the file and the
// cause.
std::string LinkedProjectNotStoredText(const std::string &Why);

// The time of a shift text read from a linked project file, rounded to a frame start; an
// unreadable text counts as 0.
RefTime LinkedShiftToRefTime(const std::string &Shift, TDVStandard Standard);

class TLinkedProjectFile {
public:
    static constexpr const char *kRootName = "Orvane";
    static constexpr const char *kKeepText = "Keep this file together with DV avi";
    static constexpr const char *kGenerated = "Generated";
    static constexpr const char *kDefaultShift = "00:00:00.00";

    // NotStored gets the status text (LinkedProjectNotStoredText) when the project name or
    // shift edit could not be stored; optional.
    using NotStoredReport = std::function<void(const std::string &Text)>;
    explicit TLinkedProjectFile(ILinkedProjectHost &Host, NotStoredReport NotStored = {})
        : FHost(Host), FNotStored(std::move(NotStored))
    {
    }

    // True when the file exists, was read and its root is "Orvane". Otherwise the outputs are
    // the defaults: empty name, "00:00:00.00", false. An empty DVFile reads as no file.
    bool LoadLinkedProjectConfig(const std::string &DVFile, std::string &ProjectName,
                                 std::string &Shift, bool &SpecialAVI) const;
    // Sets the chosen children and keeps everything else of an existing file. A file that
    // cannot be read is left untouched; a failed write leaves the old file as it was. Whether
    // the file was stored; when not, Why (when given) names the file and the cause (empty for
    // an empty DVFile, which has no file).
    bool SaveLinkedProjectConfig(const std::string &DVFile, const std::string &ProjectName,
                                 const std::string &Shift, bool SaveProject, bool SaveShift,
                                 bool SpecialAVI, std::string *Why = nullptr) const;
    bool HasSpecialAVI(const std::string &DVFile) const;
    // An empty DVFile stands for the selected connection's DV file. Writes only a changed name.
    void SaveProjectNameForFile(const std::string &DVFile, const std::string &ProjectName);
    // An empty DVFile stands for the selected connection's, which must be the play file; the
    // connections of that file take the shift as their start. Writes only a changed shift.
    void SaveShiftForFile(const std::string &DVFile, const std::string &Shift);

private:
    void ReportNotStored(const std::string &Why) const;

    ILinkedProjectHost &FHost;
    NotStoredReport FNotStored;
};

} // namespace orvane
