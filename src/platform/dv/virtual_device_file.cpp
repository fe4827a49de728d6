/*
 * Turns the key=value text of a virtual DV device file into a VirtualDeviceConfig, and reads such
 * a file from disk. ReadVirtualDeviceFile opens the path without following a final link and
 * rejects anything but a regular file. It reads at most one byte past the size limit, so an
 * oversized file is caught without reading all of it, then hands the text to
 * ParseVirtualDeviceConfig. The parser fills a local config and assigns it to Config only on
 * success, so a failed parse leaves the caller's config as it was. DefaultVirtualDeck fills a VCR
 * config with a fixed name and description.
 */
#include "platform/dv/virtual_device_file.h"

#include "platform/dv/dv_device.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::dv {

namespace {

// Carriage returns are stripped too, so a file with CRLF line ends parses like one with LF.
// Newlines never get here, because lines are split on them first.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Out is written only for a recognised word. The comparison is case-sensitive, so "Yes" or an
// empty value returns false.
bool ParseBool(std::string_view v, bool &out)
{
    if (v == "yes" || v == "true" || v == "1") {
        out = true;
        return true;
    }
    if (v == "no" || v == "false" || v == "0") {
        out = false;
        return true;
    }
    return false;
}

// A tab inside a value counts as a control character, because Trim removes tabs only at the ends.
bool HasControlChars(std::string_view v)
{
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

bool ParseVirtualDeviceConfig(std::string_view Text, VirtualDeviceConfig &Config,
                              std::string &Error)
{
    constexpr size_t kMaxValue = 1024;
    VirtualDeviceConfig c;
    bool haveName = false;
    // The same limit ReadVirtualDeviceFile reads to, so text passed in directly is bounded as
    // well.
    if (Text.size() > kMaxVirtualDeviceFileSize) {
        Error = "file too large";
        return false;
    }
    int lineNo = 0;
    while (!Text.empty()) {
        ++lineNo;
        // A last line without a newline gives npos: substr takes the rest and remove_prefix
        // empties Text, which ends the loop.
        const size_t nl = Text.find('\n');
        std::string_view line = Trim(Text.substr(0, nl));
        Text.remove_prefix(nl == std::string_view::npos ? Text.size() : nl + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const auto fail = [&](const std::string &what) {
            Error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        // The split is at the first '=', so a value may hold more: "description=a=b" gives the
        // value "a=b".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return fail("expected key=value");
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        // Measured after trimming, so surrounding blanks do not count toward the 1024.
        if (value.size() > kMaxValue)
            return fail("value too long");
        if (HasControlChars(value))
            return fail("control character in value");
        bool ok = true;
        if (key == "name") {
            if (value.empty())
                return fail("empty name");
            // A repeated key overwrites the earlier one, here and for every other key: the last
            // line wins.
            c.name = value;
            haveName = true;
        } else if (key == "description") {
            c.description = value;
        } else if (key == "mode") {
            if (value == "VCR")
                c.deviceType = ED_DEVTYPE_VCR;
            else if (value == "Camera")
                c.deviceType = ED_DEVTYPE_CAMERA;
            else if (value == "DVHS")
                c.deviceType = ED_DEVTYPE_DVHS;
            else if (value.empty())
                c.deviceType = 0;
            else
                return fail("mode must be VCR, Camera, DVHS or empty");
        } else if (key == "standard") {
            if (value == "PAL")
                c.standard = DVStandard::PAL;
            else if (value == "NTSC")
                c.standard = DVStandard::NTSC;
            else
                return fail("standard must be PAL or NTSC");
        } else if (key == "tape") {
            c.tape = value;
        } else if (key == "dv-input") {
            ok = ParseBool(value, c.dvInput);
        } else if (key == "transport") {
            ok = ParseBool(value, c.transport);
        } else if (key == "disabled") {
            ok = ParseBool(value, c.disabled);
        } else {
            // The key is cut to 64 characters so a long junk line cannot bloat the message; an
            // empty key ("=x") lands here too.
            return fail("unknown key \"" + std::string(key.substr(0, 64)) + "\"");
        }
        // ok can only be false after one of the three yes/no keys.
        if (!ok)
            return fail(std::string(key) + " must be yes or no");
    }
    // A disabled file needs no name, because it only removes a device.
    if (!haveName && !c.disabled) {
        Error = "no name";
        return false;
    }
    Config = std::move(c);
    return true;
}

bool ReadVirtualDeviceFile(const std::string &Path, VirtualDeviceConfig &Config, std::string &Error)
{
    // O_NOFOLLOW makes a final symbolic link fail the open; O_NONBLOCK keeps a FIFO from blocking
    // before fstat rejects it.
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        Error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Error = "not a regular file";
        return false;
    }
    // One byte beyond the limit: filling all 16385 bytes proves the file is larger than 16384.
    std::string text(kMaxVirtualDeviceFileSize + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > kMaxVirtualDeviceFileSize) {
        Error = "file too large";
        return false;
    }
    text.resize(got);
    return ParseVirtualDeviceConfig(text, Config, Error);
}

// The other fields keep their defaults: PAL, no tape, DV input and transport on, not disabled.
VirtualDeviceConfig DefaultVirtualDeck()
{
    VirtualDeviceConfig c;
    c.name = "Virtual DV VCR";
    c.description = "Software DV deck";
    c.deviceType = ED_DEVTYPE_VCR;
    return c;
}

} // namespace orvane::dv
