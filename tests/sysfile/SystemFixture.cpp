/*
 * Plays the parts of the program that the system file code talks to: the owner of devices and
 * groups, and the designer with its tiles. Adding a device copies its type's object list into the
 * hub and builds a real model handler on that list, so the tests run real device code. Calls meant
 * for the designer are recorded in plain vectors for the tests to read. The handlers and the hub
 * share the device ids, and a handler has to go before its list does.
 */
#include "SystemFixture.h"

#include "ModelSimSupport.h"
#include "device/CDefaultGroupHandler2.h"
#include "device/CDeviceHandler.h"
#include "model/DescriptionFiles.h"
#include "models/ModelFactory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <future>

namespace systests {

namespace {

// Reads the group descriptions on the first call and keeps them for the life of the process, so
// the pointer returned stays valid. A type that isn't described gives null.
const model::ObjectList* GroupTypeList(int type)
{
    static const model::DeviceObjectMap types = [] {
        model::DeviceObjectMap map;
        std::string bytes;
        std::string error;
        model::ReadFileBytes(std::string(SONVARD_SOURCE_DIR) + "/data/groupobj.xml", bytes);
        model::ReadDescriptionMap(map, bytes, "", "groupobj.xml", error);
        return map;
    }();
    for (int t = 0; t < types.GetCount(); ++t)
        if (types[t].type == type)
            return &types[t];
    return nullptr;
}

} // namespace

FakeSystem::FakeSystem(int ioThreads) : app(ioThreads) {}

// Takes the groups and handlers down while the hub they point to still exists, whatever the order
// of the members.
FakeSystem::~FakeSystem() { RemoveAllDevices(); }

// Adds a virtual device and returns its id, or -1 when it is refused. The product name, if given,
// replaces the name from the type's description, so that several products of one type can be told
// apart.
int FakeSystem::AddPlanned(int type, const std::string& name, const std::string& product)
{
    device::DeviceInfo info;
    info.Type = type;
    const auto own = deviceTypes.find(type);
    if (const model::ObjectList* list = own != deviceTypes.end() ? &own->second : modeltests::DescribedType(type))
        info.DevName = list->name;
    if (!product.empty())
        info.DevName = product;
    info.UserName = name;
    return GUI_AddDevice(info, true) == 0 ? info.devid : -1;
}

int FakeSystem::AddFound(int type, const std::string& product, const std::string& address, int port)
{
    device::DeviceInfo info;
    info.Type = type;
    info.DevName = product;
    info.UserName = product + " at " + address;
    // This fills in the device id, which the lines below need. If the connection then fails, the
    // caller gets -1 but the device stays in the list.
    if (GUI_AddDevice(info, false) != 0)
        return -1;
    auto* handler = dynamic_cast<models::ModelHandler*>(FindDeviceHandler(info.devid));
    return handler && handler->Connection().Connect(0, address, port) == 0 ? info.devid : -1;
}

// Waits in two steps, first until all devices are online and then until each has answered what was
// sent to it. It returns the names of those that failed, in the order of the ids given, so an
// empty result means success.
std::vector<std::string> FakeSystem::Settle(const std::vector<int>& devids)
{
    std::vector<device::CDeviceHandler*> found;
    for (int devid : devids)
        found.push_back(FindDeviceHandler(devid));
    // An id without a handler counts as offline, so the first wait runs to its limit and the
    // device is reported instead of crashing the test.
    const auto isOnline = [](device::CDeviceHandler* handler) {
        return handler && (handler->GetStatus() & device::StatusOnline) != 0;
    };
    app.gui.RunUntil([&] { return std::all_of(found.begin(), found.end(), isOnline); }, 5000);
    // Each wait takes a poll interval at least: side by side, they take it once.
    std::vector<std::future<bool>> answered;
    for (device::CDeviceHandler* handler : found)
        answered.push_back(std::async(std::launch::async, [&isOnline, handler] {
            // The online check comes first so that a missing or offline device fails at once, with
            // no wait of its own.
            return isOnline(handler) && handler->Wait(3000) == 1;
        }));
    std::vector<std::string> unsettled;
    for (size_t i = 0; i < found.size(); ++i)
        if (!answered[i].get())
            unsettled.push_back(found[i] ? found[i]->GetUserName() : "device " + std::to_string(devids[i]));
    return unsettled;
}

std::vector<device::CDeviceHandler*> FakeSystem::GetDeviceHandlers()
{
    std::vector<device::CDeviceHandler*> out;
    for (auto& handler : handlers)
        out.push_back(handler.get());
    return out;
}

device::CDeviceHandler* FakeSystem::FindDeviceHandler(int devid)
{
    for (auto& handler : handlers)
        if (handler->GetDeviceKey() == devid)
            return handler.get();
    return nullptr;
}

int FakeSystem::GUI_AddDevice(device::DeviceInfo& info, bool isVirtual)
{
    const auto own = deviceTypes.find(info.Type);
    const model::ObjectList* type = own != deviceTypes.end() ? &own->second : modeltests::DescribedType(info.Type);
    if (!type || !models::HasModelHandler(info.Type) ||
        std::count(refusedTypes.begin(), refusedTypes.end(), info.Type) != 0)
        return -1;
    // The list has to be in the hub before the handler is made, because the id it gets here goes
    // to the handler inside the info, and back to the caller too.
    info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(*type));
    // Counts from the devices present: the first unnamed device becomes "Device 1".
    if (info.UserName.empty())
        info.UserName = "Device " + std::to_string(handlers.size() + 1);
    auto handler = models::CreateModelHandler(info, &hub, app.Services());
    // Set before InitDevice, so the handler already knows which kind it is when it initialises.
    if (!isVirtual)
        handler->SetPhysical();
    handler->InitDevice();
    handler->SetDeviceName(info.UserName, !isVirtual, false);
    // New devices count as placed. A test that wants an unplaced one erases its id from this set,
    // and the saved file then leaves that device out.
    app.placed.insert(info.devid);
    handlers.push_back(std::move(handler));
    return 0;
}

void FakeSystem::RemoveAllDevices()
{
    groups.clear();
    for (auto& handler : handlers) {
        const int devid = handler->GetDeviceKey();
        // The handler is destroyed before its object list is taken from the hub it works on. Until
        // the loop ends the vector holds empty pointers, so nothing may search it meanwhile.
        handler.reset();
        hub.RemoveObjectList(devid);
    }
    handlers.clear();
    app.placed.clear();
}

int FakeSystem::MergeDevice(int virtualDevid, int realDevid)
{
    // Recorded before the checks, so a test also sees merges that were asked for and failed.
    merges.push_back({virtualDevid, realDevid});
    device::CDeviceHandler* target = FindDeviceHandler(realDevid);
    device::CDeviceHandler* source = FindDeviceHandler(virtualDevid);
    if (!target || !source)
        return -1;
    // A test chooses between the handler's real merge and a fixed answer.
    return handlersMerge ? target->MergeDevice(*source) : mergeAnswer;
}

std::vector<device::CGroupHandler2*> FakeSystem::GetGroupHandlers()
{
    std::vector<device::CGroupHandler2*> out;
    for (auto& group : groups)
        out.push_back(group.get());
    return out;
}

device::CGroupHandler2* FakeSystem::FindGroupHandler(int groupid)
{
    for (auto& group : groups)
        if (group->GetGroupId() == groupid)
            return group.get();
    return nullptr;
}

int FakeSystem::GUI_AddGroup(device::GroupInfo& info)
{
    // The codes tell the two failures apart: -3 for a type that is not supported, such as 77, and
    // -2 for a supported type without a description.
    if (info.Type != device::kGroupType1Ch && info.Type != device::kGroupTypeFromDevice)
        return -3;
    const auto own = groupTypes.find(info.Type);
    const model::ObjectList* type = own != groupTypes.end() ? &own->second : GroupTypeList(info.Type);
    if (!type)
        return -2;
    info.groupid = hub.AddObjectList(std::make_unique<model::ObjectList>(*type));
    groups.push_back(std::make_unique<device::CDefaultGroupHandler2>(info, &hub, this));
    return 0;
}

int FakeSystem::Group_AddDevice(int devid, const device::_GroupInfoGui& group, int channel)
{
    memberships.emplace_back(devid, group.name, channel);
    return 0;
}

void FakeSystem::HandTilePlaces()
{
    // An empty place publishes nothing, so tests that don't set one see no extra values. The value
    // is marked as coming from the device.
    if (!tilePlace.empty())
        for (int devid : app.placed)
            hub.PublishValue<int>(devid, model::Obj(device::DeviceObject::kGroupVerifyId, 1), tilePlace,
                                  device::HandlerFlag::FromDevice, nullptr);
}

std::string FakeSystem::GetXML()
{
    // Saving asks for the layout through this call, so the places reach the devices' objects as
    // part of it.
    HandTilePlaces();
    std::string text = "<GUI-Objects>";
    for (const std::string& tile : tiles)
        text += "<Tile name=\"" + tile + "\"/>";
    return text + "</GUI-Objects>";
}

int FakeSystem::ParseXML(pugi::xml_node guiObjects, sysfile::LayoutReadAhead*)
{
    // The names read replace the old ones, so loading twice doesn't double the tiles. The result
    // returned is set by the test and doesn't depend on what was read.
    tiles.clear();
    for (pugi::xml_node tile : guiObjects.children("Tile"))
        tiles.push_back(tile.attribute("name").value());
    return designerParseResult;
}

void FakeSystem::PlaceDeviceCtrl(const device::DeviceInfo& info, const std::vector<int>&)
{
    placedTiles.push_back(info.devid);
}

void FakeSystem::AddGroupCtrlFromDevice(const device::GroupTableEntry& entry) { groupTiles.push_back(entry); }

device::GroupEngine* FakeSystem::FindDeviceGroups(int devid)
{
    device::CDeviceHandler* handler = FindDeviceHandler(devid);
    return handler ? &handler->Groups() : nullptr;
}

int FakeSystem::Group_SetValue(int devid, const device::DUID& duid, int kind, int band, int value)
{
    device::CDeviceHandler* handler = FindDeviceHandler(devid);
    // Unlike the designer calls, which are recorded, this one reaches the real handler and changes
    // its values; -1 means there is no such device.
    return handler ? handler->GSetValue(duid, kind, band, value) : -1;
}

int FakeSystem::Group_SetValue(int devid, const device::DUID& duid, const std::vector<int>& words)
{
    device::CDeviceHandler* handler = FindDeviceHandler(devid);
    return handler ? handler->GSetTableEntry(duid, words) : -1;
}

} // namespace systests
