/*
 * Keeps two maps in step, from device to entry and from name to the devices showing it, so a name
 * is tested without a scan of all devices. Read fills the book through Update, which first takes
 * out the device's old entry. IsFree relies on each device listed under a name also having an
 * entry.
 */
#include "shell/DeviceNameBook.h"

#include <algorithm>

namespace shell {

DeviceNameBook DeviceNameBook::Read(NamedDevices& source, const std::vector<NamedDevice>& devices)
{
    DeviceNameBook book;
    book.entries_.reserve(devices.size());
    for (const NamedDevice& device : devices) {
        std::string name;
        if (source.ReadShownName(device.devid, name))
            book.Update(device.devid, device.physical, std::move(name));
    }
    return book;
}

bool DeviceNameBook::IsFree(const std::string& name, std::optional<int> devid, bool ignoreKind) const
{
    if (name.empty())
        return false;
    const auto showing = byName_.find(name);
    if (showing == byName_.end())
        return true;
    // A new device has no kind to compare, so ignoreKind plays no part here.
    if (!devid)
        return showing->second.empty();
    const auto asking = entries_.find(*devid);
    for (int other : showing->second) {
        // The device's own name does not block it, so it may keep the name it shows.
        if (other == *devid)
            continue;
        // A device whose own name cannot be read is of no kind: every other kind differs.
        const bool otherKind = asking == entries_.end() || entries_.at(other).physical != asking->second.physical;
        if (!(ignoreKind && otherKind))
            return false;
    }
    return true;
}

void DeviceNameBook::Update(int devid, bool physical, std::optional<std::string> name)
{
    // Frees the old name first; otherwise the device would stay listed under both names.
    Remove(devid);
    if (!name)
        return;
    // Must come before the move on the next line, which gives up the string used as the key here.
    byName_[*name].push_back(devid);
    entries_[devid] = Entry{physical, std::move(*name)};
}

void DeviceNameBook::Remove(int devid)
{
    const auto entry = entries_.find(devid);
    if (entry == entries_.end())
        return;
    const auto showing = byName_.find(entry->second.name);
    if (showing != byName_.end()) {
        std::erase(showing->second, devid);
        // Names that nobody shows are dropped, so the map does not grow with each rename.
        if (showing->second.empty())
            byName_.erase(showing);
    }
    entries_.erase(entry);
}

} // namespace shell
