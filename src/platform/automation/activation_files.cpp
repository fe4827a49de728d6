/*
 * Writes and removes the two per-user files that let the D-Bus session bus start the program on
 * demand. One is a .service file under the data folder's dbus-1/services, holding the bus name and
 * the Exec command line. The other is the interface's introspection XML under dbus-1/interfaces.
 * Names must be single path components, each Exec argument is quoted or refused, and each file is
 * written beside its target and renamed into place.
 */
#include "platform/automation/activation_files.h"

#include "platform/files/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::automation {

namespace {

// No slash, no NUL and not . or .., so the joined path cannot leave dbus-1/services or
// dbus-1/interfaces.
bool SafeFileName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool WriteAtomically(const std::string &path, const std::string &text, std::string *error)
{
    std::error_code ec;
    const std::filesystem::path p(path);
    std::filesystem::create_directories(p.parent_path(), ec);
    if (ec) {
        *error = p.parent_path().string() + ": " + ec.message();
        return false;
    }
    // mkstemp fills in the six Xs and creates the file in the target's own folder, so the rename
    // below replaces the old file in one step and readers see either the old or the new content.
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file readable by its owner only; 0644 makes it world-readable.
    fchmod(fd, 0644);
    size_t done = 0;
    // write may store fewer bytes than asked, so the loop resumes at done; an interrupted call is
    // retried.
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = path + ": " + std::strerror(errno);
            close(fd);
            unlink(tmp.c_str());
            return false;
        }
        done += size_t(n);
    }
    if (close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
        *error = path + ": " + std::strerror(errno);
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool RemoveFile(const std::string &path, std::string *error)
{
    if (unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    *error = path + ": " + std::strerror(errno);
    return false;
}

} // namespace

std::string DataHome()
{
    return files::DataHome();
}

std::string ServiceFilePath(const std::string &busName)
{
    const std::string home = DataHome();
    if (home.empty() || !SafeFileName(busName))
        return {};
    return home + "/dbus-1/services/" + busName + ".service";
}

std::string InterfaceFilePath(const std::string &interfaceName)
{
    const std::string home = DataHome();
    if (home.empty() || !SafeFileName(interfaceName))
        return {};
    return home + "/dbus-1/interfaces/" + interfaceName + ".xml";
}

std::string ExecLine(const std::vector<std::string> &exec)
{
    std::string line;
    for (const std::string &arg : exec) {
        if (!line.empty())
            line += ' ';
        const bool plain =
            !arg.empty() &&
            arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "0123456789/._-+,=:@") == std::string::npos;
        if (plain) {
            line += arg;
            continue;
        }
        if (arg.find_first_of("'\\") == std::string::npos) {
            line += '\'' + arg + '\'';
        } else if (arg.find_first_of("\"\\$`") == std::string::npos) {
            line += '"' + arg + '"';
        } else {
            return {};
        }
    }
    return line;
}

bool WriteActivationFiles(const ActivationEntry &entry, std::string *error)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    const std::string service = ServiceFilePath(entry.busName);
    const std::string iface = InterfaceFilePath(entry.interfaceName);
    if (service.empty() || iface.empty()) {
        *error = "no usable data folder (XDG_DATA_HOME or HOME) or a bad name";
        return false;
    }
    // A line break inside an argument would end the Exec key in the .service file, so it is
    // refused before quoting.
    for (const std::string &arg : entry.exec) {
        if (arg.find_first_of("\n\r") != std::string::npos) {
            *error = "a program path or argument holds a line break";
            return false;
        }
    }
    const std::string exec = ExecLine(entry.exec);
    if (exec.empty()) {
        *error = "the program path cannot be written as an activation command";
        return false;
    }
    const std::string text = "[D-BUS Service]\nName=" + entry.busName + "\nExec=" + exec + "\n";
    // The service file is written first; if the interface file then fails, the service file stays
    // written.
    return WriteAtomically(service, text, error) &&
           WriteAtomically(iface, entry.introspectionXml, error);
}

bool RemoveActivationFiles(const std::string &busName, const std::string &interfaceName,
                           std::string *error)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    const std::string service = ServiceFilePath(busName);
    const std::string iface = InterfaceFilePath(interfaceName);
    if (service.empty() || iface.empty()) {
        *error = "no usable data folder (XDG_DATA_HOME or HOME) or a bad name";
        return false;
    }
    bool ok = RemoveFile(service, error);
    // Both removals run even when the first fails; error holds the message of the last one that
    // failed.
    ok = RemoveFile(iface, error) && ok;
    return ok;
}

} // namespace orvane::automation
