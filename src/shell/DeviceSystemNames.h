#pragma once

// The device map's devices as the renamer sees them: user names from the handlers' records,
// shown names from their name objects (60001, 15), renaming through the handlers.
// Threading: GUI thread.

#include "shell/NamedDevices.h"

namespace shell {

class DeviceSystem;

class DeviceSystemNames final : public NamedDevices {
public:
    explicit DeviceSystemNames(DeviceSystem& devices) : devices_(devices) {}

    std::vector<NamedDevice> ListDevices() override;
    bool ReadShownName(int devid, std::string& name) override;
    void SetDeviceName(int devid, const std::string& name) override;

private:
    DeviceSystem& devices_;
};

} // namespace shell
