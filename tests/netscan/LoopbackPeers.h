#pragma once

// Loopback peers for the probe and scan tests: simulated devices that answer the probe, and a
// silent peer that takes connections, never answers, and tells how many are still open. They
// listen on the fixed device port, so tests place them in this process's own loopback block
// (testsupport::LoopbackAddress), where no other test process listens.

#include "IOCP/IOCPPool.h"
#include "comm/ThreadExecutor.h"
#include "netscan/Sleeper.h"
#include "sim/ObjectSource.h"
#include "sim/ProbeIdentity.h"
#include "sim/Simulator.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Objects of one fixed list, whatever the device type.
class ListedObjects final : public sim::ObjectSource {
public:
    std::vector<sim::SimObject> ObjectsOf(int) const override { return objects; }
    std::vector<sim::SimObject> objects;
};

class SilentPeer {
public:
    SilentPeer(const std::string& address, int port);
    ~SilentPeer();
    bool IsListening() const { return listening_; }
    int Accepted() const { return accepted_; }
    int Open() const { return open_; }

private:
    void Run(std::stop_token stop);
    int listener_ = -1;
    bool listening_ = false;
    std::atomic<int> accepted_{0};
    std::atomic<int> open_{0};
    std::jthread thread_;
};

// Sleeps as the system does once released; until then every sleep waits, so that probes stay
// in the middle of their waits for as long as a test looks at them. A test releases it before
// anything waits for its probes.
class HeldSleeper final : public netscan::Sleeper {
public:
    void SleepMs(int ms) override;
    void Release();
    // The sleeps begun so far, held or not.
    int SleepsBegun() const { return begun_.load(); }

private:
    std::atomic<int> begun_{0};
    std::mutex lock_;
    std::condition_variable released_;
    bool free_ = false; // under lock_
    netscan::SystemSleeper real_;
};

// The shared parts of a probe test: IOCP pool, executor, and a simulator whose devices start
// without objects and get the ones a test gives them.
class LoopbackBench {
public:
    LoopbackBench();
    ~LoopbackBench();

    // A device on address:2000 answering the identity objects (none when identity is null).
    sim::SimDevice* AddDevice(const std::string& address, const sim::ProbeIdentity* identity);
    sim::SimDevice* AddDeviceWithObjects(const std::string& address, std::vector<sim::SimObject> objects);

    iocp::IOCPPool pool{2};
    comm::ThreadExecutor executor;

private:
    ListedObjects none_;
    sim::Simulator simulator_{none_};
};
