#include "firmware/FirmwareRun.h"

#include "base/CoWork.h"
#include "base/Log.h"
#include "firmware/FirmwareRelease.h"

namespace firmware {

namespace {
constexpr const char* kNoFirmware = "No Firmware";
}

FirmwareRun::FirmwareRun(FirmwareRunHost& host, UpdaterRunView& view, std::string aesKey)
    : host_(host), view_(view), aesKey_(std::move(aesKey))
{
}

FirmwareRun::Release FirmwareRun::loadRelease(int devid, const RunDevice& device, FirmwareImage& image)
{
    const std::string path = host_.FirmwareConfigPath(device.type);
    if (path.empty()) {
        SV_LOG(base::LogWarning, "UpdaterC::UpdateFirmwareWQ: ActFirmware not found ", devid);
        return Release::None;
    }
    FirmwareConfigDecoder decoder(aesKey_);
    const int loaded = LoadFirmwareConfig(decoder, path, host_.Today(), image);
    if (loaded != ReleaseLoaded) {
        if (const char* message = ReleaseLoadMessage(loaded))
            view_.Message({}, message);
        view_.SetProgressText(devid, kNoFirmware, RowColour::Default);
        return Release::Unreadable;
    }
    image.Kennung = host_.ManufacturerId();
    return Release::Loaded;
}

FirmwareRunSummary FirmwareRun::UpdateFirmwareWQ(const std::vector<int>& devids)
{
    FirmwareRunSummary summary;
    std::atomic<int> flashed{0};
    std::atomic<int> failed{0};
    view_.SetMouseLock(true);
    view_.StartBusy("Updating Firmware");
    SV_LOG(base::LogDebug, "UpdaterC::UpdateFirmwareWQ: COWORK START ");
    {
        base::CoWork pool(kThreads);
        for (const int devid : devids) {
            RunDevice device;
            FirmwareImage image;
            if (!host_.FindDevice(devid, device)) {
                ++summary.skipped;
                continue;
            }
            const Release release = loadRelease(devid, device, image);
            if (release != Release::Loaded) {
                ++(release == Release::None ? summary.withoutRelease : summary.skipped);
                continue;
            }
            if (!device.ethernet) {
                base::WriteLogLine("UpdaterC::UpdateFirmwareWQ: ERROR Interface");
                ++summary.skipped;
                continue;
            }
            pool.Do([this, ip = device.ip, image = std::move(image), devid, &flashed, &failed] {
                ++(UpdateFirmwareThread(ip, image, devid) ? flashed : failed);
            });
        }
        pool.Finish();
    }
    summary.flashed = flashed;
    summary.failed = failed;
    SV_LOG(base::LogDebug, "UpdaterC::UpdateFirmwareThread: COWORK DONE ");
    view_.EndProgress();
    SV_LOG(base::LogDebug, "UpdaterC::UpdateFirmwareThread: COWORK STOPPED ");
    view_.SetMouseLock(false);
    RunEnd end;
    end.askExit = true;
    if (summary.Succeeded()) {
        end.title = "successful Firmware Update";
        end.text = "Firmware update Completed successfuly for one or more devices. Restart device!";
    } else {
        end.title = "Error Firmware Update";
        end.text = "Firmware update does not Completed successfuly for one or more devices. Restart device and try "
                   "again!";
    }
    view_.EndRun(std::move(end));
    return summary;
}

bool FirmwareRun::UpdateFirmwareThread(const std::string& ip, const FirmwareImage& image, int devid)
{
    SV_LOG(base::LogDebug, "UpdaterC::UpdateFirmwareThread: START IP=", ip);
    std::unique_ptr<FwUpdateBase> engine = host_.MakeEngine(ip);
    engine->SetProgress([this, devid](int code, int total) {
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
    } else {
        SV_LOG(base::LogInfo, "UpdaterC::UpdateFirmwareThread: Update DONE IP=", ip);
        view_.SetProgressText(devid, "OK", RowColour::Green);
    }
    return result == 0;
}

} // namespace firmware
