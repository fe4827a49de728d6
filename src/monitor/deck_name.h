// Which virtual deck the monitor follows: the command line names it by its id (the device
// file's name without ".device", "default" for the built-in deck) or by the name the device
// list shows; no name means the default deck.
#pragma once

#include <string>

namespace orvane::monitor {

struct DeckChoice {
    std::string id;   // the published frame is <id>.dv
    std::string name; // as the device list shows it
};

// Looks Arg up among the virtual decks that Folder (the virtual-devices folder) describes. False,
// with a sentence that lists the decks there are in Error, when none matches.
bool FindDeck(const std::string &Folder, const std::string &Arg, DeckChoice &Deck,
              std::string &Error);

} // namespace orvane::monitor
