#pragma once

// The firmware update engine: writes one firmware image into one device over a connection of
// its own. It checks the target (by the check mask), writes the header, erases, programs the
// pages one at a time (each acknowledged, with retries) and ends with the end command, which
// the device may leave unanswered but must not refuse.
// Threading: UpdateFirmware blocks and runs on a worker, never on the GUI thread; the link's
// handlers run on its I/O threads and only touch the guarded request and device report. The
// progress function is called on the updating thread. One engine serves one update at a time.

#include "base/UserText.h"
#include "firmware/EngineClock.h"
#include "firmware/FirmwareConstants.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FirmwareLink.h"
#include "firmware/PendingRequest.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace firmware {

class FwUpdateBase {
public:
    // (1, total) one more step done, (0, total) all pages programmed, (-1, total) the run is over
    // (its last call, after (0, total) when the run succeeded).
    using Progress = std::function<void(int state, int total)>;

    // Info flags: what the device has reported.
    enum InfoFlags : int { InfoSerial = 1, InfoKennung = 2, InfoVersion = 4, InfoDate = 8, InfoAll = 15 };

    FwUpdateBase(std::unique_ptr<FirmwareLink> link, std::shared_ptr<EngineClock> clock, FirmwareTimings timings = {});
    virtual ~FwUpdateBase();
    FwUpdateBase(const FwUpdateBase&) = delete;
    FwUpdateBase& operator=(const FwUpdateBase&) = delete;

    void SetProgress(Progress progress) { progress_ = std::move(progress); }
    // Erase both pages (the "Clear firmware on update" setting).
    void SetEraseBoth(bool on) { eraseBoth_ = on; }

    // 0 when the device was programmed, -1 on any failure. An empty image, or one larger than the
    // device's pages (kMaxImageBytes), fails before anything is sent.
    int UpdateFirmware(const std::string& ip, const FirmwareImage& image, int checkMask);
    // What made the last UpdateFirmware fail, as the user is told it; empty after a success.
    const base::UserText& LastFailure() const { return failure_; }
    // Whether the last UpdateFirmware began writing the device (its header, erase or pages): a
    // failure after that may leave the device without a whole firmware.
    bool BeganWriting() const { return beganWriting_; }
    // Whether the last UpdateFirmware failed for want of a connection to the device (none came up,
    // or it was lost, a link dropped at once included) before anything was written: the device is
    // as it was, wherever it went.
    bool Unreached() const { return unreached_; }
    // 0 erased, -1 failed.
    int ErasePage();
    // The words written (1 to 64), -1 when the link refused the request, -2 when every try went
    // unacknowledged.
    int WritePage(int page, const int32_t* words, size_t remaining);
    // The first 16 characters of text as four words (first character in the low byte of the first
    // word); the link's result.
    int WriteText(int id, int sid, const std::string& text, bool now);

    // What the device reported about itself, and which parts of it arrived.
    FirmwareImage GetDeviceInfo() const;
    int GetInfoFlags() const;
    bool IsConnected() const { return connected_; }

private:
    void bind();
    void clearDeviceInfo();
    void report(int state, int total) const;
    int fail(int total, base::UserText what);
    bool waitConnected();
    // The first check the device fails; empty when it passes them all.
    base::UserText checkTarget(const FirmwareImage& image, int checkMask);
    bool writeHeader(const FirmwareImage& image);
    // The page that was not written; none when every page was.
    std::optional<int> programPages(const std::vector<int32_t>& words, int total);
    bool endProgramming(int total);
    // A step the device did not confirm: lost when the link went down meanwhile.
    base::UserText unconfirmed(base::UserText what) const;
    // Waits for the pending request; true when it was acknowledged in time.
    bool waitForAck(int timeoutMs, int pollMs);

    void onConnection(bool up);
    void onValue(int id, int sid, const std::vector<int>& values);
    void onAck(int id, int sid);
    void onError(int id, int sid, int code);

    Progress progress_;
    std::shared_ptr<EngineClock> clock_;
    const FirmwareTimings timings_;
    bool eraseBoth_ = false;
    std::string ip_;
    base::UserText failure_; // the updating thread's
    bool beganWriting_ = false; // the updating thread's
    bool unreached_ = false;    // the updating thread's
    std::atomic<bool> connected_{false};
    std::atomic<bool> connectFailed_{false};
    PendingRequest pending_;
    mutable std::mutex infoLock_;
    FirmwareImage deviceInfo_; // under infoLock_
    int infoFlags_ = 0;        // under infoLock_
    // Last: it goes first, so that no handler runs once the rest is gone.
    std::unique_ptr<FirmwareLink> link_;
};

// The check mask of a user mode: none in Debug mode (it brings back devices whose identity no
// longer answers), version and manufacturer id in Manufacturer mode, version, newer revision and
// manufacturer id otherwise.
int CheckMaskForMode(bool debugMode, bool manufacturerMode);

} // namespace firmware
