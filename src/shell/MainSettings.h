#pragma once

// The main window's settings kept between runs in "config.bin": the fields in their file order,
// with the defaults of a fresh installation. The file is the serialization envelope followed by a
// check value (a tag and the CRC-32 of the envelope); a file of the older form, the envelope
// alone, is still read, and the next write gives it the check value. Decoding refuses a
// truncated, malformed or damaged file as a whole and leaves the settings as they were.
// Plain value type; no shared state.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::string_view kConfigFile = "config.bin";
// A few names, addresses and switches: a larger file is no settings file of ours.
inline constexpr std::uint64_t kMaxConfigFileBytes = std::uint64_t(1) << 20;
inline constexpr std::string_view kDefaultDeviceName = "DEVICE";
inline constexpr int kDefaultDebugLevel = 4;

// A path the system opens is shorter than this.
inline constexpr std::size_t kMaxFolderBytes = 4096;

// The system file selector's state: our own versioned block.
struct FileSelectorState {
    std::string folder;

    // The folder of a chosen file; one no path the system opens is that long keeps the last.
    void Remember(std::string chosenFolder);
    bool operator==(const FileSelectorState&) const = default;
};

struct MainSettings {
    FileSelectorState systemFileSelector;
    std::int32_t autoUpdate = 0;     // "Enable &Automatic System Update"
    std::int32_t systemEditable = 0; // "&User can edit settings"
    std::vector<std::string> SystemSlotNames;
    std::string DefaultDeviceName{kDefaultDeviceName};
    std::int32_t hideToolbar = 0; // "Hide Toolbar"
    std::string scanFrom = "192.168.10.10";
    std::string scanTo = "192.168.10.20";
    bool ThreadedLoad = false;
    std::string IpChangeAddress = "192.168.10.20";
    bool UserCanEditSpeakerLibrary = false;
    bool UserCanEditPresetLibrary = true;
    bool MergeSpecialParameters = false;
    bool InformUpdateRequired = true;
    bool InformDevicesSameName = false;
    std::int32_t DebugLevel = kDefaultDebugLevel;
    bool LiteVersion = false;

    bool operator==(const MainSettings&) const = default;
};

// Writes the settings; the default device name is mended afterwards as after a load.
std::string EncodeMainSettings(MainSettings& settings);
// False, with settings unchanged, for a malformed file.
bool DecodeMainSettings(std::string_view bytes, MainSettings& settings);

} // namespace shell
