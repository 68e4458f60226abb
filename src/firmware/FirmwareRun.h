#pragma once

// The updater's firmware run: for every marked device the release of its type is loaded and one
// job per device flashes it, up to ten at a time, each with an engine of its own; at the end a
// summary. The run succeeds only when every marked device was flashed: a device whose release
// is missing or unreadable, that has no Ethernet address, or that went away, makes it fail as a
// failed flash does.
// Threading: UpdateFirmwareWQ runs on the main window's job queue worker; its device jobs on the
// run's own pool. The view's and host's calls come from both and must be safe from there.

#include "firmware/FwUpdateBase.h"
#include "firmware/UpdaterRunView.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace firmware {

// A device as the run needs it.
struct RunDevice {
    bool ethernet = false;
    std::string ip; // dotted
    int32_t type = 0;
};

// The program as a run sees it.
class FirmwareRunHost {
public:
    virtual ~FirmwareRunHost() = default;
    // False when the device is gone.
    virtual bool FindDevice(int devid, RunDevice& out) = 0;
    // The configuration file of the type's shipped firmware; empty when there is none.
    virtual std::string FirmwareConfigPath(int32_t type) = 0;
    // An engine for the update of the device at ip.
    virtual std::unique_ptr<FwUpdateBase> MakeEngine(const std::string& ip) = 0;
    virtual int32_t ManufacturerId() = 0;
    // By the user mode (CheckMaskForMode).
    virtual int CheckMask() = 0;
    virtual int32_t Today() = 0;
};

struct FirmwareRunSummary {
    int flashed = 0; // devices the pool flashed successfully
    int failed = 0;  // devices whose flash failed
    int skipped = 0; // marked devices that could not be flashed at all
    bool Succeeded() const { return flashed > 0 && failed == 0 && skipped == 0; }
};

class FirmwareRun {
public:
    static constexpr int kThreads = 10;

    FirmwareRun(FirmwareRunHost& host, UpdaterRunView& view, std::string aesKey);

    // The whole run over the devices, in order.
    FirmwareRunSummary UpdateFirmwareWQ(const std::vector<int>& devids);
    // One device; true when it was flashed.
    bool UpdateFirmwareThread(const std::string& ip, const FirmwareImage& image, int devid);

private:
    // The device's release, or false (its row tells) when it has none or it cannot be loaded.
    bool loadRelease(int devid, const RunDevice& device, FirmwareImage& image);

    FirmwareRunHost& host_;
    UpdaterRunView& view_;
    const std::string aesKey_;
};

} // namespace firmware
