/*
 * Gives the XML tests file helpers: a sorted listing of the temporary folder, binary whole-file
 * reads and writes that throw on failure, and a probe of whether a folder takes new files. Two
 * scoped guards change process state and restore it on destruction. One lowers the file-size limit
 * with SIGXFSZ ignored, so oversized writes fail instead of killing the test. The other, only
 * under effective uid 0, drops the capabilities that bypass file permission checks.
 */
#include "xml_test_util.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <linux/capability.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace orvane::test {

// Names are sorted so the text does not depend on directory order, and each one ends in ';'. An
// empty folder gives "".
std::string TempDir::Listing() const
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string s;
    for (const auto &n : names)
        s += n + ";";
    return s;
}

std::string ReadFile(const std::string &Name)
{
    // Binary mode keeps CR LF and zero bytes exactly as stored.
    std::ifstream in(Name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + Name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &Name, const std::string &Data)
{
    std::ofstream out(Name, std::ios::binary | std::ios::trunc);
    out.write(Data.data(), std::streamsize(Data.size()));
    // Checked after the write, so a failure either to open or to write throws.
    if (!out)
        throw std::runtime_error("cannot write " + Name);
}

FileSizeLimit::FileSizeLimit(unsigned long Bytes)
{
    // SIGXFSZ is ignored first, so a write past the limit fails with EFBIG rather than ending the
    // process.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is changed, and its old value is saved for the destructor.
    FOld = limit.rlim_cur;
    limit.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = FOld;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The handler comes back only after the limit is raised again, so no write can still hit the
    // low limit with the default signal action.
    std::signal(SIGXFSZ, FOldHandler);
}

namespace {

// These are the three capabilities that let root bypass file permission and ownership checks.
constexpr uint32_t kDacBits =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool SetEffectiveDac(bool Raise)
{
    // Version 3 with pid 0 addresses the calling thread and needs two data words. All three bits
    // lie below 32, so only the first word is touched.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // Raising sets only those bits still in the permitted set. Any failed capget or capset returns
    // false.
    if (Raise)
        data[0].effective |= data[0].permitted & kDacBits;
    else
        data[0].effective &= ~kDacBits;
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

PermissionsEnforced::PermissionsEnforced()
{
    if (::geteuid() == 0)
        FLowered = SetEffectiveDac(false);
}

PermissionsEnforced::~PermissionsEnforced()
{
    if (FLowered)
        SetEffectiveDac(true);
}

bool CanCreateIn(const std::string &Folder)
{
    const std::string probe = Folder + "/.probe";
    // With O_EXCL, an existing ".probe" makes this return false instead of reusing that file.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

} // namespace orvane::test
