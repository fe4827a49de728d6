// The texts of the help pages and of the about text, and the version line put into the about
// text at start. No widgets: the window's help pages take them from here.
#pragma once

#include "panel/EncipheredText.h"

#include <array>
#include <cstdint>
#include <string>

namespace orvane {

// The program's version, compiled in from the build's project version.
struct TFileVersion {
    uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
};
bool ProgramFileVersion(TFileVersion &Version);

// "major.minor.release build N" (1.3.0.61 gives "1.3.0 build 61").
std::string FormatVersionStr(const TFileVersion &Version);
// The version text of the program: empty when the program carries no version. The file name
// is kept for callers that name the program file; only the running program carries a version.
std::string GetFileVersionStr(const std::string &FileName);

// The about text with its second line replaced by "v. " + Version; a text of a single line
// gets the version line added.
std::string AboutTextWithVersion(const std::string &AboutText, const std::string &Version);

namespace help {
inline constexpr const char *AboutText = "Orvane\n"
                                         "v. \n"
                                         "\n"
                                         "DV picture output for editing applications.\n"
                                         "Built with Qt, FFmpeg, libraw1394, libavc1394 and "
                                         "libiec61883.";

// The link label's addresses, by the label's Tag, kept enciphered.
inline constexpr std::array<TEncipheredText, 4> WebAddresses = {
    TEncipheredText(""), TEncipheredText(""), TEncipheredText(""),
    TEncipheredText("https://orvane.example.org/download/")};
inline constexpr const char *SupportAddress = "support@orvane.example.org";

inline constexpr const char *DownloadNote =
    "Latest version of Orvane is available for download at ";
inline constexpr const char *ForumNote =
    "Fill free to propose new features and discuss it at Orvane forum.";
inline constexpr const char *SupportNote = "For technical support mail to ";
inline constexpr const char *ShowHelpContents = "Show Help Contents";
inline constexpr const char *OpenWebSiteHint = "Open web site";
inline constexpr const char *CopyHint = "Copy to clipboard";
inline constexpr int WebSiteTag = 3;

inline constexpr const char *Step1 = "1. Select DV Device";
inline constexpr const char *Step2 = "2. Open DV AVI file";
inline constexpr const char *Step3 = "3. Make special AVI file and open it in external program";
inline constexpr const char *Step4 = "4. Select connection from external program";
inline constexpr const char *Step6 = "6. Press Lock";
inline constexpr const char *StepsDone =
    "Now You can play opened DV AVI and control it from external program. ";
} // namespace help

// The address of the link label with Tag, deciphered; empty for a Tag outside the list.
std::string WebAddress(int Tag);

} // namespace orvane
