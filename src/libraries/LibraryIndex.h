#pragma once

// What the program ships for each product: the default preset and speaker library of each
// product name (as its file holds it now, DefaultLibrary), and the firmware configuration of each
// firmware key (the upper-case title of the configuration's firmware file, looked up exactly) as
// the start-up scan found it. Also the overview's grid rows and the messages of the scan. Built
// once by LibraryScanner; its own fields never change afterwards and the libraries guard
// themselves, so any thread may read it.

#include "base/UserText.h"
#include "device/DeviceInfo.h"
#include "libraries/DefaultLibrary.h"
#include "model/DeviceObjectMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace libraries {

struct FirmwareInfo {
    std::string configFile; // name of the configuration file as listed, without folder
    std::string Filename;   // the configuration's firmware file
    int32_t FwVersion = 0;
    int32_t FwRevision = 0;
};

// The upper-case file title of a firmware file name ("sub\Abc.bin" gives "ABC").
std::string FirmwareKey(std::string_view filename);

// 0 nothing to compare, 1 the device holds what the program ships, 2 it needs an update.
struct VersionStates {
    int preset = 0;
    int speaker = 0;
    int firmware = 0;
};

struct LibraryOverviewRow {
    int index = 0;
    std::string productName;
    int32_t type = 0;
    std::string presetTitle;
    std::string presetVersion; // "---" without a default library
    std::string speakerTitle;
    std::string speakerVersion;
    std::string firmware;      // "NAME Vv.r", or "--------"
};

class LibraryIndex {
public:
    // The default library of a product as its file holds it now; null when there is none.
    std::shared_ptr<const model::DeviceObjectMap> FindPresetLibrary(const std::string& productName) const;
    std::shared_ptr<const model::DeviceObjectMap> FindSpeakerLibrary(const std::string& productName) const;
    // The product's default library file, whatever it holds; null for a product without one
    // (type 99, no description).
    const DefaultLibrary* FindPresetEntry(const std::string& productName) const;
    const DefaultLibrary* FindSpeakerEntry(const std::string& productName) const;
    bool HasPresetLibrary(const std::string& productName) const;
    bool HasSpeakerLibrary(const std::string& productName) const;

    // The configuration under a firmware key, compared exactly; null when none.
    const FirmwareInfo* FindFirmware(std::string_view key) const;
    // The configuration a firmware run loads for a device type: its description name in upper
    // case is the key. Null when none.
    const FirmwareInfo* FindFirmwareOfType(int32_t type) const;
    // Every configuration in the order kept (sorted listing, replacements at the end).
    const std::vector<FirmwareInfo>& Firmware() const { return firmware_; }
    // The folder the configurations were read from ("<program folder>/Firmware").
    const std::string& FirmwareFolder() const { return firmwareFolder_; }

    // The states of a device's preset library, speaker library and firmware.
    VersionStates CheckVersion(const device::DeviceInfo& info) const;
    // The description name of a device type (its firmware key); empty when unknown.
    std::string GetNameById(int32_t type) const;

    // The grid, its library cells from the files as they are now.
    std::vector<LibraryOverviewRow> Rows() const;
    // Texts of the message boxes the scan asks for (old or unreadable libraries).
    const std::vector<base::UserText>& Messages() const { return messages_; }
    int OldPresetLibraries() const { return oldPresets_; }
    int OldSpeakerLibraries() const { return oldSpeakers_; }

private:
    friend class LibraryScanner;

    static std::string upper(std::string_view text);
    int libraryState(const DefaultLibrary* library, const std::string& name, int version) const;
    static void fillLibraryCells(const DefaultLibrary* library, std::string& title, std::string& version);
    int firmwareState(const device::DeviceInfo& info) const;

    std::map<std::string, std::unique_ptr<DefaultLibrary>, std::less<>> presets_;
    std::map<std::string, std::unique_ptr<DefaultLibrary>, std::less<>> speakers_;
    std::map<int32_t, std::string> typeNames_;
    std::vector<FirmwareInfo> firmware_;
    std::string firmwareFolder_;
    std::vector<LibraryOverviewRow> rows_;
    std::vector<base::UserText> messages_;
    int oldPresets_ = 0;
    int oldSpeakers_ = 0;
};

} // namespace libraries
