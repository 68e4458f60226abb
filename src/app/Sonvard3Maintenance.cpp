// The main window's maintenance dialogs: forwards to its MaintenanceDialogs, which exist once
// the devices do (DeviceInit).

#include "app/Sonvard3.h"

#include "app/MaintenanceDialogs.h"
#include "base/Log.h"

namespace app {

// The menu command passes -1 instead of a device number; other callers can name a device.
void Sonvard3::ShowMergerDlg(int devid)
{
    if (maintenance_)
        maintenance_->ShowMergerDlg(devid);
}

void Sonvard3::CloseMergerDlg()
{
    if (maintenance_)
        maintenance_->CloseMergerDlg();
}

void Sonvard3::AutoRenameCB()
{
    if (maintenance_)
        maintenance_->AutoRenameCB();
}

bool Sonvard3::IsDeviceNameOk(const std::string& name, int devid)
{
    // Until the dialogs exist every name is refused, so no name passes unchecked.
    return maintenance_ && maintenance_->IsDeviceNameOk(name, devid);
}

void Sonvard3::SpeakerManagerFill(int devid, int channel)
{
    if (maintenance_)
        maintenance_->SpeakerManagerFill(devid, channel);
}

// RemoveAllCB calls this before it queues the removal. Without the dialogs only a note is logged,
// and the caller goes on.
void Sonvard3::ShowDeviceSpeakerChanged(const std::vector<int>& devids)
{
    if (maintenance_)
        maintenance_->ShowDeviceSpeakerChanged(devids);
    else
        SV_LOG(base::LogNote, "Sonvard3::ShowDeviceSpeakerChanged: no devices yet");
}

} // namespace app
