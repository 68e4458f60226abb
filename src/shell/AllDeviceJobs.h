#pragma once

// The commands on every device at once: reconnect, disconnect and remove all. Each runs as a
// job on the main window's job queue and asks the handlers one after the other, in map order;
// the main window ignores the mouse meanwhile and shows a progress window.
// Threading: the jobs run on the job-queue worker; the view's calls must be safe from there.

#include "shell/HandlerMap.h"

#include <functional>

namespace shell {

// The main window as the jobs see it.
class AllDeviceView {
public:
    virtual ~AllDeviceView() = default;
    virtual void SetMouseLock(bool on) = 0;
    virtual void StartProgress(int total, const char* text) = 0;
    virtual void EndProgress() = 0;
    // The timed and queued GUI updates run only while enabled.
    virtual void SetGuiUpdatesEnabled(bool on) = 0;
    // Removes one device (on the GUI thread).
    virtual void RemoveDevice(int devid) = 0;
};

// Asks every handler for a reconnect (5) or a disconnect (7), each request run on the GUI
// thread; does not wait for the requests or the devices.
void ReconnectAllThread(const HandlerMap& map, AllDeviceView& view, bool reconnect);

// Removes every real device; virtual ones stay. Waits waitMs before it ends.
void RemoveAllThread(const HandlerMap& map, AllDeviceView& view, const std::function<void(int ms)>& sleep,
                     int waitMs = 1000);

} // namespace shell
