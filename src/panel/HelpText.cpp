/*
 * Builds the version text and the about text from the compiled-in version, and deciphers link
 * addresses by tag.
 */
#include "panel/HelpText.h"

#include <sstream>
#include <vector>

namespace orvane {

bool ProgramFileVersion(TFileVersion &Version)
{
#if defined(ORVANE_VERSION_MAJOR)
    Version.Major = ORVANE_VERSION_MAJOR;
    // The + 0 turns a part defined empty into 0.
    Version.Minor = ORVANE_VERSION_MINOR + 0;
    Version.Release = ORVANE_VERSION_PATCH + 0;
    Version.Build = ORVANE_VERSION_TWEAK + 0;
    return true;
#else
    (void)Version;
    return false;
#endif
}

std::string FormatVersionStr(const TFileVersion &Version)
{
    return std::to_string(Version.Major) + "." + std::to_string(Version.Minor) + "." +
           std::to_string(Version.Release) + " build " + std::to_string(Version.Build);
}

std::string GetFileVersionStr(const std::string &)
{
    TFileVersion v;
    return ProgramFileVersion(v) ? FormatVersionStr(v) : std::string();
}

std::string AboutTextWithVersion(const std::string &AboutText, const std::string &Version)
{
    std::vector<std::string> lines;
    std::istringstream in(AboutText);
    // getline drops a trailing newline, so the rebuilt text never ends with one.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // A one-line text gets a second line: "Orvane" with "1.3.0 build 61" gives "Orvane\nv. 1.3.0
    // build 61".
    while (lines.size() < 2)
        lines.emplace_back();
    lines[1] = "v. " + Version;
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

std::string WebAddress(int Tag)
{
    // A negative or too-large tag gives an empty text.
    if (Tag < 0 || size_t(Tag) >= help::WebAddresses.size())
        return std::string();
    return help::WebAddresses[size_t(Tag)].Decipher();
}

} // namespace orvane
