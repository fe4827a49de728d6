// The catalog of registered media filters: one file per filter in a folder, the file's name
// being the filter's friendly name. Installing the filter library adds its files; the
// decoder check at start looks here, as a program on the original platform looked into the
// platform's filter category.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::desktop {

// $XDG_DATA_HOME/orvane/filters, with ~/.local/share when the variable is unset or relative.
std::filesystem::path DefaultFilterCatalogFolder();

class FilterCatalogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The friendly names of the registered filters, in no particular order. A missing folder is an
// empty catalog; a folder that exists but cannot be listed throws FilterCatalogError.
std::vector<std::string> RegisteredFilterNames(const std::filesystem::path &Folder);

// True when some registered filter's name equals Name without regard to ASCII case.
bool FilterRegistered(const std::filesystem::path &Folder, const std::string &Name);

// Lists a filter built into the program under Name (making the folder when needed); throws
// FilterCatalogError with the reason when the catalog cannot be written.
void RegisterFilter(const std::filesystem::path &Folder, const std::string &Name);

} // namespace orvane::desktop
