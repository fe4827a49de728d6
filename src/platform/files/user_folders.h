// Where the user's own files go: the home folder and the XDG folders under it, and a private
// folder for runtime files (locks, the published frame) that no other account can plant
// anything in.
//
// Another account can make anything under /tmp before the program runs, and a home taken from
// the current folder puts the user's settings wherever the program happened to start. So the
// home comes from the password database when HOME is missing, and the only folder under /tmp
// that is ever used is one this user owns alone.
#pragma once

#include <string>

namespace orvane::files {

// $HOME when it is an absolute path, else the home of the process's user in the password
// database; empty when neither gives one.
std::string HomeFolder();
// $XDG_CONFIG_HOME when absolute, else HomeFolder()/.config; empty without a home.
std::string ConfigHome();
// $XDG_DATA_HOME when absolute, else HomeFolder()/.local/share; empty without a home.
std::string DataHome();
// $XDG_STATE_HOME when absolute, else HomeFolder()/.local/state; empty without a home.
std::string StateHome();

// $XDG_RUNTIME_DIR/Name, or /tmp/Name-<uid> without a usable XDG_RUNTIME_DIR. Use it through
// OpenPrivateFolder / PreparePrivateFolder, which refuse it when it is not the user's alone.
std::string PrivateRuntimeFolder(const std::string &Name);

// Makes Folder (mode 0700) when missing and opens it without following a link. Refuses a
// folder that is a link, not a folder, owned by someone else or open to group or others: a
// descriptor of the folder, or -1 with Error saying which folder and why.
int OpenPrivateFolder(const std::string &Folder, std::string *Error);
// OpenPrivateFolder without keeping the descriptor: whether Folder may be used.
bool PreparePrivateFolder(const std::string &Folder, std::string *Error);
// Whether Folder exists and is the user's alone; never creates it.
bool IsPrivateFolder(const std::string &Folder);

} // namespace orvane::files
