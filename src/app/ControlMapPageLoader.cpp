/*
 * Hands page types, page texts and page-list reads to the GUI object framework. Each call wraps
 * its work in a lambda for onGuiThread, which runs it directly or posts it and waits, and which
 * gives a fallback result once the loader is cancelled.
 */
#include "app/ControlMapPageLoader.h"

#include "device/GuiExecutor.h"
#include "model/CDispatchBase.h"

#include <chrono>
#include <future>
#include <memory>

namespace app {

namespace {
constexpr auto kCancelPoll = std::chrono::milliseconds(20);
}

ControlMapPageLoader::ControlMapPageLoader(guiobj::DeviceControlMap& pages, device::GuiExecutor& gui)
    : pages_(pages), gui_(gui)
{
}

template <typename F>
auto ControlMapPageLoader::onGuiThread(F work, decltype(work()) whenCancelled) const -> decltype(work())
{
    // On the GUI thread the work must run directly: waiting for a posted call would block the
    // thread that has to run it.
    if (gui_.IsGuiThread())
        return work();
    // Shared with the posted lambda, because that may still run and set its value after a
    // cancelled wait has returned.
    auto promise = std::make_shared<std::promise<decltype(work())>>();
    auto result = promise->get_future();
    gui_.Post(0, [promise, work] { promise->set_value(work()); });
    while (result.wait_for(kCancelPoll) != std::future_status::ready)
        if (cancelled_.load())
            return whenCancelled;
    return result.get();
}

void ControlMapPageLoader::SetGuiTypes(const std::vector<std::string>& types)
{
    // The lambda returns a value, although it is dropped here, because onGuiThread cannot take a
    // void whenCancelled.
    onGuiThread([this, types] { return pages_.SetGuiTypes(types); }, 0);
}

int ControlMapPageLoader::LoadXML(const std::string& text, int flags, int level, const std::string& title)
{
    // The framework marks pages of an enciphered file with its own flag bit.
    const int frameworkFlags = (flags & shell::kGuiFromEncipheredFile & ~shell::kGuiFromPlainFile)
        ? (flags | guiobj::DeviceControlMap::kEncipheredFlag)
        : flags;
    return onGuiThread([this, text, frameworkFlags, level, title] { return pages_.ParseXML(text, frameworkFlags, level, title); },
                       -1);
}

std::vector<shell::GuiPageInfo> ControlMapPageLoader::Pages() const
{
    return onGuiThread(
        [this] {
            // Filled on the GUI thread with the heads' values, so the caller gets its own list in
            // page order.
            std::vector<shell::GuiPageInfo> pages;
            for (int i = 0; i < pages_.GetCount(); ++i) {
                const model::listinfo& page = pages_.GetPageHead(i);
                pages.push_back({page.name, page.usermode, page.guityp, page.type});
            }
            return pages;
        },
        std::vector<shell::GuiPageInfo>{});
}

} // namespace app
