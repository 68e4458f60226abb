// Feeds arbitrary text to the system file reader over a program whose devices and groups are
// only records: whatever the text, reading ends, creates nothing when it is no system file, and
// the file written afterwards (with the elements that could not be added kept) reads again
// completely.

#include "device/GroupTableEntry.h"
#include "sysfile/SystemDevices.h"
#include "sysfile/SystemFile.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Odd device types and group types other than 1102 cannot be added.
class RecordSystem final : public sysfile::SystemDevices, public sysfile::SystemDesigner {
public:
    std::vector<device::CDeviceHandler*> GetDeviceHandlers() override { return {}; }
    device::CDeviceHandler* FindDeviceHandler(int) override { return nullptr; }
    int GUI_AddDevice(device::DeviceInfo& info, bool) override
    {
        if (info.Type % 2 != 0)
            return -1;
        info.devid = ++added;
        return 0;
    }
    void RemoveAllDevices() override { added = 0; }
    int MergeDevice(int, int) override { return -1; }
    std::vector<device::CGroupHandler2*> GetGroupHandlers() override { return {}; }
    device::CGroupHandler2* FindGroupHandler(int) override { return nullptr; }
    int GUI_AddGroup(device::GroupInfo& info) override
    {
        if (info.Type != 1102)
            return -3;
        info.groupid = ++added;
        return 0;
    }
    int Group_AddDevice(int, const device::_GroupInfoGui&, int) override { return 0; }

    std::string GetXML() override { return "<GUI-Objects></GUI-Objects>"; }
    int ParseXML(pugi::xml_node guiObjects, sysfile::LayoutReadAhead*) override
    {
        return guiObjects.first_child() ? -1 : 0;
    }
    void PlaceDeviceCtrl(const device::DeviceInfo&, const std::vector<int>&) override {}
    void AddGroupCtrlFromDevice(const device::GroupTableEntry&) override {}

    int added = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RecordSystem system;
    sysfile::SystemFile file(system, system);
    sysfile::SystemLoadReport report;
    const int result = file.ParseXML(text, report);
    if (result != report.result || (result < 0 && (system.added != 0 || !report.skipped.empty())))
        std::abort();
    if (report.devicesAdded + report.groupsAdded != system.added)
        std::abort();

    const std::string saved = file.SaveSystemFile(true);
    pugi::xml_document document;
    if (!document.load_buffer(saved.data(), saved.size()))
        std::abort();
    const std::size_t kept = file.KeptDevices().size() + file.KeptGroups().size();
    sysfile::SystemFile again(system, system);
    sysfile::SystemLoadReport second;
    if (again.ParseXML(saved, second) != 0 || second.skipped.size() != kept)
        std::abort();
    return 0;
}
