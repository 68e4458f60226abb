#pragma once

// What a device handler needs of the running program: the GUI executor, the link pool, the
// user modes and the main window's state. Any thread may call.

#include "device/HandlerHost.h"

#include <atomic>

class QWidget;

namespace app {

// The closing flag of the program: set once the main window's event loop has returned.
void SetClosing();
bool IsProgramClosing();

class AppHandlerHost : public device::HandlerHost {
public:
    AppHandlerHost(device::GuiExecutor& gui, iocp::IOCPPool& pool);

    device::GuiExecutor& GetGuiExecutor() override { return gui_; }
    iocp::IOCPPool& GetIOCPPool() override { return pool_; }
    bool IsDebugMode() const override;
    bool IsManufacturerMode() const override;
    // The user settings' "MaxRetries"; the handlers read it on every (re)connection.
    int GetMaxRetries() const override { return maxRetries_.load(); }
    void SetMaxRetries(int retries) { maxRetries_.store(retries); }
    bool IsClosing() const override { return IsProgramClosing(); }
    bool IsShown() const override { return shown_.load(); }
    // GUI thread: the main window was shown or hidden.
    void SetShown(bool shown) { shown_.store(shown); }

private:
    device::GuiExecutor& gui_;
    iocp::IOCPPool& pool_;
    std::atomic<bool> shown_{false};
    std::atomic<int> maxRetries_{3};
};

} // namespace app
