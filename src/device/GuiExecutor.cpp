/*
 * Lets a worker thread run a function on the GUI thread and wait for its end without hanging when
 * that thread shuts down. One lock and one condition variable, shared by the calls of an executor,
 * guard the state of each call, which moves from Waiting to Running to Done, or from Waiting to
 * Abandoned.
 */
#include "device/GuiExecutor.h"

#include "base/Log.h"
#include "base/LongWait.h"

#include <condition_variable>
#include <mutex>

namespace device {

// Shared with the posted calls, which may run after the waiter gave up (or never).
struct GuiExecutor::Calls {
    enum class State { Waiting, Running, Done, Abandoned };
    struct Call {
        State state = State::Waiting;
    };

    std::mutex lock;
    std::condition_variable changed;
    bool shuttingDown = false;
};

GuiExecutor::GuiExecutor() : calls_(std::make_shared<Calls>()) {}

GuiExecutor::~GuiExecutor() = default;

bool GuiExecutor::CallAndWait(std::function<void()> function)
{
    // Posting from the GUI thread and then waiting would block the very thread that has to run the
    // call.
    if (IsGuiThread()) {
        function();
        return true;
    }
    using State = Calls::State;
    auto call = std::make_shared<Calls::Call>();
    {
        std::lock_guard guard(calls_->lock);
        if (calls_->shuttingDown)
            return false;
    }
    Post(0, [calls = calls_, call, function = std::move(function)] {
        {
            std::lock_guard guard(calls->lock);
            // An abandoned call must not run: its caller has returned, and objects the function
            // refers to may be gone.
            if (call->state != State::Waiting)
                return;
            call->state = State::Running;
        }
        // The lock is free here, so the function may itself use this executor.
        function();
        {
            std::lock_guard guard(calls->lock);
            call->state = State::Done;
        }
        calls->changed.notify_all();
    });
    std::unique_lock lock(calls_->lock);
    // Shutdown ends the wait just for a call that has not started; a running one is waited out,
    // since its function may still use the caller's data.
    base::WaitReportingLong(
        calls_->changed, lock,
        [&] { return call->state == State::Done || (calls_->shuttingDown && call->state == State::Waiting); },
        [&call] {
            // Lock held: a call still waiting means a busy or blocked GUI thread, a running one a
            // call that takes long there (a box the user has not answered).
            if (call->state == State::Waiting)
                SV_LOG(base::LogWarning, "GuiExecutor::CallAndWait: the GUI thread has not run the call yet");
            else
                SV_LOG(base::LogWarning, "GuiExecutor::CallAndWait: the call is still running on the GUI thread");
        });
    if (call->state == State::Done)
        return true;
    call->state = State::Abandoned;
    return false;
}

void GuiExecutor::BeginShutdown()
{
    {
        std::lock_guard guard(calls_->lock);
        calls_->shuttingDown = true;
    }
    calls_->changed.notify_all();
}

bool GuiExecutor::IsShuttingDown() const
{
    std::lock_guard guard(calls_->lock);
    return calls_->shuttingDown;
}

void CheckMainThread(const GuiExecutor& gui, const std::string& function)
{
    if (!gui.IsGuiThread())
        SV_LOG(base::LogNone, "CheckMainThread: ERROR not main Thread in Function=", function);
}

void DiscardMessage(const std::string&) {}

} // namespace device
