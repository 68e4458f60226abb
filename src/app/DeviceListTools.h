#pragma once

// The main window's device list: the "DeviceList" window over the discovery list, the address
// changes it sends ("Auto IP", a row's double click), the hand-over of marked devices to the scan
// dialog, and the firmware updates it starts (the marked rows, or one device from its tile's
// "Update Firmware"), each job on the window's job queue with engines of its own.
// Threading: made, used and destroyed on the GUI thread; the update jobs call the view from the
// job queue worker and their pools.

#include "comm/PingListEntry.h"
#include "firmware/DeviceListRun.h"
#include "firmware/FirmwareConstants.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace comm {
class JobQueue;
} // namespace comm
namespace device {
class GuiExecutor;
class ProgressView;
} // namespace device
namespace iocp {
class IOCPPool;
}
namespace shell {
class DeviceSystem;
}

namespace app {

class DeviceListC;
class FirmwareFiles;
class IpChangeC;
class Prompter;

class DeviceListTools final : public firmware::DeviceListView, public firmware::DeviceListHost {
public:
    struct Context {
        QWidget& window;
        const Prompter& prompter;
        device::GuiExecutor& gui;
        iocp::IOCPPool& pool;
        comm::JobQueue& jobs;
        device::ProgressView& progress;
        // The discovery list as it stands, and the discovery senders' change of address (0 sent).
        std::function<std::vector<comm::PingListEntry>()> pingList;
        std::function<int(const std::vector<int>& address, const std::string& mac, int port)> sendChangeIp;
        std::string aesKey; // never logged
        int32_t manufacturerId = 0;
        // The stored default address of the address dialog.
        std::function<std::string()> defaultAddress;
        // The manufacturer option "Clear firmware on update".
        std::function<bool()> clearFirmware;
        std::function<void(bool)> setMouseLock;
        std::function<shell::DeviceSystem*()> devices;
        // Opens the scan dialog with the addresses (posted).
        std::function<void(std::vector<std::string>)> connectAddresses;
        firmware::FirmwareTimings timings{};
    };

    explicit DeviceListTools(Context context);
    ~DeviceListTools() override;

    // Fills the list and shows the window.
    void ShowDeviceList();
    void FillFwUpdateDeviceList();
    void TryConnectCB();
    void AutoIpCB();
    void ChangeIpCB();
    void UpdateFirmwareCB();
    // The tile's "Update Firmware" of one device.
    void UpdateSingleFirmwareCB(int devid);

    DeviceListC& Window();
    IpChangeC& AddressDialog();
    FirmwareFiles& Files() { return *files_; }

    // DeviceListView (any thread).
    void RowProgress(int row, int state, int total) override;
    void SetMouseLock(bool on) override;
    void StartProgress(int total, const std::string& text) override;
    void StepProgress(const std::string& text) override;
    void EndProgress() override;
    void Message(const std::string& text) override;
    // DeviceListHost.
    std::unique_ptr<firmware::FwUpdateBase> MakeEngine() override;
    bool Pause(int ms) override;

private:
    // One change of address through the discovery sender of the port (logged when none sends it).
    void sendChangeIp(const std::array<int, 4>& address, const std::string& mac, int port);
    void onGui(std::function<void()> call);

    Context context_;
    QPointer<DeviceListC> window_;
    QPointer<IpChangeC> address_;
    std::unique_ptr<FirmwareFiles> files_;
    std::unique_ptr<firmware::DeviceListRun> run_;
};

} // namespace app
