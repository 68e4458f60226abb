#pragma once

// The entries of the two device menus (the tile's context menu and the "Device" submenu of the
// main window), worked out from the device's state and the user mode. The widgets fill a menu
// from this list and bind each action to its operation.

#include <functional>
#include <string>
#include <vector>

namespace device {

enum class DeviceMenuAction {
    Separator,
    Edit,
    ShowInfo,
    EditObjects,
    SetDeviceType,
    RemoveDevice,
    ClearGroupParam,
    ExportPreset,
    ImportPreset,
    PresetLibrary,  // submenu
    ExportSpeaker,  // submenu of the model
    SpeakerManager,
    SpeakerLibrary, // submenu
    ExportSetting,
    ImportSetting,
    InvertDirection,
    Repush,
    Reload,
    Disconnect,
    UpdateFirmware,
    Reconnect,
    ModelEntries, // the model handler adds its own entries here
};

struct DeviceMenuState {
    bool tileMenu = true; // false: the main window's "Device" submenu
    int type = 0;
    bool inSystem = false;
    bool connected = false; // a link to the device is up, answered on or not: the link's entries act on it
    bool isVirtual = false;
    bool debugMode = false;
    bool manufacturerMode = false;
    // Manufacturer mode, or a super user on a device type of the type-name index.
    bool libraryUser = false;
    bool userCanEditPresetLibrary = true;
    bool userCanEditSpeakerLibrary = false;
    bool hasSpeakers = false;
    bool inNoGroup = true;     // every group entry of the device is free
    bool hasTreeChildren = false; // the device's tree node has child nodes
};

struct DeviceMenuEntry {
    DeviceMenuAction action;
    const char* text = nullptr;
    int image = -1; // -1: no image
    bool enabled = true;
    bool translated = true;
};

// An entry a model handler adds to a device menu: its speaker exports and its own exports.
struct ModelMenuEntry {
    bool separatorBefore = false;
    std::string text;
    int image = -1; // of the program's image list; -1: no image
    std::function<void()> action;
};

std::vector<DeviceMenuEntry> BuildDeviceMenu(const DeviceMenuState& state);

// The entry of a connected device's menu that loads the device again: Repush writes the program's
// values into a device placed in the system, Reload reads the values of any other.
DeviceMenuAction LoadAgainAction(bool inSystem);

} // namespace device
