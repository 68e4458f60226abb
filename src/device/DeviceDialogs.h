#pragma once

// The dialogs of the main window that a device handler opens or fills: the device settings
// dialog and the speaker manager. Implemented by the application shell. GUI thread only.

namespace device {

class DeviceDialogs {
public:
    virtual ~DeviceDialogs() = default;

    virtual void EditDevice(int devid) = 0;
    virtual void SpeakerManagerFill(int devid, int channel) = 0;
};

} // namespace device
