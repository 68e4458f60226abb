#pragma once

// The GUI folder's pages go into the page list of the GUI object framework. Pages are built on
// the GUI thread: a call from the loading job posts the parse there and waits for it, unless
// the loader was cancelled (the window is closing), which ends every wait at once.
// Threading: LoadXML and Pages from the loading job; Cancel and the page list on the GUI thread.

#include "guiobj/DeviceControlMap.h"
#include "shell/GuiPageLoader.h"

#include <atomic>

namespace device {
class GuiExecutor;
}

namespace app {

class ControlMapPageLoader : public shell::GuiPageLoader {
public:
    ControlMapPageLoader(guiobj::DeviceControlMap& pages, device::GuiExecutor& gui);

    void SetGuiTypes(const std::vector<std::string>& types) override;
    int LoadXML(const std::string& text, int flags, int level, const std::string& title) override;
    std::vector<shell::GuiPageInfo> Pages() const override;
    void Cancel() { cancelled_.store(true); }

private:
    template <typename F>
    auto onGuiThread(F work, decltype(work()) whenCancelled) const -> decltype(work());

    guiobj::DeviceControlMap& pages_;
    device::GuiExecutor& gui_;
    std::atomic<bool> cancelled_{false};
};

} // namespace app
