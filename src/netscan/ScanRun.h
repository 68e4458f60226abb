#pragma once

// One scan: probes a list of IPv4 addresses in parallel, one probe per address, keeps every
// probe with its open connection, and collects the devices that answered. Each scan dialog owns
// one; device creation takes its results over.
// Threading: StartScan, CloseProbes, TakeResults and the destructor on the dialog's thread; the
// scan job runs on the job queue's worker and its probes on the run's own threads. Addresses,
// probes and found devices are guarded by their locks; CloseProbes and TakeResults wait for a
// running scan job.

#include "device/DeviceInfo.h"
#include "netscan/NetscanConstants.h"
#include "netscan/ProbeMap.h"

#include <atomic>
#include <condition_variable>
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
    // The scan job: probes every address and completes. Public for callers that run it themselves.
    void RunScanJob();

    // Kills every probe's connection, deletes the probes and empties the found list.
    void CloseProbes();
    // Hands the addresses, probes and found devices over; the run is left empty.
    ScanResults TakeResults();
    // Empties the lists, closing and deleting the probes.
    void Clear();

    std::vector<device::DeviceInfo> Found() const;
    std::vector<std::string> Addresses() const;
    std::vector<std::string> ProbeKeys() const;
    std::size_t ProbeCount() const;
    bool IsScanning() const { return jobsPending_ > 0; }

private:
    void ConnectDevice(const std::string& address, int timeoutMs);
    void ReportIdentity(const std::string& address, const device::DeviceInfo& info) const;
    void AddFoundDevice(const device::DeviceInfo& info);
    void ProbeAll(const std::vector<std::string>& addresses);
    void CloseProbesLocked();
    void JobFinished();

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
    std::atomic<bool> stopping_{false};
    std::mutex jobsLock_;
    std::condition_variable jobsChanged_;
    std::atomic<int> jobsPending_{0};
};

} // namespace netscan
