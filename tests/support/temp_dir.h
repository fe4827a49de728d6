// A private temporary folder for one test (or one test program), removed with everything in it
// afterwards, also when a test made it or a file in it read-only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace orvane::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir()
    {
        if (path_.empty())
            return;
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // Empty when the folder could not be made.
    const std::string &Path() const { return path_; }
    std::string File(const std::string &Name) const { return path_ + "/" + Name; }
    std::string operator/(const std::string &Name) const { return File(Name); }

private:
    std::string path_;
};

} // namespace orvane::testing
