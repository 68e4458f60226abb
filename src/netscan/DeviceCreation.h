#pragma once

// Adds the devices a scan found to the system, one by one on the GUI thread, while a progress
// window shows how far it got; then deletes the scan's probes (a probe whose connection was taken
// over by its new device handler holds none any more).
// Threading: Start on the GUI thread; the worker runs on the job queue and hands every add and
// progress step to the GUI thread, waiting for each; once the GUI thread shuts down it stops
// adding. The pending counter is atomic.

#include "base/LongWait.h"
#include "netscan/ScanRun.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace comm {
class JobQueue;
}
namespace device {
class GuiExecutor;
}

namespace netscan {

class Sleeper;

// What became of a device found on the network that the system was asked to add.
enum class AddOutcome {
    Added,
    AlreadyInUse,        // a device of the system uses its connection
    ForeignManufacturer, // another manufacturer's device
    NotAddable,          // its product is marked not to be added from the network
    NotSupported,        // its type has no model handler
    NoDescription,       // its type has no description
};

// Implemented by the main window: adds one device found on the network. Called on the GUI thread.
class PhysicalDeviceAdder {
public:
    virtual ~PhysicalDeviceAdder() = default;
    // probes holds the open connections of the scan that found the device: when the new device
    // is created, its handler takes over the probe keyed by the record's connection text
    // (ComClass::PickConnection) and is told that it is connected.
    virtual AddOutcome AddPhysicalDevice(const device::DeviceInfo& info, ProbeMap& probes) = 0;
    // Whether a found device is of a type the program can drive (the scan marks the others).
    virtual bool CanAddFound(const device::DeviceInfo& /*info*/) const { return true; }
};

// "SIM-7 (NV-X, type 4101)": a found device as the report of devices not added names it.
std::string FoundDeviceText(const device::DeviceInfo& info);

// The progress window "Scan Network" of device creation. Called on the GUI thread.
class CreationProgress {
public:
    virtual ~CreationProgress() = default;
    // Opens the window with the scan's counts; the main window ignores mouse input until
    // SetMainInputBlocked(false).
    virtual void Open(int scanned, int found) = 0;
    virtual void SetTotal(int total) = 0;
    virtual void Step(const std::string& text) = 0;
    virtual void Done(bool close) = 0;
    virtual void SetMainInputBlocked(bool blocked) = 0;
    // Tells the user which found devices were not added because the program cannot drive their
    // type (one text per device, FoundDeviceText).
    virtual void ReportNotAdded(const std::vector<std::string>& devices) = 0;
};

struct CreationOptions {
    std::string workerLogText = "Sonvard3::CreateDeviceThread";
    bool informSameName = false;
    bool informUpdate = false;
};

class DeviceCreation {
public:
    DeviceCreation(PhysicalDeviceAdder& adder, CreationProgress& progress, device::GuiExecutor& gui, Sleeper& sleeper);
    ~DeviceCreation();
    DeviceCreation(const DeviceCreation&) = delete;
    DeviceCreation& operator=(const DeviceCreation&) = delete;

    // The starter: opens the progress window and queues the worker with the results.
    // askForUpdates is posted to the GUI thread at the end when either inform option is on.
    void Start(ScanResults results, CreationOptions options, comm::JobQueue& queue,
               std::function<void()> askForUpdates);
    // The worker: adds every found device, waits for the adds, deletes the probes. When the GUI
    // thread shuts down meanwhile, the devices not yet added are left out.
    void Run(ScanResults& results, const CreationOptions& options, const std::function<void()>& askForUpdates);

    int Pending() const { return pending_; }
    int LastSeen() const { return lastSeen_; }

private:
    // False when the GUI thread refused the call (the program closes). refused gets the devices
    // whose type the program cannot drive.
    bool AddAll(ScanResults& results, std::vector<std::string>& refused);
    void WaitForAdds();

    PhysicalDeviceAdder& adder_;
    CreationProgress& progress_;
    device::GuiExecutor& gui_;
    Sleeper& sleeper_;
    std::atomic<int> pending_{0};
    std::atomic<int> lastSeen_{-1};
    // Workers queued or running: each refers to this object.
    base::ActivityCount workers_;
};

} // namespace netscan
