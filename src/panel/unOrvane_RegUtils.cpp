/*
 * Keeps one lazily made settings::KeyStore behind a mutex and builds the typed Reg routines on it.
 * Writes wrap a value in the stored form of its kind and hand it to the store. Reads fetch the
 * value and fall back to the caller's default through the shared StringOf and DwordOf checks.
 * Every store made here reports file problems through one callback, which remembers the last
 * report and forwards it to the handler set by SetSettingsProblemHandler. CloseSettingsRegistry
 * flushes the store and returns that report when the flush failed; the reg namespace builds the
 * section and value names.
 */
#include "panel/unOrvane_RegUtils.h"

#include "platform/files/user_folders.h"

#include <bit>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace orvane {

namespace {

// Guards only the creation, replacement and release of g_store; the reference SettingsRegistry
// returns is used after this lock is released.
std::mutex g_store_mutex;
std::unique_ptr<settings::KeyStore> g_store;
// Held while the problem callback runs the handler, so SetSettingsProblemHandler, which takes the
// same lock, cannot return while the replaced handler is still running.
std::mutex g_problem_mutex;
std::function<void(const std::string &)> g_problem_handler;
std::string g_last_problem; // the store's last report: the cause of a save that failed

std::unique_ptr<settings::KeyStore> MakeStore(const std::filesystem::path &Folder)
{
    settings::KeyStore::Options options;
    // A burst of hellos from new editors, each storing the whole parameter table, is one save.
    options.save_delay = kSettingsSaveDelay;
    options.save_delay_limit = kSettingsSaveDelayLimit;
    // The lambda captures nothing; it reads the globals at call time, so it follows every later
    // handler change.
    options.on_problem = [](const std::string &Problem) {
        std::lock_guard lock(g_problem_mutex);
        g_last_problem = Problem;
        if (g_problem_handler)
            g_problem_handler(Problem);
    };
    return std::make_unique<settings::KeyStore>(Folder, std::move(options));
}

std::optional<settings::Value> ReadValue(std::string_view Section, std::string_view Name)
{
    return SettingsRegistry().GetValue(Section, Name);
}

// The one place each kind is read back.
std::string StringOf(const settings::Value *V, std::string_view Default)
{
    if (!V || V->kind != settings::ValueKind::String)
        return std::string(Default);
    return V->text;
}

// Only a Dword value counts; a string or binary value of that name gives nullopt and so the
// caller's default.
std::optional<uint32_t> DwordOf(const settings::Value *V)
{
    if (!V || V->kind != settings::ValueKind::Dword)
        return std::nullopt;
    return V->dword;
}

std::optional<uint32_t> ReadDword(std::string_view Section, std::string_view Name)
{
    const auto v = ReadValue(Section, Name);
    return DwordOf(v ? &*v : nullptr);
}

const settings::Value *Find(const settings::Key &Key, std::string_view Name)
{
    const auto it = Key.values.find(Name);
    return it == Key.values.end() ? nullptr : &it->second;
}

} // namespace

std::filesystem::path DefaultSettingsFolder()
{
    // Without any home (an account missing from the password database) the settings stay
    // where they always went then, beside the program's current folder, never under /tmp.
    const std::string config = files::ConfigHome();
    // An empty ConfigHome gives the relative path .config/Pellix/Orvane, which depends on the
    // current folder.
    const std::filesystem::path base = config.empty() ? std::string(".config") : config;
    return base / "Pellix" / "Orvane";
}

settings::KeyStore &SettingsRegistry()
{
    std::lock_guard lock(g_store_mutex);
    // After CloseSettingsRegistry this makes a fresh store in the default folder, not in a folder
    // set earlier by UseSettingsFolder.
    if (!g_store)
        g_store = MakeStore(DefaultSettingsFolder());
    return *g_store;
}

void UseSettingsFolder(const std::filesystem::path &folder)
{
    std::lock_guard lock(g_store_mutex);
    // The old store is destroyed before the new one is made, so the two never exist at once.
    g_store.reset();
    g_store = MakeStore(folder);
}

std::string CloseSettingsRegistry()
{
    std::lock_guard lock(g_store_mutex);
    if (!g_store)
        return {};
    // The store is freed whatever Flush returns; only the message depends on it.
    const bool saved = g_store->Flush();
    g_store.reset();
    if (saved)
        return {};
    std::lock_guard problem(g_problem_mutex);
    // g_last_problem holds whatever any store last reported; with no report, the fixed text is
    // returned, so a failed save never gives an empty string.
    return g_last_problem.empty() ? std::string("Settings not saved") : g_last_problem;
}

void SetSettingsProblemHandler(std::function<void(const std::string &)> Handler)
{
    std::lock_guard lock(g_problem_mutex);
    g_problem_handler = std::move(Handler);
}

settings::Value RegStringValue(std::string_view Value)
{
    return settings::Value::String(std::string(Value));
}

settings::Value RegIntegerValue(int32_t Value)
{
    // The same 32 bits are stored: -1 becomes 0xFFFFFFFF, and RegReadInteger's cast turns it back
    // into -1.
    return settings::Value::Dword(static_cast<uint32_t>(Value));
}

settings::Value RegCardinalValue(uint32_t Value)
{
    return settings::Value::Dword(Value);
}

settings::Value RegBoolValue(bool Value)
{
    return settings::Value::Dword(Value ? 1 : 0);
}

void RegWriteString(std::string_view Section, std::string_view Name, std::string_view Value)
{
    SettingsRegistry().SetValue(Section, Name, RegStringValue(Value));
}

void RegWriteInteger(std::string_view Section, std::string_view Name, int32_t Value)
{
    SettingsRegistry().SetValue(Section, Name, RegIntegerValue(Value));
}

void RegWriteCardinal(std::string_view Section, std::string_view Name, uint32_t Value)
{
    SettingsRegistry().SetValue(Section, Name, RegCardinalValue(Value));
}

void RegWriteFloat(std::string_view Section, std::string_view Name, double Value)
{
    // Shifting lays the bits out low byte first, whatever the host's byte order: 1.0, with bits
    // 0x3FF0000000000000, is stored as 00 00 00 00 00 00 F0 3F.
    const uint64_t bits = std::bit_cast<uint64_t>(Value);
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    SettingsRegistry().SetValue(Section, Name, settings::Value::Binary(std::move(bytes)));
}

void RegWriteBool(std::string_view Section, std::string_view Name, bool Value)
{
    SettingsRegistry().SetValue(Section, Name, RegBoolValue(Value));
}

std::string RegReadString(std::string_view Section, std::string_view Name, std::string_view Default)
{
    const auto v = ReadValue(Section, Name);
    return StringOf(v ? &*v : nullptr, Default);
}

int32_t RegReadInteger(std::string_view Section, std::string_view Name, int32_t Default)
{
    auto d = ReadDword(Section, Name);
    return d ? static_cast<int32_t>(*d) : Default;
}

uint32_t RegReadCardinal(std::string_view Section, std::string_view Name, uint32_t Default)
{
    return ReadDword(Section, Name).value_or(Default);
}

double RegReadFloat(std::string_view Section, std::string_view Name, double Default)
{
    auto v = ReadValue(Section, Name);
    // Anything but a binary value of exactly 8 bytes, such as a dword written by RegWriteInteger,
    // gives the default.
    if (!v || v->kind != settings::ValueKind::Binary || v->bytes.size() != 8)
        return Default;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(v->bytes[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

bool RegReadBool(std::string_view Section, std::string_view Name, bool Default)
{
    auto d = ReadDword(Section, Name);
    return d ? *d != 0 : Default;
}

std::string TRegValues::String(std::string_view Name, std::string_view Default) const
{
    return StringOf(Find(FKey, Name), Default);
}

int32_t TRegValues::Integer(std::string_view Name, int32_t Default) const
{
    const auto d = DwordOf(Find(FKey, Name));
    return d ? static_cast<int32_t>(*d) : Default;
}

uint32_t TRegValues::Cardinal(std::string_view Name, uint32_t Default) const
{
    return DwordOf(Find(FKey, Name)).value_or(Default);
}

bool TRegValues::Bool(std::string_view Name, bool Default) const
{
    const auto d = DwordOf(Find(FKey, Name));
    return d ? *d != 0 : Default;
}

void RegReadSubKeys(
    std::string_view Section,
    const std::function<void(const std::string &Name, const TRegValues &Values)> &Visit)
{
    // Visit runs inside ReadKey's callback, so each TRegValues refers to its subkey only for the
    // time of its own call.
    SettingsRegistry().ReadKey(Section, [&](const settings::Key &Key) {
        for (const auto &[name, subkey] : Key.subkeys)
            Visit(name, TRegValues(*subkey));
    });
}

void RegGetKeyNames(std::string_view Section, std::vector<std::string> &Strings)
{
    Strings = SettingsRegistry().SubKeyNames(Section);
}

void RegDeleteSubKeys(std::string_view Section)
{
    settings::KeyStore &store = SettingsRegistry();
    // One file write for the whole deletion.
    settings::KeyStore::Batch batch(store);
    const std::string base(Section);
    for (const std::string &name : store.SubKeyNames(Section))
        store.DeleteKey(base + "\\" + name);
}

void RegReplaceSubKeys(std::string_view Section, settings::Key Subkeys)
{
    SettingsRegistry().ReplaceSubKeys(Section, std::move(Subkeys));
}

namespace reg {

std::string CmdButtonsSection(int ListID)
{
    // E.g. ListID 11 gives CmdButtons\11, since the prefix already ends in a backslash.
    return std::string(CmdButtons) + std::to_string(ListID);
}

std::string CmdEventsSection(int ListID)
{
    return std::string(CmdEvents) + std::to_string(ListID);
}

std::string ConnectionSection(int Row)
{
    return std::string(Connections) + std::to_string(Row);
}

std::string_view ControlSuffix(ControlKind Kind)
{
    switch (Kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        return "_Checked";
    case ControlKind::SpeedButton:
        return "_Down";
    case ControlKind::SpinEdit:
        return "_Value";
    case ControlKind::ComboBox:
    case ControlKind::RadioGroup:
        return "_ItemIndex";
    case ControlKind::Edit:
        return "_Text";
    }
    // Reached only for a value outside the enumerators; the value name is then the bare control
    // name.
    return {};
}

std::string ControlValueName(std::string_view Control, ControlKind Kind)
{
    std::string name(Control);
    name += ControlSuffix(Kind);
    return name;
}

} // namespace reg

} // namespace orvane
