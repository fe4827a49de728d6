#include "platform/settings/key_store.h"

#include "platform/settings/settings_file.h"

namespace orvane::settings {

KeyStore::KeyStore(std::filesystem::path folder) : KeyStore(std::move(folder), Options{}) {}

KeyStore::KeyStore(std::filesystem::path folder, Options options)
    : path_(std::move(folder) / options.file_name), options_(std::move(options))
{
    std::string text;
    bool missing = false;
    if (ReadSmallFile(path_, kMaxSettingsFileSize, text, missing)) {
        ParseResult parsed = ParseSettingsText(text);
        root_ = std::move(parsed.root);
        skipped_lines_ = parsed.skipped_lines;
    } else if (!missing) {
        can_write_ = false;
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
    save_wanted_ = true;
    if (batch_depth_ == 0)
        wake_writer_.notify_one();
}

bool KeyStore::Flush()
{
    std::unique_lock lock(mutex_);
    if (!can_write_ || batch_depth_ > 0)
        return false;
    if (saved_generation_ >= generation_)
        return true;
    const uint64_t target = generation_;
    // A save already under way may hold an older snapshot; wait for one begun after this call.
    const uint64_t begun = attempts_started_;
    save_wanted_ = true;
    wake_writer_.notify_one();
    write_done_.wait(lock,
                     [&] { return saved_generation_ >= target || attempts_finished_ > begun; });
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

void KeyStore::WriterLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_writer_.wait(lock, [&] { return stop_ || (save_wanted_ && batch_depth_ == 0); });
        // A Flush may ask for a save that a save under way has made needless.
        if (!save_wanted_ || batch_depth_ > 0 || !can_write_ || saved_generation_ >= generation_) {
            save_wanted_ = false;
            if (stop_)
                return;
            continue;
        }
        save_wanted_ = false;
        const uint64_t generation = generation_;
        ++attempts_started_;
        const std::string text = FormatSettingsText(root_);
        lock.unlock();
        const bool ok = WriteFileAtomically(path_, text, options_.write_observer);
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
