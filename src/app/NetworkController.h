#pragma once

// The main window's network tools: the network view (started with the window, scanning while
// its window is closed), the scan dialogs, and the creation of the devices a scan found. It owns
// the probes, address table and sleeper they share.
// Threading: GUI thread; the creation of devices runs on the window's job queue.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace device {
class GuiExecutor;
class ProgressView;
} // namespace device
namespace comm {
class JobQueue;
class UdpDiscovery;
} // namespace comm
namespace iocp {
class IOCPPool;
}
namespace netscan {
class DeviceCreation;
class PhysicalDeviceAdder;
class SystemAddressTable;
class SystemHostProbes;
class SystemSleeper;
struct ScanResults;
} // namespace netscan
namespace shell {
struct MainSettings;
}
namespace tools {
class CreateRealDevicesDialogC;
class UDPDeviceListC;
struct ScanDialogServices;
} // namespace tools

namespace app {

class Prompter;

class NetworkController {
public:
    struct Parts {
        QWidget& window;
        comm::UdpDiscovery& discovery;
        iocp::IOCPPool& pool;
        device::GuiExecutor& executor;
        comm::JobQueue& jobQueue;
        const Prompter& prompter;
        shell::MainSettings& settings; // the scan range is kept there
        int manufacturerId = 0;
        bool loopbackOnly = false;
        bool liteVersion = false;
        // The window's mouse lock while devices are created.
        std::function<void(bool)> setMouseLock;
        // The adder of found devices; null until the window's device map exists.
        std::function<netscan::PhysicalDeviceAdder*()> deviceAdder;
        // The window's progress, shown while the network view changes addresses.
        device::ProgressView* progress = nullptr;
        // After a scan created its devices: the question whether to update them.
        std::function<void()> askForUpdates;
        // The network view moved a device that answers at its new address (mac, from, to).
        std::function<void(const std::string& mac, const std::string& from, const std::string& to)> followDevice;
    };

    // Starts the network view.
    explicit NetworkController(Parts parts);
    ~NetworkController();

    tools::UDPDeviceListC* View() const { return networkView_.get(); }
    void ShowNetworkView();
    // The scan dialog (the easy one in the lite version); runs modally.
    void ScanNetworkCB();
    // The scan dialog that scans the addresses as it opens; runs modally.
    void ScanAddresses(const std::vector<std::string>& addresses);
    // Stops the view's sweep (the closing sequence).
    void EarlyClose();
    // The view goes first: it reads the discovery's replies.
    void CloseView();

private:
    tools::ScanDialogServices scanServices();
    void CreateRealDevicesCB(netscan::ScanResults results);

    Parts parts_;
    std::unique_ptr<netscan::SystemHostProbes> hostProbes_;
    std::unique_ptr<netscan::SystemAddressTable> addressTable_;
    std::unique_ptr<netscan::SystemSleeper> sleeper_;
    std::unique_ptr<tools::UDPDeviceListC> networkView_;
    std::unique_ptr<tools::CreateRealDevicesDialogC> creationProgress_;
    std::unique_ptr<netscan::DeviceCreation> creation_;
};

} // namespace app
