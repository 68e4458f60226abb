#pragma once

// What a device handler needs of the running program itself: its GUI executor, the I/O pool of
// the device links, the user modes and the main window's state. The application shell
// implements it; tests use a small fake. Every call may come from any thread.

namespace iocp {
class IOCPPool;
}

namespace device {

class GuiExecutor;

class HandlerHost {
public:
    virtual ~HandlerHost() = default;

    virtual GuiExecutor& GetGuiExecutor() = 0;
    virtual iocp::IOCPPool& GetIOCPPool() = 0;

    virtual bool IsDebugMode() const = 0;
    virtual bool IsManufacturerMode() const = 0;
    virtual int GetMaxRetries() const = 0;
    // The main window is closing, or shown on screen.
    virtual bool IsClosing() const = 0;
    virtual bool IsShown() const = 0;
};

} // namespace device
