#include "monitor/deck_name.h"

#include "platform/dv/virtual_catalog.h"

#include <strings.h>

namespace orvane::monitor {

bool FindDeck(const std::string &Folder, const std::string &Arg, DeckChoice &Deck,
              std::string &Error)
{
    // The catalog reads the folder by the control panel's own rules (a default.device that
    // renames or removes the built-in deck, disabled files, tapes); nothing is published.
    dv::VirtualCatalog catalog(Folder, "");
    const std::string id = Arg.empty() ? "default" : Arg;
    std::string names;
    for (const dv::DVDevicePtr &d : catalog.Devices()) {
        auto deck = std::static_pointer_cast<dv::VirtualDevice>(d);
        if (deck->Id() == id || strcasecmp(deck->FriendlyName().c_str(), Arg.c_str()) == 0) {
            Deck = {deck->Id(), deck->FriendlyName()};
            return true;
        }
        names +=
            (names.empty() ? "" : ", ") + ("\"" + deck->FriendlyName() + "\" (" + deck->Id() + ")");
    }
    if (Arg.empty())
        Error = "the default virtual deck is switched off in " + Folder + "/default.device";
    else
        Error = "there is no virtual deck \"" + Arg + "\"";
    Error += names.empty() ? "; there are no virtual decks" : "; the virtual decks are " + names;
    return false;
}

} // namespace orvane::monitor
