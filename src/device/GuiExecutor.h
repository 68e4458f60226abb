#pragma once

// The GUI thread as the logic layers see it: posted functions run there in the order posted,
// and IsGuiThread tells whether the caller is on it. The program implements it with its GUI
// thread; tests run an own thread or run inline.
// Threading: any thread may post and ask.

#include "comm/Executor.h"

#include <functional>
#include <string>

namespace device {

class GuiExecutor : public comm::Executor {
public:
    virtual bool IsGuiThread() const = 0;

    // Runs function now when called on the GUI thread, else posts it there.
    void RunOnGuiThread(std::function<void()> function)
    {
        if (IsGuiThread())
            function();
        else
            Post(0, std::move(function));
    }
};

// Logs "CheckMainThread: ERROR not main Thread in Function=" and the name when called off the
// GUI thread. It does not stop the caller.
void CheckMainThread(const GuiExecutor& gui, const std::string& function);

// Accepts a status text and does nothing with it.
void DiscardMessage(const std::string& text);

} // namespace device
