/*
 * Turns the command-line parameters into a start mode, applies the single-instance rule through a
 * named mutex, and writes or removes the automation server's activation files. StartModeFromParams
 * asks FindCmdLineSwitch once per switch in a fixed order. UpdateRegistration builds its entry
 * with OrvaneActivationEntry, so it needs the path that ProgramPath reads.
 */
#include "panel/Orvane_Config.h"

#include "connections/Orvane_Config_TLB.h"

#include <climits>
#include <unistd.h>

namespace orvane {

namespace {

char AsciiUpper(char c)
{
    // Only ASCII letters change, so the result does not depend on the locale.
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

} // namespace

bool FindCmdLineSwitch(const std::vector<std::string> &Params, const std::string &Switch)
{
    for (const std::string &p : Params) {
        // The length test makes sure p is not empty before p[0] is read; for example "-show"
        // against "SHOW" passes with 5 = 4 + 1.
        if (p.size() != Switch.size() + 1 || (p[0] != '/' && p[0] != '-'))
            continue;
        bool same = true;
        for (size_t i = 0; i < Switch.size() && same; ++i)
            same = AsciiUpper(p[i + 1]) == AsciiUpper(Switch[i]);
        if (same)
            return true;
    }
    return false;
}

TStartMode StartModeFromParams(const std::vector<std::string> &Params)
{
    // The automation switches are tested first, so "/Automation /RegServer" starts in Automation
    // mode.
    if (FindCmdLineSwitch(Params, "AUTOMATION") || FindCmdLineSwitch(Params, "EMBEDDING"))
        return TStartMode::Automation;
    if (FindCmdLineSwitch(Params, "REGSERVER"))
        return TStartMode::Register;
    if (FindCmdLineSwitch(Params, "UNREGSERVER"))
        return TStartMode::Unregister;
    return TStartMode::Standalone;
}

bool SingleInstanceCheck(TStartMode Mode, automation::NamedMutex &Handle)
{
    // Only AlreadyExists stops a start, and only a Standalone one; any other status lets it go on.
    const auto status = Handle.Acquire(SingleInstanceMutexName);
    // A mutex that cannot be made at all does not stop the start.
    return !(Mode == TStartMode::Standalone &&
             status == automation::NamedMutex::Status::AlreadyExists);
}

automation::ActivationEntry OrvaneActivationEntry(const std::string &ProgramPath)
{
    return {OrvaneTransportBusName,
            {ProgramPath, "-Embedding"},
            OrvaneTransportInterface,
            Orvane_ConfigTypeLibraryXml()};
}

bool UpdateRegistration(TStartMode Mode, const std::string &ProgramPath, std::string &Error)
{
    Error.clear();
    bool ok;
    if (Mode == TStartMode::Unregister) {
        ok = automation::RemoveActivationFiles(OrvaneTransportBusName, OrvaneTransportInterface,
                                               &Error);
    } else {
        // With no path known, the write is never tried and ok stays false.
        ok = !ProgramPath.empty() &&
             automation::WriteActivationFiles(OrvaneActivationEntry(ProgramPath), &Error);
        if (ProgramPath.empty() && Error.empty())
            Error = "the program's own path is unknown";
    }
    // A failed write in Standalone or Automation mode is dropped, with Error emptied, so the start
    // goes on.
    if (ok || (Mode != TStartMode::Register && Mode != TStartMode::Unregister)) {
        Error.clear();
        return true;
    }
    return false;
}

std::string ProgramPath()
{
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string is built from its count n; a count of 0 or -1
    // gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, size_t(n));
}

} // namespace orvane
