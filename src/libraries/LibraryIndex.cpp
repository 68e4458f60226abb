/*
 * Answers what the program ships for a product and whether a device matches it. Library lookups go
 * from the product name to a DefaultLibrary entry, and from there to its current content; firmware
 * lookups go through the upper-case file title. CheckVersion combines both into one state each for
 * speaker library, preset library and firmware. Nothing here changes the index: Rows fills in a
 * copy, and the lookups return pointers into the index or shared content.
 */
#include "libraries/LibraryIndex.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "libraries/LibraryFileKind.h"

#include <algorithm>
#include <cctype>

namespace libraries {

namespace {
constexpr int32_t kDescribedFirmwareTypes = 100;
constexpr const char* kNoVersion = "---";
} // namespace

std::string LibraryIndex::upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return out;
}

std::string FirmwareKey(std::string_view filename)
{
    std::string key = FileTitle(filename);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return key;
}

const DefaultLibrary* LibraryIndex::FindPresetEntry(const std::string& productName) const
{
    // The index keeps ownership, so the pointer is valid only as long as the index lives.
    const auto found = presets_.find(productName);
    return found == presets_.end() ? nullptr : found->second.get();
}

const DefaultLibrary* LibraryIndex::FindSpeakerEntry(const std::string& productName) const
{
    const auto found = speakers_.find(productName);
    return found == speakers_.end() ? nullptr : found->second.get();
}

// The shared pointer keeps the content alive for the caller. Null means either that the product
// has no entry or that its entry yields no library.
std::shared_ptr<const model::DeviceObjectMap> LibraryIndex::FindPresetLibrary(const std::string& productName) const
{
    const DefaultLibrary* entry = FindPresetEntry(productName);
    return entry ? entry->Get() : nullptr;
}

std::shared_ptr<const model::DeviceObjectMap> LibraryIndex::FindSpeakerLibrary(const std::string& productName) const
{
    const DefaultLibrary* entry = FindSpeakerEntry(productName);
    return entry ? entry->Get() : nullptr;
}

bool LibraryIndex::HasPresetLibrary(const std::string& productName) const
{
    const DefaultLibrary* entry = FindPresetEntry(productName);
    // An entry alone is not enough: its file must also yield a head.
    return entry && entry->Head();
}

bool LibraryIndex::HasSpeakerLibrary(const std::string& productName) const
{
    const DefaultLibrary* entry = FindSpeakerEntry(productName);
    return entry && entry->Head();
}

void LibraryIndex::fillLibraryCells(const DefaultLibrary* library, std::string& title, std::string& version)
{
    // The head is held once, so title and version come from the same read even if the file changes
    // in between.
    const auto head = library ? library->Head() : nullptr;
    title = head ? head->title : std::string();
    version = head ? head->version : kNoVersion;
}

std::vector<LibraryOverviewRow> LibraryIndex::Rows() const
{
    // The stored rows keep index, product, type and firmware; the library cells are filled in on
    // this copy at each call.
    std::vector<LibraryOverviewRow> rows = rows_;
    for (LibraryOverviewRow& row : rows) {
        fillLibraryCells(FindPresetEntry(row.productName), row.presetTitle, row.presetVersion);
        fillLibraryCells(FindSpeakerEntry(row.productName), row.speakerTitle, row.speakerVersion);
    }
    return rows;
}

const FirmwareInfo* LibraryIndex::FindFirmware(std::string_view key) const
{
    // The key is made anew from each file name, and the first match wins if two configurations
    // share one.
    for (const FirmwareInfo& info : firmware_)
        if (FirmwareKey(info.Filename) == key)
            return &info;
    return nullptr;
}

const FirmwareInfo* LibraryIndex::FindFirmwareOfType(int32_t type) const
{
    const std::string name = GetNameById(type);
    // An empty name must not reach the search, where it would match a configuration whose file
    // name is empty.
    return name.empty() ? nullptr : FindFirmware(upper(name));
}

std::string LibraryIndex::GetNameById(int32_t type) const
{
    const auto found = typeNames_.find(type);
    return found == typeNames_.end() ? std::string() : found->second;
}

int LibraryIndex::libraryState(const DefaultLibrary* library, const std::string& name, int version) const
{
    const auto head = library ? library->Head() : nullptr;
    if (!head)
        return 0;
    const int shipped = base::ScanInt(head->version);
    // A shipped version that reads as null counts as 0. Any difference gives 2, even a newer
    // device: shipped 12 against 11 or 13 is 2, and against 12 the titles decide.
    if ((base::IsNull(shipped) ? 0 : shipped) != version)
        return 2;
    return head->title == name ? 1 : 2;
}

// Finds a configuration by the device type's description name or else by the name the device
// reports, then compares. FwVersion stands against HwVersion and FwRevision against SwVersion.
int LibraryIndex::firmwareState(const device::DeviceInfo& info) const
{
    const FirmwareInfo* found = nullptr;
    int state = 0;
    if (info.Type >= kDescribedFirmwareTypes)
        found = FindFirmware(GetNameById(info.Type));
    if (found) {
        // Here the hardware version may be higher than the configuration's: 2.15 in the program
        // accepts a device with 3.15, while the lookup by reported name below wants both numbers
        // equal.
        const bool current = found->FwRevision == info.SwVersion && info.HwVersion >= found->FwVersion &&
                             upper(FirmwareKey(found->Filename)) == upper(info.Name);
        state = current ? 1 : 2;
    } else {
        // The reported name is tried as it stands before its upper-case form.
        found = FindFirmware(info.Name);
        if (!found)
            found = FindFirmware(upper(info.Name));
        if (!found)
            return 0;
        state = found->FwVersion == info.HwVersion && found->FwRevision == info.SwVersion ? 1 : 2;
    }
    // found is set on every path that gets here. The note changes nothing in the result: a device
    // with the higher revision still gets 2.
    if (state == 2 && found->FwRevision < info.SwVersion)
        SV_LOG(base::LogNote, "LibraryInfoC::CheckVersion: Higher FW version:", info.HwVersion, ".", info.SwVersion,
               " on Device.  FW version in Software:", found->FwVersion, ".", found->FwRevision,
               " deviceid=", info.devid);
    return state;
}

VersionStates LibraryIndex::CheckVersion(const device::DeviceInfo& info) const
{
    // Without a valid device id all three states stay 0, which reads as nothing to compare.
    if (info.devid <= 0) {
        SV_LOG(base::LogWarning, "LibraryInfoC::CheckVersion: ERROR invalid deviceid=", info.devid);
        return {};
    }
    VersionStates states;
    states.speaker = libraryState(FindSpeakerEntry(info.DevName), info.SpkLib, info.SpkVersion);
    states.preset = libraryState(FindPresetEntry(info.DevName), info.LibName, info.Version);
    states.firmware = firmwareState(info);
    return states;
}

} // namespace libraries
