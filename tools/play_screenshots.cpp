// Plays a DV AVI file in the real main window and writes PNGs of the "AVI file" page while it
// plays and of the "DV Device" tab. Arguments: OUTPUT-FOLDER DV-AVI-FILE. Run it on a display
// of its own (scripts/play-screenshots.sh uses Xvfb) with scratch XDG folders.
#include "panel/ButtonTabs.h"
#include "panel/OrvaneApp.h"
#include "panel/fmProp.h"
#include "panel/pages/ControlAVIPage.h"
#include "panel/pages/OptDVDevicePage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/unOrvane_AskForSpecAVI.h"
#include "screenshot_util.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

using namespace orvane;

using tools::Run;

namespace {

// Playback needs a little longer than a still page before its picture is current.
bool Shoot(QWidget &Window, const QDir &Folder, const QString &Name)
{
    return tools::Shoot(Window, Folder, Name, 200);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER DV-AVI-FILE\n", argv[0]);
        return 2;
    }
    QDir folder;
    if (!tools::OutputFolder(argv[1], folder))
        return 1;
    TOrvaneApp program(tools::ScratchWindowOptions());
    TfmProp &window = program.Window();
    window.show();

    // Opening a file that has no special AVI asks for one; the answer here is No.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &window, [&window] {
        if (window.fmAskForSpecAVI && window.fmAskForSpecAVI->isVisible())
            window.fmAskForSpecAVI->reject();
    });
    answer.start(100);

    window.buOpt[size_t(pgControlAVI)]->click();
    program.PlayUI().Play().OpenChosenFile(argv[2]);
    QElapsedTimer t;
    t.start();
    while (!program.PlayUI().Play().IsPlayerReady() && t.elapsed() < 10000)
        Run(20);
    window.tsControlAVI->buPlay->click();
    Run(700);
    bool ok = Shoot(window, folder, QStringLiteral("avi-playing"));
    window.tsControlAVI->buPause->click();

    window.buOpt[size_t(pgOptions)]->click();
    window.pcOptions2->setCurrentWidget(window.tsOptDVTransport);
    ok &= Shoot(window, folder, QStringLiteral("device-list"));
    window.pcOptions2->setCurrentWidget(window.tsOptGeneral);
    ok &= Shoot(window, folder, QStringLiteral("general-options"));

    program.Core().FormDestroy();
    return ok ? 0 : 1;
}
