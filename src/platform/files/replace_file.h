// Helpers for replacing a file by writing a temporary file beside it and renaming that over it.
//
// Temporary files are named after their target (".NAME.XXXXXXXX.tmp", eight hex digits) and
// locked (flock) for as long as their writer holds them open, so that a later save can tell the
// temporaries of writers that died (killed, or a power cut) from those still being written, and
// remove the former: only files of that exact name pattern, only regular files, only unlocked.
#pragma once

#include <string>
#include <sys/types.h>

namespace orvane::files {

// The path a replacement of Path must go to so that a symbolic link stays a link and its target
// gets the new content: the links followed to their end (a relative target counts from its
// link's folder). Path itself when it is no link; the last link's target when that is missing.
//
// Only the user's own links are followed. Anyone who can write in a folder the user shares
// (a shared media folder, a removable disk, /tmp) can put a link there; following it would let
// them choose which of the user's files gets replaced or created. For a link of another owner,
// or one that changes while it is read, the result is empty and Refused (when given) says
// which link and why.
std::string WriteThroughPath(const std::string &Path, std::string *Refused = nullptr);

// Creates a new temporary file for Target in Target's folder (after removing Target's stale
// temporaries), exclusively and locked. Its descriptor, or -1 with errno set. The file has
// the permission bits of Target when Target is a regular file, else Mode less the umask. The lock
// goes with the descriptor: keep it open until the file is renamed or removed.
int CreateTempFor(const std::string &Target, std::string &TempName, mode_t Mode = 0600);

// Removes the temporaries of Target that no live writer holds; the number removed.
int RemoveStaleTemps(const std::string &Target);

} // namespace orvane::files
