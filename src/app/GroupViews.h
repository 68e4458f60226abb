#pragma once

// The main window's group tab bar with each group's page, built from the GROUPGUI page of the
// group's type, and the groups' side of the rack designer (tiles and new group ids).
// GUI thread only.

#include "app/KeyedTabs.h"
#include "shell/GroupWindowView.h"

#include <map>
#include <memory>
#include <vector>

class QTabWidget;
class QWidget;

namespace guiobj {
class CFactory;
class DeviceControlMap;
} // namespace guiobj

namespace app {

class DesignerHost;

class GroupViews final : public shell::GroupWindowView {
public:
    GroupViews(QTabWidget& tabs, const guiobj::DeviceControlMap& templates, QWidget& window);
    ~GroupViews() override;

    // Scales the pages in tabs by factor once; pages added later get the whole scale.
    void ZoomPages(float factor);
    guiobj::CFactory* GroupPage(int groupid) const;
    int TabCount() const { return tabs_.Count(); }

    void CreateGroupGUI(const device::GroupInfo& info) override;
    void AddGroupTab(int groupid, const std::string& name) override;
    void SetGroupTabText(int groupid, const std::string& text) override { tabs_.SetText(groupid, text); }
    void RemoveGroupTab(int groupid) override { tabs_.Remove(groupid); }
    void RemoveGroupPage(int groupid) override;
    bool FindGroupPage(int groupid, std::vector<device::GroupBandDiagram*>& diagrams) override;
    int CurrentGroupTab() const override { return tabs_.Current(); }
    void ShowGroupTab(int groupid) override { tabs_.Show(groupid); }
    void ShowGroupMessage(const std::string& text) override;

    // The rack designer's group tiles go through the designer's host.
    void SetDesigner(DesignerHost* designer) { designer_ = designer; }
    void RemoveDesignerTile(int id) override;
    // A group keeps any id it has; one is made only for a group without.
    bool IsDUID(const device::DUID& duid) const override { return !duid.IsEmpty(); }
    void GenerateDUID(device::DUID& duid, const std::string& prefix) override;
    std::string FindGroupCtrl(const device::DUID& duid) const override;
    void AddGroupCtrl(const device::NewBar_Group& group, pugi::xml_node stored) override;

private:
    KeyedTabs tabs_;
    const guiobj::DeviceControlMap& templates_;
    QWidget& window_;
    float zoom_ = 1.0f;
    std::map<int, std::unique_ptr<guiobj::CFactory>> pages_;
    // The band diagrams FindGroupPage handed out last; valid until its next call or a page change.
    std::vector<std::unique_ptr<device::GroupBandDiagram>> bandDiagrams_;
    DesignerHost* designer_ = nullptr;
};

} // namespace app
