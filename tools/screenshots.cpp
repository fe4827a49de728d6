// Builds the real main window and writes a PNG of each of its pages into the folder given as
// the last argument; with "--dark" before it, in the Fusion style with a dark palette. Run it on a
// display of its own (scripts/screenshots.sh uses Xvfb), with XDG_CONFIG_HOME pointing to a scratch
// folder so that no user setting is read or changed.
#include "panel/OrvaneApp.h"
#include "panel/StatusColour.h"
#include "panel/fmProp.h"
#include "panel/pages/AboutPage.h"
#include "panel/pages/OptAVIGenPage.h"
#include "panel/pages/OptGeneralPage.h"
#include "panel/pages/TimecodePanel.h"
#include "panel/pages/TopBar.h"
#include "panel/unOrvane_AskForSpecAVI.h"
#include "screenshot_util.h"

#include "panel/ButtonTabs.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <string_view>

using namespace orvane;

using tools::Shoot;

namespace {

void Settle()
{
    tools::Run(100);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool dark = argc == 3 && std::string_view(argv[1]) == "--dark";
    if (argc != 2 && !dark) {
        std::fprintf(stderr, "usage: %s [--dark] OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    if (dark)
        tools::UseDarkPalette();
    QDir folder;
    if (!tools::OutputFolder(argv[argc - 1], folder))
        return 1;

    TOrvaneApp program(tools::ScratchWindowOptions());
    TfmProp &window = program.Window();
    window.show();
    // Two editors connected, the second one followed, so that the connection lists show rows.
    int32_t id = -1;
    program.Transport().ID("Editor One", "Filter", "/nonexistent/one.avi", 1, 0, &id);
    program.Transport().ID("Editor Two", "Filter", "/nonexistent/two.avi", 1, 0, &id);
    program.Core().Host().List().ToggleRow(1);
    // Their special AVIs are stand-ins, which the window says it cannot play: the pages are
    // shown with the status line as a start leaves it.
    window.SetStatus(stOK,
                     QString::fromLatin1(status::Start.data(), qsizetype(status::Start.size())));

    bool ok = true;
    struct Page {
        int Index;
        const char *Name;
    };
    for (const Page p : {Page{pgControlAVI, "1-avi-control"}, Page{pgControlDV, "2-dv-control"},
                         Page{pgConnections, "3-connections"}}) {
        window.buOpt[size_t(p.Index)]->click();
        ok &= Shoot(window, folder, QString::fromLatin1(p.Name));
    }
    // The Lock Shift button in both states: its glyph, and the play controls it disables.
    window.buOpt[size_t(pgControlAVI)]->click();
    QToolButton *lock = window.paTimeCodes->buLockShift;
    const bool wasLocked = lock->isChecked();
    for (const bool locked : {false, true}) {
        if (lock->isChecked() != locked)
            lock->click();
        ok &= Shoot(window, folder,
                    locked ? QStringLiteral("1-avi-control-shift-locked")
                           : QStringLiteral("1-avi-control-shift-unlocked"));
    }
    if (lock->isChecked() != wasLocked)
        lock->click();
    const auto shootTabs = [&](int Page, TButtonTabs *Tabs, const QString &Prefix) {
        window.buOpt[size_t(Page)]->click();
        for (int i = 0; i < Tabs->count(); ++i) {
            Tabs->setCurrentIndex(i);
            const QString tab = Tabs->tabText(i).toLower().replace(' ', '-');
            ok &= Shoot(window, folder, QStringLiteral("%1-%2-%3").arg(Prefix).arg(i + 1).arg(tab));
        }
    };
    shootTabs(pgOptions, window.pcOptions2, QStringLiteral("4-options"));
    shootTabs(pgHelp, window.pcHelp, QStringLiteral("5-help"));

    // The focus mark of each kind of latching button, reached by the keyboard.
    window.activateWindow();
    window.buOpt[size_t(pgOptions)]->click();
    window.pcOptions2->setCurrentWidget(window.tsOptGeneral);
    for (QWidget *w : std::initializer_list<QWidget *>{
             window.findChild<QWidget *>(QStringLiteral("buOnOff")), window.paTop->buOnTop,
             window.paTop->buHide, window.buOpt[0], window.buOpt[size_t(pgOptions)],
             window.pcOptions2->tabButton(0), window.pcOptions2->tabButton(3),
             window.paTimeCodes->buLockShift}) {
        if (!w)
            continue;
        w->setFocus(Qt::TabFocusReason);
        ok &= Shoot(window, folder, QStringLiteral("8-focus-") + w->objectName());
    }

    // The special AVI page while it generates, and the question asked after a capture.
    {
        QTemporaryDir scratch;
        const QString dv = scratch.filePath(QStringLiteral("clip.avi"));
        QFile source(dv);
        source.open(QIODevice::WriteOnly);
        source.write("stands in for a DV file");
        source.close();
        TOptAVIGenPage *page = window.tsOptAVIGen;
        window.buOpt[size_t(pgOptions)]->click();
        window.pcOptions2->setCurrentWidget(page);
        page->edAVIGenDVAVI->setText(dv);
        page->edAVIGenProjectName->setText(QStringLiteral("Wedding reel"));
        page->edAVIGenTime->setText(QStringLiteral("23:00:00.00"));
        QTimer::singleShot(100, page, [&] {
            page->SaveDialog()->selectFile(scratch.filePath(QStringLiteral("clip_vnq.avi")));
            static_cast<QDialog *>(page->SaveDialog())->accept();
        });
        page->buAVIGenMake->click();
        for (int i = 0; i < 500 && page->pbAVIGen->value() < 20; ++i)
            Settle();
        ok &= Shoot(window, folder, QStringLiteral("6-special-avi-generating"));
        page->buAVIGenBreak->click();
        for (int i = 0; i < 100 && !page->buAVIGenMake->isEnabled(); ++i)
            Settle();

        QTimer::singleShot(100, window.fmAskForSpecAVI, [&] {
            ok &= Shoot(*window.fmAskForSpecAVI, folder, QStringLiteral("7-ask-for-special-avi"));
            window.fmAskForSpecAVI->reject();
        });
        program.AskMakeSpecialAVI(dv.toStdString());
    }

    // Nothing of this run is kept.
    program.Core().FormDestroy();
    return ok ? 0 : 1;
}
