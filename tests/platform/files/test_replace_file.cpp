// Saves that replace a file through a temporary beside it: killed at random moments, they leave
// temporaries that the next save removes (only those of its own making); a file that is a
// symbolic link of the user's stays one, its target keeping its permissions; another account's
// link is not followed.
#include "connections/LinkedProjectFile.h"
#include "platform/files/replace_file.h"
#include "platform/settings/atomic_file.h"
#include "support/other_account.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace orvane;
using orvane::testing::TempDir;

namespace {

std::set<std::string> Names(const std::string &Folder)
{
    std::set<std::string> out;
    if (DIR *d = ::opendir(Folder.c_str())) {
        while (const dirent *e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.insert(e->d_name);
        ::closedir(d);
    }
    return out;
}

std::string Slurp(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

mode_t ModeOf(const std::string &Path)
{
    struct stat st {};
    return ::stat(Path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool IsLink(const std::string &Path)
{
    struct stat st {};
    return ::lstat(Path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Runs Save over and over in a child process and kills it at Kills random moments; then kills
// one more writer while it holds its temporary half written, so that one is certainly left.
// Returns the temporaries left beside Target.
size_t KillSaves(int Kills, const std::string &Target, const std::function<void(int Round)> &Save,
                 const std::set<std::string> &Lookalikes = {})
{
    std::mt19937 rng(std::random_device{}());
    for (int k = 0; k < Kills; ++k) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int round = 0;; ++round)
                Save(round);
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    int ready[2];
    if (::pipe(ready) != 0)
        return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::string temp;
        const int fd = files::CreateTempFor(Target, temp);
        if (fd >= 0 && ::write(fd, "<?xml", 5) == 5 && ::write(ready[1], "r", 1) == 1)
            ::pause();
        ::_exit(1);
    }
    char b;
    const bool held = ::read(ready[0], &b, 1) == 1;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    size_t left = 0;
    const std::string folder = Target.substr(0, Target.rfind('/'));
    const std::string prefix = "." + Target.substr(Target.rfind('/') + 1) + ".";
    for (const auto &n : Names(folder))
        left += n.rfind(prefix, 0) == 0 && n.size() == prefix.size() + 12 && !Lookalikes.count(n);
    EXPECT_TRUE(held);
    return left;
}

class NoHost : public ILinkedProjectHost {
public:
    bool GetSelectedConnection(TSelectedConnection &) override { return false; }
    std::string PlayFile() override { return {}; }
    void SetTCStartForDVFile(const std::string &, RefTime) override {}
};

// Files beside the target that look like temporaries but are not stale ones of its own.
std::set<std::string> PlantLookalikes(const TempDir &Dir, const std::string &Target)
{
    const std::string name = Target.substr(Target.rfind('/') + 1);
    const std::set<std::string> plain = {
        "." + name + ".backup",       // not the pattern
        name + ".0123abcd.tmp",       // no leading dot
        "." + name + ".0123abc.tmp",  // seven digits
        ".other.ini.0123abcd.tmp",    // another file's temporary
        "." + name + ".0123ABCD.tmp", // not our digits
    };
    for (const auto &n : plain)
        std::ofstream(Dir / n) << "keep";
    ::mkdir((Dir / ("." + name + ".0000000a.tmp")).c_str(), 0700); // a folder
    ::symlink(Target.c_str(), (Dir / ("." + name + ".0000000b.tmp")).c_str());
    std::set<std::string> all = plain;
    all.insert("." + name + ".0000000a.tmp");
    all.insert("." + name + ".0000000b.tmp");
    return all;
}

} // namespace

TEST(ReplaceFile, KilledSettingsSavesLeaveNothingAfterTheNextSave)
{
    TempDir dir;
    const std::string target = dir / "settings.ini";
    const std::string big(256 * 1024, 'v');
    ASSERT_TRUE(settings::WriteFileAtomically(target, "first"));
    const auto lookalikes = PlantLookalikes(dir, target);

    // Each save removes what the saves before it left: they never pile up.
    const size_t left = KillSaves(
        40, target,
        [&](int round) { settings::WriteFileAtomically(target, big + std::to_string(round)); },
        lookalikes);
    std::printf("[ settings ] %zu temporaries left by 41 killed saves\n", left);
    EXPECT_GE(left, 1u);
    EXPECT_LE(left, 2u);

    // A live writer's temporary, locked by its own process, is not stale.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t live = ::fork();
    if (live == 0) {
        std::string temp;
        files::CreateTempFor(target, temp);
        ::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    char b;
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    ASSERT_TRUE(settings::WriteFileAtomically(target, "after"));
    EXPECT_EQ(Slurp(target), "after");
    auto after = Names(dir.Path());
    after.erase("settings.ini");
    for (const auto &n : lookalikes)
        EXPECT_EQ(after.erase(n), 1u) << n << " was removed";
    EXPECT_EQ(after.size(), 1u) << "only the live writer's temporary is left";

    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(settings::WriteFileAtomically(target, "last"));
    after = Names(dir.Path());
    after.erase("settings.ini");
    EXPECT_EQ(after, lookalikes);
}

TEST(ReplaceFile, KilledLinkedProjectSavesLeaveNothingAfterTheNextSave)
{
    TempDir dir;
    const std::string dv = dir / "clip.avi", vnq = dir / "clip.vnq";
    NoHost host;
    TLinkedProjectFile file(host);
    const std::string project(64 * 1024, 'p');
    file.SaveLinkedProjectConfig(dv, "start", "00:00:01.00", true, true, false);
    ASSERT_EQ(Slurp(vnq).empty(), false);

    // Each save removes what the saves before it left: they never pile up.
    const size_t left = KillSaves(40, vnq, [&](int round) {
        file.SaveLinkedProjectConfig(dv, project + std::to_string(round), "00:00:02.00", true, true,
                                     false);
    });
    std::printf("[ linked project ] %zu temporaries left by 41 killed saves\n", left);
    EXPECT_GE(left, 1u);
    EXPECT_LE(left, 2u);

    file.SaveLinkedProjectConfig(dv, "done", "00:00:03.00", true, true, false);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"clip.vnq"});
    std::string project_read, shift;
    bool special = false;
    ASSERT_TRUE(file.LoadLinkedProjectConfig(dv, project_read, shift, special));
    EXPECT_EQ(project_read, "done");
    EXPECT_EQ(shift, "00:00:03.00");
}

TEST(ReplaceFile, SymbolicLinksStayLinksAndTargetsKeepTheirPermissions)
{
    TempDir dir;
    ::mkdir((dir / "real").c_str(), 0700);
    ::mkdir((dir / "conf").c_str(), 0700);

    // Settings: a relative link, a chain of two, and a link to a file not yet there.
    const std::string real = dir / "real/settings.ini";
    std::ofstream(real) << "old";
    ::chmod(real.c_str(), 0640);
    ::symlink("../real/settings.ini", (dir / "conf/one.ini").c_str());
    ::symlink((dir / "conf/one.ini").c_str(), (dir / "conf/two.ini").c_str());
    ::symlink("../real/new.ini", (dir / "conf/new.ini").c_str());
    for (const char *link : {"conf/one.ini", "conf/two.ini"}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(settings::WriteFileAtomically(dir / link, link));
        EXPECT_TRUE(IsLink(dir / link));
        EXPECT_EQ(Slurp(real), link);
        EXPECT_EQ(ModeOf(real), 0640u);
    }
    ASSERT_TRUE(settings::WriteFileAtomically(dir / "conf/new.ini", "fresh"));
    EXPECT_TRUE(IsLink(dir / "conf/new.ini"));
    EXPECT_EQ(Slurp(dir / "real/new.ini"), "fresh");

    // The linked project file of a DV file, kept elsewhere and linked beside the DV file.
    NoHost host;
    TLinkedProjectFile file(host);
    const std::string dv = dir / "conf/clip.avi", vnq = dir / "conf/clip.vnq";
    file.SaveLinkedProjectConfig(dir / "real/clip.avi", "p1", "00:00:01.00", true, true, false);
    ::chmod((dir / "real/clip.vnq").c_str(), 0604);
    ::symlink("../real/clip.vnq", vnq.c_str());
    file.SaveLinkedProjectConfig(dv, "p2", "00:00:02.00", true, true, true);
    EXPECT_TRUE(IsLink(vnq));
    EXPECT_EQ(ModeOf(dir / "real/clip.vnq"), 0604u);
    std::string project, shift;
    bool special = false;
    ASSERT_TRUE(file.LoadLinkedProjectConfig(dir / "real/clip.avi", project, shift, special));
    EXPECT_EQ(project, "p2");
    EXPECT_EQ(shift, "00:00:02.00");
    EXPECT_TRUE(special);
}

// Another account's links in a folder the user shares with it (a shared media folder, a
// removable disk, /tmp): nothing is written or read through them, whatever they point at
// stays byte for byte, nothing is created where they point, and the refusal names the link.
TEST(ReplaceFile, LinksOfAnotherAccountAreNeitherWrittenNorReadThrough)
{
    if (!orvane::testing::CanActAsOtherAccount())
        GTEST_SKIP() << orvane::testing::kNeedsRoot;
    TempDir dir;
    const std::string home = dir / "home", shared = dir / "shared";
    ::mkdir(home.c_str(), 0700);
    ::mkdir(shared.c_str(), 0755);
    ASSERT_TRUE(orvane::testing::GiveToOtherAccount(shared));
    const std::string victim = home + "/other.txt", words = "the user's own words\n";
    std::ofstream(victim) << words;
    ::symlink(victim.c_str(), (home + "/own-link").c_str());
    const std::string autostart = home + "/.config/autostart/evil.desktop";

    const struct {
        const char *what;
        std::string target;
    } cases[] = {
        {"a file of the user", victim},
        {"a file not there yet", autostart},
        {"the user's own link", home + "/own-link"},
    };
    NoHost host;
    TLinkedProjectFile file(host);
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dv = shared + "/clip" + std::to_string(++n) + ".avi";
        const std::string vnq = shared + "/clip" + std::to_string(n) + ".vnq";
        ASSERT_TRUE(orvane::testing::OtherAccountsLink(c.target, vnq));

        std::string why;
        EXPECT_FALSE(file.SaveLinkedProjectConfig(dv, "Reel", "", true, false, true, &why));
        EXPECT_NE(why.find(vnq + ": a link of another user"), std::string::npos) << why;
        std::string project, shift;
        bool special = true;
        EXPECT_FALSE(file.LoadLinkedProjectConfig(dv, project, shift, special));
        EXPECT_FALSE(special);

        std::string error;
        EXPECT_FALSE(settings::WriteFileAtomically(vnq, "planted", {}, &error));
        EXPECT_NE(error.find(vnq), std::string::npos) << error;

        EXPECT_EQ(Slurp(victim), words);
        EXPECT_FALSE(std::filesystem::exists(autostart));
        EXPECT_TRUE(IsLink(vnq));
    }

    // The user's own link that leads on to another account's link stops there.
    const std::string planted = shared + "/planted.vnq";
    ASSERT_TRUE(orvane::testing::OtherAccountsLink(victim, planted));
    ::symlink(planted.c_str(), (home + "/clip.vnq").c_str());
    std::string why;
    EXPECT_FALSE(
        file.SaveLinkedProjectConfig(home + "/clip.avi", "Reel", "", true, false, false, &why));
    EXPECT_NE(why.find(planted), std::string::npos) << why;
    EXPECT_EQ(Slurp(victim), words);
}

// Without root no link of another account can be made here, but the system has them: one of
// root's is refused as any other account's would be.
TEST(ReplaceFile, ALinkOfAnotherOwnerOnTheSystemIsRefused)
{
    std::string found;
    for (const char *folder : {"/etc", "/usr/bin", "/usr/lib", "/bin", "/lib"}) {
        DIR *d = ::opendir(folder);
        if (!d)
            continue;
        while (const dirent *e = ::readdir(d)) {
            const std::string path = std::string(folder) + "/" + e->d_name;
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
                st.st_uid != ::geteuid()) {
                found = path;
                break;
            }
        }
        ::closedir(d);
        if (!found.empty())
            break;
    }
    if (found.empty())
        GTEST_SKIP() << "no link of another owner on this system (running as its owner)";
    std::string refused;
    EXPECT_EQ(files::WriteThroughPath(found, &refused), "");
    EXPECT_NE(refused.find(found + ": a link of another user"), std::string::npos) << refused;
}
