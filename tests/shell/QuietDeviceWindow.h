#pragma once

// A window that builds nothing for the devices the device map adds.

#include "shell/DeviceWindowView.h"

namespace shelltests {

class QuietDeviceWindow final : public shell::DeviceWindowView {
public:
    void CreateDevGUI(const device::DeviceInfo&) override {}
    void AddDeviceTab(int, const std::string&) override {}
    void SetPlanned(int, bool) override {}
    int CurrentDeviceTab() const override { return 0; }
    void ShowDeviceTab(int) override {}
    std::string DeviceIconName(const std::string&) const override { return {}; }
    void AddDeviceNode(int, device::DeviceTileView&) override {}
    void RemoveMonitor(int) override {}
    void RemoveDesignerTile(int) override {}
    void RefreshDeviceTree() override {}
};

} // namespace shelltests
