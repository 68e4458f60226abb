/*
 * Answers the questions and commands of device tiles and menus by passing them on: to the device
 * map, to the mode and settings checks, or to callbacks the window installs. The map and the
 * callbacks arrive after construction through SetDevices, SetWindowHooks and SetDialogHooks. Until
 * then queries give a negative answer and most commands do nothing, so the host can be handed out
 * early.
 */
#include "app/DeviceUiHost.h"

#include "app/Prompter.h"
#include "app/Sonvard2Img.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "device/ui/DeviceCtrl.h"
#include "shell/DeviceSystem.h"
#include "shell/MainSettings.h"
#include "shell/UserModes.h"

#include <QWidget>

namespace app {

// Window, prompter, settings and type set are held by reference and must outlive the host. Changes
// to the settings or the set show at the next query.
DeviceUiHost::DeviceUiHost(QWidget& window, const Prompter& prompter, const shell::MainSettings& settings,
                           const std::set<std::string>& superUserTypes)
    : window_(window), prompter_(prompter), settings_(settings), superUserTypes_(superUserTypes)
{
}

// The shell:: qualifier is needed: without it the name would find this member, which would call
// itself.
bool DeviceUiHost::IsDebugMode() const { return shell::IsDebugMode(); }

bool DeviceUiHost::IsManufacturerMode() const { return shell::IsManufacturerMode(); }

// Manufacturer mode grants this for every type; otherwise the type must pass the super user check
// against the set.
bool DeviceUiHost::IsLibraryUser(const std::string& typeName) const
{
    return shell::IsManufacturerMode() || shell::IsSuperUserType(typeName, superUserTypes_);
}

bool DeviceUiHost::UserCanEditPresetLibrary() const { return settings_.UserCanEditPresetLibrary; }

bool DeviceUiHost::UserCanEditSpeakerLibrary() const { return settings_.UserCanEditSpeakerLibrary; }

QIcon DeviceUiHost::MenuImage(int number) const { return QIcon(QPixmap::fromImage(Sonvard2Img::Get(number))); }

QString DeviceUiHost::Tr(const char* key) const { return T(key); }

// Gives -1 and leaves out untouched while there is no device map.
int DeviceUiHost::GetDeviceInfo(int devid, device::DeviceInfo& out) const
{
    return devices_ ? devices_->GetDeviceInfo(devid, out) : -1;
}

// Without the hook no name is accepted.
bool DeviceUiHost::IsDeviceNameOk(const std::string& name, int devid) const
{
    return hooks_.isDeviceNameOk && hooks_.isDeviceNameOk(name, devid);
}

bool DeviceUiHost::HasSpeakerChanges(int devid) { return devices_ && devices_->HasSpeakerChanges(devid); }

// The notice takes a list; here it holds this one device.
void DeviceUiHost::ShowDeviceSpeakerChanged(int devid)
{
    if (hooks_.showSpeakerChanged)
        hooks_.showSpeakerChanged({devid});
}

void DeviceUiHost::RemoveDevice(int devid)
{
    if (devices_)
        devices_->GUI_RemoveDevice(devid, 1);
}

void DeviceUiHost::SetDeviceTypeCB(int devid)
{
    if (hooks_.setDeviceType)
        hooks_.setDeviceType(devid);
}

bool DeviceUiHost::IsDeviceNodeChecked(int devid) const
{
    return hooks_.isDeviceNodeChecked && hooks_.isDeviceNodeChecked(devid);
}

void DeviceUiHost::InvertDirectionCB(int devid)
{
    if (hooks_.invertDirection)
        hooks_.invertDirection(devid);
}

void DeviceUiHost::UpdateSingleFirmwareCB(int devid)
{
    if (dialogs_.updateFirmware)
        dialogs_.updateFirmware(devid);
}

void DeviceUiHost::EditObjects(int devid)
{
    if (hooks_.editObjects)
        hooks_.editObjects(devid);
}

void DeviceUiHost::ShowDeviceInfo(int devid)
{
    if (hooks_.showInfo)
        hooks_.showInfo(devid);
}

// The queued call carries its own copy of the callback, so replacing the hooks meanwhile does not
// affect it. With window_ as its context, Qt drops the call if the window is destroyed first.
void DeviceUiHost::SpeakerManagerFill(int devid, int channel)
{
    // The window runs until it is closed: it opens after the menu or the page's press that asked
    // for it has returned, so that nothing on their stack can go while it runs.
    if (dialogs_.speakerManager)
        QMetaObject::invokeMethod(
            &window_, [open = dialogs_.speakerManager, devid, channel] { open(devid, channel); }, Qt::QueuedConnection);
    else // a page button leads here too: it says why nothing opens
        prompter_.Information(&window_, T("Speaker Manager") + ": " + NotAvailableText());
}

void DeviceUiHost::ShowStatus(const QString& text)
{
    if (hooks_.showStatus)
        hooks_.showStatus(text);
}

// An empty text means that nothing is known to stand in the way. Three actions are checked for a
// missing callback; EditObjects looks in hooks_, the other two in dialogs_. An action that gains
// an optional dialog needs its own line here.
QString DeviceUiHost::WhyNot(device::DeviceMenuAction action) const
{
    using A = device::DeviceMenuAction;
    const bool missing = (action == A::UpdateFirmware && !dialogs_.updateFirmware)
                         || (action == A::EditObjects && !hooks_.editObjects)
                         || (action == A::SpeakerManager && !dialogs_.speakerManager);
    return missing ? NotAvailableText() : QString();
}

void DeviceUiHost::EditDevice(int devid)
{
    if (hooks_.editDevice)
        hooks_.editDevice(devid);
}

} // namespace app
