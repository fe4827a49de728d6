// Where a main window under test lives: settings of its own, a filter catalogue that has the
// video decoder, and the options of a window that shows itself and has a notification area.
#pragma once

#include "panel/OrvaneApp.h"
#include "panel/fmProp.h"
#include "panel/unOrvane_RegUtils.h"
#include "qt_app.h"
#include "support/recording_priority.h"

#include <filesystem>
#include <fstream>
#include <memory>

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

// Options of a shown window with a tray and a recording priority path; the program's own files
// are looked for in Folder.
inline TOrvaneApp::Options WindowOptions(const std::filesystem::path &Folder)
{
    TOrvaneApp::Options o;
    o.Params = {"/show"};
    o.FilterCatalog = Folder / "filters";
    o.ProgramFolder = Folder.string();
    o.TrayAvailable = true;
    o.Priority = &TestPriority();
    return o;
}

// Those options with only the virtual decks of Folder/virtual-devices, publishing nothing.
inline TOrvaneApp::Options VirtualDeckWindowOptions(const std::filesystem::path &Folder)
{
    TOrvaneApp::Options o = WindowOptions(Folder);
    o.Devices.virtualFolder = Folder / "virtual-devices";
    o.Devices.publishDir.clear();
    o.Devices.fireWire = false;
    return o;
}

// The program as a window test holds it: made from its options, its window and controls
// reached as before (w->laStat, *w), its features through App() (w.App().Core()).
class TWindowApp {
public:
    TWindowApp() = default;
    explicit TWindowApp(TOrvaneApp::Options Opts)
        : FApp(std::make_unique<TOrvaneApp>(std::move(Opts)))
    {
    }
    TfmProp *operator->() const { return &FApp->Window(); }
    TfmProp &operator*() const { return FApp->Window(); }
    TfmProp *get() const { return FApp ? &FApp->Window() : nullptr; }
    TOrvaneApp &App() const { return *FApp; }
    explicit operator bool() const { return FApp != nullptr; }
    // Frees the program: its Exit steps run if nobody ran them.
    void reset() { FApp.reset(); }

private:
    std::unique_ptr<TOrvaneApp> FApp;
};

} // namespace orvane::testing
