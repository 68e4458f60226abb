/*
 * Runs one background thread that alternates a scan pass with a pause until the stop flag is set.
 * A pass fetches the targets, sweeps them one after another, hands over the collected records in
 * one call and then triggers the ageing. Each target gets its own workers, which draw host indices
 * from a shared counter and append answers under a mutex local to that sweep. The stop flag is
 * also read between targets, hosts and pause steps, so a stop waits only for work already under
 * way.
 */
#include "netscan/DiscoverySweep.h"

#include "base/Log.h"
#include "netscan/HostProbes.h"
#include "netscan/NetscanConstants.h"
#include "netscan/Sleeper.h"
#include "platform/Ipv4Address.h"

#include <algorithm>
#include <mutex>

namespace netscan {

DiscoverySweep::DiscoverySweep(HostProbes& probes, Sleeper& sleeper, SweepFeeds feeds, SweepConfig config)
    : probes_(probes), sleeper_(sleeper), feeds_(std::move(feeds)), config_(config)
{
}

DiscoverySweep::~DiscoverySweep() { Stop(true); }

void DiscoverySweep::Start()
{
    // A loop ended by Stop(false) stays joinable, so a restart needs Stop(true) first.
    if (loop_.joinable())
        return;
    stop_ = false;
    threadDone_ = false;
    loop_ = std::thread([this] { ScanLoop(); });
}

void DiscoverySweep::Stop(bool wait)
{
    stop_ = true;
    if (wait && loop_.joinable())
        loop_.join();
}

void DiscoverySweep::ScanLoop()
{
    while (!stop_) {
        ScanPass();
        if (!PauseAfterPass())
            break;
    }
    threadDone_ = true;
}

bool DiscoverySweep::PauseAfterPass()
{
    for (int step = 0; step < kLoopPauseSteps; ++step) {
        sleeper_.SleepMs(kLoopPauseStepMs);
        if (stop_)
            return false;
    }
    return true;
}

std::vector<SweepTarget> DiscoverySweep::SweptTargets() const
{
    std::vector<SweepTarget> targets = feeds_.targets ? feeds_.targets() : std::vector<SweepTarget>{};
    if (config_.loopbackOnly)
        std::erase_if(targets, [](const SweepTarget& target) { return !target.prefix.starts_with("127."); });
    // Cut after the filter, so a loopback target listed behind others keeps its place.
    if (targets.size() > static_cast<std::size_t>(kSweptPrefixes))
        targets.resize(kSweptPrefixes);
    return targets;
}

void DiscoverySweep::ScanPass()
{
    const std::vector<SweepTarget> targets = SweptTargets();
    if (!targets.empty()) {
        std::vector<NetDeviceRecord> results;
        for (std::size_t i = 0; i < targets.size() && !stop_; ++i) {
            if (i > 0)
                sleeper_.SleepMs(kPauseBetweenPrefixesMs);
            std::vector<NetDeviceRecord> found = SweepSubnet(targets[i]);
            results.insert(results.end(), found.begin(), found.end());
        }
        // Called even when no host answered or a stop cut the pass short; without targets only the
        // ageing runs.
        if (feeds_.results)
            feeds_.results(std::move(results));
    }
    if (feeds_.age)
        feeds_.age();
}

std::vector<NetDeviceRecord> DiscoverySweep::SweepSubnet(const SweepTarget& target)
{
    std::vector<std::string> hosts = SubnetHosts(target);
    std::vector<NetDeviceRecord> results;
    std::mutex resultLock;
    std::atomic<std::size_t> next{0};
    const comm::EchoSource from{target.adapter, target.interfaceIndex};
    auto worker = [&] {
        for (std::size_t host = next++; host < hosts.size() && !stop_; host = next++)
            PingHost(hosts[host], from, results, resultLock);
    };
    // Declared after everything the workers capture by reference, so an exception still joins them
    // before those locals are destroyed.
    std::vector<std::jthread> workers;
    // 256 configured threads and 30 hosts give 30 workers. The inner max keeps the upper bound at
    // 1 for an empty host list, as std::clamp needs bounds in order.
    const int threads = std::clamp(config_.threads, 1, std::max(static_cast<int>(hosts.size()), 1));
    for (int i = 0; i < threads; ++i)
        workers.emplace_back(worker);
    workers.clear(); // joins: every echo of this target has finished
    std::sort(results.begin(), results.end(), [](const NetDeviceRecord& a, const NetDeviceRecord& b) {
        return a.Ip.size() != b.Ip.size() ? a.Ip.size() < b.Ip.size() : a.Ip < b.Ip;
    });
    return results;
}

void DiscoverySweep::PingHost(const std::string& address, const comm::EchoSource& from,
                              std::vector<NetDeviceRecord>& results, std::mutex& lock)
{
    const int time = probes_.Ping(address, from);
    if (time < 0)
        return;
    NetDeviceRecord record;
    record.Ip = address;
    record.Mac = probes_.MacOf(address);
    record.Name = probes_.NameOf(address);
    record.Device = kOtherDevice;
    record.Time = time;
    // Locked only after the lookups, so a slow one does not hold up the other workers.
    std::lock_guard guard(lock);
    results.push_back(std::move(record));
}

std::vector<std::string> SubnetHosts(const SweepTarget& target)
{
    std::vector<std::string> hosts;
    const auto base = platform::ParseIpv4(target.prefix + "0");
    if (!base)
        return hosts;
    const std::uint32_t network = target.adapter & target.mask;
    const std::uint32_t broadcast = network | ~target.mask;
    for (std::uint32_t host = 1; host <= kLastSweptHost; ++host) {
        const std::uint32_t address = *base | host;
        // Outside the subnet an echo would leave through another interface (or a gateway).
        if ((address & target.mask) != network || address == network || address == broadcast)
            continue;
        hosts.push_back(platform::FormatIpv4(address));
    }
    return hosts;
}

} // namespace netscan
