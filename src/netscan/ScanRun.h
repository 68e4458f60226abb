#pragma once

// One scan: probes a list of IPv4 addresses in parallel, one probe per address, keeps every
// probe with its open connection, and collects the devices that answered. Each scan dialog owns
// one; device creation takes its results over.
// Threading: StartScan, CloseProbes, Clear, TakeResults and the destructor on the dialog's
// thread; the scan job runs on the job queue's worker and its probes on the run's own threads.
// Addresses, probes and found devices are guarded by their locks. CloseProbes, Clear,
// TakeResults and the destructor stop a running scan (its probes end within a poll step) before
// they wait for its job. A queued job of a run that is gone does nothing.

#include "device/DeviceInfo.h"
#include "netscan/NetscanConstants.h"
#include "netscan/ProbeMap.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace iocp {
class IOCPPool;
}
namespace comm {
class Executor;
class JobQueue;
} // namespace comm

namespace netscan {

class ScanView;
class Sleeper;

struct ScanRunConfig {
    std::string logPrefix = "ScanDialog2C::ConnectDevice:"; // of the dialog's log lines
    int parallelProbes = kParallelProbes;
    int probeTimeoutMs = kScanProbeTimeoutMs;
    int port = kDevicePort;
    int endPauseMs = kScanEndPauseMs;
    int manufacturerId = 0;
    bool debugMode = false;
    // Addresses outside 127.0.0.0/8 are not probed.
    bool loopbackOnly = false;
};

// What device creation takes over from a finished scan.
struct ScanResults {
    std::vector<std::string> Addresses;
    ProbeMap Probes;
    std::vector<device::DeviceInfo> Found;
};

struct ScanServices {
    iocp::IOCPPool& pool;
    comm::Executor& executor; // finishes the probes' closes
    comm::JobQueue& jobQueue;
    Sleeper& sleeper;
};

class ScanRun {
public:
    ScanRun(ScanServices services, ScanView& view, ScanRunConfig config);
    ~ScanRun();
    ScanRun(const ScanRun&) = delete;
    ScanRun& operator=(const ScanRun&) = delete;

    void SetConfig(const ScanRunConfig& config);

    // Replaces the address list and queues the scan job; returns at once.
    void StartScan(std::vector<std::string> addresses);

    // Stops the scans started so far (queued ones do not run), kills every probe's connection,
    // deletes the probes and empties the found list.
    void CloseProbes();
    // Stops a running scan and hands the addresses, probes and found devices over; the run is
    // left empty.
    ScanResults TakeResults();
    // Stops, and empties the lists, closing and deleting the probes.
    void Clear();

    std::vector<device::DeviceInfo> Found() const;
    std::vector<std::string> Addresses() const;
    std::vector<std::string> ProbeKeys() const;
    std::size_t ProbeCount() const;

private:
    // What the queued scan jobs reach the run by; cleared when the run goes.
    struct JobGate {
        std::mutex lock; // held while a job runs
        ScanRun* run = nullptr;
    };

    // The scan job: probes every address and completes, unless its scan was stopped.
    void RunScanJob(std::uint64_t ticket);
    // Stops the scans started so far: queued ones do not run, probes end their scan.
    void StopScans();
    bool IsStopped(std::uint64_t ticket) const { return ticket <= stoppedTicket_; }
    void PauseUnlessStopped(int ms, std::uint64_t ticket);
    void ConnectDevice(const std::string& address, int timeoutMs, std::uint64_t ticket);
    void ReportIdentity(const std::string& address, const device::DeviceInfo& info) const;
    void AddFoundDevice(const device::DeviceInfo& info);
    void ProbeAll(const std::vector<std::string>& addresses, std::uint64_t ticket);
    void CloseProbesLocked();

    ScanServices services_;
    ScanView& view_;
    ScanRunConfig config_;            // under stateLock_
    mutable std::mutex runLock_;      // held by the scan job, CloseProbes and TakeResults
    mutable std::mutex stateLock_;    // addresses and config
    std::vector<std::string> addresses_;
    mutable std::mutex probeLock_;
    ProbeMap probes_;
    mutable std::mutex foundLock_;
    std::vector<device::DeviceInfo> found_;
    std::atomic<int> scanDone_{0};
    std::atomic<int> scanTotal_{0};
    std::atomic<std::uint64_t> lastTicket_{0};    // of the last StartScan
    std::atomic<std::uint64_t> stoppedTicket_{0}; // scans up to this one are stopped
    std::shared_ptr<JobGate> gate_;
};

} // namespace netscan
