#pragma once

// Progress reports from any thread into the one progress window: on the GUI thread each
// updater acts at once, on any other thread it posts itself with copies of its arguments and
// returns, so updates from one thread arrive in the order made. While busy (after
// StartProgress99) the main timer's Tick cycles the window's position.
// Threading: the updaters may be called from any thread; the view and the busy flag are
// touched on the GUI thread only. Destroy on the GUI thread after the executor stopped running
// posted calls.

#include <string>

namespace device {

class GuiExecutor;
class ProgressView;

class ProgressUpdaters {
public:
    ProgressUpdaters(GuiExecutor& gui, ProgressView& view);

    void StartProgress(int total, const std::string& text);
    void StartProgress99(const std::string& text);
    void SetProgress(int position, int total, const std::string& text);
    void StepProgress(const std::string& text);
    // Off the GUI thread this first sleeps kEndProgressDelayMs on the caller.
    void EndProgress();

    // The main timer's step (GUI thread): while busy, one step forward, back to 0 at the total.
    void Tick();
    bool IsBusy() const { return busy_; }

private:
    GuiExecutor& gui_;
    ProgressView& view_;
    bool busy_ = false;
};

} // namespace device
