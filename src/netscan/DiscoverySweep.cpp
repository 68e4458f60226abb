#include "netscan/DiscoverySweep.h"

#include "base/Log.h"
#include "netscan/HostProbes.h"
#include "netscan/NetscanConstants.h"
#include "netscan/Sleeper.h"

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

std::vector<std::string> DiscoverySweep::SweptPrefixes() const
{
    std::vector<std::string> prefixes = feeds_.prefixes ? feeds_.prefixes() : std::vector<std::string>{};
    if (config_.loopbackOnly)
        std::erase_if(prefixes, [](const std::string& prefix) { return !prefix.starts_with("127."); });
    if (prefixes.size() > static_cast<std::size_t>(kSweptPrefixes))
        prefixes.resize(kSweptPrefixes);
    return prefixes;
}

void DiscoverySweep::ScanPass()
{
    const std::vector<std::string> prefixes = SweptPrefixes();
    if (!prefixes.empty()) {
        std::vector<NetDeviceRecord> results;
        for (std::size_t i = 0; i < prefixes.size() && !stop_; ++i) {
            if (i > 0)
                sleeper_.SleepMs(kPauseBetweenPrefixesMs);
            std::vector<NetDeviceRecord> found = SweepPrefix(prefixes[i]);
            results.insert(results.end(), found.begin(), found.end());
        }
        if (feeds_.results)
            feeds_.results(std::move(results));
    }
    if (feeds_.age)
        feeds_.age();
}

std::vector<NetDeviceRecord> DiscoverySweep::SweepPrefix(const std::string& prefix)
{
    std::vector<NetDeviceRecord> results;
    std::mutex resultLock;
    std::atomic<int> next{1};
    const int lastHost = 254;
    auto worker = [&] {
        for (int host = next++; host <= lastHost && !stop_; host = next++)
            PingHost(prefix + std::to_string(host), results, resultLock);
    };
    std::vector<std::jthread> workers;
    const int threads = std::clamp(config_.threads, 1, lastHost);
    for (int i = 0; i < threads; ++i)
        workers.emplace_back(worker);
    workers.clear(); // joins: every echo of this prefix has finished
    std::sort(results.begin(), results.end(), [](const NetDeviceRecord& a, const NetDeviceRecord& b) {
        return a.Ip.size() != b.Ip.size() ? a.Ip.size() < b.Ip.size() : a.Ip < b.Ip;
    });
    return results;
}

void DiscoverySweep::PingHost(const std::string& address, std::vector<NetDeviceRecord>& results,
                              std::mutex& lock)
{
    const int time = probes_.Ping(address);
    if (time < 0)
        return;
    NetDeviceRecord record;
    record.Ip = address;
    record.Mac = probes_.MacOf(address);
    record.Name = probes_.NameOf(address);
    record.Device = kOtherDevice;
    record.Time = time;
    std::lock_guard guard(lock);
    results.push_back(std::move(record));
}

} // namespace netscan
