/*
 * Works through a scan's found devices on a queued job, while the GUI thread performs each add.
 * Start blocks the main input and hands the results to the job; Run then adds, waits, drops the
 * results, gives the input back and reports what was refused. The count of pending adds links the
 * GUI callbacks to the waiting worker. If the GUI thread refuses a call, adding ends early but the
 * clean-up still runs.
 */
#include "netscan/DeviceCreation.h"

#include "base/Log.h"
#include "comm/JobQueue.h"
#include "device/GuiExecutor.h"
#include "netscan/Sleeper.h"

#include <memory>

namespace netscan {

DeviceCreation::DeviceCreation(PhysicalDeviceAdder& adder, CreationProgress& progress, device::GuiExecutor& gui,
                               Sleeper& sleeper)
    : adder_(adder), progress_(progress), gui_(gui), sleeper_(sleeper)
{
}

DeviceCreation::~DeviceCreation()
{
    // A queued worker refers to this object: its queue runs it, or drops it, before it ends.
    workers_.WaitIdle([] { SV_LOG(base::LogWarning, "DeviceCreation::~DeviceCreation: a worker is still queued or running"); });
}

void DeviceCreation::Start(ScanResults results, CreationOptions options, comm::JobQueue& queue,
                           std::function<void()> askForUpdates)
{
    // The counts must be read here, since the results are moved away two statements later.
    progress_.Open(static_cast<int>(results.Addresses.size()), static_cast<int>(results.Found.size()));
    progress_.SetMainInputBlocked(true);
    // Shared ownership lets the job be copied without copying the results, and keeps them alive
    // after Start returns.
    auto shared = std::make_shared<ScanResults>(std::move(results));
    // Leaves the count when the job is done with, whether it ran or its queue dropped it.
    auto worker = std::make_shared<base::ActivityScope>(workers_);
    queue.Do([this, worker, shared, options = std::move(options), askForUpdates = std::move(askForUpdates)] {
        Run(*shared, options, askForUpdates);
    });
    SV_LOG(base::LogInfo, "Sonvard3::CreateRealDevicesCB: DONE");
}

std::string FoundDeviceText(const device::DeviceInfo& info)
{
    return info.UserName + " (" + info.DevName + ", type " + std::to_string(info.Type) + ")";
}

namespace {
bool TypeRefused(AddOutcome outcome)
{
    // Only these outcomes reach the user's report. AlreadyInUse and ForeignManufacturer count as
    // handled and are passed over silently.
    return outcome == AddOutcome::NotSupported || outcome == AddOutcome::NotAddable
           || outcome == AddOutcome::NoDescription;
}
} // namespace

void DeviceCreation::Run(ScanResults& results, const CreationOptions& options,
                         const std::function<void()>& askForUpdates)
{
    SV_LOG(base::LogDebug, options.workerLogText);
    std::vector<std::string> refused;
    const bool allAdded = AddAll(results, refused);
    if (allAdded)
        WaitForAdds();
    else
        SV_LOG(base::LogNote, "Sonvard3::CreateDeviceThread: the program closes, devices left out=", pending_.load());
    // Must stay behind the adds, because AddPhysicalDevice takes the probes it needs out of this
    // same map.
    results.Probes.TakeAll(); // deleting a probe closes a connection nobody took over
    results.Found.clear();
    results.Addresses.clear();
    gui_.CallAndWait([&] { progress_.SetMainInputBlocked(false); });
    gui_.Post(0, [this] { progress_.Done(true); });
    if (!refused.empty()) {
        for (const std::string& device : refused)
            SV_LOG(base::LogWarning, "Sonvard3::CreateDeviceThread: not added, type not supported: ", device);
        // Post does not wait, so the list is captured by copy; the local one may be gone when the
        // call runs.
        gui_.Post(0, [this, refused] { progress_.ReportNotAdded(refused); });
    }
    // Nothing is asked when adding was cut short, when both options are off or when no callback
    // was given.
    if (allAdded && (options.informSameName || options.informUpdate) && askForUpdates)
        gui_.Post(0, askForUpdates);
}

bool DeviceCreation::AddAll(ScanResults& results, std::vector<std::string>& refused)
{
    const int total = static_cast<int>(results.Found.size());
    // Set before the first add, so the count starts at the total and falls by one per add that
    // ran.
    pending_ = total;
    if (!gui_.CallAndWait([&] { progress_.SetTotal(total); }))
        return false;
    for (const device::DeviceInfo& record : results.Found) {
        const device::DeviceInfo copy = record;
        // The worker waits while this runs, so the captured references stay valid and refused
        // needs no lock.
        const bool ran = gui_.CallAndWait([&] {
            if (TypeRefused(adder_.AddPhysicalDevice(copy, results.Probes)))
                refused.push_back(FoundDeviceText(copy));
            // Counts down whatever the outcome; a refused device left in the count would hold up
            // WaitForAdds until its timeout.
            --pending_;
        });
        if (!ran || !gui_.CallAndWait([&] { progress_.Step("connecting..."); }))
            return false;
        sleeper_.SleepMs(kCreationStepPauseMs);
    }
    return true;
}

void DeviceCreation::WaitForAdds()
{
    // The budget limits the time without progress, not the whole wait: it shrinks by one poll
    // interval while the count stands still and is refilled when the count changes. After a
    // timeout Run carries on with its clean-up.
    int budget = kPendingBudgetMs;
    while (pending_ > 0) {
        sleeper_.SleepMs(kPendingPollMs);
        const int pending = pending_;
        if (pending == lastSeen_) {
            budget -= kPendingPollMs;
        } else {
            lastSeen_ = pending;
            budget = kPendingBudgetMs;
        }
        if (budget <= 0) {
            SV_LOG(base::LogNote, "Sonvard3::AddDeviceThreadCB: Timeout");
            return;
        }
    }
}

} // namespace netscan
