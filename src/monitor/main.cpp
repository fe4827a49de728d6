// orvane-monitor [DECK-NAME]: shows what a virtual DV deck shows, as a real deck's monitor does.
#include "monitor/deck_name.h"
#include "monitor/monitor_window.h"
#include "platform/dv/virtual_catalog.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // --help or -h anywhere on the command line wins over the argument-count check and exits with
    // 0.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: orvane-monitor [DECK-NAME]\n"
                        "Shows the picture a virtual DV deck of the Orvane control panel shows,\n"
                        "with its timecode. DECK-NAME is the deck's name in the device list or\n"
                        "its device file's name; without it, the default deck.\n");
            return 0;
        }
    // More than one deck name prints the usage line and exits with 2, the same code as an unknown
    // deck.
    if (argc > 2) {
        std::fprintf(stderr, "Usage: orvane-monitor [DECK-NAME]\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("orvane-monitor");
    orvane::monitor::DeckChoice deck;
    std::string error;
    // With no argument, the empty string makes FindDeck pick the default deck.
    if (!orvane::monitor::FindDeck(orvane::dv::VirtualCatalog::DefaultFolder(),
                                   argc > 1 ? argv[1] : "", deck, error)) {
        std::fprintf(stderr, "orvane-monitor: %s\n", error.c_str());
        return 2;
    }
    orvane::monitor::MonitorWindow window(QString::fromStdString(deck.name),
                                          orvane::dv::VirtualCatalog::DefaultPublishDir(), deck.id);
    // Start comes before show, so a failure is already in the window's sentence when the window
    // first paints.
    window.Start();
    window.show();
    return app.exec();
}
