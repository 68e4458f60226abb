#pragma once

// Merging a planned (virtual) system into the real devices found on the network: each real
// device is paired with the planned device that stands for it, by serial number, then by
// network address, then by name, always of the same type, and the real device's handler takes
// the planned device over (its settings, name, groups and rack place). Every real device that is
// not merged is named in the result with the reason.
// Threading: the caller's thread, which must be allowed to call the handlers' merge (it blocks
// while a device loads its preset).

#include "base/UserText.h"
#include "device/DeviceInfo.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace sysfile {

class SystemDevices;

struct MergeFailure {
    int devid = -1;        // the real device
    std::string name;      // its user name
    base::UserText reason;
};

struct MergeResult {
    int merged = 0;
    int notMerged = 0;
    std::vector<std::pair<int, int>> pairs; // (planned devid, real devid) of every merge
    std::vector<MergeFailure> failures;

    // "MERGE RESULT: merged=M not merged=N" (the log's words).
    std::string Text() const;
    // The same for the user.
    base::UserText Message() const;
};

// What a merge run shows while it goes.
class MergeProgress {
public:
    virtual ~MergeProgress() = default;
    // The run starts with total real devices.
    virtual void StartMerge(int total) = 0;
    virtual void ShowMergeStep(const base::UserText& text) = 0;
};

// The physical devices without a rack tile (physical true), or the virtual devices with one.
std::vector<device::DeviceInfo> CollectDevices(SystemDevices& devices, bool physical);

class DeviceMerger {
public:
    explicit DeviceMerger(SystemDevices& devices, MergeProgress* progress = nullptr)
        : devices(devices), progress(progress)
    {
    }

    // Once cancel turns true, the real devices not yet tried are left unmerged (named in the
    // result); the device being merged is finished first.
    void SetCancel(const std::atomic<bool>* cancel) { this->cancel = cancel; }

    // Merges the planned records into the real ones, each planned record at most once.
    MergeResult MergeDeviceLists(std::vector<device::DeviceInfo> planned, const std::vector<device::DeviceInfo>& real);
    // The same over the devices of the program: planned ones placed in the rack, real ones not.
    MergeResult MergeVirtualSystemWithNetwork();

    // Pairs one real device with a planned record and merges them: the index of the merged
    // record, or -1 (then the reason is added to result).
    int FindDeviceAndMerge(const device::DeviceInfo& real, const std::vector<device::DeviceInfo>& planned,
                           MergeResult& result);

private:
    enum class Pass { Serial, Address, Name };

    int FindCandidate(const device::DeviceInfo& real, const std::vector<device::DeviceInfo>& planned, Pass pass) const;
    bool IsNameUnique(const device::DeviceInfo& real, const std::vector<device::DeviceInfo>& planned) const;
    int Merge(const device::DeviceInfo& real, const device::DeviceInfo& plan, MergeResult& result);
    void Fail(const device::DeviceInfo& real, base::UserText reason, MergeResult& result) const;
    void Step(const base::UserText& text) const;

    SystemDevices& devices;
    MergeProgress* progress;
    const std::atomic<bool>* cancel = nullptr;
    std::vector<device::DeviceInfo> realInRun;
};

} // namespace sysfile
