#include "capture/CaptureFileName.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvane {

namespace {

bool Exists(const std::string &Path)
{
    std::error_code ec;
    // A dangling link or a folder of that name is taken as well: the name is not free.
    return fs::symlink_status(Path, ec).type() != fs::file_type::not_found && !ec.operator bool();
}

bool IsFolder(const std::string &Path)
{
    std::error_code ec;
    return fs::is_directory(Path, ec);
}

// A path the file system would cut at a NUL names another file or folder than it shows (a
// folder that always exists, in which every numbered name seems taken).
bool HasNul(const std::string &Path)
{
    return Path.find('\0') != std::string::npos;
}

// Creates Folder with all missing parents; failure shows later as a folder that does not exist.
void ForceFolder(const std::string &Folder)
{
    if (Folder.empty() || HasNul(Folder) || IsFolder(Folder))
        return;
    std::error_code ec;
    fs::create_directories(Folder, ec);
}

std::string WithSlash(std::string Folder)
{
    if (Folder.empty() || Folder.back() != '/')
        Folder += '/';
    return Folder;
}

bool EndsWithAvi(std::string_view Name)
{
    size_t dot = Name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string ext(Name.substr(dot));
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext == ".avi";
}

// Base is the name without its extension; a name already ending in "_" and three digits
// continues that series.
std::string NextFreeNumbered(const std::string &Folder, std::string Base)
{
    int n = 1;
    if (Base.size() > 4) {
        size_t k = Base.size();
        if (IsDigitChar(Base[k - 1]) && IsDigitChar(Base[k - 2]) && IsDigitChar(Base[k - 3]) &&
            Base[k - 4] == '_') {
            n = std::atoi(Base.c_str() + k - 3) + 1;
            Base.resize(k - 4);
        }
    }
    for (;; ++n) {
        char number[32];
        std::snprintf(number, sizeof number, "_%.3d.avi", n);
        std::string name = Base + number;
        if (!Exists(Folder + name))
            return name;
    }
}

} // namespace

bool IsDigitChar(char C)
{
    return C >= '0' && C <= '9';
}

bool IsValidFileName(std::string_view Name)
{
    if (Name.empty())
        return false;
    // A NUL would end the name where the file system reads it, so that it names another file.
    static constexpr std::string_view kForbidden("\"*/:<>?\\|\0", 10);
    return Name.find_first_of(kForbidden) == std::string_view::npos;
}

std::string UserVideoFolder()
{
    if (const char *v = std::getenv("XDG_VIDEOS_DIR"); v && *v)
        return v;
    if (const char *h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string DefaultCaptureFolder(const std::string &DefCapFolder, const std::string &VideoFolder)
{
    std::string def = DefCapFolder.empty() ? std::string("Capture") : DefCapFolder;
    if (def.front() != '/')
        def = WithSlash(VideoFolder.empty() ? UserVideoFolder() : VideoFolder) + def;
    return WithSlash(def);
}

TCaptureNameResult MakeCaptureFileName(const TCaptureNameInputs &Inputs)
{
    // The folder and the name part are kept apart: a default name is a name, so a "/" in it is a
    // forbidden character rather than a sub-folder.
    std::string folder;
    std::string name;
    if (Inputs.DialogFileName.empty()) {
        folder = DefaultCaptureFolder(Inputs.DefCapFolder, Inputs.VideoFolder);
        name = Inputs.DefCapName.empty() ? std::string("DV") : Inputs.DefCapName;
    } else {
        const std::string &chosen = Inputs.DialogFileName;
        size_t slash = chosen.rfind('/');
        folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
        name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
    }
    ForceFolder(folder);
    if (!EndsWithAvi(name))
        name += ".avi";

    TCaptureNameResult result;
    bool folderOk = folder.empty() || (!HasNul(folder) && IsFolder(folder));
    bool nameOk = IsValidFileName(name);
    if (folderOk && nameOk && Exists(folder + name))
        name = NextFreeNumbered(folder, name.substr(0, name.size() - 4));
    result.FileName = folder + name;
    if (!folderOk)
        result.StatusText = kStatusInvalidPath + folder;
    else if (!nameOk)
        result.StatusText = kStatusInvalidFileName + name;
    else
        result.Ok = true;
    return result;
}

} // namespace orvane
