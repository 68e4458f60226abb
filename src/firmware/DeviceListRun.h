#pragma once

// The firmware jobs of the main window's device list: one release flashed into every marked row's
// device, up to ten at a time, each row following its own update; and the update of one device
// from its tile, watched until it ends. Each job keeps its own outcome. Also the addresses that
// "Auto IP" hands out.
// Threading: the runs block; they run on the main window's job queue worker and their pools. The
// view's and host's calls come from there and must be safe from any thread.

#include "firmware/FwUpdateBase.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace firmware {

// The device list window as its jobs see it. Texts are translation keys.
class DeviceListView {
public:
    virtual ~DeviceListView() = default;
    // An engine report of a row's update (state, total), shown on the GUI thread.
    virtual void RowProgress(int row, int state, int total) = 0;
    virtual void SetMouseLock(bool on) = 0;
    virtual void StartProgress(int total, const std::string& text) = 0;
    virtual void StepProgress(const std::string& text) = 0;
    virtual void EndProgress() = 0;
    // A box with one button; returns at once, the box waits for the user on the GUI thread.
    virtual void Message(const std::string& text) = 0;
};

class DeviceListHost {
public:
    virtual ~DeviceListHost() = default;
    // An engine with the "Clear firmware on update" setting applied.
    virtual std::unique_ptr<FwUpdateBase> MakeEngine() = 0;
    // False when the program is closing: the watch stops stepping, the update still ends.
    virtual bool Pause(int ms) = 0;
};

struct MarkedRow {
    int row = 0;
    std::string ip; // empty: the row has no address
};

class DeviceListRun {
public:
    static constexpr int kThreads = 10;
    static constexpr int kCheckMask = CheckKennung;
    static constexpr int kWatchStepMs = 500;

    DeviceListRun(DeviceListHost& host, DeviceListView& view) : host_(host), view_(view) {}

    // Flashes image into the marked rows' devices (none when loaded is false); the results by
    // row, 0 for success.
    std::vector<std::pair<int, int>> UpdateFirmwareGuiThread(bool loaded, const FirmwareImage& image,
                                                             const std::vector<MarkedRow>& rows);
    int UpdateFirmwareThread(const std::string& ip, const FirmwareImage& image, int row);
    // How the update of one device ended: result 0 when it took the release; beganWriting when the
    // update had begun writing it, so that a failure may have left it without a whole firmware.
    struct SingleOutcome {
        int result = -1;
        bool beganWriting = false;
        // The device goes back to the program, which takes it up again once it answers.
        bool TakenUpAgain() const { return result == 0 || !beganWriting; }
    };
    // One device from its tile: the progress steps until the update ends, then its own outcome is
    // shown; a device left partly written is left to the user, and the box tells how to take it up
    // again.
    SingleOutcome UpdateSingleFirmwareGuiThread(const std::string& ip, const FirmwareImage& image);

private:
    DeviceListHost& host_;
    DeviceListView& view_;
};

// "Auto IP": count addresses from start, the last number counting up and carrying into the third
// (x.y.z.255 is followed by x.y.z+1.0). None when the third number would pass 255.
std::optional<std::vector<std::array<int, 4>>> AutoIpAddresses(const std::array<int, 4>& start, int count);

} // namespace firmware
