// Writes PNGs of the virtual deck's monitor (scripts/monitor-screenshots.sh): a deck in a
// scratch folder that shows nothing, then a frame of the built-in tape, then an NTSC frame.
#include "monitor/monitor_window.h"
#include "platform/dv/builtin_tape.h"
#include "platform/dv/virtual_device.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

namespace {

// Runs the event loop until Done holds or Ms milliseconds passed.
template <class Pred> void RunUntil(Pred Done, int Ms)
{
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < Ms) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    // One more pass after the loop, on success or time-out, handles events posted during the last
    // check.
    QApplication::processEvents();
}

bool Shoot(QWidget &Window, const QDir &Folder, const QString &Name)
{
    const QString file = Folder.filePath(Name + ".png");
    // grab paints the widget into a pixmap, and save picks PNG from the file's suffix.
    if (!Window.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? argv[1] : "build/screenshots");
    if (!QDir().mkpath(out.path()))
        return 1;
    // The process id keeps the scratch folders of two runs apart in the shared temporary folder.
    const QString scratch = QDir::temp().filePath("orvane-monitor-shots-" +
                                                  QString::number(QApplication::applicationPid()));
    QDir().mkpath(scratch);
    bool ok = true;
    {
        // The inner scope destroys window and deck before the scratch folder is removed below.
        auto deck = orvane::dv::VirtualDevice::Create("default", orvane::dv::DefaultVirtualDeck(),
                                                      "", scratch.toStdString());
        orvane::monitor::MonitorWindow window("Virtual DV VCR", scratch.toStdString(), "default");
        window.show();
        window.Start();
        // RunUntil's time-out is not checked: after at most 5 seconds the shot is taken whatever
        // the window shows.
        RunUntil([&] { return window.NothingText().contains("does not exist"); }, 5000);
        // Shoot comes before && so every shot is still taken after an earlier one failed.
        ok = Shoot(window, out, "monitor-nothing") && ok;

        std::vector<uint8_t> frame;
        orvane::dv::DVFrameInfo info;
        std::string error;
        if (!orvane::dv::BuiltInTape::Get()->Frame(25 * 83 + 7, frame, info, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        // The frame goes to the deck, not the window; the wait below ends once the window counts a
        // picture shown.
        deck->ShowFrame(frame.data(), info);
        RunUntil([&] { return window.PicturesShown() > 0; }, 5000);
        ok = Shoot(window, out, "monitor-tape") && ok;
    }
    QDir(scratch).removeRecursively();
    return ok ? 0 : 1;
}
