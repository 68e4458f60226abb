#pragma once

// The GUI thread as the logic layers see it: posted functions run there in the order posted,
// and IsGuiThread tells whether the caller is on it. The program implements it with its GUI
// thread; tests run an own thread or run inline.
// Threading: any thread may post, ask and call; BeginShutdown on the GUI thread.

#include "comm/Executor.h"

#include <functional>
#include <memory>
#include <string>

namespace device {

class GuiExecutor : public comm::Executor {
public:
    GuiExecutor();
    ~GuiExecutor() override;

    virtual bool IsGuiThread() const = 0;

    // Runs function now when called on the GUI thread, else posts it there.
    void RunOnGuiThread(std::function<void()> function)
    {
        if (IsGuiThread())
            function();
        else
            Post(0, std::move(function));
    }

    // Runs function on the GUI thread and returns once it has run (at once on the GUI thread).
    // Returns false, and the function never runs, when the GUI thread shuts down first: it then
    // serves posted calls no more and may itself be waiting for the caller. A wait longer than
    // base::kLongWaitMs is logged.
    bool CallAndWait(std::function<void()> function);

    // GUI thread, before it waits for the workers it owns: every waiting and every later
    // CallAndWait gives up. Posting goes on as before.
    void BeginShutdown();
    bool IsShuttingDown() const;

private:
    struct Calls;
    std::shared_ptr<Calls> calls_;
};

// Logs "CheckMainThread: ERROR not main Thread in Function=" and the name when called off the
// GUI thread. It does not stop the caller.
void CheckMainThread(const GuiExecutor& gui, const std::string& function);

// Accepts a status text and does nothing with it.
void DiscardMessage(const std::string& text);

} // namespace device
