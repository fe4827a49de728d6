#include "xml_test_util.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

namespace orvane::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-xml-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(FPath, ec);
}

std::string TempDir::Listing() const
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(FPath))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string s;
    for (const auto &n : names)
        s += n + ";";
    return s;
}

std::string ReadFile(const std::string &Name)
{
    std::ifstream in(Name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + Name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &Name, const std::string &Data)
{
    std::ofstream out(Name, std::ios::binary | std::ios::trunc);
    out.write(Data.data(), std::streamsize(Data.size()));
    if (!out)
        throw std::runtime_error("cannot write " + Name);
}

FileSizeLimit::FileSizeLimit(unsigned long Bytes)
{
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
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
    std::signal(SIGXFSZ, FOldHandler);
}

} // namespace orvane::test
