#include "device/GuiExecutor.h"

#include "base/Log.h"

namespace device {

void CheckMainThread(const GuiExecutor& gui, const std::string& function)
{
    if (!gui.IsGuiThread())
        SV_LOG(base::LogNone, "CheckMainThread: ERROR not main Thread in Function=", function);
}

void DiscardMessage(const std::string&) {}

} // namespace device
