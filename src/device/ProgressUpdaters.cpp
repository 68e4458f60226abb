/*
 * Turns progress calls from any thread into view changes on the GUI thread. An updater called
 * elsewhere posts a call to itself and returns; the posted call then takes the direct path.
 * StartProgress99 sets the busy flag that lets Tick move the position, and EndProgress clears it.
 */
#include "device/ProgressUpdaters.h"

#include "device/DeviceConstants.h"
#include "device/GuiExecutor.h"
#include "device/ProgressView.h"

#include <chrono>
#include <thread>

namespace device {

ProgressUpdaters::ProgressUpdaters(GuiExecutor& gui, ProgressView& view)
    : gui_(gui)
    , view_(view)
{
}

void ProgressUpdaters::StartProgress(int total, const std::string& text)
{
    if (!gui_.IsGuiThread()) {
        gui_.Post(0, [this, total, text] { StartProgress(total, text); });
        return;
    }
    view_.Reset();
    view_.SetPos(0);
    view_.SetTotal(total);
    view_.SetText(text);
    view_.Open();
}

void ProgressUpdaters::StartProgress99(const std::string& text)
{
    if (!gui_.IsGuiThread()) {
        gui_.Post(0, [this, text] { StartProgress99(text); });
        return;
    }
    // Already on the GUI thread, so this opens the window at once instead of posting.
    StartProgress(kProgress99Total, text);
    busy_ = true;
}

void ProgressUpdaters::SetProgress(int position, int total, const std::string& text)
{
    if (!gui_.IsGuiThread()) {
        gui_.Post(0, [this, position, total, text] { SetProgress(position, total, text); });
        return;
    }
    // An empty text keeps the one shown.
    if (!text.empty())
        view_.SetText(text);
    view_.SetTotal(total);
    view_.SetPos(position);
}

void ProgressUpdaters::StepProgress(const std::string& text)
{
    if (!gui_.IsGuiThread()) {
        gui_.Post(0, [this, text] { StepProgress(text); });
        return;
    }
    if (!text.empty())
        view_.SetText(text);
    // The position is read here on the GUI thread, so steps posted by several threads each count.
    view_.SetPos(view_.GetPos() + 1);
}

void ProgressUpdaters::EndProgress()
{
    if (!gui_.IsGuiThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kEndProgressDelayMs));
        gui_.Post(0, [this] { EndProgress(); });
        return;
    }
    busy_ = false;
    view_.Close();
}

void ProgressUpdaters::Tick()
{
    if (!busy_)
        return;
    // With a total of 100, position 98 goes to 99 and 99 goes to 0; the total itself is not shown.
    const int next = view_.GetPos() + 1;
    view_.SetPos(next >= view_.GetTotal() ? 0 : next);
}

} // namespace device
