#pragma once

// The updater window as its runs see it. Texts are translation keys.
// Threading: called from a run's job thread and from its pool's threads; implementations hand
// the work to the GUI thread. Boxes never hold a run: the user answers them on the GUI thread
// after the run has gone on or ended, so no worker waits for a user while the GUI thread may
// be waiting for that worker.

#include "base/UserText.h"

#include <functional>
#include <string>
#include <vector>

namespace firmware {

enum class RowColour { Default, Blue, Red, Green };

// A device a run did not update, and what failed. leftDisconnected: its flash stopped once writing
// had begun, so the program leaves it alone until the user has restarted it and reconnects it.
// unreached: the run had no connection to it, or lost it, before writing: the program looks for it
// a while, and the user is told to check it and reconnect it.
struct FailedDevice {
    int devid = -1;
    base::UserText what;
    bool leftDisconnected = false;
    bool unreached = false;
    bool operator==(const FailedDevice&) const = default;
};

// How a run ends: its summary box, which names the devices it did not update (those that failed,
// and those left out because their type ships nothing to write); then, with askExit, the
// question "Exit Updater", whose "Yes" closes the window; then afterClosed; then the grid is
// filled again.
struct RunEnd {
    std::string title;
    std::string text;
    std::vector<FailedDevice> failed; // in the order of the run's devices
    bool askExit = false;
    std::function<void()> afterClosed; // on the GUI thread, once the user closed the boxes
};

// The updater window as its runs (firmware and libraries) see it.
class UpdaterRunView {
public:
    virtual ~UpdaterRunView() = default;
    // The progress bar of the device's row (code 1 a step, 0 full, 2 or more a new total, -1 nothing).
    virtual void SetProgress(int devid, int code, int total) = 0;
    // The bar's text, in a colour; the bar advances by one step.
    virtual void SetProgressText(int devid, const std::string& text, RowColour colour) = 0;
    // The main window's progress: running without a total, or at 0 of total.
    virtual void StartBusy(const std::string& text) = 0;
    virtual void StartProgress(int total, const std::string& text) = 0;
    virtual void EndProgress() = 0;
    // The updater and the main window ignore the mouse (the device map stays as it is).
    virtual void SetMouseLock(bool on) = 0;
    // A box with one button, shown after the boxes before it until the user closes it. Returns at
    // once.
    virtual void Message(const std::string& title, const base::UserText& text) = 0;
    // The end of a run (RunEnd), shown like Message. Returns at once.
    virtual void EndRun(RunEnd end) = 0;
};

} // namespace firmware
