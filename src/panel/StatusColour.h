// The status line that every page writes to: the colour of each kind of message and every text
// the program shows there, in one place.
#pragma once

#include "engine/StatusKind.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

struct TStatusColour {
    bool SystemButtonText = false; // the desktop's own colour; Rgb is then unused
    uint32_t Rgb = 0;              // 0xRRGGBB
};

TStatusColour StatusKindColour(TStatusKind Kind);

// The file's name without its folder.
std::string ExtractFileName(std::string_view Path);

namespace status {

inline constexpr std::string_view Start = "Open DV AVI File";
inline constexpr std::string_view Capture = "Capture";
inline constexpr std::string_view CreatingSpecialAvi = "Creating special avi file";
inline constexpr std::string_view SpecialAviDone = "Generation of special AVI comleted";
inline constexpr std::string_view OK = "OK";
inline constexpr std::string_view DVFileNotExists = "DV file not exists";
inline constexpr std::string_view EmptyFileName = "Empty file name";
inline constexpr std::string_view CantMakeSpecialAvi = "Can't make special avi. Unexpected error.";

// Texts built around a file name; those named "...File" take the full name and show it
// without its folder.
std::string FileNotExists(std::string_view File);
std::string NotAValidDVFile(std::string_view File);
// Rate is written as the platform's default floating-point text (FrameRateText).
std::string UnsupportedFPS(std::string_view File, double Rate);
std::string InvalidPath(std::string_view Folder);
std::string InvalidFileName(std::string_view Name);
std::string CantOverride(std::string_view File);
std::string CantGetInfo(std::string_view File);
std::string UsingCustomParams(std::string_view ConnectionName);
// A selected connection whose special AVI names no DV file: missing, or not a special AVI.
std::string ConnectionWithoutDVFile(std::string_view Connection, std::string_view AVIFile,
                                    bool AVIFileExists);
// A special AVI that could not be made, with its cause ("<file>: <system text>").
std::string CantMakeSpecialAviBecause(std::string_view Cause);
// A special AVI made whose DV file's linked project file was not written (Why: the file and
// the cause): the "special AVI made" mark and the project name are not stored.
std::string SpecialAviDoneProjectNotStored(std::string_view Why);

} // namespace status

} // namespace orvane
