// Where a main window under test lives: settings of its own, a filter catalogue that has the
// video decoder, and the options of a window that shows itself and has a notification area.
#pragma once

#include "panel/unOrvane_Main.h"
#include "panel/unOrvane_RegUtils.h"
#include "qt_app.h"

#include <filesystem>
#include <fstream>

namespace orvane::testing {

// Makes the application, points the settings at Folder/Settings and writes the catalogue.
inline void PrepareWindowFolder(const std::filesystem::path &Folder,
                                const std::string &Settings = "settings")
{
    App();
    UseSettingsFolder(Folder / Settings);
    std::filesystem::create_directories(Folder / "filters");
    std::ofstream(Folder / "filters/Orvane Video Decoder");
}

// Options of a shown window with a tray; the program's own files are looked for in Folder.
inline TfmProp::Options WindowOptions(const std::filesystem::path &Folder)
{
    TfmProp::Options o;
    o.Params = {"/show"};
    o.FilterCatalog = Folder / "filters";
    o.ProgramFolder = Folder.string();
    o.TrayAvailable = true;
    return o;
}

// Those options with only the virtual decks of Folder/virtual-devices, publishing nothing.
inline TfmProp::Options VirtualDeckWindowOptions(const std::filesystem::path &Folder)
{
    TfmProp::Options o = WindowOptions(Folder);
    o.Devices.virtualFolder = Folder / "virtual-devices";
    o.Devices.publishDir.clear();
    o.Devices.fireWire = false;
    return o;
}

} // namespace orvane::testing
