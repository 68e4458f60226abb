/*
 * Runs a scan as a queued job: StartScan draws a ticket and queues RunScanJob, which spreads the
 * addresses over threads through ProbeAll and ConnectDevice and reports to the view. A stop is one
 * number, the highest stopped ticket, which the job and its threads compare with their own between
 * steps. Probes and found devices are removed only under runLock_, which the job holds from start
 * to end, so no probe disappears under a thread that uses it.
 */
#include "netscan/ScanRun.h"

#include "base/Log.h"
#include "comm/ComClass.h"
#include "comm/JobQueue.h"
#include "netscan/ScanC.h"
#include "netscan/ScanView.h"
#include "netscan/Sleeper.h"

#include <algorithm>
#include <thread>

namespace netscan {

namespace {

// Runs fn(index) for 0..count-1 on `threads` threads, in index order as threads come free.
template <typename Fn>
void RunOnThreads(std::size_t count, int threads, const Fn& fn)
{
    std::atomic<std::size_t> next{0};
    // Declared after next, so the threads are joined before the counter they share goes; the
    // function returns only when every index is done.
    std::vector<std::jthread> workers;
    // At least one thread even for 0 or less, but no more than there are items: 3 items on 16
    // threads start 3.
    const std::size_t wanted = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(threads, 1)));
    for (std::size_t i = 0; i < wanted; ++i)
        workers.emplace_back([&] {
            for (std::size_t index = next++; index < count; index = next++)
                fn(index);
        });
}

} // namespace

ScanRun::ScanRun(ScanServices services, ScanView& view, ScanRunConfig config)
    : services_(services), view_(view), config_(std::move(config)), gate_(std::make_shared<JobGate>())
{
    gate_->run = this;
}

ScanRun::~ScanRun()
{
    StopScans();
    {
        // Waits for a running job, which its stopped probes end soon; queued ones find no run.
        std::lock_guard gate(gate_->lock);
        gate_->run = nullptr;
    }
    std::lock_guard run(runLock_);
    CloseProbesLocked();
}

void ScanRun::SetConfig(const ScanRunConfig& config)
{
    std::lock_guard guard(stateLock_);
    config_ = config;
}

void ScanRun::StartScan(std::vector<std::string> addresses)
{
    {
        std::lock_guard guard(stateLock_);
        addresses_ = std::move(addresses);
    }
    const std::uint64_t ticket = ++lastTicket_;
    // The job holds the gate, not the run, since it may still be queued when the run is deleted.
    services_.jobQueue.Do([gate = gate_, ticket] {
        std::lock_guard lock(gate->lock);
        if (ScanRun* run = gate->run)
            run->RunScanJob(ticket);
    });
}

void ScanRun::StopScans()
{
    // Set before the probes are walked: ConnectDevice tests it under probeLock_, so a new probe is
    // either in the map by then or stops itself. After tickets 1 to 3 this stops all three, and a
    // later scan 4 runs.
    stoppedTicket_ = lastTicket_.load();
    std::lock_guard guard(probeLock_);
    probes_.ForEach([](ScanC& probe) { probe.Stop(); });
}

void ScanRun::RunScanJob(std::uint64_t ticket)
{
    // Locks nest in one order: the gate's, runLock_, then one of the others at a time.
    std::lock_guard run(runLock_);
    if (IsStopped(ticket))
        return;
    view_.SetScanning(true);
    ScanRunConfig config;
    std::vector<std::string> addresses;
    {
        std::lock_guard guard(stateLock_);
        config = config_;
        addresses = addresses_;
    }
    SV_LOG(base::LogDebug, "MAXScanCount=", config.parallelProbes);
    // Probes of an earlier run that nobody closed are closed and deleted here, not dropped.
    CloseProbesLocked();
    scanDone_ = 0;
    scanTotal_ = static_cast<int>(addresses.size());
    view_.ShowProgress(0, scanTotal_);
    ProbeAll(addresses, ticket);
    PauseUnlessStopped(config.endPauseMs, ticket);
    if (IsStopped(ticket)) {
        view_.SetScanning(false);
        SV_LOG(base::LogDebug, config.logPrefix, " scan stopped");
        return;
    }
    // Addresses skipped as duplicates are not counted, so the progress is filled up here: 10
    // addresses with one duplicate reach 9, then 10.
    scanDone_ = scanTotal_.load();
    view_.ShowProgress(scanTotal_, scanTotal_);
    view_.SetScanning(false);
    view_.ScanCompleted(static_cast<int>(Found().size()));
}

void ScanRun::PauseUnlessStopped(int ms, std::uint64_t ticket)
{
    // Sleeps in poll steps, so a stop is noticed within one; the last step is cut to what is left,
    // and 0 or less does not sleep.
    for (int left = ms; left > 0 && !IsStopped(ticket); left -= kProbePollMs)
        services_.sleeper.SleepMs(std::min(left, kProbePollMs));
}

void ScanRun::ProbeAll(const std::vector<std::string>& addresses, std::uint64_t ticket)
{
    int threads = 0;
    int timeoutMs = 0;
    {
        std::lock_guard guard(stateLock_);
        threads = config_.parallelProbes;
        timeoutMs = config_.probeTimeoutMs;
    }
    RunOnThreads(addresses.size(), threads, [&](std::size_t index) {
        if (!IsStopped(ticket))
            ConnectDevice(addresses[index], timeoutMs, ticket);
    });
}

void ScanRun::ConnectDevice(const std::string& address, int timeoutMs, std::uint64_t ticket)
{
    // Read anew for each address, so a SetConfig during a scan reaches the addresses still to
    // come, except for the thread count and timeout fixed in ProbeAll.
    ScanRunConfig config;
    {
        std::lock_guard guard(stateLock_);
        config = config_;
    }
    // Used after probeLock_ is released: the map owns the probe, and nothing takes it out while
    // the job holds runLock_.
    ScanC* probe = nullptr;
    {
        std::lock_guard guard(probeLock_);
        const std::string key = ConnectionTextOf(address);
        if (probes_.Contains(key)) {
            SV_LOG(base::LogWarning, "Sonvard3::ConnectDevice: ERRORD ", address, " already scanned");
            return;
        }
        auto made = std::make_unique<ScanC>(services_.pool, services_.executor, services_.sleeper,
                                            config.loopbackOnly);
        probe = made.get();
        // A stop that came before this probe was listed reaches it here.
        if (IsStopped(ticket))
            probe->Stop();
        probes_.Add(key, std::move(made));
    }
    device::DeviceInfo info;
    // A value ReportIdentity passes over, so an address whose scan sets no Kennung gives no
    // warning.
    info.Kennung = -2;
    const int result = probe->Scan(address, config.port, info, timeoutMs);
    if (!config.debugMode)
        ReportIdentity(address, info);
    const int done = ++scanDone_;
    view_.ShowProgress(done, scanTotal_);
    if (result == ScanFound)
        AddFoundDevice(info);
    else
        SV_LOG(base::LogDebug, config.logPrefix, " IP=", address, " error=", result);
}

void ScanRun::ReportIdentity(const std::string& address, const device::DeviceInfo& info) const
{
    ScanRunConfig config;
    {
        std::lock_guard guard(stateLock_);
        config = config_;
    }
    if (info.Kennung == -1)
        SV_LOG(base::LogWarning, config.logPrefix, "  IP=", address, "  ERROR No ID");
    else if (info.Kennung >= 1 && info.Kennung != config.manufacturerId)
        SV_LOG(base::LogWarning, config.logPrefix, "  IP=", address,
               "  ERROR Unmatching ID! Manufacturer ID: ", config.manufacturerId,
               ", Device ID: ", info.Kennung);
}

void ScanRun::AddFoundDevice(const device::DeviceInfo& info)
{
    // The view is called under the lock, so the counts reach it in rising order; calling Found()
    // from there would deadlock.
    std::lock_guard guard(foundLock_);
    found_.push_back(info);
    view_.ShowFoundDevice(info, static_cast<int>(found_.size()));
}

void ScanRun::CloseProbes()
{
    StopScans();
    std::lock_guard run(runLock_);
    CloseProbesLocked();
}

// The caller holds runLock_. The probes leave the map first, so the disconnects run without
// probeLock_ and the getters are not held up.
void ScanRun::CloseProbesLocked()
{
    std::vector<std::unique_ptr<ScanC>> probes;
    {
        std::lock_guard guard(probeLock_);
        probes = probes_.TakeAll();
    }
    if (!probes.empty()) {
        RunOnThreads(probes.size(), kCloseThreads,
                     [&](std::size_t index) { probes[index]->ComLink().Disconnect(true); });
        services_.sleeper.SleepMs(kCloseSettleMs);
    }
    probes.clear();
    std::lock_guard guard(foundLock_);
    found_.clear();
}

ScanResults ScanRun::TakeResults()
{
    StopScans(); // what a running scan has found so far
    std::lock_guard run(runLock_);
    ScanResults results;
    {
        std::lock_guard guard(stateLock_);
        results.Addresses = std::move(addresses_);
        // A moved-from vector may hold anything, so it is emptied explicitly; the same goes for
        // the map and the found list.
        addresses_.clear();
    }
    {
        std::lock_guard guard(probeLock_);
        results.Probes = std::move(probes_);
        probes_ = ProbeMap();
    }
    std::lock_guard guard(foundLock_);
    results.Found = std::move(found_);
    found_.clear();
    return results;
}

void ScanRun::Clear()
{
    StopScans();
    std::lock_guard run(runLock_);
    CloseProbesLocked();
    std::lock_guard guard(stateLock_);
    addresses_.clear();
}

std::vector<device::DeviceInfo> ScanRun::Found() const
{
    std::lock_guard guard(foundLock_);
    return found_;
}

std::vector<std::string> ScanRun::Addresses() const
{
    std::lock_guard guard(stateLock_);
    return addresses_;
}

std::vector<std::string> ScanRun::ProbeKeys() const
{
    std::lock_guard guard(probeLock_);
    return probes_.Keys();
}

std::size_t ScanRun::ProbeCount() const
{
    std::lock_guard guard(probeLock_);
    return probes_.Size();
}

} // namespace netscan
