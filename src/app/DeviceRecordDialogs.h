#pragma once

// The main window's dialogs on one device: its information, its settings (name, serial number,
// connection) and the object-list editor over its parameters. The information and settings
// dialogs are built for each showing; the editor lives as long as the window. The editor is
// offered only in manufacturer or debug mode.
// GUI thread only.

#include "shell/DeviceSettingsForm.h"

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace model {
class CDispatchBase;
}
namespace shell {
class DeviceSystem;
class ObjectListEdit;
struct MainSettings;
} // namespace shell

namespace app {

class DeviceSettingsDialog;
class ObjectListEditorDialog;
class Prompter;

class DeviceRecordDialogs {
public:
    struct Parts {
        QWidget& window;
        model::CDispatchBase& hub;
        const shell::MainSettings& settings;
        const Prompter& prompter;
        // The device map; null until it exists.
        std::function<shell::DeviceSystem*()> devices;
        shell::NameCheck isDeviceNameOk;
        // Manufacturer or debug mode.
        std::function<bool()> mayEditObjects;
    };

    explicit DeviceRecordDialogs(Parts parts);
    ~DeviceRecordDialogs();

    // The device context menu's "Show Info"; nothing for an unknown device.
    void ShowInfoDlg(int devid);
    // The device context menu's "Edit"; nothing for an unknown device or while one is open.
    void EditDevice(int devid);
    // The open settings dialog's connection type changed.
    void EditDeviceConTypeCB();
    // The tile's "Edit Objects": fills the editor for the device and runs it (or re-fills it
    // while it runs).
    void FillObjectList(int devid);
    // The editor's device selector.
    void ObjectListDeviceCB();
    // Enter in the editor's value cell of row.
    void ChangeObjectCB(int devid, int row);

    ObjectListEditorDialog& ObjectListEditor() { return *editor_; }

private:
    void fillObjectList(int devid);

    Parts parts_;
    std::unique_ptr<shell::ObjectListEdit> edit_;
    // A window of the window's own (it is its parent); it goes before it.
    std::unique_ptr<ObjectListEditorDialog> editor_;
    int editorDevice_ = -1;
    QPointer<DeviceSettingsDialog> openSettings_;
};

} // namespace app
