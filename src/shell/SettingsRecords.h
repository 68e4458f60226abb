#pragma once

// What the user, manufacturer and system-shortcut settings dialogs show and change of the main
// window's settings ("config.bin"), with the ranges and lists of their fields. A dialog is
// filled from a record read from the settings and its record is applied back when it closes.
// Plain values and pure functions; GUI thread in practice.

#include "shell/MainSettings.h"

#include <array>
#include <string>
#include <string_view>

namespace shell {

// User settings ---------------------------------------------------------------------------------
// The field's length in UTF-16 units; each takes at most 3 bytes in the file.
inline constexpr int kDefaultDeviceNameLength = 14;
inline constexpr std::size_t kMaxDefaultDeviceNameBytes = std::size_t(kDefaultDeviceNameLength) * 3;
// An address of the scan range, "255.255.255.255" at the longest.
inline constexpr std::size_t kMaxScanAddressBytes = 15;
// "MaxRetries" of the user settings: every run starts with 3.
inline constexpr int kDefaultMaxRetries = 3;
inline constexpr int kMinUserRetries = 1;
inline constexpr int kMaxUserRetries = 9;

struct UserSettingsRecord {
    std::string defaultDeviceName;
    bool liteVersion = false;
};

UserSettingsRecord ReadUserSettings(const MainSettings& settings);
// An empty default name, or one starting with a blank, becomes "DEVICE" as when the file is read.
void ApplyUserSettings(const UserSettingsRecord& record, MainSettings& settings);

// Manufacturer settings -------------------------------------------------------------------------
struct LogLevelEntry {
    int value;
    std::string_view text;
};
inline constexpr int kLogLevels = 8;
// "None" (0) to "Debug" (7); an entry's value is its position.
const std::array<LogLevelEntry, kLogLevels>& LogLevels();
// The position of a stored level in the list, a damaged value brought into it.
int LogLevelPosition(int storedLevel);

inline constexpr int kMinManufacturerRetries = 1;
inline constexpr int kMaxManufacturerRetries = 4;
inline constexpr std::size_t kSuperUserPasswordFieldLength = 16;

struct ManufacturerSettingsRecord {
    bool userCanEditSpeakerLibrary = false;
    bool userCanEditPresetLibrary = true;
    bool mergeSpecialParameters = false;
    bool informUpdateRequired = true;
    bool informDevicesSameName = false;
    bool systemEditable = false;
    bool hideToolbar = false;
    int debugLevel = kDefaultDebugLevel;
};

ManufacturerSettingsRecord ReadManufacturerSettings(const MainSettings& settings);
void ApplyManufacturerSettings(const ManufacturerSettingsRecord& record, MainSettings& settings);

// System shortcuts ------------------------------------------------------------------------------
inline constexpr int kSystemSlots = 8;

struct SystemShortcutsRecord {
    std::array<std::string, kSystemSlots> names;
    bool autoUpdate = false;
};

// Slots the settings do not hold are empty.
SystemShortcutsRecord ReadSystemShortcuts(const MainSettings& settings);
// The eight names replace the slot list (an accepted dialog).
void ApplySystemShortcutNames(const SystemShortcutsRecord& record, MainSettings& settings);
// The bytes "config.bin" may take with the record's names in place of the settings' own: the
// other texts the user sets (default device name, scan range, file dialog folder) counted at
// their longest, so that names that fit leave room for whatever is set there later.
std::uint64_t ConfigBytesWithNames(const SystemShortcutsRecord& record, const MainSettings& settings);
// The option applies however the dialog ends.
void ApplyAutoUpdate(const SystemShortcutsRecord& record, MainSettings& settings);

} // namespace shell
