#pragma once

// The updater window as its runs see it. Texts are translation keys.
// Threading: called from a run's job thread and from its pool's threads; implementations hand
// the work to the GUI thread.

#include <string>

namespace firmware {

enum class RowColour { Default, Blue, Red, Green };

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
    // A box with one button, shown until the user closes it. Texts are translation keys.
    virtual void Message(const std::string& title, const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
    virtual void CloseUpdater() = 0;
    virtual void RefillGrid() = 0;
};

} // namespace firmware
