/*
 * Finds free device names and resolves clashes between existing ones. The public name tests each
 * read a new DeviceNameBook from the devices, while AreDeviceNamesOk reads one book and updates it
 * after each rename. Two private searches supply the candidates: the default name plus a number,
 * or the old name plus "#" and an index. Both write their result only on success, so a failed
 * search leaves the caller's name alone.
 */
#include "shell/AutoRenamer.h"

#include "base/Log.h"
#include "model/StringHelpers.h"
#include "shell/DeviceNameBook.h"

#include <algorithm>

namespace shell {

namespace {

// 10 to the power digits, or cap when that is larger.
long long PowerOfTenCapped(int digits, long long cap)
{
    // Stopping at the cap also keeps the product small: with cap 26, one digit gives 10, and three
    // digits stop at 100 and return 26.
    long long value = 1;
    for (int i = 0; i < digits && value < cap; ++i)
        value *= 10;
    return std::min(value, cap);
}

} // namespace

AutoRenamer::AutoRenamer(NamedDevices& devices, std::string defaultName)
    : devices_(devices), defaultName_(std::move(defaultName))
{
}

// Reads the shown names of all devices on each call, so the answer reflects their present state.
bool AutoRenamer::IsDeviceNameFree(const std::string& name, std::optional<int> devid)
{
    const DeviceNameBook book = DeviceNameBook::Read(devices_, devices_.ListDevices());
    return book.IsFree(name, devid, options_.ignorePhysical);
}

bool AutoRenamer::GetFreeDeviceName(std::string& name)
{
    return freeDefaultName(DeviceNameBook::Read(devices_, devices_.ListDevices()), name);
}

bool AutoRenamer::KeepName(std::string& name, int devid)
{
    return keepName(DeviceNameBook::Read(devices_, devices_.ListDevices()), name, devid);
}

bool AutoRenamer::freeDefaultName(const DeviceNameBook& book, std::string& name) const
{
    for (int k = 0; k < kDefaultNameTries; ++k) {
        std::string candidate = defaultName_ + std::to_string(k);
        // Without a device id the book ignores the kind option, so a default name must be unused
        // by real and planned devices alike.
        if (book.IsFree(candidate, std::nullopt, options_.ignorePhysical)) {
            name = std::move(candidate);
            return true;
        }
    }
    return false;
}

bool AutoRenamer::keepName(const DeviceNameBook& book, std::string& name, int devid) const
{
    const std::string base = model::FilterName(name, kKeptLength);
    // Cutting at an existing "#" stops suffixes from piling up: LAMP#3 is tried as LAMP#0, LAMP#1
    // and so on, not as LAMP#3#0.
    const size_t hash = name.find('#');
    // The prefix never passes 14 characters, so that "#" and one digit fit in 16.
    const int prefixLength = std::min(hash != std::string::npos ? int(hash) : int(base.size()), kKeptLength);
    // At most Size() names are taken: one more candidate of a round is always free.
    const long long enough = book.Size() + 1;
    // Each round drops one more character of the prefix and so gains a digit. A prefix of 14
    // leaves one digit and at most 10 indexes, a prefix of 13 leaves two digits and at most 100.
    // The search ends at the latest with an empty prefix.
    for (int round = 0; round < kKeepRounds && round <= prefixLength; ++round) {
        const int length = prefixLength - round;
        const std::string prefix = model::FilterName(name, length) + "#";
        const long long indexes = PowerOfTenCapped(kMaxNameLength - 1 - length, enough);
        for (long long k = 0; k < indexes; ++k) {
            std::string candidate = prefix + std::to_string(k);
            if (book.IsFree(candidate, devid, options_.ignorePhysical)) {
                name = std::move(candidate);
                return true;
            }
        }
    }
    return false;
}

bool AutoRenamer::selected(const NamedDevice& device) const
{
    return !(device.physical && options_.mode == RenameMode::VirtualOnly) &&
           !(!device.physical && options_.mode == RenameMode::RealOnly);
}

// Compares each selected device with the selected ones after it, so the earliest holder of a name
// keeps it. With keepName on, three devices called LAMP end as LAMP, LAMP#0 and LAMP#1, provided
// they show the names they are given.
RenameReport AutoRenamer::AreDeviceNamesOk()
{
    std::vector<NamedDevice> devices = devices_.ListDevices();
    DeviceNameBook book = DeviceNameBook::Read(devices_, devices);
    RenameReport report;
    const auto rename = [&](NamedDevice& device, bool found, const std::string& name) {
        if (!found) {
            report.notRenamed.push_back(device.devid);
            return;
        }
        devices_.SetDeviceName(device.devid, name);
        // The list decides which names clash and the book which names are free, so both must
        // follow a rename. With a stale list, later comparisons would use the old name.
        device.userName = name;
        std::string shown;
        // The name is read back from the device, so the book holds what is really shown. An
        // unreadable name takes the device out of the book.
        book.Update(device.devid, device.physical,
                    devices_.ReadShownName(device.devid, shown) ? std::optional(shown) : std::nullopt);
        ++report.changes;
    };
    for (size_t i = 0; i < devices.size(); ++i) {
        NamedDevice& first = devices[i];
        if (!selected(first))
            continue;
        // Unnamed devices get a default name here and never enter the comparison below, so two
        // empty names do not count as a clash.
        if (first.userName.empty()) {
            std::string name;
            rename(first, freeDefaultName(book, name), name);
            continue;
        }
        for (size_t j = i + 1; j < devices.size(); ++j) {
            NamedDevice& later = devices[j];
            // With ignorePhysical, a real and a planned device may keep the same name.
            if (!selected(later) || (options_.ignorePhysical && first.physical != later.physical))
                continue;
            if (later.userName != first.userName)
                continue;
            // keepName takes the present name as its input, while freeDefaultName only writes to
            // it.
            std::string name = later.userName;
            const bool found = options_.keepName ? keepName(book, name, later.devid) : freeDefaultName(book, name);
            rename(later, found, name);
        }
    }
    SV_LOG(base::LogInfo, "AutoRenameC::AreDeviceNamesOk: changes=", report.changes);
    if (!report.notRenamed.empty())
        SV_LOG(base::LogWarning, "AutoRenameC::AreDeviceNamesOk: no free name for ", report.notRenamed.size(),
               " devices");
    return report;
}

} // namespace shell
