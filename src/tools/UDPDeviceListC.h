#pragma once

// The "Network View" window: every device on the local network at a glance. Maker devices come
// from the discovery replies, other hosts from an echo sweep of the selected adapters' subnets;
// rows age out when they are no longer refreshed. The view keeps scanning while its window is
// closed.
// Threading: construct, open, close and destroy on the GUI thread. OnUdpDevice and
// AddOrUpdateDevice may be called from any thread (they post to the GUI thread); the sweep runs
// on threads of its own, stopped by EarlyClose and the destructor.

#include "comm/PingListEntry.h"
#include "netscan/AdapterTable.h"
#include "netscan/DeviceTable.h"
#include "tools/IpChanges.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QColor;
class QString;
class QTableWidgetItem;
class QPushButton;
class QTableWidget;

namespace comm {
class UDPThreadClass;
class UdpDiscovery;
} // namespace comm
namespace device {
class ProgressView;
}
namespace netscan {
class AddressTable;
class DiscoveryChangeSender;
class DiscoverySweep;
class IpChangeSender;
class HostProbes;
class Sleeper;
} // namespace netscan

namespace tools {

struct NetworkViewServices {
    netscan::HostProbes& probes;
    const netscan::AddressTable& addresses;
    netscan::Sleeper& sleeper;
    // Sends the notify message for the MAC on the discovery port.
    std::function<void(const std::string& mac, int port)> sendNotify;
    int manufacturerId = 0;
    std::function<bool()> isManufacturerMode;
    std::function<bool()> isLiteVersion;
    bool loopbackOnly = false;
    int sweepThreads = 256;
    // The main window's discovery, whose replies the view reads (none: records come only
    // through OnUdpDevice and AddOrUpdateDevice).
    comm::UdpDiscovery* discovery = nullptr;
    std::function<bool()> isManufacturerDebugMode = {};
    // The program's progress window, shown while an IP change runs (none: not shown).
    device::ProgressView* progress = nullptr;
    // Where IP change commands go (none: through the view's discovery reader).
    netscan::IpChangeSender* changeSender = nullptr;
    IpChangePrompts prompts = IpChangePrompts::MessageBoxes();
    IpChangeTimings ipChangeTimings = {};
    // A device took the address a change gave it (IpChangeServices::deviceMoved).
    std::function<void(const std::string& mac, const std::string& from, const std::string& to)> deviceMoved = {};
};

class UDPDeviceListC : public QDialog {
    Q_OBJECT

public:
    explicit UDPDeviceListC(NetworkViewServices services, QWidget* parent = nullptr);
    ~UDPDeviceListC() override;

    // Starts the view once: ports, adapter table, sweep.
    void Execute(int port1, int port2);
    void OpenView();
    // Closes the view only; the program and the scanning go on. Escape does the same.
    void CloseView();
    bool IsOpen() const { return open_; }
    // Stops the sweep; with noWait it does not wait for the loop to end.
    void EarlyClose(bool noWait);

    // A discovery reply (any thread).
    void OnUdpDevice(const comm::PingListEntry& entry);
    // One record into the table (any thread; the table changes on the GUI thread).
    void AddOrUpdateDevice(const netscan::NetDeviceRecord& record);
    // 0 maker device, 1 other host, 255 unknown address.
    std::uint8_t IsForeignDevice(const std::string& ip) const { return devices_.IsForeignDevice(ip); }
    // Makes the device of the row with this MAC signal itself.
    void NotifyDevice(const std::string& mac);
    // A note shown in the status column of the rows of an address; empty: none (GUI thread).
    void SetDeviceNote(const std::string& ip, const std::string& note);
    QString DeviceNote(const std::string& ip) const;

    // The IP changes: a double click on a row, the Auto and the Expert button.
    void BeginSingleIpChange(int row);
    void OnAutoButton();
    void OnExpertButton();
    // The maker devices with an invalid address, as the last refresh counted them (any thread).
    int InvalidAddressCount() const { return invalidCount_.load(); }
    // Whether the group buttons and the double click are offered: asked at every action, since
    // the user mode may change while the program runs.
    bool ChangesAllowed() const;
    IpChanges& Changes() const { return *ipChanges_; }

    const netscan::DeviceTable& Devices() const { return devices_; }
    const netscan::AdapterTable& Adapters() const { return adapters_; }
    QTableWidget* DeviceGrid() const { return deviceGrid_; }
    QTableWidget* AdapterGrid() const { return adapterGrid_; }
    // The view's reader of discovery replies (null without discovery or before Execute).
    comm::UDPThreadClass* UdpMember() const { return udp_.get(); }
    int Port1() const { return port1_; }
    int Port2() const { return port2_; }

protected:
    void reject() override { CloseView(); }
    void changeEvent(QEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildButtonBar();
    void ConfigureColumns();
    void FillAdapterTable();
    void StartUdpMember();
    void ScheduleRefresh();
    void RefreshTable();
    void CheckAddresses();
    // The Auto button marked while devices have invalid addresses.
    void ShowAutoButtonLook();
    void MarkAutoButton();
    void UnmarkAutoButton();
    void BuildIpChanges();
    std::vector<std::string> ReadAdapterList() const;
    void RenderDeviceTable();
    void RenderDeviceRow(int row, const netscan::DeviceRow& device);
    void RenderMakerCells(int row, const netscan::DeviceRow& device);
    QTableWidgetItem& Cell(int row, int column);
    void SetCellText(int row, int column, const QString& text, const QColor& background);
    void RenderAdapterTable();
    void OnAdapterSelected(int row, bool selected);
    void OnAdapterEditor(int row, int column, int value);
    void OnDeviceCellChanged(int row, int column);
    void PostToGui(std::function<void()> function);

    NetworkViewServices services_;
    std::map<std::string, QString> notes_; // by address
    netscan::DeviceTable devices_;
    netscan::AdapterTable adapters_;
    std::vector<std::string> adapterLines_; // the lines the adapter table was last filled from
    std::unique_ptr<netscan::DiscoverySweep> sweep_;
    std::unique_ptr<comm::UDPThreadClass> udp_;
    std::unique_ptr<netscan::DiscoveryChangeSender> udpSender_;
    std::unique_ptr<IpChanges> ipChanges_;
    std::atomic<int> invalidCount_{0};
    QTableWidget* deviceGrid_ = nullptr;
    QTableWidget* adapterGrid_ = nullptr;
    QCheckBox* includeNonNva_ = nullptr;
    QPushButton* autoButton_ = nullptr;
    QPushButton* expertButton_ = nullptr;
    int port1_ = 3001;
    int port2_ = 3001;
    bool open_ = false;
    bool rendering_ = false;
    bool refreshPending_ = false;
};

} // namespace tools
