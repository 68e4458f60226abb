#pragma once

// The network view's background loop: sweeps the subnets of the selected adapters with echo
// requests and hands what answered to the view, then lets the view age its rows; pass after pass
// until stopped.
// Threading: Start, Stop and the destructor on the owner's thread; the loop runs on its own
// thread and each sweep on up to `threads` workers; the feed functions are called on the loop
// thread (post from there to the view's thread).

#include "comm/IcmpPing.h"
#include "netscan/NetDeviceRecord.h"
#include "netscan/SweepTarget.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netscan {

class HostProbes;
class Sleeper;

struct SweepConfig {
    int threads = 256;
    // Only prefixes of 127.0.0.0/8 are swept: nothing leaves the loopback interface.
    bool loopbackOnly = false;
};

struct SweepFeeds {
    std::function<std::vector<SweepTarget>()> targets; // of the selected adapters
    std::function<void(std::vector<NetDeviceRecord>)> results;
    std::function<void()> age;
};

class DiscoverySweep {
public:
    DiscoverySweep(HostProbes& probes, Sleeper& sleeper, SweepFeeds feeds, SweepConfig config = {});
    ~DiscoverySweep();
    DiscoverySweep(const DiscoverySweep&) = delete;
    DiscoverySweep& operator=(const DiscoverySweep&) = delete;

    void Start();
    // Clears the run flag; with wait, joins the loop (it ends within one pause step).
    void Stop(bool wait);
    bool IsRunning() const { return loop_.joinable() && !threadDone_; }
    bool IsDone() const { return threadDone_; }

    // One pass: sweeps at most two prefixes, posts the results (when there was a prefix), then
    // the ageing.
    void ScanPass();
    // The records of the hosts of one target that answered.
    std::vector<NetDeviceRecord> SweepSubnet(const SweepTarget& target);

private:
    void ScanLoop();
    bool PauseAfterPass();
    std::vector<SweepTarget> SweptTargets() const;
    void PingHost(const std::string& address, const comm::EchoSource& from, std::vector<NetDeviceRecord>& results,
                  std::mutex& lock);

    HostProbes& probes_;
    Sleeper& sleeper_;
    SweepFeeds feeds_;
    SweepConfig config_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> threadDone_{false};
    std::thread loop_;
};

// The addresses a target sweeps, in host order.
std::vector<std::string> SubnetHosts(const SweepTarget& target);

} // namespace netscan
