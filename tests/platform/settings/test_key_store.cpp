/*
 * Tests a settings store that keeps keys and typed values in memory and saves them to
 * "settings.conf" in a given folder. Each test makes its own temporary folder, changes values
 * through one KeyStore, flushes, then opens a second store on the same folder to see what reached
 * the file. FileWrites counts saves, which shows how batches and save delays merge changes.
 * Problems collects the texts passed to on_problem, and write_observer hooks throw or kill at
 * chosen stages of a save. Tests that span processes run the helper program through fork and execv
 * and check that each file holds one whole generation.
 */
#include "platform/settings/key_store.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane::settings {
namespace {

namespace fs = std::filesystem;

// A unique folder under the system's temporary directory, removed with everything in it when the
// object ends.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the trailing six X characters in place, so the pattern must end with
        // them and its buffer must be writable.
        std::string pattern = (fs::temp_directory_path() / "orvane-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        // If mkdtemp fails, std::abort has already ended the process, so path_ always names a
        // folder that was created.
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overloads make both calls report failure through ec instead of throwing,
        // so the destructor never throws. The owner rights are added back to the folder before
        // remove_all walks it.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// Reads the whole file as bytes. A file that is missing or cannot be opened yields an empty
// string, because nothing is inserted into the stream.
std::string ReadText(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const fs::path &p, const std::string &text)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // caller goes on. Binary mode writes the text unchanged.
    std::ofstream(p, std::ios::binary) << text;
}

// Runs the helper program and returns its exit status, or 128 + signal.
int RunHelper(std::vector<std::string> args)
{
    // SETTINGS_HELPER becomes argv[0]. The argv pointers point into args, which lives until this
    // function returns.
    args.insert(args.begin(), SETTINGS_HELPER);
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    // execv needs a null pointer at the end of the argument list.
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // In the child, _exit(127) runs only if execv fails. It skips the atexit handlers and buffers
    // that the child copied from the test process.
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A helper killed by SIGKILL (9) gives 128 + 9 = 137, the value the crash test compares with
    // 128 + SIGKILL.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(KeyStore, ValuesOfEveryKindPersistWithTheirFirstSpelling)
{
    TempFolder dir;
    {
        KeyStore store(dir.path());
        // "General\\" and "general" name the same key, because case and a trailing backslash do
        // not matter. The file keeps the first spelling of each name, "General" and "DeviceUID",
        // with the last value written, "dev 2".
        EXPECT_TRUE(store.SetValue("General\\", "DeviceUID", Value::String("dev 1")));
        EXPECT_TRUE(store.SetValue("general", "deviceuid", Value::String("dev 2")));
        EXPECT_TRUE(store.SetValue("HotKey", "buOnOff", Value::Dword(16507)));
        EXPECT_TRUE(store.SetValue("CmdButtons\\11", "f", Value::Binary({1, 2, 3})));
        // A value changes its kind when written with another.
        EXPECT_TRUE(store.SetValue("HotKey", "kind", Value::String("3")));
        // "KIND" is the same value as "kind", so this write turns the string "3" into the dword 3.
        EXPECT_TRUE(store.SetValue("HotKey", "KIND", Value::Dword(3)));
        EXPECT_EQ(store.GetValue("GENERAL", "DEVICEUID"), Value::String("dev 2"));
        EXPECT_TRUE(store.Flush());
    }
    const std::string text = ReadText(dir.path() / "settings.conf");
    EXPECT_NE(text.find("[General]\n\"DeviceUID\" = string \"dev 2\"\n"), std::string::npos)
        << text;

    // A second store reads the saved file. SkippedLines of 0 means every line of the file was
    // parsed.
    KeyStore again(dir.path());
    EXPECT_EQ(again.SkippedLines(), 0u);
    EXPECT_EQ(again.GetValue("General", "DeviceUID"), Value::String("dev 2"));
    EXPECT_EQ(again.GetValue("hotkey", "BUONOFF"), Value::Dword(16507));
    EXPECT_EQ(again.GetValue("HotKey", "kind"), Value::Dword(3));
    EXPECT_EQ(again.GetValue("CmdButtons\\11\\", "F"), Value::Binary({1, 2, 3}));
    // Subkey names come back sorted without regard to case, in their first spelling.
    EXPECT_EQ(again.SubKeyNames(""), (std::vector<std::string>{"CmdButtons", "General", "HotKey"}));
}

TEST(KeyStore, KeysAreCreatedListedAndDeleted)
{
    TempFolder dir;
    KeyStore store(dir.path());
    // Setting a value under A\B\C creates A and A\B as well.
    EXPECT_TRUE(store.SetValue("A\\B\\C", "v", Value::Dword(1)));
    EXPECT_TRUE(store.KeyExists("a\\b"));
    for (const char *name : {"b", "C", "a", "10", "2"})
        store.CreateKey(std::string("List\\") + name);
    // The order compares characters without regard to case, not numbers, so "10" sorts before "2"
    // and "C" sorts after "b".
    EXPECT_EQ(store.SubKeyNames("list"), (std::vector<std::string>{"10", "2", "a", "b", "C"}));
    EXPECT_TRUE(store.SubKeyNames("Missing").empty());

    // Deleting A\B removes its whole subtree but leaves A. A second delete of the same key fails,
    // and so does deleting the root, whether it is named "" or "\\".
    EXPECT_TRUE(store.DeleteKey("A\\b"));
    EXPECT_FALSE(store.KeyExists("A\\B\\C"));
    EXPECT_TRUE(store.KeyExists("A"));
    EXPECT_FALSE(store.DeleteKey("A\\B"));
    EXPECT_FALSE(store.DeleteKey(""));
    EXPECT_FALSE(store.DeleteKey("\\"));

    // The path has kMaxKeyDepth + 1 components, one more than allowed. Both calls must refuse it
    // without creating even the first component "k".
    std::string deep;
    for (size_t i = 0; i <= kMaxKeyDepth; ++i)
        deep += "k\\";
    EXPECT_FALSE(store.SetValue(deep, "v", Value::Dword(1)));
    EXPECT_FALSE(store.CreateKey(deep));
    EXPECT_FALSE(store.KeyExists("k"));
}

TEST(KeyStore, ReadingNeverCreatesKeysOrFiles)
{
    TempFolder dir;
    // The folder is two levels deep and does not exist, so the test can check that reads and an
    // empty Flush leave it uncreated.
    const fs::path folder = dir.path() / "Pellix" / "Orvane";
    {
        KeyStore store(folder);
        EXPECT_FALSE(store.GetValue("General", "DeviceUID"));
        EXPECT_TRUE(store.SubKeyNames("Connections").empty());
        EXPECT_FALSE(store.KeyExists("General"));
        EXPECT_TRUE(store.Flush());
        EXPECT_EQ(store.FileWrites(), 0u);
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST(KeyStore, ABatchIsOneFileWrite)
{
    TempFolder dir;
    KeyStore store(dir.path());
    {
        KeyStore::Batch batch(store);
        {
            // Nested batches count as one: nothing is saved until the outer batch ends.
            KeyStore::Batch inner(store);
            for (int i = 0; i < 200; ++i)
                store.SetValue("Connections\\" + std::to_string(i), "Offset", Value::Dword(i));
        }
        // A Flush inside a batch returns false instead of blocking. The sleep gives a background
        // save time to happen if one were started wrongly, and FileWrites stays 0.
        EXPECT_FALSE(store.Flush()); // would wait for its own caller
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(store.FileWrites(), 0u);
        EXPECT_FALSE(fs::exists(store.FilePath()));
        store.DeleteKey("Connections\\0");
    }
    // When the outer batch ends, all 200 values and the delete reach the file in one write, which
    // leaves 199 connections.
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.FileWrites(), 1u);
    KeyStore again(dir.path());
    EXPECT_EQ(again.SubKeyNames("Connections").size(), 199u);
}

// With a save delay a burst of changes rests in memory and reaches the file in one save with its
// last state: when the changes have rested, when somebody flushes, and when the store ends.
TEST(KeyStore, ABurstOfChangesIsOneSaveOfItsLastState)
{
    // Builds a Key with subkeys "0" to "Hello - 1", each holding a Description. The subkeys are
    // owned through unique_ptr.
    const auto rows = [](int Hello) {
        Key table;
        for (int i = 0; i < Hello; ++i)
            table.subkeys.emplace(std::to_string(i), std::make_unique<Key>())
                .first->second->values.emplace("Description",
                                               Value::String("Editor " + std::to_string(i)));
        return table;
    };
    // Replaces the Connections rows 20 times with 1, 2, ... rows, so the last state has From + 20
    // rows. For example, From = 20 ends with 40 rows.
    const auto burst = [&](KeyStore &Store, int From) {
        for (int hello = From; hello < From + 20; ++hello)
            Store.ReplaceSubKeys("Connections", rows(hello + 1));
    };
    TempFolder dir;
    {
        // Rested: saved by the writer with nobody asking.
        KeyStore::Options options;
        // With a 200 ms delay, the 20 replacements in the burst are expected to reach the file as
        // a single write with 20 rows. The loop polls for up to 60 s so that a slow machine is not
        // mistaken for a failure.
        options.save_delay = std::chrono::milliseconds(200);
        KeyStore store(dir.path(), options);
        burst(store, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (store.FileWrites() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(store.FileWrites(), 1u);
        EXPECT_EQ(KeyStore(dir.path()).SubKeyNames("Connections").size(), 20u);
    }
    {
        // A delay longer than any test: Flush and the store's end do not wait for it.
        KeyStore::Options options;
        // Both the delay and its limit are an hour, so only Flush and the end of the store can
        // save within this test.
        options.save_delay = std::chrono::hours(1);
        options.save_delay_limit = std::chrono::hours(1);
        KeyStore store(dir.path(), options);
        burst(store, 20);
        EXPECT_EQ(store.FileWrites(), 0u);
        EXPECT_TRUE(store.Flush());
        EXPECT_EQ(store.FileWrites(), 1u);
        EXPECT_EQ(KeyStore(dir.path()).SubKeyNames("Connections").size(), 40u);
        burst(store, 40);
        // A batch that opens while the changes rest is waited for.
        KeyStore::Batch batch(store);
        // The batch is declared after the store and so is destroyed first. The save made when the
        // store ends then holds this value and the third burst of 60 rows.
        store.SetValue("General", "Last", Value::Dword(60));
    }
    KeyStore again(dir.path());
    EXPECT_EQ(again.SubKeyNames("Connections").size(), 60u);
    EXPECT_EQ(again.GetValue("General", "Last"), Value::Dword(60));
}

TEST(KeyStore, DamagedFileReadsWhatItCanAndTheNextSaveCleansIt)
{
    TempFolder dir;
    // The second value's string is never closed, and the next line is garbage. Both are skipped,
    // giving 2 skipped lines, while the later [HotKey] section is still read.
    WriteText(dir.path() / "settings.conf", "[General]\n\"DVFile\" = string \"/v/a.avi\"\n"
                                            "\"DVCapFile\" = string \"/v/b.avi\n"
                                            "garbage \x01\x02\n"
                                            "[HotKey]\n\"buOnOff\" = dword 123\n");
    KeyStore store(dir.path());
    EXPECT_EQ(store.SkippedLines(), 2u);
    EXPECT_EQ(store.GetValue("General", "DVFile"), Value::String("/v/a.avi"));
    EXPECT_FALSE(store.GetValue("General", "DVCapFile"));
    EXPECT_EQ(store.GetValue("HotKey", "buOnOff"), Value::Dword(123));
    store.SetValue("General", "DeviceUID", Value::String("x"));
    ASSERT_TRUE(store.Flush());
    // After the first save the file holds only well-formed lines, so a new store skips none.
    EXPECT_EQ(KeyStore(dir.path()).SkippedLines(), 0u);
}

TEST(KeyStore, ReadOnlyFileStillReads)
{
    TempFolder dir;
    const fs::path file = dir.path() / "settings.conf";
    WriteText(file, "[General]\n\"DVFile\" = string \"a\"\n");
    fs::permissions(file, fs::perms::owner_read);
    KeyStore store(dir.path());
    // A file the owner may only read does not stop the store from counting as writable. This
    // differs from the file without any rights in the test further on.
    EXPECT_TRUE(store.CanWrite());
    EXPECT_EQ(store.GetValue("General", "DVFile"), Value::String("a"));
}

// Collects what a store reports; the writer thread reports while the test reads.
struct Problems {
    // on_problem may be called on the store's writer thread, so both the callback and Texts take
    // the mutex. Texts returns a copy. Options captures this, so a Problems object must outlive
    // any store given its options, as each test declares it first.
    std::mutex mutex;
    std::vector<std::string> texts;
    KeyStore::Options Options()
    {
        KeyStore::Options options;
        options.on_problem = [this](const std::string &text) {
            std::lock_guard lock(mutex);
            texts.push_back(text);
        };
        return options;
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard lock(mutex);
        return texts;
    }
};

TEST(KeyStore, AFileWithDamagedLinesIsKeptAsItWasBeforeTheFirstSave)
{
    // Its damaged lines were dropped by the next save, silently: a connection row with them.
    std::mt19937 random(41);
    // The fixed seed 41 makes the noise the same in every run.
    std::string noise(200'000, '\0');
    for (char &c : noise)
        c = char(random());
    const std::string good = "[Connections/0]\n\"Description\" = string \"Editor\"\n"
                             "\"TCComp\" = dword 3\n";
    const struct {
        const char *what;
        std::string text;
        std::string read; // what the start says, after the file's name
        std::string kept; // what the first save says, after the file's name
        bool anything;    // something of it is in force
    } cases[] = {
        {"a header written over",
         good + "\x13\xfe\x01nections/1]\n\"Description\" = string \"Other\"\n"
                "\"TCComp\" = dword 9\n[General]\n\"DVFile\" = string \"/v/a.avi\"\n",
         ": damaged lines 4-6 left out, the rest is in use",
         " before it is saved without its damaged lines 4-6", true},
        {"one damaged value and more runs than are listed",
         good + "\"TCComp\" = dword x\n" +
             [] {
                 std::string out = "[General]\n";
                 for (int i = 0; i < 10; ++i)
                     out += "\"DVFile\" = string \"/v/a.avi\"\n\"bad\n";
                 return out;
             }(),
         ": damaged lines 4, 7, 9, 11, 13, 15, 17, 19 and 3 more left out, the rest is in use",
         " before it is saved without its damaged lines 4, 7, 9, 11, 13, 15, 17, 19 and 3 more",
         true},
        {"random bytes", noise, "", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path file = dir.path() / "settings.conf";
        WriteText(file, c.text);
        const std::string quoted = "\"" + file.string() + "\"";
        Problems problems;
        {
            KeyStore store(dir.path(), problems.Options());
            // A file with damaged lines makes the store unwritable at the start, so the file is
            // not overwritten while nothing has changed.
            EXPECT_FALSE(store.CanWrite());
            if (c.anything) {
                EXPECT_EQ(store.ReadProblem(), "Settings file " + quoted + c.read);
                EXPECT_EQ(store.GetValue("Connections\\0", "TCComp"), Value::Dword(3));
                EXPECT_EQ(store.GetValue("General", "DVFile"), Value::String("/v/a.avi"));
                EXPECT_FALSE(store.KeyExists("Connections\\1"));
            } else {
                // Nothing of it in force: an unreadable file, with its lines named.
                EXPECT_EQ(store.ReadProblem().rfind("Settings file " + quoted +
                                                        " could not be read: damaged lines 1-",
                                                    0),
                          0u)
                    << store.ReadProblem();
                EXPECT_TRUE(store.SubKeyNames("").empty());
            }
            // Only the reading problem has been reported so far, with the same text that
            // ReadProblem gives.
            EXPECT_EQ(problems.Texts(), std::vector<std::string>{store.ReadProblem()});
            // Nothing changed: the file stays where it is, as it is.
            ASSERT_TRUE(store.Flush());
            EXPECT_EQ(ReadText(file), c.text);
            // The first real change saves: the old file is first moved to
            // settings.conf.unreadable, and this is reported as the second problem.
            store.SetValue("General", "DeviceUID", Value::String("x"));
            ASSERT_TRUE(store.Flush());
            const fs::path aside = dir.path() / "settings.conf.unreadable";
            EXPECT_EQ(store.KeptAside(), aside);
            ASSERT_EQ(problems.Texts().size(), 2u);
            if (c.anything)
                EXPECT_EQ(problems.Texts()[1], "Settings file " + quoted + " kept as \"" +
                                                   aside.string() + "\"" + c.kept);
            else
                EXPECT_NE(problems.Texts()[1].find("): kept as \"" + aside.string() + "\""),
                          std::string::npos);
            store.SetValue("General", "DeviceUID", Value::String("y"));
            ASSERT_TRUE(store.Flush());
            // Later saves do not move the file or report again.
            EXPECT_EQ(problems.Texts().size(), 2u); // kept once
        }
        // The copy kept aside holds the original bytes unchanged, and the new file reads without
        // problems. Connections\0 survives only when part of the old file was in force.
        EXPECT_EQ(ReadText(dir.path() / "settings.conf.unreadable"), c.text);
        KeyStore again(dir.path());
        EXPECT_EQ(again.ReadProblem(), "");
        EXPECT_EQ(again.GetValue("General", "DeviceUID"), Value::String("y"));
        EXPECT_EQ(again.GetValue("Connections\\0", "TCComp"),
                  c.anything ? std::optional(Value::Dword(3)) : std::nullopt);
    }
}

TEST(KeyStore, AFileThatCannotBeReadIsKeptAsideAndTheNextSaveSaysSo)
{
    // It was "silently neither read nor saved": a too large file lost every later setting.
    const struct {
        const char *what;
        void (*make)(const fs::path &file);
        const char *cause;
    } cases[] = {
        {"a folder", [](const fs::path &file) { fs::create_directory(file); },
         "not a regular file"},
        {"too large",
         [](const fs::path &file) {
             // 9 MiB of '#' on one line is over the 8 MiB limit.
             WriteText(file, "[General]\n" + std::string(9u << 20, '#') + "\n");
         },
         "larger than 8 MiB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path file = dir.path() / "settings.conf";
        const fs::path aside = dir.path() / "settings.conf.unreadable";
        c.make(file);
        // A file already kept aside by an earlier start must not be overwritten, so the new copy
        // is expected under the ".2" name.
        WriteText(aside, "kept by an earlier start");
        // A folder has no file size, so 0 stands for it here, and it is also compared after the
        // folder is moved aside.
        const auto size_before = fs::is_regular_file(file) ? fs::file_size(file) : 0;
        Problems problems;
        {
            KeyStore store(dir.path(), problems.Options());
            EXPECT_FALSE(store.CanWrite());
            const std::string read =
                "Settings file \"" + file.string() + "\" could not be read: " + c.cause;
            EXPECT_EQ(store.ReadProblem(), read);
            EXPECT_EQ(problems.Texts(), std::vector<std::string>{read});
            store.SetValue("General", "DVFile", Value::String("saved anew"));
            EXPECT_TRUE(store.Flush());
            // Once the unreadable file is out of the way and a save has succeeded, the store
            // counts as writable again.
            EXPECT_TRUE(store.CanWrite());
            EXPECT_EQ(store.KeptAside(), dir.path() / "settings.conf.unreadable.2");
            ASSERT_EQ(problems.Texts().size(), 2u);
            EXPECT_EQ(problems.Texts()[1], "Settings file \"" + file.string() +
                                               "\" could not be read (" + c.cause +
                                               "): kept as \"" + store.KeptAside().string() + "\"");
        }
        // The file is whole under its new name, the earlier one untouched, and the settings
        // read back at the next start.
        const fs::path kept = dir.path() / "settings.conf.unreadable.2";
        EXPECT_EQ(fs::is_regular_file(kept) ? fs::file_size(kept) : 0, size_before);
        EXPECT_TRUE(fs::exists(kept));
        EXPECT_EQ(ReadText(aside), "kept by an earlier start");
        KeyStore again(dir.path());
        EXPECT_EQ(again.ReadProblem(), "");
        EXPECT_EQ(again.GetValue("General", "DVFile"), Value::String("saved anew"));
    }
}

TEST(KeyStore, WhatASaveThrowsFailsThatSaveAndTheWriterMakesTheNextOne)
{
    // It ended the program: the writer thread had no boundary.
    TempFolder dir;
    Problems problems;
    // The observer runs on the store's writer thread while the test changes fail, so fail is
    // atomic.
    std::atomic<bool> fail{true};
    KeyStore::Options options = problems.Options();
    options.write_observer = [&](WriteStage stage) {
        if (stage == WriteStage::TempWritten && fail)
            throw std::runtime_error("injected fault");
    };
    KeyStore store(dir.path(), options);
    store.SetValue("General", "DVFile", Value::String("first"));
    // The exception fails this save and is reported with its what() text. The temporary file is
    // removed, so the folder stays empty.
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(problems.Texts(), std::vector<std::string>{"Settings not saved to \"" +
                                                         (dir.path() / "settings.conf").string() +
                                                         "\": injected fault"});
    EXPECT_TRUE(fs::is_empty(dir.path())); // neither the file nor a temporary
    // The writer thread outlived the exception, so a later change is saved normally.
    fail = false;
    store.SetValue("General", "DVFile", Value::String("second"));
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(KeyStore(dir.path()).GetValue("General", "DVFile"), Value::String("second"));
}

TEST(KeyStore, AFileTheSystemRefusesStaysAndEverySaveSaysWhy)
{
    // The superuser reads and writes whatever the permission bits say.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    TempFolder dir;
    const fs::path file = dir.path() / "settings.conf";
    WriteText(file, "[General]\n\"DVFile\" = string \"the user's\"\n");
    // With no rights at all the file cannot be read, and the store refuses to save over what it
    // could not read. Both the reading problem and each failed save are reported.
    fs::permissions(file, fs::perms::none);
    Problems problems;
    KeyStore store(dir.path(), problems.Options());
    EXPECT_NE(store.ReadProblem().find("Permission denied"), std::string::npos);
    store.SetValue("General", "DVFile", Value::String("new"));
    EXPECT_FALSE(store.Flush());
    ASSERT_EQ(problems.Texts().size(), 2u);
    EXPECT_EQ(problems.Texts()[1], "Settings not saved: \"" + file.string() +
                                       "\" could not be read (Permission denied) and is left "
                                       "as it is");
    // Read rights are given back only so the test can check that the user's file is unchanged.
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(ReadText(file), "[General]\n\"DVFile\" = string \"the user's\"\n");
}

TEST(KeyStore, SettingsTooLargeToReadBackAreNotSaved)
{
    TempFolder dir;
    Problems problems;
    KeyStore store(dir.path(), problems.Options());
    store.SetValue("General", "small", Value::String("first"));
    ASSERT_TRUE(store.Flush());
    // Five MiB of binary data makes the saved text larger than the 8 MiB that a store can read
    // back, so the save is refused and reported.
    store.SetValue("General", "huge", Value::Binary(std::vector<uint8_t>(5u << 20)));
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(problems.Texts(), std::vector<std::string>{"Settings not saved to \"" +
                                                         (dir.path() / "settings.conf").string() +
                                                         "\": they would be larger than 8 MiB"});
    // The file still holds the last settings that could be read back.
    EXPECT_EQ(KeyStore(dir.path()).GetValue("General", "small"), Value::String("first"));
}

TEST(KeyStore, ReplacingSubKeysIsOneChangeAndNoneWhenTheyAreTheSame)
{
    TempFolder dir;
    KeyStore store(dir.path());
    // Rows has a value of its own, a stray value in Rows\0 and a deeper key under Rows\9, so the
    // test can see what a replacement removes and what it keeps.
    store.SetValue("Rows", "own", Value::Dword(1));
    store.SetValue("Rows\\0", "stray", Value::Dword(2));
    store.SetValue("Rows\\9\\deeper", "x", Value::Dword(3));
    ASSERT_TRUE(store.Flush());
    const uint64_t writes = store.FileWrites();
    auto rows = [](const char *Text) {
        Key key;
        for (int i = 0; i < 2; ++i)
            key.subkeys.emplace(std::to_string(i), std::make_unique<Key>())
                .first->second->values.emplace("v", Value::String(Text));
        return key;
    };
    {
        KeyStore::Batch batch(store); // the change is whole when the save sees it
        ASSERT_TRUE(store.ReplaceSubKeys("Rows", rows("a")));
    }
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(store.FileWrites(), writes + 1);
    // The replacement drops every old subkey and the values inside them, including Rows\9 and its
    // deeper key, but keeps the values of Rows itself.
    EXPECT_EQ(store.SubKeyNames("Rows"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(store.GetValue("Rows\\0", "stray"), std::nullopt);
    EXPECT_EQ(store.GetValue("Rows\\1", "v"), Value::String("a"));
    EXPECT_EQ(store.GetValue("Rows", "own"), Value::Dword(1));
    // Replacing with identical rows is not a change, so FileWrites stays the same. Different rows
    // cost exactly one more write.
    ASSERT_TRUE(store.ReplaceSubKeys("Rows", rows("a")));
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(store.FileWrites(), writes + 1);
    ASSERT_TRUE(store.ReplaceSubKeys("Rows", rows("b")));
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(store.FileWrites(), writes + 2);
    EXPECT_EQ(KeyStore(dir.path()).GetValue("Rows\\0", "v"), Value::String("b"));
}

TEST(KeyStore, AFailedSaveKeepsTheChangeForTheNextSave)
{
    TempFolder dir;
    const fs::path folder = dir.path() / "conf";
    // A regular file stands where the folder should be, so creating the settings file fails with
    // "Not a directory".
    WriteText(folder, "a file where the folder should be");
    Problems problems;
    KeyStore store(folder, problems.Options());
    store.SetValue("General", "DVFile", Value::String("a"));
    EXPECT_FALSE(store.Flush());
    // The failed save keeps the change in memory.
    EXPECT_EQ(store.GetValue("General", "DVFile"), Value::String("a"));
    // The failure is reported with its cause.
    ASSERT_EQ(problems.Texts().size(), 1u);
    EXPECT_EQ(problems.Texts()[0], "Settings not saved to \"" +
                                       (folder / "settings.conf").string() +
                                       "\": cannot create a file in its folder: Not a directory");
    fs::remove(folder);
    // Once the path is free, Flush creates the folder and saves the kept change. The folder then
    // holds only settings.conf.
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(KeyStore(folder).GetValue("General", "DVFile"), Value::String("a"));
    // No temporary file is left behind by the failed or the good save.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(KeyStore, ThreadsReadAndWriteWhileSaving)
{
    TempFolder dir;
    constexpr int kThreads = 4, kValues = 300;
    {
        KeyStore store(dir.path());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // Each thread has its own key and value names, so every final value is known. Every
            // 50th round takes a batch, and every 100th round flushes while the other threads keep
            // writing.
            threads.emplace_back([&store, t] {
                const std::string key = "T" + std::to_string(t);
                for (int i = 0; i < kValues; ++i) {
                    if (i % 50 == 0) {
                        KeyStore::Batch batch(store);
                        store.SetValue(key, "batched", Value::Dword(i));
                        store.SetValue(key + "\\sub", "batched", Value::Dword(i));
                    }
                    store.SetValue(key, "v" + std::to_string(i), Value::Dword(i));
                    auto v = store.GetValue(key, "v" + std::to_string(i));
                    EXPECT_TRUE(v && v->dword == uint32_t(i));
                    (void)store.SubKeyNames("");
                    if (i % 100 == 0)
                        store.Flush();
                }
            });
        }
        for (auto &t : threads)
            t.join();
    } // the destructor saves the rest
    KeyStore again(dir.path());
    // All 4 × 300 values must be in the file that the destructor saved last.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(again.GetValue("T" + std::to_string(t), "v" + std::to_string(i)),
                      Value::Dword(i));
}

TEST(KeyStore, PersistsAcrossProcesses)
{
    TempFolder dir;
    {
        KeyStore first(dir.path());
        first.SetValue("General", "DVFile", Value::String("from the first"));
        ASSERT_TRUE(first.Flush());
    }
    // The second process reads the first one's file and saves it back with its own value.
    ASSERT_EQ(RunHelper({"set", dir.path().string(), "General", "DeviceUID", "from the second"}),
              0);
    KeyStore third(dir.path());
    EXPECT_EQ(third.GetValue("General", "DVFile"), Value::String("from the first"));
    EXPECT_EQ(third.GetValue("General", "DeviceUID"), Value::String("from the second"));
}

// Every generation the helper saves sets all values to its number in one batch; a file that
// mixes two generations or misses values is a torn save.
uint32_t CheckWholeGeneration(const fs::path &folder, int values)
{
    // Returns 0 while no generation has been saved. Otherwise every Gen\N value must equal Gen\0's
    // and count must match, so a file that mixes generations fails here.
    KeyStore store(folder);
    EXPECT_EQ(store.SkippedLines(), 0u);
    auto count = store.GetValue("Gen", "count");
    if (!count)
        return 0;
    EXPECT_EQ(count->dword, uint32_t(values));
    auto first = store.GetValue("Gen\\0", "g");
    EXPECT_TRUE(first);
    if (!first)
        return 0;
    for (int i = 1; i < values; ++i)
        EXPECT_EQ(store.GetValue("Gen\\" + std::to_string(i), "g"), first) << i;
    return first->dword;
}

TEST(KeyStore, ACrashDuringASaveLeavesTheOldOrTheNewFileWhole)
{
    const struct {
        const char *stage;
        uint32_t generation;
    } cases[] = {{"temp", 1}, {"renamed", 2}};
    for (const auto &c : cases) {
        TempFolder dir;
        EXPECT_EQ(RunHelper({"crash", dir.path().string(), c.stage}), 128 + SIGKILL) << c.stage;
        EXPECT_EQ(CheckWholeGeneration(dir.path(), 50), c.generation) << c.stage;
    }
}

TEST(KeyStore, KillingTheWriterAtRandomNeverTearsTheFile)
{
    TempFolder dir;
    std::mt19937 rng(8);
    uint32_t newest = 0;
    // Twelve kills at random moments; on a loaded machine the helper may not reach its first
    // save that fast, so later rounds wait longer until at least one generation was written.
    for (int round = 0; round < 12 || (newest == 0 && round < 24); ++round) {
        // The first 12 rounds wait 5 to 64 ms. Later rounds run only while no generation has been
        // seen, waiting 100, 200, ... up to 1200 ms.
        const int wait = round < 12 ? 5 + int(rng() % 60) : 100 * (round - 11);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // execv takes non-const char pointers, so the arguments are writable arrays. Each new
            // helper starts from the file the previous one left.
            char cmd[] = SETTINGS_HELPER, churn[] = "churn", values[] = "2000";
            std::string folder = dir.path().string();
            char *argv[] = {cmd, churn, folder.data(), values, nullptr};
            ::execv(cmd, argv);
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The churn helper never stops on its own. An exit status means the exec or a Flush
        // failed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself: " << status;
        newest = std::max(newest, CheckWholeGeneration(dir.path(), 2000));
    }
    EXPECT_GT(newest, 0u);
}

} // namespace
} // namespace orvane::settings
