// The program's settings: typed routines over one shared key store, and the names of every key
// and value that the program keeps there.
//
// A section is a key path below the program's settings root, levels separated by backslashes:
// "General\", "CmdButtons\11", "Connections\3". Writes create the key with every missing
// level. Reads never create a key, never throw, and give the caller's default when the key or
// the value is missing or when the value is of another kind than the routine reads (a string
// read of a dword value included), or, for a float, not exactly 8 bytes.
#pragma once

#include "platform/settings/key_store.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// $XDG_CONFIG_HOME/Pellix/Orvane, with ~/.config when the variable is unset or not absolute.
std::filesystem::path DefaultSettingsFolder();

// How long the shared store lets changes rest before it saves them, and the longest it puts a
// save off (KeyStore::Options); Flush and closing the store save at once.
inline constexpr std::chrono::milliseconds kSettingsSaveDelay{250};
inline constexpr std::chrono::milliseconds kSettingsSaveDelayLimit{2000};

// The shared store, made at the first use in DefaultSettingsFolder().
settings::KeyStore &SettingsRegistry();
// Replaces the shared store by one kept in `folder` (saving and closing the one before).
// Not to be called while another thread uses the store.
void UseSettingsFolder(const std::filesystem::path &folder);
// Saves and frees the shared store (at exit); a later use makes it again. Why the last save
// failed, empty when everything reached the file.
std::string CloseSettingsRegistry();
// Every store made here hands the problems it meets with its file (it cannot be read, a save
// failed, an unreadable file was kept aside) to Handler, on the store's writer thread or the
// thread that made the store; an empty handler ends that. Once the call has returned, the
// handler it replaced is not running and never runs again.
void SetSettingsProblemHandler(std::function<void(const std::string &)> Handler);

// Changes made while one is alive reach the settings file in one write.
class RegBatch {
public:
    RegBatch() : FBatch(SettingsRegistry()) {}

private:
    settings::KeyStore::Batch FBatch;
};

void RegWriteString(std::string_view Section, std::string_view Name, std::string_view Value);
void RegWriteInteger(std::string_view Section, std::string_view Name, int32_t Value);
void RegWriteCardinal(std::string_view Section, std::string_view Name, uint32_t Value);
// 8 bytes: the IEEE 754 double, little-endian.
void RegWriteFloat(std::string_view Section, std::string_view Name, double Value);
// A dword of 0 or 1.
void RegWriteBool(std::string_view Section, std::string_view Name, bool Value);

std::string RegReadString(std::string_view Section, std::string_view Name,
                          std::string_view Default);
int32_t RegReadInteger(std::string_view Section, std::string_view Name, int32_t Default);
uint32_t RegReadCardinal(std::string_view Section, std::string_view Name, uint32_t Default);
double RegReadFloat(std::string_view Section, std::string_view Name, double Default);
// Any non-zero dword is true.
bool RegReadBool(std::string_view Section, std::string_view Name, bool Default);

// The stored forms of the kinds, as the write routines store them.
settings::Value RegStringValue(std::string_view Value);
settings::Value RegIntegerValue(int32_t Value);
settings::Value RegCardinalValue(uint32_t Value);
settings::Value RegBoolValue(bool Value);

// Replaces every subkey of the section, with all below it, by Subkeys in one change (the
// section's own values stay): what deleting them and writing each anew stores, at the cost of
// one call.
void RegReplaceSubKeys(std::string_view Section, settings::Key Subkeys);

// The values of one key, read as the read routines read them.
class TRegValues {
public:
    explicit TRegValues(const settings::Key &Key) : FKey(Key) {}
    std::string String(std::string_view Name, std::string_view Default) const;
    int32_t Integer(std::string_view Name, int32_t Default) const;
    uint32_t Cardinal(std::string_view Name, uint32_t Default) const;
    bool Bool(std::string_view Name, bool Default) const;

private:
    const settings::Key &FKey;
};
// Calls Visit with the name and values of each direct subkey of the section, in the order
// RegGetKeyNames lists them: many keys read at the cost of one call. The settings are held
// meanwhile; Visit must not use them.
void RegReadSubKeys(
    std::string_view Section,
    const std::function<void(const std::string &Name, const TRegValues &Values)> &Visit);

// Replaces Strings by the names of the section's direct subkeys; empty for a missing section.
void RegGetKeyNames(std::string_view Section, std::vector<std::string> &Strings);
// Deletes every subkey of the section with all below it; the section's own values stay.
void RegDeleteSubKeys(std::string_view Section);

// Keys and value names.
namespace reg {

inline constexpr std::string_view General = "General\\";
inline constexpr std::string_view HotKey = "HotKey\\";
inline constexpr std::string_view Connections = "Connections\\";
inline constexpr std::string_view CmdButtons = "CmdButtons\\";
inline constexpr std::string_view CmdEvents = "CmdEvents\\";

// "CmdButtons\11", "CmdEvents\31": a command list's key.
std::string CmdButtonsSection(int ListID);
std::string CmdEventsSection(int ListID);
// "Connections\0": the key of a connection parameter row.
std::string ConnectionSection(int Row);

// General
inline constexpr std::string_view DeviceUID = "DeviceUID";
inline constexpr std::string_view DVFile = "DVFile";
inline constexpr std::string_view DVCapFile = "DVCapFile";
// HotKey: the On/Off hot-key value, cardinal, 0 for none.
inline constexpr std::string_view OnOffHotKey = "buOnOff";
// CmdButtons\<ID>: string, Boolean, string; CmdEvents\<ID>: CmdList only.
inline constexpr std::string_view Caption = "Caption";
inline constexpr std::string_view Visible = "Visible";
inline constexpr std::string_view CmdList = "CmdList";
// Connections\<row>
inline constexpr std::string_view Description = "Description"; // string
inline constexpr std::string_view UseDefault = "UseDefault";   // Boolean
inline constexpr std::string_view Offset = "Offset";           // integer
inline constexpr std::string_view Sensitivity = "Sensitivity"; // integer
inline constexpr std::string_view HideType = "HideType";       // integer
inline constexpr std::string_view Mask = "Mask";               // string
inline constexpr std::string_view Hide = "Hide";               // Boolean
inline constexpr std::string_view TCComp = "TCComp";           // integer
// When a connection of the row's name was last seen, in seconds since the epoch (cardinal),
// and whether the user changed the row (Boolean): what keeps the rows bounded.
inline constexpr std::string_view LastSeen = "LastSeen";
inline constexpr std::string_view Edited = "Edited";

// Option controls of the main window, stored in General under their name + the suffix of
// their kind.
enum class ControlKind : uint8_t {
    CheckBox,    // _Checked, Boolean
    RadioButton, // _Checked, Boolean
    SpeedButton, // _Down, Boolean
    SpinEdit,    // _Value, float
    ComboBox,    // _ItemIndex, integer
    Edit,        // _Text, string
    RadioGroup,  // _ItemIndex, integer
};

std::string_view ControlSuffix(ControlKind Kind);
// Control name + suffix, e.g. "ckAutoSelPlaying_Checked".
std::string ControlValueName(std::string_view Control, ControlKind Kind);

struct OptionControl {
    std::string_view Name;
    ControlKind Kind;
    double Design;         // Boolean 0/1, float or item index as the window is built
    std::string_view Text; // design text of the edits
};

// One row per stored option: its control's name (the value name's stem), its kind and its
// default, in the order of loading and saving. A new option is a row here and its control, bound
// where its page creates it (TOptionBindings); a row without a control is an error at start.
inline constexpr std::array<OptionControl, 22> OptionControls{{
    {"ckAutoSelLastActiveCon", ControlKind::CheckBox, 1, {}},
    {"ckAutoSelLastNewCon", ControlKind::CheckBox, 0, {}},
    {"ckAutoSelSeeking", ControlKind::RadioButton, 0, {}},
    {"ckAutoSelPlaying", ControlKind::RadioButton, 1, {}},
    {"ckVSTOnlyActive", ControlKind::CheckBox, 0, {}},
    {"buShowConnOptions", ControlKind::SpeedButton, 1, {}},
    {"ckStopWhenRelease", ControlKind::CheckBox, 1, {}},
    {"ckRewindWhenStop", ControlKind::CheckBox, 0, {}},
    {"ckVDTShowAllCapDev", ControlKind::CheckBox, 0, {}},
    {"edSyncOffset", ControlKind::SpinEdit, 0, {}},
    {"edSyncSensitivity", ControlKind::SpinEdit, 2, {}},
    {"cbOPTPriority", ControlKind::ComboBox, 1, {}},
    {"ckShowConnectionsActivity", ControlKind::CheckBox, 1, {}},
    {"edDefSpAviName", ControlKind::Edit, 0, "*_vnq"},
    {"ckWin2KComp", ControlKind::CheckBox, 0, {}},
    {"edRewindWhenStopSkip", ControlKind::SpinEdit, 1, {}},
    {"edRewindWhenStopJump", ControlKind::SpinEdit, 1, {}},
    {"ckShowRewindWhenStop", ControlKind::CheckBox, 0, {}},
    {"rgCapFileType", ControlKind::RadioGroup, 0, {}},
    {"edDefCapFolder", ControlKind::Edit, 0, "Capture"},
    {"edDefCapName", ControlKind::Edit, 0, "DV"},
    {"buOnTop", ControlKind::SpeedButton, 0, {}},
}};

} // namespace reg

// The option controls of the window, by the rows of reg::OptionControls.
class IOptionControls {
public:
    virtual ~IOptionControls() = default;
    // Sets the control from its stored value (its current state when none) and runs its
    // handler once. A row without a control is left out.
    virtual void LoadControl(const reg::OptionControl &Control) = 0;
    // Stores the control's state; a row without a control keeps its stored value.
    virtual void SaveControl(const reg::OptionControl &Control) = 0;
};

} // namespace orvane
