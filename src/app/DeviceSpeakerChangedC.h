#pragma once

// The "Speaker Changed" notice: the devices whose output parameters differ from their speakers,
// each with an "Open" button that opens the speaker manager of that device on top of the notice.
// "Close" goes on with what the caller was doing; nothing is stored and the marks stay.
// Threading: GUI thread; ShowDeviceSpeakerChanged carries a call from another thread over and
// returns once the notice is closed.

#include "device/DeviceInfo.h"

#include <QDialog>

#include <functional>
#include <vector>

class QTableWidget;

namespace device {
class GuiExecutor;
}

namespace app {

class DeviceSpeakerChangedC : public QDialog {
    Q_OBJECT
public:
    using DeviceRecord = std::function<bool(int devid, device::DeviceInfo& out)>;
    using OpenSpeakerManager = std::function<void(int devid)>;

    DeviceSpeakerChangedC(QWidget* parent, device::GuiExecutor& gui, DeviceRecord record, OpenSpeakerManager open);

    // Shows the notice for the devices and returns when it is closed.
    void ShowDeviceSpeakerChanged(const std::vector<int>& devids);
    // Builds the rows of the stored list (ShowDeviceSpeakerChanged runs it, then the window).
    void SpeakerChangedBuild();
    void SpeakerChangedOpen(int devid);
    void SpeakerChangedClose();

    // Set the list without showing (the build of a test).
    void SetDevices(std::vector<int> devids) { devids_ = std::move(devids); }
    const std::vector<int>& Devices() const { return devids_; }
    QTableWidget* DeviceGrid() const { return grid_; }

protected:
    void reject() override;

private:
    void build();

    device::GuiExecutor& gui_;
    DeviceRecord record_;
    OpenSpeakerManager open_;
    std::vector<int> devids_;
    bool filled_ = false;
    QTableWidget* grid_ = nullptr;
};

} // namespace app
