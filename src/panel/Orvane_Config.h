// Program start: the start mode from the command line, the single-instance rule and the
// automation server's registration entries. The program's main block strings them together.
#pragma once

#include "platform/automation/activation_files.h"
#include "platform/automation/named_mutex.h"

#include <string>
#include <vector>

namespace orvane {

inline constexpr const char *ApplicationTitle = "Orvane Control Panel";
inline constexpr const char *SingleInstanceMutexName = "Orvane Control Panel";

enum class TStartMode { Standalone, Automation, Register, Unregister };

// True when some parameter is "/" or "-" followed by Switch, compared without regard to case.
// Params are the parameters after the program name.
bool FindCmdLineSwitch(const std::vector<std::string> &Params, const std::string &Switch);

// "AUTOMATION", else "EMBEDDING" (both automation), else "REGSERVER", else "UNREGSERVER".
TStartMode StartModeFromParams(const std::vector<std::string> &Params);

// Creates the single-instance mutex, owned. Returns false when this copy must end at once: a
// start without a switch while another copy holds the mutex. Every other copy goes on, with
// Handle owning the mutex when it was free.
bool SingleInstanceCheck(TStartMode Mode, automation::NamedMutex &Handle);

// The activation file and type library of the automation server at ProgramPath.
automation::ActivationEntry OrvaneActivationEntry(const std::string &ProgramPath);

// Rewrites the registration entries, or removes them for Unregister. A failure ends the start
// only for Register and Unregister: then the result is false and Error says why.
bool UpdateRegistration(TStartMode Mode, const std::string &ProgramPath, std::string &Error);

// The absolute path of the running program.
std::string ProgramPath();

} // namespace orvane
