/*
 * Finds help pages on disk and builds the status texts for pages that cannot be shown.
 * HelpFilePath tries the folders of HelpFolders in order, and HelpPageMissingText lists the same
 * folders, so the two agree.
 */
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

bool HelpContextPlace(int Context, THelpPlace &Place)
{
    switch (Context) {
    case kHelpContextPositionBar:
        Place = {"playback", "position-bar"};
        return true;
    default:
        return false;
    }
}

std::string ProgramFolder()
{
    std::error_code ec;
    // Linux gives the running program's path as the target of this link. Any failure yields an
    // empty folder.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return std::string();
    return exe.parent_path().string() + "/";
}

std::string HelpFilePath(const std::string &Topic, const std::string &ProgramFolder)
{
    // An empty topic names the contents page.
    const std::string topic = Topic.empty() ? kHelpContents : Topic;
    // A topic is a plain name, never a path.
    if (!std::all_of(topic.begin(), topic.end(), [](char c) {
            // Only letters a to z, digits, '-' and '_' are allowed. A topic such as "../x" or
            // "a/b" gives an empty result before any file is looked at.
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        }))
        return std::string();
    for (const std::string &folder : HelpFolders(ProgramFolder)) {
        const fs::path page = fs::path(folder) / (topic + ".html");
        std::error_code ec;
        // The first folder holding a regular file topic.html wins, and errors count as absent.
        if (fs::is_regular_file(page, ec))
            return page.string();
    }
    return std::string();
}

std::vector<std::string> HelpFolders(const std::string &ProgramFolder)
{
    std::vector<std::string> folders;
    if (!ProgramFolder.empty()) {
        // lexically_normal folds the "..": a program folder "/opt/o/bin/" gives "/opt/o/bin/help"
        // and "/opt/o/share/orvane/help".
        folders.push_back((fs::path(ProgramFolder) / "help").lexically_normal().string());
        folders.push_back((fs::path(ProgramFolder) / ".." / "share" / "orvane" / "help")
                              .lexically_normal()
                              .string());
    }
#ifdef ORVANE_HELP_INSTALL_DIR
    const std::string installed = fs::path(ORVANE_HELP_INSTALL_DIR).lexically_normal().string();
    // The built-in folder is skipped when it equals one already listed.
    if (std::find(folders.begin(), folders.end(), installed) == folders.end())
        folders.push_back(installed);
#endif
    return folders;
}

std::string HelpPageMissingText(const std::string &Topic, const std::string &ProgramFolder)
{
    std::string text =
        "Help page " + (Topic.empty() ? std::string(kHelpContents) : Topic) + ".html not found in ";
    const std::vector<std::string> folders = HelpFolders(ProgramFolder);
    for (size_t i = 0; i < folders.size(); ++i)
        text += (i ? ", " : "") + folders[i];
    return text;
}

std::string NoUrlOpenerText(const std::string &Target)
{
    // The desktop opens pages through xdg-open (package xdg-utils) and the browser it names.
    return "Can't show " + Target + ": the desktop has no program to open it (xdg-open)";
}

} // namespace orvane
