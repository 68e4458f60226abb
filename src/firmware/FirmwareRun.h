#pragma once

// The updater's firmware run: for every marked device the release of its type is loaded and one
// job per device flashes it, up to ten at a time, each with an engine of its own; at the end a
// summary. A device whose type ships no release is left out with a log line and leaves the outcome
// as it is; otherwise the run succeeds only when every marked device was flashed: a device whose
// release is unreadable, that has no Ethernet address, or that went away, makes it fail as a
// failed flash does. A failed run's summary names every device that was not flashed and why,
// and asks to restart the devices only when a failed flash had begun writing one: a release that
// cannot be read, or a device that refuses the release before it is written, is left as it was.
// A release's message is shown once per run. The devices that took the release or were never
// written go back to the program, which takes them up again once they answer; a device whose
// flash stopped part way may hold no whole firmware, so the program neither links it nor writes
// to it until the user has restarted it and reconnects it, and the summary says so.
// Threading: UpdateFirmwareWQ runs on the main window's job queue worker; its device jobs on the
// run's own pool. The view's and host's calls come from both and must be safe from there.

#include "firmware/FwUpdateBase.h"
#include "firmware/UpdaterRunView.h"

#include <atomic>
#include <memory>
#include <set>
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
    // The run is done with a device that took the release or was never written: the program takes
    // it up again once it answers. Called from the run's threads.
    virtual void TakeUpAgain(int devid) = 0;
    // The run leaves a device whose flash stopped part way with the user: it stays disconnected
    // until the user has restarted it and reconnects it. Called from the run's threads.
    virtual void LeaveDisconnected(int devid) = 0;
    // The run could not reach the device before writing it: the program takes it up again once it
    // answers, and until then its tile and page tell the user to check it and reconnect it.
    // Called from the run's threads.
    virtual void LeaveUnreached(int devid) = 0;
};

struct FirmwareRunSummary {
    int flashed = 0; // devices the pool flashed successfully
    int failed = 0;  // devices whose flash failed
    int failedWhileWriting = 0; // of those, the devices whose flash had begun writing them
    int skipped = 0; // marked devices that could not be flashed at all
    int withoutRelease = 0; // marked devices whose type ships no release
    std::vector<FailedDevice> notFlashed; // every marked device not flashed, in the run's order
    bool Succeeded() const { return flashed > 0 && failed == 0 && skipped == 0; }
};

class FirmwareRun {
public:
    static constexpr int kThreads = 10;

    FirmwareRun(FirmwareRunHost& host, UpdaterRunView& view, std::string aesKey);

    // The whole run over the devices, in order.
    FirmwareRunSummary UpdateFirmwareWQ(const std::vector<int>& devids);
    // How one device's flash ended.
    struct FlashOutcome {
        base::UserText failure; // empty when the device was flashed
        bool beganWriting = false;
        bool unreached = false;
    };
    FlashOutcome UpdateFirmwareThread(const std::string& ip, const FirmwareImage& image, int devid);

private:
    enum class Release { Loaded, None, Unreadable, TooLarge };
    // The device's release; its row tells when it cannot be loaded, and a box why, once per
    // release and run (told holds the releases whose box was shown).
    Release loadRelease(int devid, const RunDevice& device, FirmwareImage& image, std::set<std::string>& told);
    static RunEnd summaryOf(const FirmwareRunSummary& summary);

    FirmwareRunHost& host_;
    UpdaterRunView& view_;
    const std::string aesKey_;
};

} // namespace firmware
