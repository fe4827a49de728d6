#include "platform/media/ffmpeg_loader.h"

#include "platform/logging/log.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace orvane::media {

namespace {

const logging::Category kLog("media");

struct Loaded {
    const OrvaneFfmpeg *table = nullptr;
    std::string error;
};

std::string Failure(const std::string &Why)
{
    return std::string("cannot load the media module ") + kFfmpegModuleName + ": " + Why;
}

// Where the module is looked for first: beside the executable, in the library folder of its
// install prefix, then in the build tree the binary was built in (tests and benchmarks lie in
// folders of their own there).
std::vector<std::filesystem::path> Places()
{
    std::vector<std::filesystem::path> places;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) {
        const std::filesystem::path dir = exe.parent_path();
        places.push_back(dir / kFfmpegModuleName);
        places.push_back(dir / ".." / ORVANE_MODULE_INSTALL_SUBDIR / kFfmpegModuleName);
    }
    places.push_back(std::filesystem::path(ORVANE_MODULE_BUILD_DIR) / kFfmpegModuleName);
    return places;
}

Loaded Load()
{
    Loaded l;
    void *handle = nullptr;
    for (const std::filesystem::path &p : Places()) {
        if (::access(p.c_str(), F_OK) != 0)
            continue;
        // A module that is there but does not load (a missing FFmpeg library) is the answer:
        // another copy elsewhere would hide why.
        handle = ::dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            l.error = Failure(::dlerror());
            return l;
        }
        break;
    }
    if (!handle) // LD_LIBRARY_PATH and the system's folders
        handle = ::dlopen(kFfmpegModuleName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        l.error = Failure(::dlerror());
        return l;
    }
    // The module stays loaded for the life of the process: what it hands out (the DV tables)
    // points into it.
    using Entry = const OrvaneFfmpeg *(*)(unsigned);
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, ORVANE_FFMPEG_ENTRY));
    if (!entry) {
        l.error = Failure(::dlerror());
        return l;
    }
    l.table = entry(kFfmpegModuleVersion);
    if (!l.table)
        l.error = Failure("it is of another version than the program");
    return l;
}

} // namespace

const OrvaneFfmpeg *FfmpegModule(std::string *Error)
{
    static const Loaded loaded = [] {
        Loaded l = Load();
        if (!l.table)
            kLog.Error(l.error);
        return l;
    }();
    if (!loaded.table && Error)
        *Error = loaded.error;
    return loaded.table;
}

} // namespace orvane::media
