// D-Bus activation entries of a session service: the service file that lets the bus start the
// program on a client's first call, and the interface description installed beside it.
//   $XDG_DATA_HOME/dbus-1/services/<bus name>.service
//   $XDG_DATA_HOME/dbus-1/interfaces/<interface name>.xml
#pragma once

#include <string>
#include <vector>

namespace orvane::automation {

struct ActivationEntry {
    std::string busName;
    std::vector<std::string> exec; // absolute program path, then its arguments
    std::string interfaceName;
    std::string introspectionXml;
};

// $XDG_DATA_HOME when it is absolute, else .local/share in the user's home (files::DataHome);
// empty when there is no home.
std::string DataHome();
std::string ServiceFilePath(const std::string &busName);
std::string InterfaceFilePath(const std::string &interfaceName);

// The Exec line: each argument quoted for the bus's shell-like parser when it needs it. The
// bus takes no escapes there, so an argument holding a single quote is written in double
// quotes, and one that would need an escape in both kinds (a single quote together with '"',
// '$' or '`', or any backslash) cannot be written: the result is then empty.
std::string ExecLine(const std::vector<std::string> &exec);

// Writes both files, each through a temporary file renamed into place. On failure *error
// says why and a file written before the failure may remain.
bool WriteActivationFiles(const ActivationEntry &entry, std::string *error);
// Removes both files; a file that is already missing is not an error.
bool RemoveActivationFiles(const std::string &busName, const std::string &interfaceName,
                           std::string *error);

} // namespace orvane::automation

// The folder's former namespace name, so that code written before the rename still compiles.
namespace orvane {
namespace platform = automation;
} // namespace orvane
