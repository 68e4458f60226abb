/*
 * Copies fields between the main settings and the small records the dialogs work on, bringing
 * values into range on the way. Each Read function fills a record and its Apply partner writes one
 * back; settings outside the record stay untouched. The shortcuts are applied in two halves, names
 * and auto-update, because the two follow different rules when the dialog ends.
 * ConfigBytesWithNames tries the names on a copy first, so a caller can learn the size before
 * changing anything.
 */
#include "shell/SettingsRecords.h"

#include <algorithm>

namespace shell {

namespace {

// The texts of the settings the user sets elsewhere, each with the most bytes it is stored with.
struct TypedText {
    std::string& text;
    std::size_t longest;
};

// Pads the texts in place, so it belongs on a scratch copy and not on the live settings. The
// filler is one byte per character, which makes each size exactly its limit: a scan address of 8
// bytes grows by 7 to 15.
void TakeLongestTypedTexts(MainSettings& settings)
{
    const TypedText texts[] = {
        {settings.DefaultDeviceName, kMaxDefaultDeviceNameBytes},
        {settings.scanFrom, kMaxScanAddressBytes},
        {settings.scanTo, kMaxScanAddressBytes},
        {settings.systemFileSelector.folder, kMaxFolderBytes - 1},
    };
    // A longer text read from an earlier file counts as it is until the user sets it.
    for (const TypedText& typed : texts)
        if (typed.text.size() < typed.longest)
            typed.text.resize(typed.longest, 'x');
}

} // namespace

UserSettingsRecord ReadUserSettings(const MainSettings& settings)
{
    return {settings.DefaultDeviceName, settings.LiteVersion};
}

void ApplyUserSettings(const UserSettingsRecord& record, MainSettings& settings)
{
    // The empty test has to come first, since front() on an empty string is undefined.
    const bool usable = !record.defaultDeviceName.empty() && record.defaultDeviceName.front() != ' ';
    settings.DefaultDeviceName = usable ? record.defaultDeviceName : std::string(kDefaultDeviceName);
    settings.LiteVersion = record.liteVersion;
}

const std::array<LogLevelEntry, kLogLevels>& LogLevels()
{
    static const std::array<LogLevelEntry, kLogLevels> levels = {{
        {0, "None"}, {1, "EMERGE"}, {2, "Alert"}, {3, "Critical"}, {4, "Warning"}, {5, "Note"}, {6, "Info"}, {7, "Debug"},
    }};
    return levels;
}

// Being clamped, the result can index LogLevels() directly: -3 gives 0 and 12 gives 7.
int LogLevelPosition(int storedLevel) { return std::clamp(storedLevel, 0, kLogLevels - 1); }

ManufacturerSettingsRecord ReadManufacturerSettings(const MainSettings& settings)
{
    ManufacturerSettingsRecord record;
    record.userCanEditSpeakerLibrary = settings.UserCanEditSpeakerLibrary;
    record.userCanEditPresetLibrary = settings.UserCanEditPresetLibrary;
    record.mergeSpecialParameters = settings.MergeSpecialParameters;
    record.informUpdateRequired = settings.InformUpdateRequired;
    record.informDevicesSameName = settings.InformDevicesSameName;
    // These two settings are stored as numbers; any nonzero value reads as true, and applying the
    // record writes back exactly 1 or 0.
    record.systemEditable = settings.systemEditable != 0;
    record.hideToolbar = settings.hideToolbar != 0;
    record.debugLevel = LogLevelPosition(settings.DebugLevel);
    return record;
}

void ApplyManufacturerSettings(const ManufacturerSettingsRecord& record, MainSettings& settings)
{
    settings.UserCanEditSpeakerLibrary = record.userCanEditSpeakerLibrary;
    settings.UserCanEditPresetLibrary = record.userCanEditPresetLibrary;
    settings.MergeSpecialParameters = record.mergeSpecialParameters;
    settings.InformUpdateRequired = record.informUpdateRequired;
    settings.InformDevicesSameName = record.informDevicesSameName;
    settings.systemEditable = record.systemEditable ? 1 : 0;
    settings.hideToolbar = record.hideToolbar ? 1 : 0;
    settings.DebugLevel = LogLevelPosition(record.debugLevel);
}

SystemShortcutsRecord ReadSystemShortcuts(const MainSettings& settings)
{
    SystemShortcutsRecord record;
    // The stored list may be shorter or longer than the eight slots. Taking the smaller count
    // keeps the copy inside both; a ninth name is not shown and disappears when the names are
    // applied.
    const std::size_t kept = std::min<std::size_t>(settings.SystemSlotNames.size(), kSystemSlots);
    std::copy_n(settings.SystemSlotNames.begin(), kept, record.names.begin());
    record.autoUpdate = settings.autoUpdate != 0;
    return record;
}

void ApplySystemShortcutNames(const SystemShortcutsRecord& record, MainSettings& settings)
{
    settings.SystemSlotNames.assign(record.names.begin(), record.names.end());
}

std::uint64_t ConfigBytesWithNames(const SystemShortcutsRecord& record, const MainSettings& settings)
{
    // The size comes from really encoding a changed copy, so it follows the file format without a
    // second formula to maintain.
    MainSettings named = settings;
    ApplySystemShortcutNames(record, named);
    TakeLongestTypedTexts(named);
    return EncodeMainSettings(named).size();
}

void ApplyAutoUpdate(const SystemShortcutsRecord& record, MainSettings& settings)
{
    settings.autoUpdate = record.autoUpdate ? 1 : 0;
}

} // namespace shell
