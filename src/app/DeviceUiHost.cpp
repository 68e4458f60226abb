#include "app/DeviceUiHost.h"

#include "app/Sonvard2Img.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "device/ui/DeviceCtrl.h"
#include "shell/DeviceSystem.h"
#include "shell/MainSettings.h"
#include "shell/UserModes.h"

#include <QMessageBox>

namespace app {

DeviceUiHost::DeviceUiHost(QWidget& window, const shell::MainSettings& settings,
                           const std::set<std::string>& superUserTypes)
    : window_(window), settings_(settings), superUserTypes_(superUserTypes)
{
}

bool DeviceUiHost::IsDebugMode() const { return shell::IsDebugMode(); }

bool DeviceUiHost::IsManufacturerMode() const { return shell::IsManufacturerMode(); }

bool DeviceUiHost::IsLibraryUser(const std::string& typeName) const
{
    return shell::IsManufacturerMode() || shell::IsSuperUserType(typeName, superUserTypes_);
}

bool DeviceUiHost::UserCanEditPresetLibrary() const { return settings_.UserCanEditPresetLibrary; }

bool DeviceUiHost::UserCanEditSpeakerLibrary() const { return settings_.UserCanEditSpeakerLibrary; }

QIcon DeviceUiHost::MenuImage(int number) const { return QIcon(QPixmap::fromImage(Sonvard2Img::Get(number))); }

QString DeviceUiHost::Tr(const char* key) const { return T(key); }

int DeviceUiHost::GetDeviceInfo(int devid, device::DeviceInfo& out) const
{
    return devices_ ? devices_->GetDeviceInfo(devid, out) : -1;
}

bool DeviceUiHost::IsDeviceNameOk(const std::string& name, int devid) const
{
    if (name.empty() || !devices_)
        return false;
    for (int other : devices_->GetDeviceIds()) {
        device::DeviceInfo info;
        if (other != devid && devices_->GetDeviceInfo(other, info) == 0 && info.UserName == name)
            return false;
    }
    return true;
}

bool DeviceUiHost::HasSpeakerChanges(int devid) { return devices_ && devices_->HasSpeakerChanges(devid); }

void DeviceUiHost::ShowDeviceSpeakerChanged(int devid)
{
    QMessageBox::information(&window_, T("Speaker Changed"),
                             T("The speaker settings of the device were changed and are not saved.") +
                                 QStringLiteral(" (%1)").arg(devid));
}

void DeviceUiHost::RemoveDevice(int devid)
{
    if (devices_)
        devices_->GUI_RemoveDevice(devid, 1);
}

void DeviceUiHost::notAvailable(const char* what, int devid) const
{
    SV_LOG(base::LogNote, "Sonvard3::", what, ": not available here, devid=", devid);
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
    if (hooks_.updateFirmware)
        hooks_.updateFirmware(devid);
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

void DeviceUiHost::SpeakerManagerFill(int devid, int) { notAvailable("SpeakerManagerFill", devid); }

void DeviceUiHost::EditDevice(int devid)
{
    if (hooks_.editDevice)
        hooks_.editDevice(devid);
}

} // namespace app
