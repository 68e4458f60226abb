#include "netscan/DeviceCreation.h"

#include "base/Log.h"
#include "comm/JobQueue.h"
#include "netscan/Sleeper.h"

#include <chrono>
#include <memory>
#include <thread>

namespace netscan {

DeviceCreation::DeviceCreation(PhysicalDeviceAdder& adder, CreationProgress& progress, GuiThread& gui,
                               Sleeper& sleeper)
    : adder_(adder), progress_(progress), gui_(gui), sleeper_(sleeper)
{
}

DeviceCreation::~DeviceCreation()
{
    // A queued worker refers to this object; the owner's job queue runs it before it ends, so
    // wait for that rather than leave it a dangling reference.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (running_ > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (running_ > 0)
        SV_LOG(base::LogWarning, "DeviceCreation::~DeviceCreation: a worker is still running");
}

void DeviceCreation::Start(ScanResults results, CreationOptions options, comm::JobQueue& queue,
                           std::function<void()> askForUpdates)
{
    progress_.Open(static_cast<int>(results.Addresses.size()), static_cast<int>(results.Found.size()));
    progress_.SetMainInputBlocked(true);
    auto shared = std::make_shared<ScanResults>(std::move(results));
    ++running_;
    queue.Do([this, shared, options = std::move(options), askForUpdates = std::move(askForUpdates)] {
        Run(*shared, options, askForUpdates);
        --running_;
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
    return outcome == AddOutcome::NotSupported || outcome == AddOutcome::NotAddable
           || outcome == AddOutcome::NoDescription;
}
} // namespace

void DeviceCreation::Run(ScanResults& results, const CreationOptions& options,
                         const std::function<void()>& askForUpdates)
{
    SV_LOG(base::LogDebug, options.workerLogText);
    const int total = static_cast<int>(results.Found.size());
    gui_.CallAndWait([&] { progress_.SetTotal(total); });
    pending_ = total;
    std::vector<std::string> refused;
    for (const device::DeviceInfo& record : results.Found) {
        const device::DeviceInfo copy = record;
        gui_.CallAndWait([&] {
            if (TypeRefused(adder_.AddPhysicalDevice(copy, results.Probes)))
                refused.push_back(FoundDeviceText(copy));
            --pending_;
        });
        gui_.CallAndWait([&] { progress_.Step("connecting..."); });
        sleeper_.SleepMs(kCreationStepPauseMs);
    }
    WaitForAdds();
    results.Probes.TakeAll(); // deleting a probe closes a connection nobody took over
    results.Found.clear();
    results.Addresses.clear();
    gui_.CallAndWait([&] { progress_.SetMainInputBlocked(false); });
    gui_.Post([this] { progress_.Done(true); });
    if (!refused.empty()) {
        for (const std::string& device : refused)
            SV_LOG(base::LogWarning, "Sonvard3::CreateDeviceThread: not added, type not supported: ", device);
        gui_.Post([this, refused] { progress_.ReportNotAdded(refused); });
    }
    if ((options.informSameName || options.informUpdate) && askForUpdates)
        gui_.Post(askForUpdates);
}

void DeviceCreation::WaitForAdds()
{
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
