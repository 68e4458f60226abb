#pragma once

// Fakes of the main window for the device handler tests: a GUI thread that is the test's own
// thread (posted functions run when the test lets them), a main window recording what the
// handler asks of it, and a recording tile.

#include "IOCP/IOCPPool.h"
#include "device/DeviceDialogs.h"
#include "device/DeviceListView.h"
#include "device/HandlerHost.h"
#include "device/HandlerServices.h"
#include "device/NetworkTreeView.h"
#include "device/RackDesignerLink.h"
#include "device/GuiExecutor.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace fakes {

// The thread that builds it is the GUI thread; posted functions run in RunDue / RunUntil.
class QueueGui final : public device::GuiExecutor {
public:
    QueueGui() : gui_(std::this_thread::get_id()) {}

    void Post(int delayMs, std::function<void()> function) override;
    bool IsGuiThread() const override { return std::this_thread::get_id() == gui_; }

    // Runs every function due now, in order; returns how many ran.
    int RunDue();
    // Runs due functions until done() holds or timeoutMs passed; returns done().
    bool RunUntil(const std::function<bool()>& done, int timeoutMs);
    // Runs due functions for ms.
    void RunFor(int ms);
    // Runs the posted function due first, whether its time has come or not: a test steps the
    // handler's timers one by one and counts the steps, whatever the machine's pace. False when
    // nothing waits.
    bool RunNext();
    // The functions posted and not yet run.
    int Waiting();

private:
    struct Item {
        std::chrono::steady_clock::time_point due;
        uint64_t order;
        std::function<void()> function;
    };

    std::thread::id gui_;
    std::mutex lock_;
    std::condition_variable posted_;
    std::vector<Item> items_;
    uint64_t nextOrder_ = 0;
};

class FakeTile final : public device::DeviceTileView {
public:
    void SetIcon(const std::string& icon) override { this->icon = icon; }
    void Refresh() override { ++refreshes; }
    void SetSelected(bool on) override { selected = on; }

    std::string icon;
    int refreshes = 0;
    bool selected = false;
};

// Stands in for every part of the application shell that a handler talks to.
class FakeApp final : public device::HandlerHost,
                      public device::DeviceListView,
                      public device::NetworkTreeView,
                      public device::DeviceDialogs,
                      public device::RackDesignerLink {
public:
    explicit FakeApp(int ioThreads = 0) : pool(ioThreads) {}

    device::HandlerServices Services() { return {*this, *this, *this, *this, *this}; }

    device::GuiExecutor& GetGuiExecutor() override { return gui; }
    iocp::IOCPPool& GetIOCPPool() override { return pool; }
    bool IsDebugMode() const override { return debugMode; }
    bool IsManufacturerMode() const override { return manufacturerMode; }
    int GetMaxRetries() const override { return maxRetries; }
    bool IsClosing() const override { return closing; }
    bool IsShown() const override { return shown; }
    void RemoveDeviceListEntry(int devid) override { removedListEntries.push_back(devid); }
    void SetDeviceListName(int devid, const std::string& name) override { listNames[devid] = name; }
    void RefreshDeviceList() override {}
    void RemovePerDeviceEntries(int devid) override { removedPerDevice.push_back(devid); }
    int FindTreeRow(int devid) const override;
    bool IsValidTreeRow(int row) const override { return row >= 0 && row < treeRows; }
    void SetTreeRowHighlight(int row, bool on) override { highlighted[row] = on; }
    void RemoveTreeRow(int row) override { removedRows.push_back(row); }
    void RefreshTree() override {}
    void EditDevice(int devid) override { edited.push_back(devid); }
    void SpeakerManagerFill(int devid, int channel) override { speakerManager.push_back({devid, channel}); }
    std::unique_ptr<device::DeviceTileView> CreateDeviceTile(device::CDeviceHandler&) override;
    bool IsPlacedInRack(int devid) const override { return placed.count(devid) != 0; }
    void SyncWithDevices(const std::set<int>& devids) override { synced.push_back(devids); }
    void UpdateCtrlDevice(int oldDevid, int newDevid) override { designerMoves.push_back({oldDevid, newDevid}); }
    std::vector<int> GetDesignerDeviceValues(int) const override { return designerValues; }

    QueueGui gui;
    iocp::IOCPPool pool;
    bool debugMode = false;
    bool manufacturerMode = false;
    int maxRetries = 3;
    bool closing = false;
    bool shown = true;
    int treeRows = 4;
    std::map<int, int> rowOfDevice;
    std::map<int, bool> highlighted;
    std::vector<int> removedListEntries;
    std::vector<int> removedPerDevice;
    std::vector<int> removedRows;
    std::vector<int> edited;
    std::vector<std::pair<int, int>> speakerManager;
    std::map<int, std::string> listNames;
    std::set<int> placed;
    std::vector<std::set<int>> synced;
    std::vector<std::pair<int, int>> designerMoves;
    std::vector<int> designerValues;
    FakeTile* lastTile = nullptr;
};

} // namespace fakes
