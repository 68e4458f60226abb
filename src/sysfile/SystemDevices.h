#pragma once

// What the system file, the group rebuild and the merge need of the program's devices and
// groups: the main window's device map and group map and the operations that add to them, and
// of the rack designer. The application shell implements both; tests use small fakes.
// Threading: GUI thread (the callers run there or hold the GUI thread's turn), except
// SystemDesigner::ReadAhead.

#include "device/DeviceInfo.h"
#include "device/GroupRecords.h"
#include "sysfile/SystemLoadReport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace device {
class CDeviceHandler;
class CGroupHandler2;
class GroupTableEntry;
} // namespace device

namespace pugi {
class xml_node;
}

namespace sysfile {

class SystemDevices {
public:
    virtual ~SystemDevices() = default;

    // Every device handler, in the order the devices were added.
    virtual std::vector<device::CDeviceHandler*> GetDeviceHandlers() = 0;
    virtual device::CDeviceHandler* FindDeviceHandler(int devid) = 0;
    // Adds a device of info.Type; 0 with info.devid (and a default UserName) filled in, -1 when
    // the device could not be added.
    virtual int GUI_AddDevice(device::DeviceInfo& info, bool isVirtual) = 0;
    // Takes every device and group out of the system: planned devices are deleted, real ones
    // stay known (on the network) but no longer stand in the rack.
    virtual void RemoveAllDevices() = 0;
    // The real device's handler merges the planned (virtual) device into itself: 0 merged,
    // negative when refused or when either device is gone.
    virtual int MergeDevice(int virtualDevid, int realDevid) = 0;

    // Every group handler, in the order the groups were added.
    virtual std::vector<device::CGroupHandler2*> GetGroupHandlers() = 0;
    virtual device::CGroupHandler2* FindGroupHandler(int groupid) = 0;
    // Adds a group; 0 with info.groupid filled in, negative when refused.
    virtual int GUI_AddGroup(device::GroupInfo& info) = 0;
    // Adds one channel of a device to the group that the record names.
    virtual int Group_AddDevice(int devid, const device::_GroupInfoGui& group, int channel) = 0;
};

// What the designer reads of a layout ahead of its elements (SystemDesigner::ReadAhead): its own
// plain data.
class LayoutReadAhead {
public:
    virtual ~LayoutReadAhead() = default;
};

class SystemDesigner {
public:
    virtual ~SystemDesigner() = default;

    // The whole "GUI-Objects" element of the designer's layout. Hands every device with a tile
    // its tile's place first (a save asks for it before the devices' parts).
    virtual std::string GetXML() = 0;
    // A save writes the layout, which may take hundreds of megabytes, without a copy of it:
    // HandTilePlaces before the devices' parts are taken, AppendXML after them, into a text that
    // has set XmlBytesBound bytes aside for it (0: a few kilobytes). By default the first does
    // nothing and the second appends GetXML.
    virtual void HandTilePlaces() {}
    virtual void AppendXML(std::string& out) { out += GetXML(); }
    virtual std::uint64_t XmlBytesBound() { return 0; }
    // Reads ahead what takes long of a "GUI-Objects" element (its pictures), on the thread that
    // parses the file, a worker's for a large one: it touches nothing but the element. Null when
    // nothing is read ahead.
    virtual std::unique_ptr<LayoutReadAhead> ReadAhead(pugi::xml_node guiObjects) const;
    // Reads the content of a "GUI-Objects" element, with what ReadAhead read of it (or null);
    // negative when it could not be read.
    virtual int ParseXML(pugi::xml_node guiObjects, LayoutReadAhead* ahead) = 0;
    // One line per part of the last "GUI-Objects" read that was left out.
    virtual std::vector<std::string> ParseReport() const { return {}; }
    // What of the last "GUI-Objects" read the layout does not hold (elements it had no room for,
    // texts it cut).
    virtual LayoutLosses ParseLosses() const { return {}; }
    // Drops the layout's own elements (texts, racks, bitmaps): the system is cleared.
    virtual void ClearLayout() {}
    // Places the device's tile where the device's verify information says.
    virtual void PlaceDeviceCtrl(const device::DeviceInfo& info, const std::vector<int>& verifyInfo) = 0;
    // Adds and registers the tile of a group rebuilt from the devices' group tables.
    virtual void AddGroupCtrlFromDevice(const device::GroupTableEntry& entry) = 0;
};

} // namespace sysfile
