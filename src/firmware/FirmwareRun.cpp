/*
 * Flashes a list of devices, each with the release for its type, and reports the run as one
 * summary. The calling thread looks up each device and loads its release in turn, and only devices
 * that can be flashed go to the pool, where each task runs an engine of its own. Every listed
 * device has an outcome slot that stays empty if it was flashed. The slots and counters are
 * gathered after the pool has finished, then the view is released and told how the run ended.
 */
#include "firmware/FirmwareRun.h"

#include "base/CoWork.h"
#include "base/Log.h"
#include "firmware/FirmwareRelease.h"

#include <optional>

namespace firmware {

namespace {
constexpr const char* kNoFirmware = "No Firmware";
}

FirmwareRun::FirmwareRun(FirmwareRunHost& host, UpdaterRunView& view, std::string aesKey)
    : host_(host), view_(view), aesKey_(std::move(aesKey))
{
}

// Runs on the loop's thread only, which is why told needs no lock. None means that the type has no
// configuration path; the row's text is then left alone, while a release that fails to load also
// marks the row.
FirmwareRun::Release FirmwareRun::loadRelease(int devid, const RunDevice& device, FirmwareImage& image,
                                              std::set<std::string>& told)
{
    const std::string path = host_.FirmwareConfigPath(device.type);
    if (path.empty()) {
        SV_LOG(base::LogWarning, "UpdaterC::UpdateFirmwareWQ: ActFirmware not found ", devid);
        return Release::None;
    }
    FirmwareConfigDecoder decoder(aesKey_);
    base::UserText message;
    const int loaded = LoadFirmwareConfig(decoder, path, host_.Today(), image, &message);
    if (loaded != ReleaseLoaded) {
        // insert reports true only for a path not seen before in this run: three devices sharing
        // one damaged release give one message but three marked rows.
        if (!message.Empty() && told.insert(path).second)
            view_.Message({}, message);
        view_.SetProgressText(devid, kNoFirmware, RowColour::Default);
        return loaded == ReleaseTooLarge ? Release::TooLarge : Release::Unreadable;
    }
    // Set after loading, since LoadFirmwareConfig keeps the Kennung it finds in the image, here
    // still the default 0.
    image.Kennung = host_.ManufacturerId();
    return Release::Loaded;
}

// Blocks until every queued update has ended. Each id ends up in exactly one count: skipped,
// withoutRelease, flashed or failed; failedWhileWriting is a part of failed.
FirmwareRunSummary FirmwareRun::UpdateFirmwareWQ(const std::vector<int>& devids)
{
    FirmwareRunSummary summary;
    // Each device's outcome in its own place: empty when flashed or left out.
    std::vector<std::optional<FailedDevice>> outcomes(devids.size());
    // Fills the slot of a device that never reaches the pool, so no task writes to the same slot.
    const auto notFlashed = [&outcomes, &devids](size_t at, const char* what) {
        outcomes[at] = FailedDevice{devids[at], base::UserText(what)};
    };
    // Atomic because the pool's tasks count at the same time; skipped and withoutRelease are plain
    // numbers since only the loop touches them.
    std::atomic<int> flashed{0};
    std::atomic<int> failed{0};
    std::atomic<int> failedWhileWriting{0};
    std::set<std::string> told;
    view_.SetMouseLock(true);
    view_.StartBusy("Updating Firmware");
    SV_LOG(base::LogDebug, "UpdaterC::UpdateFirmwareWQ: COWORK START ");
    {
        base::CoWork pool(kThreads);
        for (size_t at = 0; at < devids.size(); ++at) {
            const int devid = devids[at];
            RunDevice device;
            FirmwareImage image;
            if (!host_.FindDevice(devid, device)) {
                ++summary.skipped;
                notFlashed(at, "the device is gone");
                continue;
            }
            const Release release = loadRelease(devid, device, image, told);
            // Hands the device back right here, because the branches below leave the loop pass
            // without a task that would do it. A device that was not found has left the pass
            // earlier and is not handed back.
            if (release != Release::Loaded || !device.ethernet)
                host_.TakeUpAgain(devid); // nothing is written to it
            if (release == Release::None) {
                ++summary.withoutRelease;
                notFlashed(at, "no firmware release for its type");
                continue;
            }
            if (release != Release::Loaded) {
                ++summary.skipped;
                notFlashed(at, release == Release::TooLarge ? "the firmware release is too large" : kNoFirmware);
                continue;
            }
            if (!device.ethernet) {
                base::WriteLogLine("UpdaterC::UpdateFirmwareWQ: ERROR Interface");
                ++summary.skipped;
                notFlashed(at, "no Ethernet connection");
                continue;
            }
            // ip and image are owned by the task, as the loop's locals end with each pass. The
            // reference to the slot stays valid because outcomes has its full size from the start
            // and never grows.
            pool.Do([this, ip = device.ip, image = std::move(image), devid, &outcome = outcomes[at], &flashed, &failed,
                     &failedWhileWriting] {
                FlashOutcome flash = UpdateFirmwareThread(ip, image, devid);
                // A device left partly written stays with the user; one not reached is told.
                if (flash.unreached)
                    host_.LeaveUnreached(devid);
                else if (flash.failure.Empty() || !flash.beganWriting)
                    host_.TakeUpAgain(devid);
                else
                    host_.LeaveDisconnected(devid);
                if (flash.failure.Empty()) {
                    ++flashed;
                    return;
                }
                // beganWriting separates the failures for the closing text: a device that failed
                // before writing counts in failed alone.
                ++failed;
                if (flash.beganWriting)
                    ++failedWhileWriting;
                outcome = FailedDevice{devid, std::move(flash.failure), flash.beganWriting, flash.unreached};
            });
        }
        // Must come before the counters and slots are read, since the tasks write them until they
        // end.
        pool.Finish();
    }
    summary.flashed = flashed;
    summary.failed = failed;
    summary.failedWhileWriting = failedWhileWriting;
    // Walks the slots in the order of devids, so the list of failures does not depend on which
    // update finished first.
    for (std::optional<FailedDevice>& outcome : outcomes)
        if (outcome)
            summary.notFlashed.push_back(std::move(*outcome));
    SV_LOG(base::LogDebug, "UpdaterC::UpdateFirmwareThread: COWORK DONE ");
    view_.EndProgress();
    SV_LOG(base::LogDebug, "UpdaterC::UpdateFirmwareThread: COWORK STOPPED ");
    view_.SetMouseLock(false);
    view_.EndRun(summaryOf(summary));
    return summary;
}

// notFlashed also holds devices without a release, so end.failed may be filled even when the run
// counts as a success.
RunEnd FirmwareRun::summaryOf(const FirmwareRunSummary& summary)
{
    RunEnd end;
    end.askExit = true;
    // A device whose type ships no release is named without changing the outcome.
    end.failed = summary.notFlashed;
    if (summary.Succeeded()) {
        end.title = "successful Firmware Update";
        end.text = "Firmware update Completed successfuly for one or more devices. Restart device!";
        return end;
    }
    end.title = "Error Firmware Update";
    // A restart helps a device whose flash had begun writing it; one never written is as it was.
    end.text = summary.failedWhileWriting > 0 ? "Firmware update does not Completed successfuly for one or more devices. Restart "
                                    "device and try again!"
                                  : "Firmware update does not Completed successfuly for one or more devices.";
    return end;
}

// Flashes one device on a pool thread and keeps its row up to date. Success is reported as an
// outcome with an empty failure text, which is what the caller tests.
FirmwareRun::FlashOutcome FirmwareRun::UpdateFirmwareThread(const std::string& ip, const FirmwareImage& image,
                                                            int devid)
{
    SV_LOG(base::LogDebug, "UpdaterC::UpdateFirmwareThread: START IP=", ip);
    std::unique_ptr<FwUpdateBase> engine = host_.MakeEngine(ip);
    engine->SetProgress([this, devid](int code, int total) {
        // Any negative code reaches the view as -1 with total 0, so the view has a single value
        // for it.
        if (code < 0)
            view_.SetProgress(devid, -1, 0);
        else
            view_.SetProgress(devid, code, total);
    });
    const int mask = host_.CheckMask();
    view_.SetProgressText(devid, "updating...", RowColour::Blue);
    const int result = engine->UpdateFirmware(ip, image, mask);
    if (result != 0) {
        SV_LOG(base::LogWarning, "UpdaterC::UpdateFirmwareThread: ERROR: Update Failed IP=", ip);
        view_.SetProgressText(devid, "ERROR", RowColour::Red);
        // The fallback text matters: with an empty failure the caller would count this device as
        // flashed. The engine's state is copied out here because the engine ends with this
        // function.
        return {engine->LastFailure().Empty() ? base::UserText("ERROR") : engine->LastFailure(),
                engine->BeganWriting(), engine->Unreached()};
    }
    SV_LOG(base::LogInfo, "UpdaterC::UpdateFirmwareThread: Update DONE IP=", ip);
    view_.SetProgressText(devid, "OK", RowColour::Green);
    return {};
}

} // namespace firmware
