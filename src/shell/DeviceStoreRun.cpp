/*
 * Works through the devices' stores with next_ as the cursor and running_ as the number of open
 * stores. Each answer, and each Forget, frees a place, refills through startMore and then asks
 * finishIfDone whether the run is over. With three devices and two at once, indexes 0 and 1 start
 * first and index 2 starts when either of them answers.
 */
#include "shell/DeviceStoreRun.h"

#include <algorithm>

namespace shell {

// The limit is raised to at least 1; with 0 nothing would ever start and the run would never end.
DeviceStoreRun::DeviceStoreRun(std::vector<Device> devices, int maxAtOnce, StartStore start, Finished finished)
    : devices_(std::move(devices)), states_(devices_.size(), State::Waiting), maxAtOnce_(std::max(maxAtOnce, 1)),
      start_(std::move(start)), finished_(std::move(finished))
{
}

void DeviceStoreRun::Run()
{
    startMore();
    finishIfDone();
}

void DeviceStoreRun::startMore()
{
    // A store that completes at once starts the next one from this loop, not by recursion.
    if (starting_)
        return;
    starting_ = true;
    while (running_ < maxAtOnce_ && next_ < devices_.size()) {
        const size_t index = next_++;
        // Forget may have failed this device while it waited; the cursor has passed it, so it is
        // not started.
        if (states_[index] != State::Waiting)
            continue;
        states_[index] = State::Running;
        ++running_;
        // Only a weak reference goes into the completion, so an answer that arrives after the run
        // is gone does nothing.
        const std::weak_ptr<DeviceStoreRun> self = weak_from_this();
        start_(devices_[index].devid, [self, index](bool stored) {
            if (const auto run = self.lock())
                run->complete(index, stored);
        });
    }
    starting_ = false;
}

void DeviceStoreRun::complete(size_t index, bool stored)
{
    if (states_[index] != State::Running)
        return; // forgotten meanwhile, or a second answer
    states_[index] = stored ? State::Stored : State::Failed;
    --running_;
    startMore();
    finishIfDone();
}

void DeviceStoreRun::Forget(int devid)
{
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (devices_[i].devid != devid)
            continue;
        if (states_[i] == State::Running)
            --running_;
        if (states_[i] == State::Running || states_[i] == State::Waiting)
            states_[i] = State::Failed;
    }
    startMore();
    finishIfDone();
}

void DeviceStoreRun::finishIfDone()
{
    if (!finished_ || starting_ || running_ > 0 || next_ < devices_.size())
        return;
    DeviceStoreReport report;
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (states_[i] == State::Stored)
            ++report.stored;
        else
            report.failed.push_back(devices_[i].name + " (" + std::to_string(devices_[i].devid) + ")");
    }
    // The callback leaves the member before it is called, so IsFinished is already true inside it
    // and a nested call here returns at once.
    const Finished finished = std::move(finished_);
    finished_ = nullptr;
    finished(report);
}

} // namespace shell
