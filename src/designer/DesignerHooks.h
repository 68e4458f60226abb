#pragma once

// The fourteen hooks through which the rack designer asks the main window for data and actions,
// and their records. Each is empty until the main window sets it; a call through an empty hook
// is skipped and the caller keeps its default result. GUI thread only.

#include "designer/DropClip.h"
#include "device/DeviceInfo.h"
#include "device/GroupRecords.h"
#include "device/NewBar_Group.h"
#include "shell/ProductTable.h"

#include <QImage>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace guiobj {
class CFactory;
}

namespace designer {

// The parameter block of a group command.
struct GroupCommandParam {
    GroupCommandParam(int id, const device::_GroupInfoGui& group) : id(id), group(group) {}

    int id;                      // the device key; the group id for commands 3 and 7
    device::_GroupInfoGui group; // the group the command is about
    int argument = 0;            // the channel (commands 0, 1) or the flag (command 4)
    std::vector<int> devices;    // filled by commands 2 and 7
    std::string text;            // the new name (command 3)
    int result = -2;             // set by the main window
};

// Group commands.
namespace GroupCommand {
inline constexpr int AddDevice = 0;
inline constexpr int RemoveDevice = 1;
inline constexpr int SlotStates = 2;
inline constexpr int Rename = 3;
inline constexpr int CheckGroups = 4;
inline constexpr int PublishTable = 5;
inline constexpr int HasGroupEntries = 6;
inline constexpr int GetDevices = 7;
} // namespace GroupCommand

// Queries; the record each needs is set in QueryData.
namespace Query {
inline constexpr int DeviceInfo = 0;   // info
inline constexpr int Products = 1;     // products
inline constexpr int DeviceByUid = 2;  // info
inline constexpr int DaisyChain = 3;   // keys
inline constexpr int StatusFlags = 4;  // flags
inline constexpr int EditDevice = 5;   // none
inline constexpr int DeviceMenu = 6;   // menu
inline constexpr int Unknown = -10;
} // namespace Query

struct QueryData {
    device::DeviceInfo* info = nullptr;
    std::vector<shell::CustomDeviceData>* products = nullptr;
    std::vector<QImage>* pictures = nullptr; // with products: each product's picture
    std::vector<int>* keys = nullptr;
    int* flags = nullptr;
    QMenu* menu = nullptr;
};

// Kinds the drop checks answer.
namespace DropKind {
inline constexpr int None = 0;          // the clip holds nothing of this hook
inline constexpr int Dragging = -1;     // recognised, and this call is not the drop
inline constexpr int DeviceTile = 1;    // "dragdevice" dropped
inline constexpr int DeviceTree = 2;    // "dragphysdevice" dropped (the main window's device list)
inline constexpr int Group = 4;         // "draggroup" dropped
} // namespace DropKind

struct DesignerHooks {
    std::function<void(const std::vector<int>& tileKeys, DropClip&, device::DeviceInfo&, int& kind)> WhenAcceptDeviceDrop;
    std::function<void(const std::vector<int>& tileKeys, DropClip&, device::GroupInfo&, int& kind)> WhenAcceptGroupDrop;
    std::function<void(const std::vector<int>& keys)> WhenRemoveDevices;
    std::function<void(int key, int flag)> WhenSelectDevice;
    std::function<void(int groupId, int mode)> WhenSelectGroup;
    std::function<void(int key, int pane)> WhenShowDeviceView;
    std::function<void()> WhenPopulate;
    std::function<void(device::NewBar_Group&)> WhenAddItem;
    std::function<void(const std::array<int, 9>& values, int key)> WhenDeviceCommand;
    std::function<void(const guiobj::CFactory*& page, int, int typeId)> WhenGetGroupPage;
    std::function<void(int key, const device::_GroupInfoGui&, std::vector<device::_GROUPSTATE>&)> WhenCheckGrouping;
    std::function<void(int command, GroupCommandParam&)> WhenGroupCommand;
    std::function<void(int key)> WhenMergeDevice;
    // Nothing happens when result is null.
    std::function<void(int command, int value, QueryData& data, int* result)> WhenQuery;
};

} // namespace designer
