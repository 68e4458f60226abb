#pragma once

// The names the devices show, read once, for the free-name test of many candidates: a name is
// taken while another device shows it. A renaming run updates the book as it gives names, so a
// name given counts as taken for the rest of the run.
// Threading: one thread; a plain value.

#include "shell/NamedDevices.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace shell {

class DeviceNameBook {
public:
    // The shown names of the devices; a device whose name object cannot be read is left out.
    static DeviceNameBook Read(NamedDevices& source, const std::vector<NamedDevice>& devices);

    // Whether name may be given to the device devid (none: to a new device, which may take no
    // name that any device shows). With ignoreKind a device of the other kind (physical or
    // planned) does not count.
    bool IsFree(const std::string& name, std::optional<int> devid, bool ignoreKind) const;
    // The device now shows name (none: its name object cannot be read).
    void Update(int devid, bool physical, std::optional<std::string> name);
    // How many names the book holds: more candidates than that are never needed.
    int Size() const { return int(entries_.size()); }

private:
    struct Entry {
        bool physical;
        std::string name;
    };

    void Remove(int devid);

    std::unordered_map<int, Entry> entries_;
    std::unordered_map<std::string, std::vector<int>> byName_; // devids showing the name
};

} // namespace shell
