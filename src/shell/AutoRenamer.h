#pragma once

// Unique device names: the free-name test the device settings use when the user types a name,
// the free default names ("DEVICE0", "DEVICE1", ...) of new devices, and the renaming run of the
// "Auto Renamer", which keeps the first device of every group of equal names and renames the
// others. Names are at most 16 characters (the device's name object). The run reads the shown
// names once and keeps its book current as it renames.
// Threading: GUI thread.

#include "shell/NamedDevices.h"

#include <optional>
#include <string>
#include <vector>

namespace shell {

class DeviceNameBook;

// Free default names for new devices.
class DeviceNamer {
public:
    virtual ~DeviceNamer() = default;
    // True and the name when a free default name was found; false (name unchanged) otherwise.
    virtual bool GetFreeDeviceName(std::string& name) = 0;
};

// Which devices a renaming run looks at ("Devicetypes to rename").
enum class RenameMode { VirtualOnly = 0, RealOnly = 1, VirtualAndReal = 2 };

struct RenameOptions {
    RenameMode mode = RenameMode::VirtualAndReal;
    // "keep filename": a renamed device keeps its name with "#" and an index added.
    bool keepName = true;
    // "ignore physical names for virtual devices": a planned and a real device may share a name.
    bool ignorePhysical = false;
};

struct RenameReport {
    int changes = 0;
    // The devices that kept an empty or clashing name because no free name was found.
    std::vector<int> notRenamed;
};

class AutoRenamer : public DeviceNamer {
public:
    static constexpr int kMaxNameLength = 16;
    // Characters a kept name keeps before its "#" and index.
    static constexpr int kKeptLength = 14;
    static constexpr int kDefaultNameTries = 1000;
    static constexpr int kKeepRounds = 1000;

    explicit AutoRenamer(NamedDevices& devices, std::string defaultName = "DEVICE");

    void SetDefaultName(std::string name) { defaultName_ = std::move(name); }
    const std::string& DefaultName() const { return defaultName_; }
    void SetOptions(const RenameOptions& options) { options_ = options; }
    const RenameOptions& Options() const { return options_; }

    // Whether the name may be given to the device (none: to a new device).
    bool IsDeviceNameFree(const std::string& name, std::optional<int> devid);
    bool GetFreeDeviceName(std::string& name) override;
    // The kept form of name for the device: the name cut before its "#" (at most 14
    // characters), "#" and the first free index; when every round fails, false and the name
    // as it was.
    bool KeepName(std::string& name, int devid);
    // The renaming run over the devices the mode selects.
    RenameReport AreDeviceNamesOk();

private:
    bool freeDefaultName(const DeviceNameBook& book, std::string& name) const;
    bool keepName(const DeviceNameBook& book, std::string& name, int devid) const;
    bool selected(const NamedDevice& device) const;

    NamedDevices& devices_;
    std::string defaultName_;
    RenameOptions options_;
};

} // namespace shell
