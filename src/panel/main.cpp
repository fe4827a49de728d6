// The program's main block: start mode, single-instance rule, registration, then the program
// with its window, and only once it stands the automation server's bus name.
#include "connections/OrvaneTransportBus.h"
#include "connections/Orvane_Config_TLB.h"
#include "panel/ExitRequests.h"
#include "panel/OrvaneApp.h"
#include "panel/Orvane_Config.h"
#include "panel/QtLogSink.h"
#include "panel/unOrvane_RegUtils.h"
#include "platform/desktop/filter_catalog.h"
#include "platform/desktop/graphical_session.h"
#include "platform/desktop/system_process_priority.h"
#include "platform/logging/log.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace orvane;

int main(int argc, char **argv)
{
    const std::vector<std::string> params(argv + 1, argv + argc);
    const TStartMode mode = StartModeFromParams(params);

    // Registration needs no display; everything else opens windows. Without a display the
    // toolkit would abort, and only after the steps below had written their files. The check's
    // own X connection stays open until the toolkit's is made (see HeldDisplay).
    std::string why;
    std::unique_ptr<desktop::HeldDisplay> checkedDisplay;
    if (mode != TStartMode::Register && mode != TStartMode::Unregister &&
        !desktop::HaveGraphicalSession(params, why, &checkedDisplay)) {
        std::fprintf(stderr, "%s needs a graphical session (%s).\n", ApplicationTitle, why.c_str());
        return 1;
    }

    // Held for the program's whole life; the system drops the lock when the process ends.
    automation::NamedMutex instance;
    if (!SingleInstanceCheck(mode, instance))
        return 0;

    std::string error;
    if (!UpdateRegistration(mode, ProgramPath(), error)) {
        std::fprintf(stderr, "%s: registration failed: %s\n", ApplicationTitle, error.c_str());
        return 1;
    }
    if (mode == TStartMode::Register || mode == TStartMode::Unregister)
        return 0;

    QApplication app(argc, argv);
    checkedDisplay.reset();
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    // Closing the window only hides it; the program ends by Exit.
    QApplication::setQuitOnLastWindowClosed(false);

    InstallQtLogSink();
    // After the program's own last changes and while the log still goes somewhere: a last
    // save that fails (a full disk) is otherwise seen by nobody.
    struct TLastSave {
        ~TLastSave()
        {
            if (const std::string problem = CloseSettingsRegistry(); !problem.empty())
                logging::Write(logging::Level::Error, "settings",
                               "the last save at Exit failed: " + problem);
        }
    } lastSave;

    // Before any thread of the program's own is started, and kept until they have ended.
    desktop::SystemProcessPriority priority;
    desktop::InstallProcessPriority(&priority);
    struct Uninstall {
        ~Uninstall() { desktop::InstallProcessPriority(nullptr); }
    } uninstall;

    QDBusConnection bus = QDBusConnection::sessionBus();
    // A copy started by the bus while another copy serves it would only run a second window,
    // tray icon and hot key for nobody; it ends before it makes any of them.
    if (mode == TStartMode::Automation && bus.isConnected() &&
        bus.interface()->isServiceRegistered(QString::fromLatin1(OrvaneTransportBusName))) {
        std::fprintf(stderr,
                     "%s: another copy already serves %s on the session bus; this copy ends\n",
                     ApplicationTitle, OrvaneTransportBusName);
        return 1;
    }

    // Only the copy that runs takes the log file over; one that ends above leaves it alone.
    std::string startLine = "started, process " + std::to_string(::getpid()) + ", parameters:";
    for (const std::string &p : params)
        startLine += " " + p;
    if (const std::string log = DefaultLogFilePath(); log.empty())
        std::fprintf(stderr, "%s: no home folder, so no log file: the log goes here only\n",
                     ApplicationTitle);
    else if (!InstallLogFile(log, startLine))
        std::fprintf(stderr, "%s: cannot write the log file %s\n", ApplicationTitle, log.c_str());

    TOrvaneApp::Options options;
    options.Params = params;
    options.FilterCatalog = desktop::DefaultFilterCatalogFolder();
    options.ProgramFolder = std::filesystem::path(ProgramPath()).parent_path().string();
    options.Priority = &priority;
    TOrvaneApp program(std::move(options));
    TExitRequests exitRequests([&program] { program.Exit(); });

    std::unique_ptr<automation::BusObject> server =
        MakeOrvaneTransportBusObject(program.Core().Host(), TPeerRule::Owned);
    if (!bus.isConnected()) {
        std::fprintf(stderr, "%s: no session bus; the automation interface is off\n",
                     ApplicationTitle);
    } else {
        server->Register(bus, QString::fromLatin1(OrvaneTransportObjectPath));
        QString why;
        switch (
            automation::RequestBusName(bus, QString::fromLatin1(OrvaneTransportBusName), &why)) {
        case automation::BusNameResult::Owned:
            // A copy started by the bus while another was still ending holds no instance lock
            // yet; the one serving the bus name takes it over.
            if (!instance.Owned())
                instance.Acquire(SingleInstanceMutexName);
            break;
        case automation::BusNameResult::OwnedByOther:
            std::fprintf(stderr,
                         "%s: another copy already serves %s on the session bus; this copy "
                         "ends\n",
                         ApplicationTitle, OrvaneTransportBusName);
            bus.unregisterObject(QString::fromLatin1(OrvaneTransportObjectPath));
            return 1;
        case automation::BusNameResult::Failed:
            std::fprintf(stderr, "%s: cannot own %s: %s\n", ApplicationTitle,
                         OrvaneTransportBusName, why.toLocal8Bit().constData());
            break;
        }
    }

    const int rc = app.exec();
    bus.unregisterObject(QString::fromLatin1(OrvaneTransportObjectPath));
    server.reset();
    return rc;
}
