#pragma once

// Sends devices their new addresses and learns which took them: a change counts as confirmed
// when the device answers discovery from its new address within the wait. The run sends every
// change of a group at once and waits for them together, asking the devices to answer once a
// second while some have not. A change that was not confirmed within the wait is still confirmed
// by the device's first later answer from its new address.
// Threading: Start, Stop and the destructor on the owner's thread; the run works on its own
// thread and calls its feeds there. OnReply may be called from any thread (the discovery
// receive thread).

#include "netscan/NetscanConstants.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace netscan {

class DeviceTable;
class Sleeper;

// The discovery commands a run sends. Thread-safe.
class IpChangeSender {
public:
    virtual ~IpChangeSender() = default;
    // The change-of-address command for the MAC through the sender of the discovery port; false
    // when nothing was sent.
    virtual bool SendChangeIp(const std::array<int, 4>& address, const std::string& mac, int port) = 0;
    // The discovery requests, which every device answers.
    virtual void AskForReplies() = 0;
};

struct IpChangeOrder {
    std::string mac;
    std::string address; // empty: the plan had no address for the device
};

enum class IpChangeOutcome {
    Confirmed,     // the device answered from its new address
    NotConfirmed,  // sent, but no answer from the new address within the wait
    ConfirmedLate, // reported not confirmed, then the device answered from its new address
    NotSent,      // the device left the table, or its port is no discovery port
    NoAddress,    // the plan had no address for it
};

struct IpChangeResult {
    std::string mac;
    std::string address;
    IpChangeOutcome outcome = IpChangeOutcome::NotSent;
    std::string from; // the address the device had when it was sent the change; empty: not sent
};

struct IpChangeFeeds {
    // Devices confirmed so far, of the orders sent.
    std::function<void(int confirmed, int total)> progress;
    std::function<void(std::vector<IpChangeResult>)> done;
    // Polled during the wait: true ends it, and the devices that have not answered yet count as
    // not confirmed. Any thread.
    std::function<bool()> cancelled = {};
};

class IpChangeRun {
public:
    // devices gives the port of each MAC at the moment of sending; waitMs is how long the
    // devices are given to answer from their new addresses.
    IpChangeRun(const DeviceTable& devices, IpChangeSender& sender, Sleeper& sleeper, int waitMs = kChangeIpWaitMs);
    ~IpChangeRun();
    IpChangeRun(const IpChangeRun&) = delete;
    IpChangeRun& operator=(const IpChangeRun&) = delete;

    // Runs the orders on the run's thread; pauseAfterMs is waited after the answers. False while
    // a run is under way.
    bool Start(std::vector<IpChangeOrder> orders, int pauseAfterMs, IpChangeFeeds feeds);
    bool IsRunning() const { return running_; }
    // Cuts a run short (within one poll step) and waits for its thread.
    void Stop();

    // The run itself, on the calling thread; of the feeds it uses progress and cancelled.
    std::vector<IpChangeResult> Run(const std::vector<IpChangeOrder>& orders, int pauseAfterMs,
                                    const IpChangeFeeds& feeds = {});

    // A discovery reply of the device with the MAC from the address. Returns the change it
    // confirms late: one that an earlier run reported not confirmed (outcome ConfirmedLate).
    std::optional<IpChangeResult> OnReply(const std::string& mac, const std::string& ip);

private:
    struct Expected {
        std::string address;
        std::string from;
        bool confirmed = false;
    };
    bool SendOne(const IpChangeOrder& order);
    int WaitForReplies(int total, const IpChangeFeeds& feeds);
    bool IsCutShort(const IpChangeFeeds& feeds) const;
    int Confirmed() const;
    // Both with lock_ held.
    std::vector<IpChangeResult> Results(const std::vector<IpChangeOrder>& orders, const std::vector<bool>& sent) const;
    void AwaitLateAnswers(const std::vector<IpChangeResult>& results);

    const DeviceTable& devices_;
    IpChangeSender& sender_;
    Sleeper& sleeper_;
    const int waitMs_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, Expected> expected_;
    // Changes reported not confirmed, by MAC: the new address their device may still answer
    // from, and the one it had.
    std::unordered_map<std::string, Expected> late_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::jthread thread_;
};

// Writes the outcomes into the rows of their MACs: "IP Changed" and the new address for a
// confirmed change (also a late one), "IP Not Confirmed" or "IP Not Changed" otherwise. Rows that left the table
// are skipped.
void ApplyChangeResults(DeviceTable& devices, const std::vector<IpChangeResult>& results);

// How many results have the outcome.
int CountOutcome(const std::vector<IpChangeResult>& results, IpChangeOutcome outcome);

} // namespace netscan
