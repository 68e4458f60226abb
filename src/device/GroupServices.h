#pragma once

// What a group handler needs of the main window and the rack designer. The application shell
// implements it; tests use a small fake.
// Threading: Group_SetValue, FindDeviceGroups and ShowGroupMessage may be called on any thread
// that publishes a group object; the others on the GUI thread. ShowGroupMessage never blocks its
// caller: the box opens later on the GUI thread.

#include "device/DUID.h"
#include "device/GroupRecords.h"
#include "device/NewBar_Group.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace device {

class GroupEngine;

// An EQ diagram on a group page that shows group bands.
class GroupBandDiagram {
public:
    virtual ~GroupBandDiagram() = default;
    // Id of the object the diagram is bound to (its first subscription).
    virtual int GetBoundObjectId() const = 0;
    virtual bool HasBand(int band) const = 0;
    virtual void AddBand(int band) = 0;
    virtual void RemoveBand(int band) = 0;
};

class GroupHandlerServices {
public:
    virtual ~GroupHandlerServices() = default;

    // The group part of the handler of a device; null when no handler has the key.
    virtual GroupEngine* FindDeviceGroups(int devid) = 0;
    // Forwards a group value (kind, band) or a table entry to a member's handler; -1 when the
    // device has no handler.
    virtual int Group_SetValue(int devid, const DUID& duid, int kind, int band, int value) = 0;
    virtual int Group_SetValue(int devid, const DUID& duid, const std::vector<int>& words) = 0;

    // The group tab bar and the group pages of the main window.
    virtual void SetGroupTabText(int groupid, const std::string& text) = 0;
    virtual void RemoveGroupTab(int groupid) = 0;
    virtual void RemoveGroupPage(int groupid) = 0;
    // False when the group has no page; else the page's band diagrams.
    virtual bool FindGroupPage(int groupid, std::vector<GroupBandDiagram*>& diagrams) = 0;
    virtual void CheckMainThread(const std::string& function) const = 0;
    virtual void ShowGroupMessage(const std::string& text) = 0;

    // The rack designer.
    virtual bool IsDUID(const DUID& duid) const = 0;
    virtual void GenerateDUID(DUID& duid, const std::string& prefix) = 0;
    virtual std::string FindGroupCtrl(const DUID& duid) const = 0;
    // The designer tile of a group read from a system file; stored is its "GroupCtrl" element,
    // an empty node when the file held none.
    virtual void AddGroupCtrl(const NewBar_Group& group, pugi::xml_node stored) = 0;
};

} // namespace device
