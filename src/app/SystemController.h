#pragma once

// The main window's commands on the system as a whole: the system file of the present system
// (save, load, clear), export, import and the shortcut slots, the merge of planned devices into
// real ones in the merge window, receiving the system from the network, and the store question
// at closing. It owns the link between the device and group maps and the system file, the
// window's side of the system commands and the merge window; the rack designer (the system
// file's layout part) is the window's, made before the devices.
// Threading: GUI thread.

#include "device/DeviceInfo.h"
#include "shell/SystemCommands.h"
#include "sysfile/SystemLoadReport.h"

#include <memory>
#include <string>
#include <vector>

namespace shell {
class DeviceSystem;
class DeviceSystemFileLink;
class GroupSystem;
struct MainSettings;
} // namespace shell
namespace sysfile {
class SystemFile;
}

namespace app {

class DesignerHost;
class DeviceViews;
class ReceiveConfigC;
class Sonvard3;
class WindowSystemCommands;

class SystemController {
public:
    struct Parts {
        Sonvard3& window;
        shell::DeviceSystem& devices;
        shell::GroupSystem& groups;
        DeviceViews& views;
        DesignerHost& designer;
        const shell::MainSettings& settings;
        std::string fileKey;
    };

    explicit SystemController(Parts parts);
    ~SystemController();

    // The text of a system file of the current system, with its groups.
    std::string SaveSystemFile();
    // Reads a system file's text into the system its caller has emptied.
    sysfile::SystemLoadReport LoadSystemText(const sysfile::SystemText& text);
    // Takes every device out of the system and forgets the groups, without asking.
    void ClearSystem();
    // The commands; the user mode may change while the program runs, so they are made per call.
    shell::SystemCommands Commands();

    void ExportImportSystem(bool exportSystem);
    void ClearSystemCB();
    void LoadSystemSlot(int slot);
    void MergeDeviceLists(std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real);
    void SendConfigToNetwork();
    void ReceiveConfigFromNetwork();
    void RebuildSystemByDevice(bool onlyVirtual);
    // False when the user cancelled the closing.
    bool AskStoreSystem();
    ReceiveConfigC* MergeWindow() const { return receiveConfig_; }
    // Ends a running merge within a bound (the program closes).
    void CancelMerge();

private:
    Parts parts_;
    std::unique_ptr<shell::DeviceSystemFileLink> systemLink_;
    std::unique_ptr<sysfile::SystemFile> systemFile_;
    std::unique_ptr<WindowSystemCommands> host_;
    shell::OpenedSystem opened_;
    ReceiveConfigC* receiveConfig_ = nullptr; // a child of the window, deleted with this
};

} // namespace app
