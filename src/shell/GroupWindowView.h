#pragma once

// What the main window's groups ask of its widgets and of the rack designer: the group pages
// and their tabs, messages, and the designer's group tiles and ids. The application shell
// implements it; tests record the calls. GUI thread only, except ShowGroupMessage (never
// blocks: the box opens later on the GUI thread).

#include "device/DUID.h"
#include "device/GroupRecords.h"
#include "device/GroupServices.h"
#include "device/NewBar_Group.h"

#include <string>
#include <vector>

namespace shell {

class GroupWindowView {
public:
    virtual ~GroupWindowView() = default;

    // Builds (or refills) the group's page from the GROUPGUI page of its type, bound to groupid.
    virtual void CreateGroupGUI(const device::GroupInfo& info) = 0;
    // Adds the group's page as a tab keyed by groupid, zoomed like the window.
    virtual void AddGroupTab(int groupid, const std::string& name) = 0;
    virtual void SetGroupTabText(int groupid, const std::string& text) = 0;
    virtual void RemoveGroupTab(int groupid) = 0;
    virtual void RemoveGroupPage(int groupid) = 0;
    virtual bool FindGroupPage(int groupid, std::vector<device::GroupBandDiagram*>& diagrams) = 0;
    // The key of the visible group tab (0: the placeholder).
    virtual int CurrentGroupTab() const = 0;
    virtual void ShowGroupTab(int groupid) = 0;
    virtual void ShowGroupMessage(const std::string& text) = 0;

    // The rack designer.
    virtual void RemoveDesignerTile(int id) = 0;
    virtual bool IsDUID(const device::DUID& duid) const = 0;
    virtual void GenerateDUID(device::DUID& duid, const std::string& prefix) = 0;
    virtual std::string FindGroupCtrl(const device::DUID& duid) const = 0;
    // The tile of a group read from a system file; stored is its "GroupCtrl" element, if any.
    virtual void AddGroupCtrl(const device::NewBar_Group& group, pugi::xml_node stored) = 0;
};

} // namespace shell
