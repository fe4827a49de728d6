#include "panel/HelpFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace orvane {

const std::vector<std::string> &HelpTopics()
{
    static const std::vector<std::string> topics = {"index",       "step-by-step", "playback",
                                                    "connections", "hot-key",      "devices",
                                                    "capture",     "special-avi",  "commands"};
    return topics;
}

std::string ProgramFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return std::string();
    return exe.parent_path().string() + "/";
}

std::string HelpFilePath(const std::string &Topic, const std::string &ProgramFolder)
{
    const std::string topic = Topic.empty() ? kHelpContents : Topic;
    // A topic is a plain name, never a path.
    if (!std::all_of(topic.begin(), topic.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        }))
        return std::string();
    std::vector<fs::path> folders;
    if (!ProgramFolder.empty()) {
        folders.push_back(fs::path(ProgramFolder) / "help");
        folders.push_back(fs::path(ProgramFolder) / ".." / "share" / "orvane" / "help");
    }
#ifdef ORVANE_HELP_INSTALL_DIR
    folders.push_back(ORVANE_HELP_INSTALL_DIR);
#endif
    for (const fs::path &folder : folders) {
        const fs::path page = folder / (topic + ".html");
        std::error_code ec;
        if (fs::is_regular_file(page, ec))
            return page.lexically_normal().string();
    }
    return std::string();
}

} // namespace orvane
