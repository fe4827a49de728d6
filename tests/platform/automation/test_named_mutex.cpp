/*
 * Tests of NamedMutex, a lock named by a file in a folder under XDG_RUNTIME_DIR. Acquire answers
 * Owned, AlreadyExists or Failed; Exists asks whether anyone holds the name without creating or
 * deleting its file; RemoveIfFree and RemoveFreeFiles delete only files nobody holds. A hold ends
 * when its NamedMutex is released or destroyed, or when its process dies, and the file stays
 * behind. Each test gets its own runtime folder from the fixture.
 */
#include "platform/automation/named_mutex.h"
#include "platform/automation/temp_env.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvane::automation {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using Status = NamedMutex::Status;

// Member order matters: tmp is made first, so XDG_RUNTIME_DIR points at a folder that exists.
// runtime is destroyed first, so the variable is restored before the folder goes.
class NamedMutexTest : public ::testing::Test {
protected:
    TempDir tmp;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.Path()};
};

TEST_F(NamedMutexTest, FolderFollowsRuntimeDirOrFallsBackToTmp)
{
    EXPECT_EQ(NamedMutexDirectory(), tmp / "orvane");
    ScopedEnv relative("XDG_RUNTIME_DIR", "relative/dir");
    // A relative runtime folder is ignored, and the fallback under /tmp is named with the user's
    // id.
    EXPECT_EQ(NamedMutexDirectory(), "/tmp/orvane-" + std::to_string(getuid()));
}

TEST_F(NamedMutexTest, ExistsOnlyWhileHeld)
{
    const std::string name = "Orvane Control Panel";
    EXPECT_FALSE(NamedMutex::Exists(name));
    {
        NamedMutex m;
        ASSERT_EQ(m.Acquire(name), Status::Owned) << m.ErrorText();
        EXPECT_TRUE(m.Owned());
        EXPECT_TRUE(NamedMutex::Exists(name));
        // A second holder in the same process finds it taken, like a second process would.
        NamedMutex second;
        EXPECT_EQ(second.Acquire(name), Status::AlreadyExists);
        EXPECT_FALSE(second.Owned());
    }
    // The file stays behind, but nobody holds it: the mutex is gone.
    EXPECT_TRUE(std::filesystem::exists(tmp / "orvane/Orvane Control Panel"));
    EXPECT_FALSE(NamedMutex::Exists(name));
    NamedMutex again;
    EXPECT_EQ(again.Acquire(name), Status::Owned);
}

TEST_F(NamedMutexTest, ProbeNeverCreatesOrDeletesTheFile)
{
    // Probing a name nobody used must leave no file.
    EXPECT_FALSE(NamedMutex::Exists("OrvaneFilterConnectionN65537"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "orvane/OrvaneFilterConnectionN65537"));
    NamedMutex m;
    ASSERT_EQ(m.Acquire("OrvaneFilterConnectionN65537"), Status::Owned);
    m.Release();
    EXPECT_FALSE(NamedMutex::Exists("OrvaneFilterConnectionN65537"));
    // Release ends the hold but keeps the file.
    EXPECT_TRUE(std::filesystem::exists(tmp / "orvane/OrvaneFilterConnectionN65537"));
}

TEST_F(NamedMutexTest, HolderInAnotherProcessAndItsDeath)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child takes the lock and sends one byte through the pipe, 'y' if it got Owned. It then
    // waits until it is killed, so the parent tests against a holder in a live other process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex m;
        char ok = m.Acquire("OrvaneFilterConnectionN-5") == Status::Owned ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause(); // until killed
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    EXPECT_TRUE(NamedMutex::Exists("OrvaneFilterConnectionN-5"));
    NamedMutex here;
    EXPECT_EQ(here.Acquire("OrvaneFilterConnectionN-5"), Status::AlreadyExists);
    // SIGKILL gives the child no chance to release anything. After waitpid the child is surely
    // gone, so the lock must be free only because its holder died.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(NamedMutex::Exists("OrvaneFilterConnectionN-5"));
    EXPECT_EQ(here.Acquire("OrvaneFilterConnectionN-5"), Status::Owned);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(NamedMutexTest, OnlyAFileNobodyHoldsIsRemoved)
{
    const std::string name = "OrvaneFilterConnectionN7";
    // Removing a name that has no file counts as success.
    EXPECT_TRUE(NamedMutex::RemoveIfFree(name)); // nothing there
    NamedMutex m;
    ASSERT_EQ(m.Acquire(name), Status::Owned);
    EXPECT_FALSE(NamedMutex::RemoveIfFree(name));
    EXPECT_TRUE(NamedMutex::Exists(name));
    m.Release();
    EXPECT_TRUE(NamedMutex::RemoveIfFree(name));
    EXPECT_FALSE(std::filesystem::exists(tmp / ("orvane/" + name)));

    // The clean-up takes the free files of the prefix only.
    NamedMutex held;
    ASSERT_EQ(held.Acquire("OrvaneFilterConnectionN1"), Status::Owned);
    // Each mutex here is destroyed at the end of its loop pass, leaving a free file behind;
    // "Other" lacks the prefix.
    for (const char *other : {"OrvaneFilterConnectionN2", "OrvaneFilterConnectionN-3", "Other"}) {
        NamedMutex m2;
        ASSERT_EQ(m2.Acquire(other), Status::Owned);
    }
    // Expected: N2 and N-3 are free and match the prefix, so they go; N1 is held and "Other" is
    // outside the prefix, so both stay.
    NamedMutex::RemoveFreeFiles("OrvaneFilterConnectionN");
    std::vector<std::string> left;
    for (const auto &e : std::filesystem::directory_iterator(tmp / "orvane"))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"OrvaneFilterConnectionN1", "Other"}));
    EXPECT_TRUE(NamedMutex::Exists("OrvaneFilterConnectionN1"));
}

// A holder that takes the mutex while a remover is at work always ends up holding the file
// under the name, never one the remover unlinked.
TEST_F(NamedMutexTest, AHolderRacingARemoverHoldsTheNamedFile)
{
    const std::string name = "OrvaneFilterConnectionN9";
    std::atomic<bool> done{false};
    std::thread remover([&] {
        while (!done)
            NamedMutex::RemoveIfFree(name);
    });
    int owned = 0, lost = 0;
    // Many rounds make it likely that some Acquire falls between the remover's check and its
    // unlink.
    for (int i = 0; i < 3000; ++i) {
        NamedMutex m;
        const Status status = m.Acquire(name);
        if (status != Status::Owned)
            continue;
        ++owned;
        // If the holder had locked a file the remover then unlinked, the name would hold no live
        // lock and Exists would answer false.
        if (!NamedMutex::Exists(name))
            ++lost;
    }
    done = true;
    remover.join();
    // At least one Owned round is needed, or the test would prove nothing.
    EXPECT_GT(owned, 0);
    EXPECT_EQ(lost, 0);
}

TEST_F(NamedMutexTest, BadNamesAndUnsafeFolders)
{
    // Names that are empty, dot entries, contain a slash or run to 256 characters fail and leave
    // nothing to probe.
    for (const std::string &name :
         std::vector<std::string>{"", ".", "..", "a/b", "../escape", std::string(256, 'x')}) {
        NamedMutex m;
        EXPECT_EQ(m.Acquire(name), Status::Failed) << name;
        EXPECT_FALSE(NamedMutex::Exists(name)) << name;
    }
    // 255 characters is still accepted, so the limit lies exactly between the two lengths.
    EXPECT_EQ(NamedMutex().Acquire(std::string(255, 'x')), Status::Owned);

    // A lock folder others can enter is refused, and so is a symlink planted in its place.
    ASSERT_EQ(chmod((tmp / "orvane").c_str(), 0755), 0);
    NamedMutex open;
    EXPECT_EQ(open.Acquire("x"), Status::Failed);
    EXPECT_FALSE(open.ErrorText().empty());
    std::filesystem::remove_all(tmp / "orvane");
    std::filesystem::create_directory(tmp / "elsewhere");
    // A symlink where the lock folder belongs is refused even though its target is a usable
    // folder.
    std::filesystem::create_directory_symlink(tmp / "elsewhere", tmp / "orvane");
    EXPECT_EQ(NamedMutex().Acquire("x"), Status::Failed);
}

} // namespace
} // namespace orvane::automation
