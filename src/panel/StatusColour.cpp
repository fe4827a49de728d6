/*
 * Maps each status kind to a label colour and builds the status-line texts, most by joining fixed
 * words around a name, and the texts for files around the name without its folder. Only a kind and
 * a 0xRRGGBB value come out of here; the window's label code turns them into a palette.
 */
#include "panel/StatusColour.h"

#include "engine/unOrvane_DSF_Util.h"

namespace orvane {

// Custom parameters, errors and default parameters each get their own entry; default parameters
// use the desktop's button text, and every other kind falls to the default branch and one fixed
// value.
TStatusColour StatusKindColour(TStatusKind Kind)
{
    switch (Kind) {
    case stCustomParams:
        return {false, 0x800080};
    case stError:
        return {false, 0xFF0000};
    case stDefaultParams:
        return {true, 0};
    default:
        return {false, 0x008000};
    }
}

std::string ExtractFileName(std::string_view Path)
{
    // Only '/' splits: "a/b/c.avi" gives "c.avi", a path without '/' comes back whole, and a path
    // ending in '/' gives an empty name.
    const size_t slash = Path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? Path : Path.substr(slash + 1));
}

namespace status {

namespace {
// Joins the parts in the order given; an empty list gives an empty string.
std::string Cat(std::initializer_list<std::string_view> Parts)
{
    std::string s;
    for (std::string_view p : Parts)
        s += p;
    return s;
}
} // namespace

std::string FileNotExists(std::string_view File)
{
    return Cat({"File not Exists: ", ExtractFileName(File)});
}

std::string NotAValidDVFile(std::string_view File)
{
    return Cat({ExtractFileName(File), " is not a valid DV file."});
}

std::string UnsupportedFPS(std::string_view File, double Rate)
{
    return UnsupportedFPSText(File, Rate);
}

std::string InvalidPath(std::string_view Folder)
{
    return Cat({"Invalid path: ", Folder});
}

std::string InvalidFileName(std::string_view Name)
{
    return Cat({"Invalid file name: ", Name});
}

std::string CantOverride(std::string_view File)
{
    return Cat({"Can't override ", ExtractFileName(File), ". File is in use."});
}

std::string CantGetInfo(std::string_view File)
{
    return Cat({"Can't get info from ", ExtractFileName(File)});
}

std::string UsingCustomParams(std::string_view ConnectionName)
{
    return Cat({"Using custom parameters. Connection: ", ConnectionName});
}

std::string ConnectionWithoutDVFile(std::string_view Connection, std::string_view AVIFile,
                                    bool AVIFileExists)
{
    // An empty AVIFile chooses the "names no special AVI" text before AVIFileExists is looked at.
    if (AVIFile.empty())
        return Cat({"Connection ", Connection, " names no special AVI: nothing to play"});
    return AVIFileExists ? Cat({"Connection ", Connection, ": ", AVIFile,
                                " is not a special AVI, nothing to play"})
                         : Cat({"Connection ", Connection, ": special AVI ", AVIFile,
                                " not found, nothing to play"});
}

std::string CantMakeSpecialAviBecause(std::string_view Cause)
{
    return "Can't make special avi: " + std::string(Cause);
}

std::string SpecialAviDoneProjectNotStored(std::string_view Why)
{
    return Cat({SpecialAviDone, ", but the linked project file was not stored: ", Why});
}

} // namespace status

} // namespace orvane
