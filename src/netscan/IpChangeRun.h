#pragma once

// Sends devices their new addresses and learns which took them: a change counts as confirmed
// when the device answers discovery from its new address within the wait. The run sends every
// change of a group at once and waits for them together, asking the devices to answer once a
// second while some have not.
// Threading: Start, Stop and the destructor on the owner's thread; the run works on its own
// thread and calls its feeds there. OnReply may be called from any thread (the discovery
// receive thread).

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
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
    Confirmed,    // the device answered from its new address
    NotConfirmed, // sent, but no answer from the new address within the wait
    NotSent,      // the device left the table, or its port is no discovery port
    NoAddress,    // the plan had no address for it
};

struct IpChangeResult {
    std::string mac;
    std::string address;
    IpChangeOutcome outcome = IpChangeOutcome::NotSent;
};

struct IpChangeFeeds {
    // Devices confirmed so far, of the orders sent.
    std::function<void(int confirmed, int total)> progress;
    std::function<void(std::vector<IpChangeResult>)> done;
};

class IpChangeRun {
public:
    // devices gives the port of each MAC at the moment of sending.
    IpChangeRun(const DeviceTable& devices, IpChangeSender& sender, Sleeper& sleeper);
    ~IpChangeRun();
    IpChangeRun(const IpChangeRun&) = delete;
    IpChangeRun& operator=(const IpChangeRun&) = delete;

    // Runs the orders on the run's thread; pauseAfterMs is waited after the answers. False while
    // a run is under way.
    bool Start(std::vector<IpChangeOrder> orders, int pauseAfterMs, IpChangeFeeds feeds);
    bool IsRunning() const { return running_; }
    // Cuts a run short (within one poll step) and waits for its thread.
    void Stop();

    // The run itself, on the calling thread.
    std::vector<IpChangeResult> Run(const std::vector<IpChangeOrder>& orders, int pauseAfterMs,
                                    const std::function<void(int, int)>& progress = {});

    // A discovery reply of the device with the MAC from the address.
    void OnReply(const std::string& mac, const std::string& ip);

private:
    struct Expected {
        std::string address;
        bool confirmed = false;
    };
    bool SendOne(const IpChangeOrder& order);
    int WaitForReplies(int total, const std::function<void(int, int)>& progress);
    int Confirmed() const;
    std::vector<IpChangeResult> Results(const std::vector<IpChangeOrder>& orders, const std::vector<bool>& sent) const;

    const DeviceTable& devices_;
    IpChangeSender& sender_;
    Sleeper& sleeper_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, Expected> expected_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::jthread thread_;
};

// Writes the outcomes into the rows of their MACs: "IP Changed" and the new address for a
// confirmed change, "IP Not Confirmed" or "IP Not Changed" otherwise. Rows that left the table
// are skipped.
void ApplyChangeResults(DeviceTable& devices, const std::vector<IpChangeResult>& results);

// How many results have the outcome.
int CountOutcome(const std::vector<IpChangeResult>& results, IpChangeOutcome outcome);

} // namespace netscan
