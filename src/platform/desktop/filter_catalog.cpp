/*
 * Keeps the filter catalog as empty files in one folder, each file's name being a friendly name.
 * RegisteredFilterNames lists the folder, FilterRegistered compares Name case-insensitively with
 * each listed name, and RegisterFilter creates the folder and the file. Failures to look into or
 * list the folder throw FilterCatalogError rather than returning an empty list.
 */
#include "platform/desktop/filter_catalog.h"

#include "platform/files/user_folders.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace orvane::desktop {

std::filesystem::path DefaultFilterCatalogFolder()
{
    const std::string data = files::DataHome();
    // With no data home the result is an empty path, not a relative one.
    if (data.empty())
        return {};
    return std::filesystem::path(data) / "orvane" / "filters";
}

std::vector<std::string> RegisteredFilterNames(const std::filesystem::path &Folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder is an empty catalog; only a failure of the check itself throws.
    if (!std::filesystem::exists(Folder, ec)) {
        if (ec)
            throw FilterCatalogError("cannot look into " + Folder.string() + ": " + ec.message());
        return names;
    }
    std::filesystem::directory_iterator it(Folder, ec);
    if (ec)
        throw FilterCatalogError("cannot list " + Folder.string() + ": " + ec.message());
    // increment(ec) sets ec instead of throwing, so ec is checked before each entry and once more
    // after the loop.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec)
            throw FilterCatalogError("cannot list " + Folder.string() + ": " + ec.message());
        names.push_back(it->path().filename().string());
    }
    if (ec)
        throw FilterCatalogError("cannot list " + Folder.string() + ": " + ec.message());
    return names;
}

bool FilterRegistered(const std::filesystem::path &Folder, const std::string &Name)
{
    const auto same = [&Name](const std::string &other) {
        // Byte by byte with tolower, so "Video Decoder" matches "video decoder", but names of
        // different lengths never match.
        return std::equal(
            Name.begin(), Name.end(), other.begin(), other.end(),
            [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    };
    const std::vector<std::string> names = RegisteredFilterNames(Folder);
    return std::any_of(names.begin(), names.end(), same);
}

void RegisterFilter(const std::filesystem::path &Folder, const std::string &Name)
{
    std::error_code ec;
    std::filesystem::create_directories(Folder, ec);
    if (ec)
        throw FilterCatalogError("cannot make " + Folder.string() + ": " + ec.message());
    const std::filesystem::path file = Folder / Name;
    // Mode "a" creates the file when it is missing and leaves an existing one untouched, so
    // registering a name twice keeps one empty file.
    std::FILE *f = std::fopen(file.c_str(), "a");
    if (!f)
        throw FilterCatalogError("cannot write " + file.string() + ": " + std::strerror(errno));
    std::fclose(f);
}

} // namespace orvane::desktop
