#pragma once

// The main window's side of the rack designer: it owns the designer (content of the
// "NewGroupManager" pane), answers the designer's hooks from the device and group maps and the
// product table, and gives the system file the designer's layout part.
// GUI thread only.

#include "sysfile/SystemDevices.h"

#include "designer/Sonvard3Test1.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace app {

class Sonvard3;

class DesignerHost final : public sysfile::SystemDesigner {
public:
    // placements: where device tiles and group tiles read from devices go meanwhile.
    DesignerHost(Sonvard3& window, std::string layoutFile, sysfile::SystemDesigner& placements);
    ~DesignerHost() override;
    DesignerHost(const DesignerHost&) = delete;
    DesignerHost& operator=(const DesignerHost&) = delete;

    designer::Sonvard3Test1& Designer() const { return *designer_; }
    // "Default Layout": the designer's panes where they start.
    void DefaultLayout();

    // SystemDesigner.
    std::string GetXML() override;
    int ParseXML(pugi::xml_node guiObjects) override;
    std::vector<std::string> ParseReport() const override { return lastReport_; }
    void ClearLayout() override;
    void PlaceDeviceCtrl(const device::DeviceInfo& info, const std::vector<int>& verifyInfo) override;
    void AddGroupCtrlFromDevice(const device::GroupTableEntry& entry) override;

    // The designer's query hook.
    void Query(int command, int value, designer::QueryData& data, int* result);

private:
    void installHooks();

    Sonvard3& window_;
    sysfile::SystemDesigner& placements_;
    QPointer<designer::Sonvard3Test1> designer_;
    std::vector<std::string> lastReport_;
};

} // namespace app
