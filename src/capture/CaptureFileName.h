// Naming of a new capture file. A capture never overwrites a file: the name handed out is one
// that does not exist at the moment of naming (the capture thread still creates it exclusively,
// since another program may take the name in between). Folders are created as needed.
//
// Plain logic on the calling thread; it touches the file system only to test and create folders.
// The window shows the name it returns in the file-name line and the status text in red.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

struct TCaptureNameInputs {
    // The last name confirmed in the "Save as" dialog; empty until the dialog was confirmed once.
    std::string DialogFileName;
    // The options' default folder and name; empty texts mean "Capture" and "DV".
    std::string DefCapFolder;
    std::string DefCapName;
    // A relative default folder lies in this folder (see UserVideoFolder).
    std::string VideoFolder;
};

struct TCaptureNameResult {
    bool Ok = false;
    // Always set, also when not Ok, so the window can show what was refused.
    std::string FileName;
    // Empty when Ok; else the red status text ("Invalid path: ..." or "Invalid file name: ...").
    std::string StatusText;
};

inline constexpr const char *kStatusInvalidPath = "Invalid path: ";
inline constexpr const char *kStatusInvalidFileName = "Invalid file name: ";

TCaptureNameResult MakeCaptureFileName(const TCaptureNameInputs &Inputs);

// The folder a capture without a chosen name goes to: the options' default folder ("Capture"
// when empty), a relative one inside VideoFolder (UserVideoFolder() when empty); with a slash
// at the end.
std::string DefaultCaptureFolder(const std::string &DefCapFolder, const std::string &VideoFolder);

// The user's video folder: $XDG_VIDEOS_DIR, else the home folder; never empty.
std::string UserVideoFolder();

// False for an empty name and for a name holding one of " * / : < > ? \ | or a NUL.
bool IsValidFileName(std::string_view Name);
bool IsDigitChar(char C);

} // namespace orvane
