// What a second account on the machine leaves in a folder it shares with the user: links and
// folders that belong to it. Run as root, a test makes them itself and gives them to another
// uid; run as an ordinary user it cannot, and skips that part with kNeedsRoot as the reason.
#pragma once

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::testing {

// "nobody" on Debian: an account that is never the one running the tests.
inline constexpr uid_t kOtherUid = 65534;
inline constexpr const char *kNeedsRoot =
    "making a file of another account needs root; this part is left out";

inline bool CanActAsOtherAccount()
{
    return ::geteuid() == 0;
}

// Gives Path (itself, not what a link at Path points to) to the other account.
inline bool GiveToOtherAccount(const std::string &Path)
{
    return CanActAsOtherAccount() && ::lchown(Path.c_str(), kOtherUid, kOtherUid) == 0;
}

// A symbolic link at Link to Target, owned by the other account.
inline bool OtherAccountsLink(const std::string &Target, const std::string &Link)
{
    return CanActAsOtherAccount() && ::symlink(Target.c_str(), Link.c_str()) == 0 &&
           GiveToOtherAccount(Link);
}

} // namespace orvane::testing
