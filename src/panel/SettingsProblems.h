// What goes wrong with the settings file reaches the user: a file that could not be read at
// start, a file kept aside, and every save that failed, as they happen, each with the file and
// the cause (the settings store logs them as well, with the files' folders).
#pragma once

#include "platform/desktop/message_loop.h"

#include <functional>
#include <string>

namespace orvane {

class TSettingsProblems {
public:
    // Show runs on Loop's thread, which made the object, from its event loop: with the problem
    // that the current settings store met when it read its file, and then with each new one.
    TSettingsProblems(MessageLoop &Loop, std::function<void(const std::string &)> Show);
    // No problem is shown after this returns.
    ~TSettingsProblems();
    TSettingsProblems(const TSettingsProblems &) = delete;
    TSettingsProblems &operator=(const TSettingsProblems &) = delete;

private:
    void Post(const std::string &Problem);

    std::function<void(const std::string &)> FShow;
    EventWindow FEvents; // the problems' receiver; its destruction drops those still queued
};

} // namespace orvane
