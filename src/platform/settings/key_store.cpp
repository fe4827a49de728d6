#include "platform/settings/key_store.h"

#include "platform/settings/settings_file.h"

#include "platform/logging/log.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace orvane::settings {

namespace {

const logging::Category kLog("settings");

std::string Quoted(const std::filesystem::path &path)
{
    return "\"" + path.string() + "\"";
}

// Keeps the file under a name no other file has: the first free one of "NAME.unreadable",
// "NAME.unreadable.2", ... A hard link and an unlink never replace a file that is there.
bool KeepAside(const std::filesystem::path &path, std::filesystem::path &aside, std::string &error)
{
    for (int n = 1; n <= 100; ++n) {
        aside = path;
        aside += n == 1 ? ".unreadable" : ".unreadable." + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::symlink_status(aside, ec).type() !=
            std::filesystem::file_type::not_found)
            continue;
        // A folder cannot be linked; it is renamed, after the check above.
        const bool folder =
            std::filesystem::is_directory(std::filesystem::symlink_status(path, ec));
        const bool ok = folder ? ::rename(path.c_str(), aside.c_str()) == 0
                               : ::link(path.c_str(), aside.c_str()) == 0;
        if (ok && (folder || ::unlink(path.c_str()) == 0))
            return true;
        if (!ok && errno == EEXIST)
            continue;
        error = std::strerror(errno);
        return false;
    }
    error = "too many files kept aside already";
    return false;
}

// "damaged line 3", "damaged lines 3, 7-9 and 40 more".
std::string DamagedLines(const ParseResult &parsed)
{
    std::string out = parsed.skipped_lines == 1 ? "damaged line " : "damaged lines ";
    size_t listed = 0;
    for (const auto &[first, last] : parsed.skipped_runs) {
        if (listed > 0)
            out += ", ";
        out += std::to_string(first);
        if (last > first)
            out += "-" + std::to_string(last);
        listed += last - first + 1;
    }
    if (listed < parsed.skipped_lines)
        out += " and " + std::to_string(parsed.skipped_lines - listed) + " more";
    return out;
}

} // namespace

KeyStore::KeyStore(std::filesystem::path folder) : KeyStore(std::move(folder), Options{}) {}

KeyStore::KeyStore(std::filesystem::path folder, Options options)
    : path_(std::move(folder) / options.file_name), options_(std::move(options))
{
    std::string text;
    bool missing = false;
    if (ReadSmallFile(path_, kMaxSettingsFileSize, text, missing, &read_failure_, &read_cause_)) {
        ParseResult parsed = ParseSettingsText(text);
        root_ = std::move(parsed.root);
        skipped_lines_ = parsed.skipped_lines;
        if (skipped_lines_ > 0) {
            // The next save would drop the damaged lines for good, and a damaged line may be
            // a whole connection row the user edited: the file as it is goes aside first.
            can_write_ = false;
            read_cause_ = DamagedLines(parsed);
            if (root_.values.empty() && root_.subkeys.empty()) {
                read_problem_ =
                    "Settings file " + Quoted(path_) + " could not be read: " + read_cause_;
            } else {
                partly_read_ = true;
                read_problem_ = "Settings file " + Quoted(path_) + ": " + read_cause_ +
                                " left out, the rest is in use";
            }
            Report(read_problem_);
        }
    } else if (!missing) {
        can_write_ = false;
        read_problem_ = "Settings file " + Quoted(path_) + " could not be read: " + read_cause_;
        Report(read_problem_);
    }
    writer_ = std::thread([this] { WriterLoop(); });
}

KeyStore::~KeyStore()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // One more try for changes whose save failed.
        if (saved_generation_ < generation_)
            save_wanted_ = true;
    }
    wake_writer_.notify_one();
    writer_.join();
}

std::optional<Value> KeyStore::GetValue(std::string_view key, std::string_view name) const
{
    std::lock_guard lock(mutex_);
    const Key *k = FindKey(root_, SplitKeyPath(key));
    if (!k)
        return std::nullopt;
    auto it = k->values.find(name);
    if (it == k->values.end())
        return std::nullopt;
    return it->second;
}

bool KeyStore::KeyExists(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    return FindKey(root_, SplitKeyPath(key)) != nullptr;
}

std::vector<std::string> KeyStore::SubKeyNames(std::string_view key) const
{
    std::vector<std::string> names;
    std::lock_guard lock(mutex_);
    if (const Key *k = FindKey(root_, SplitKeyPath(key)))
        for (const auto &entry : k->subkeys)
            names.push_back(entry.first);
    return names;
}

void KeyStore::ReadKey(std::string_view key, const std::function<void(const Key &)> &read) const
{
    std::lock_guard lock(mutex_);
    if (const Key *k = FindKey(root_, SplitKeyPath(key)))
        read(*k);
}

bool KeyStore::SetValue(std::string_view key, std::string_view name, Value value)
{
    std::lock_guard lock(mutex_);
    Key *k = settings::CreateKey(root_, SplitKeyPath(key));
    if (!k)
        return false;
    auto it = k->values.find(name);
    if (it == k->values.end()) {
        k->values.emplace(std::string(name), std::move(value));
    } else if (it->second == value) {
        return true; // nothing to save
    } else {
        it->second = std::move(value);
    }
    MarkChanged();
    return true;
}

bool KeyStore::CreateKey(std::string_view key)
{
    std::lock_guard lock(mutex_);
    const auto path = SplitKeyPath(key);
    if (FindKey(root_, path))
        return true;
    if (!settings::CreateKey(root_, path))
        return false;
    MarkChanged();
    return true;
}

bool KeyStore::ReplaceSubKeys(std::string_view key, Key subkeys)
{
    std::lock_guard lock(mutex_);
    const auto path = SplitKeyPath(key);
    if (path.size() + 1 > kMaxKeyDepth)
        return false;
    Key *k = settings::CreateKey(root_, path);
    if (!k)
        return false;
    Key old, replacement;
    old.subkeys = std::move(k->subkeys);
    replacement.subkeys = std::move(subkeys.subkeys);
    const bool same = KeysEqual(old, replacement);
    k->subkeys = std::move(replacement.subkeys);
    if (!same)
        MarkChanged();
    return true;
}

bool KeyStore::DeleteKey(std::string_view key)
{
    std::lock_guard lock(mutex_);
    auto path = SplitKeyPath(key);
    if (path.empty())
        return false;
    const std::string_view last = path.back();
    path.pop_back();
    Key *parent = FindKey(root_, path);
    if (!parent)
        return false;
    auto &subkeys = parent->subkeys;
    auto it = subkeys.find(last);
    if (it == subkeys.end())
        return false;
    subkeys.erase(it);
    MarkChanged();
    return true;
}

void KeyStore::MarkChanged()
{
    ++generation_;
    changed_at_ = std::chrono::steady_clock::now();
    save_wanted_ = true;
    if (batch_depth_ == 0)
        wake_writer_.notify_one();
}

bool KeyStore::CanWrite() const
{
    std::lock_guard lock(mutex_);
    return can_write_;
}

std::filesystem::path KeyStore::KeptAside() const
{
    std::lock_guard lock(mutex_);
    return kept_aside_;
}

void KeyStore::Report(const std::string &problem)
{
    // A save that fails again for the same cause says nothing new (a flood of changes would
    // flood the log); after a good save it is told again.
    if (problem == last_problem_)
        return;
    last_problem_ = problem;
    kLog.Error(problem);
    if (options_.on_problem)
        options_.on_problem(problem);
}

bool KeyStore::Save(const std::string &text, bool may_write, std::string &problem)
{
    if (!may_write) {
        std::string error;
        const std::string &cause = read_cause_;
        if (read_failure_ == ReadFailure::Other) {
            problem = "Settings not saved: " + Quoted(path_) + " could not be read (" + cause +
                      ") and is left as it is";
            return false;
        }
        std::filesystem::path aside;
        if (!KeepAside(path_, aside, error)) {
            problem = "Settings not saved: " + Quoted(path_) + " could not be read (" + cause +
                      ") nor be kept aside (" + error + ")";
            return false;
        }
        {
            std::lock_guard lock(mutex_);
            can_write_ = true;
            kept_aside_ = aside;
        }
        // The settings are saved anew from here on; what the user must know is where the old
        // file is.
        if (partly_read_)
            problem = "Settings file " + Quoted(path_) + " kept as " + Quoted(aside) +
                      " before it is saved without its " + cause;
        else
            problem = "Settings file " + Quoted(path_) + " could not be read (" + cause +
                      "): kept as " + Quoted(aside);
    }
    // A file too large to be read back would lose every setting at the next start.
    if (text.size() > kMaxSettingsFileSize) {
        problem = "Settings not saved to " + Quoted(path_) + ": they would be larger than " +
                  std::to_string(kMaxSettingsFileSize >> 20) + " MiB";
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(path_, text, options_.write_observer, &error)) {
        problem = "Settings not saved to " + Quoted(path_) + ": " + error;
        return false;
    }
    return true;
}

bool KeyStore::Flush()
{
    std::unique_lock lock(mutex_);
    if (batch_depth_ > 0)
        return false;
    if (saved_generation_ >= generation_)
        return true;
    const uint64_t target = generation_;
    // A save already under way may hold an older snapshot; wait for one begun after this call.
    const uint64_t begun = attempts_started_;
    save_wanted_ = true;
    ++flush_waiters_; // no delay for a save somebody waits for
    wake_writer_.notify_one();
    write_done_.wait(lock,
                     [&] { return saved_generation_ >= target || attempts_finished_ > begun; });
    --flush_waiters_;
    return saved_generation_ >= target;
}

uint64_t KeyStore::FileWrites() const
{
    std::lock_guard lock(mutex_);
    return file_writes_;
}

KeyStore::Batch::Batch(KeyStore &store) : store_(store)
{
    std::lock_guard lock(store_.mutex_);
    ++store_.batch_depth_;
}

KeyStore::Batch::~Batch()
{
    std::lock_guard lock(store_.mutex_);
    if (--store_.batch_depth_ == 0 && store_.save_wanted_)
        store_.wake_writer_.notify_one();
}

bool KeyStore::AwaitRest(std::unique_lock<std::mutex> &lock)
{
    if (options_.save_delay.count() <= 0)
        return true;
    const auto urgent = [&] { return stop_ || flush_waiters_ > 0; };
    const auto limit = std::chrono::steady_clock::now() + options_.save_delay_limit;
    for (;;) {
        // Each change moves the rest's end; a wake-up for a change waits on to the new end.
        const auto due = std::min(changed_at_ + options_.save_delay, limit);
        if (urgent() || std::chrono::steady_clock::now() >= due)
            break;
        wake_writer_.wait_until(lock, due, urgent);
    }
    return batch_depth_ == 0 || stop_;
}

void KeyStore::WriterLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_writer_.wait(lock, [&] { return stop_ || (save_wanted_ && batch_depth_ == 0); });
        if (!AwaitRest(lock))
            continue; // the batch's end wakes the writer again
        // A Flush may ask for a save that a save under way has made needless.
        if (!save_wanted_ || batch_depth_ > 0 || saved_generation_ >= generation_) {
            save_wanted_ = false;
            if (stop_)
                return;
            continue;
        }
        save_wanted_ = false;
        const uint64_t generation = generation_;
        ++attempts_started_;
        const std::string text = FormatSettingsText(root_);
        const bool may_write = can_write_;
        lock.unlock();
        std::string problem, what;
        bool ok = false;
        // What a save throws fails that save, as a refusal of the disk does; the writer stays
        // for the next one, so that no Flush waits for a thread that has gone.
        if (!logging::GuardBoundary(
                kLog, "saving the settings", [&] { ok = Save(text, may_write, problem); },
                logging::Level::Error, &what)) {
            ok = false;
            problem = "Settings not saved to " + Quoted(path_) + ": " + what;
        }
        if (!problem.empty())
            Report(problem);
        else if (ok)
            last_problem_.clear();
        lock.lock();
        ++attempts_finished_;
        if (ok) {
            saved_generation_ = generation;
            ++file_writes_;
        }
        write_done_.notify_all();
    }
}

} // namespace orvane::settings
