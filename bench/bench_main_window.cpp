// The main window's start-up: from nothing to a shown, exposed window, with the settings of an
// earlier run in the store (a warm start). Run it on a display (QT_QPA_PLATFORM=offscreen or
// xcb); the process start itself is measured by scripts/startup-time.sh.
#include "panel/OrvaneApp.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <fstream>

namespace {

using namespace orvane;

TOrvaneApp::Options Opts(const testing::TempDir &Dir)
{
    TOrvaneApp::Options o;
    o.Params = {"/show"};
    o.FilterCatalog = Dir / "filters";
    o.ProgramFolder = Dir.Path();
    return o;
}

void BM_WindowStartUpToExposed(benchmark::State &State)
{
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "filters");
    std::ofstream(dir / "filters/Orvane Video Decoder");
    UseSettingsFolder(dir / "settings");
    {
        // An earlier run leaves its settings behind.
        TOrvaneApp first(Opts(dir));
        first.Exit();
    }
    for (auto _ : State) {
        QElapsedTimer t;
        t.start();
        auto app = std::make_unique<TOrvaneApp>(Opts(dir));
        TfmProp *w = &app->Window();
        while (!w->windowHandle() || !w->windowHandle()->isExposed())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents(); // the first paint
        State.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        app.reset();
    }
    CloseSettingsRegistry();
}
BENCHMARK(BM_WindowStartUpToExposed)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
