/*
 * Keeps one process-wide atomic closing flag that starts false and is only ever set here, so all
 * host objects report the same closing state; the user modes are asked from shell on each call.
 */
#include "app/AppHandlerHost.h"

#include "shell/UserModes.h"

namespace app {

namespace {
std::atomic<bool> closing{false};
}

void SetClosing() { closing.store(true); }

bool IsProgramClosing() { return closing.load(); }

AppHandlerHost::AppHandlerHost(device::GuiExecutor& gui, iocp::IOCPPool& pool) : gui_(gui), pool_(pool) {}

bool AppHandlerHost::IsDebugMode() const { return shell::IsDebugMode(); }

bool AppHandlerHost::IsManufacturerMode() const { return shell::IsManufacturerMode(); }

} // namespace app
