// Where the help pages are: HTML files, one per topic, in a folder "help" next to the program (a
// build tree) or in the installed data folder (share/orvane/help beside the program's bin
// folder, else the prefix the program was built for).
#pragma once

#include <string>
#include <vector>

namespace orvane {

// The topics, file names without ".html"; "index" is the contents.
inline constexpr const char *kHelpContents = "index";
const std::vector<std::string> &HelpTopics();

// Context help: a control carries its number in the property kHelpContextProperty, and What's
// This or Shift+F1 on it opens the page and the place on it that describe the control.
inline constexpr const char *kHelpContextProperty = "HelpContext";
inline constexpr int kHelpContextPositionBar = 110;
struct THelpPlace {
    std::string Topic;  // a name of HelpTopics()
    std::string Anchor; // the id of the place on the page
};
// False for a number that no page describes.
bool HelpContextPlace(int Context, THelpPlace &Place);

// The folder of the running program, with a trailing "/"; empty when it cannot be told.
std::string ProgramFolder();

// The page of Topic ("" for the contents): the first existing of ProgramFolder/help,
// ProgramFolder/../share/orvane/help and the installed folder; empty when there is none or the
// topic is not a plain name.
std::string HelpFilePath(const std::string &Topic, const std::string &ProgramFolder);
// Those folders, in the order they are looked in.
std::vector<std::string> HelpFolders(const std::string &ProgramFolder);
// The status text for a page that none of them holds.
std::string HelpPageMissingText(const std::string &Topic, const std::string &ProgramFolder);
// The status text for a page or address that the desktop had no program to open.
std::string NoUrlOpenerText(const std::string &Target);

} // namespace orvane
