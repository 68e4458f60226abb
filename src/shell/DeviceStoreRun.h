#pragma once

// One run of "store the parameters on every device": the stores start in map order, at most a
// given number at a time, and the run ends once every device has answered, refused, failed to
// answer or left the program. The devices that did not store are named in its report.
// Threading: GUI thread only; the completions of the stores must arrive there.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell {

struct DeviceStoreReport {
    int stored = 0;
    // "name (devid)" of every device that did not store, in map order.
    std::vector<std::string> failed;
};

class DeviceStoreRun : public std::enable_shared_from_this<DeviceStoreRun> {
public:
    struct Device {
        int devid = 0;
        std::string name;
    };
    // Starts the store of one device; done(true) when the device stored, done(false) when it
    // refused or did not answer. done may be called at once or later, once.
    using StartStore = std::function<void(int devid, std::function<void(bool stored)> done)>;
    using Finished = std::function<void(const DeviceStoreReport&)>;

    DeviceStoreRun(std::vector<Device> devices, int maxAtOnce, StartStore start, Finished finished);

    // Starts the first stores; a run without devices finishes at once.
    void Run();
    // A device removed while its store runs or waits counts as not stored.
    void Forget(int devid);
    bool IsFinished() const { return finished_ == nullptr; }

private:
    enum class State { Waiting, Running, Stored, Failed };
    void startMore();
    void complete(size_t index, bool stored);
    void finishIfDone();

    std::vector<Device> devices_;
    std::vector<State> states_;
    int maxAtOnce_;
    StartStore start_;
    Finished finished_;
    size_t next_ = 0;
    int running_ = 0;
    bool starting_ = false;
};

} // namespace shell
