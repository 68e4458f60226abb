/*
 * Runs the device list's flash jobs and counts out addresses for "Auto IP". The list job hands one
 * task per row with an address to a pool; each task flashes through an engine of its own and
 * appends its result under a lock shared by the tasks. The single job flashes on a thread of its
 * own while the calling thread steps the progress. Both lock the mouse first and unlock it only
 * after their updates have ended.
 */
#include "firmware/DeviceListRun.h"

#include "base/CoWork.h"
#include "base/Log.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace firmware {

// The results come in the order in which the updates finish, not in row order, and a row without
// an address has no entry at all. With loaded false the loop runs over an empty list, so the
// progress opens and closes and the result is empty.
std::vector<std::pair<int, int>> DeviceListRun::UpdateFirmwareGuiThread(bool loaded, const FirmwareImage& image,
                                                                        const std::vector<MarkedRow>& rows)
{
    SV_LOG(base::LogDebug, "Sonvard3::UpdateFirmwareGuiThread: ");
    std::vector<std::pair<int, int>> results;
    std::mutex resultsLock;
    view_.SetMouseLock(true);
    view_.StartProgress(10, "StartFirmwareUpdate");
    {
        base::CoWork pool(kThreads);
        for (const MarkedRow& marked : loaded ? rows : std::vector<MarkedRow>{}) {
            if (marked.ip.empty()) {
                SV_LOG(base::LogNote, "Sonvard3::UpdateFirmwareGuiThread: IP not set on idx=", marked.row);
                continue;
            }
            // marked is captured by value because the loop variable may be gone when the task
            // runs; image, results and the lock are references, so Finish has to come before they
            // leave scope.
            pool.Do([this, &image, &results, &resultsLock, marked] {
                const int result = UpdateFirmwareThread(marked.ip, image, marked.row);
                std::lock_guard guard(resultsLock);
                results.emplace_back(marked.row, result);
            });
        }
        pool.Finish();
    }
    SV_LOG(base::LogDebug, "Sonvard3::UpdateFirmwareGuiThread: COWORK DONE ");
    view_.EndProgress();
    view_.SetMouseLock(false);
    return results;
}

int DeviceListRun::UpdateFirmwareThread(const std::string& ip, const FirmwareImage& image, int row)
{
    SV_LOG(base::LogDebug, "Sonvard3::UpdateFirmwareThread: START IP=", ip);
    std::unique_ptr<FwUpdateBase> engine = host_.MakeEngine();
    engine->SetProgress([this, row](int state, int total) { view_.RowProgress(row, state, total); });
    const int result = engine->UpdateFirmware(ip, image, kCheckMask);
    SV_LOG(base::LogDebug, "Sonvard3::UpdateFirmwareThread: DONE IP=", ip);
    return result;
}

DeviceListRun::SingleOutcome DeviceListRun::UpdateSingleFirmwareGuiThread(const std::string& ip,
                                                                         const FirmwareImage& image)
{
    view_.SetMouseLock(true);
    view_.StartProgress(100, "StartFirmwareUpdate");
    // The update's own outcome: another update running meanwhile has its own. The updating thread
    // writes it before it ends, and the join below makes it visible here.
    std::atomic<bool> running{true};
    SingleOutcome outcome;
    // The lambda borrows the parameters and locals by reference, so this function must not return
    // before the join.
    std::jthread update([&] {
        SV_LOG(base::LogDebug, "Sonvard3::UpdateFirmwareSingleThread: START IP=", ip);
        const std::unique_ptr<FwUpdateBase> engine = host_.MakeEngine();
        outcome.result = engine->UpdateFirmware(ip, image, kCheckMask);
        // Asked only after UpdateFirmware has returned, so that it covers the whole update.
        outcome.beganWriting = engine->BeganWriting();
        SV_LOG(base::LogDebug, "Sonvard3::UpdateFirmwareSingleThread: DONE IP=", ip);
        running = false;
    });
    while (running) {
        view_.StepProgress("Updating Firmware....");
        // A false Pause ends only the stepping: the join still blocks until the engine is done.
        // Otherwise the end of an update is noticed after the current pause, up to 500 ms late.
        if (!host_.Pause(kWatchStepMs))
            break;
    }
    update.join();
    SV_LOG(base::LogDebug, "Sonvard3::UpdateSingleFirmwareGuiThread: COWORK DONE ");
    view_.EndProgress();
    view_.SetMouseLock(false);
    if (outcome.result == 0)
        view_.Message("Update Done");
    else if (outcome.TakenUpAgain())
        view_.Message("Error on Update");
    else
        view_.Message("Error on Update. The device stays disconnected: restart it, then choose Reconnect in its menu.");
    return outcome;
}

std::optional<std::vector<std::array<int, 4>>> AutoIpAddresses(const std::array<int, 4>& start, int count)
{
    std::vector<std::array<int, 4>> addresses;
    std::array<int, 4> next = start;
    for (int i = 0; i < count; ++i) {
        if (next[2] > 255)
            return std::nullopt;
        addresses.push_back(next);
        if (++next[3] > 255) {
            next[3] = 0;
            ++next[2];
        }
    }
    return addresses;
}

} // namespace firmware
