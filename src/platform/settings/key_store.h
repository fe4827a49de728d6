// A typed key store kept in one text file (format in settings_file.h): keys with
// case-insensitive, case-preserving names, each holding values of kind string, dword or binary.
//
// The file is read once, when the store is made. Every change is made in memory at once and
// saved by a writer thread of the store's own, so that no caller waits for the disk; a save
// rewrites the whole file atomically (atomic_file.h). While a Batch is open nothing is saved:
// all the changes made under it reach the file in one write, or not at all.
//
// A file that exists but cannot be read is never overwritten, so that the user's settings are
// not replaced by a fresh set. One that cannot be read for what it is (too large, not a regular
// file) is kept under a name of its own at the first save ("settings.conf.unreadable"), and
// from then on the store saves to a new file. One that the system refused to read (no
// permission, an I/O error) may be fine: it stays, and saves fail saying why. A
// read-only file reads normally. Lines of the file that are damaged are skipped and the rest
// is in force; the file as it was is kept aside as an unreadable one is, before the first save
// drops those lines. A file with damaged lines and nothing else is an unreadable one. Settings
// that would make a file too large to read back are not saved.
//
// Every failure to read or save, and the keeping of a file aside, is logged and handed to the
// store's problem handler with a text that names the file and the cause.
//
// All members may be called from any thread. One store per file and process: two processes
// writing the same file each save their own view, the last save wins.
#pragma once

#include "platform/settings/atomic_file.h"
#include "platform/settings/key_tree.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvane::settings {

class KeyStore {
public:
    struct Options {
        std::string file_name = "settings.conf";
        WriteObserver write_observer; // called on the writer thread, for crash tests
        // Called with the text of each problem, on the writer thread (and on the constructing
        // thread for a file that cannot be read).
        std::function<void(const std::string &)> on_problem;
        // How long the changes must rest before they are saved, so that a burst of changes
        // costs one save; a save is never put off longer than save_delay_limit after the first
        // change of the burst. Flush and the end of the store save at once. 0: save at once.
        std::chrono::milliseconds save_delay{0};
        std::chrono::milliseconds save_delay_limit{1000};
    };

    // Reads `folder`/file_name when it exists. The folder is created at the first save.
    explicit KeyStore(std::filesystem::path folder);
    KeyStore(std::filesystem::path folder, Options options);
    // Saves what is not saved yet and ends the writer thread.
    ~KeyStore();

    KeyStore(const KeyStore &) = delete;
    KeyStore &operator=(const KeyStore &) = delete;

    // Key paths are backslash-separated, relative to the store's root (key_tree.h SplitKeyPath).

    std::optional<Value> GetValue(std::string_view key, std::string_view name) const;
    bool KeyExists(std::string_view key) const;
    // The names of the key's direct subkeys in name order (ASCII case folded); empty when the
    // key is missing.
    std::vector<std::string> SubKeyNames(std::string_view key) const;

    // Calls `read` with the key, unless it is missing, while the store is held: for a caller
    // that reads many values at once. `read` must not use the store.
    void ReadKey(std::string_view key, const std::function<void(const Key &)> &read) const;

    // Stores the value, replacing one of the same name whatever its kind, creating the key and
    // every missing level. False only when the path is deeper than kMaxKeyDepth.
    bool SetValue(std::string_view key, std::string_view name, Value value);
    // Creates the key and every missing level. False only for a path that is too deep.
    bool CreateKey(std::string_view key);
    // Replaces every subkey of the key by those of `subkeys` (the key's own values stay),
    // creating the key and every missing level: one change, none when they are the same. False
    // only for a path that is too deep.
    bool ReplaceSubKeys(std::string_view key, Key subkeys);
    // Deletes the key with everything below it. False for a missing key and for the root.
    bool DeleteKey(std::string_view key);

    // Waits until every change made before the call is in the file. False when the save
    // failed, when the store may not write its file, or when a batch is open (waiting for it
    // could wait for the caller itself).
    bool Flush();

    // Opened by a caller that makes several changes which must reach the file together.
    // Batches nest; the save waits for the last one to close.
    class Batch {
    public:
        explicit Batch(KeyStore &store);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        KeyStore &store_;
    };

    const std::filesystem::path &FilePath() const { return path_; }
    // Damaged lines skipped while reading the file.
    size_t SkippedLines() const { return skipped_lines_; }
    // False while the file that existed could not be read whole and was not yet kept aside.
    bool CanWrite() const;
    // Why the file that existed could not be read (or not whole) when the store was made;
    // empty when it could, or when there was none.
    const std::string &ReadProblem() const { return read_problem_; }
    // Where an unreadable or damaged file was kept by the first save; empty before.
    std::filesystem::path KeptAside() const;
    // Completed file writes since the store was made.
    uint64_t FileWrites() const;

private:
    void MarkChanged(); // with mutex_ held
    void WriterLoop();
    // With mutex_ held: waits out the options' save delay; false when a batch opened meanwhile.
    bool AwaitRest(std::unique_lock<std::mutex> &lock);
    // One save of `text`; the text of a problem when it failed or the file was kept aside.
    bool Save(const std::string &text, bool may_write, std::string &problem);
    // Logs the problem and hands it on, unless it is the one reported last.
    void Report(const std::string &problem);

    const std::filesystem::path path_;
    const Options options_;
    size_t skipped_lines_ = 0;
    std::string read_problem_;
    std::string read_cause_;
    std::string last_problem_; // the constructor's, then the writer thread's
    ReadFailure read_failure_ = ReadFailure::None;
    bool partly_read_ = false;         // damaged lines were left out, the rest is in force
    bool can_write_ = true;            // with mutex_
    std::filesystem::path kept_aside_; // with mutex_

    mutable std::mutex mutex_;
    std::condition_variable wake_writer_;
    std::condition_variable write_done_;
    Key root_;
    uint64_t generation_ = 0;        // counts changes
    uint64_t saved_generation_ = 0;  // the newest change that is in the file
    uint64_t attempts_started_ = 0;  // saves begun by the writer
    uint64_t attempts_finished_ = 0; // saves ended, well or not
    uint64_t file_writes_ = 0;
    int batch_depth_ = 0;
    bool save_wanted_ = false;
    bool stop_ = false;
    int flush_waiters_ = 0;                            // Flush calls that wait for the writer
    std::chrono::steady_clock::time_point changed_at_; // the newest change
    std::thread writer_;
};

} // namespace orvane::settings
