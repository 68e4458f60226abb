#pragma once

// The file selectors, message boxes, progress and keys that the device handlers' file and
// library operations use. Selectors run on the GUI thread; the other calls may come from any
// thread and are posted to it without waiting.

#include "device/DeviceFileServices.h"

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace device {
class GuiExecutor;
class ProgressView;
}
namespace libraries {
class LibraryOverview;
}

namespace app {

class FileDialogFolder;
class Prompter;

class AppFileServices : public device::DeviceFileServices {
public:
    // folder: where the dialogs start instead of the program folder (none: the program folder).
    AppFileServices(QWidget* owner, device::GuiExecutor& gui, device::ProgressView& progress, const Prompter& prompter,
                    std::string programDir, std::string guiFilesKey, FileDialogFolder* folder = nullptr);

    std::string ChooseOpenFile(const device::FileSelector& selector) override;
    std::string ChooseSaveFile(const device::FileSelector& selector) override;
    void Exclamation(const std::string& text) override;
    void ErrorPrompt(const std::string& text) override;
    std::string Translate(const std::string& text) const override;
    void StartProgress(int total, const std::string& text) override;
    void SetProgress(int position, int total, const std::string& text) override;
    void EndProgress() override;
    bool IsProgressCanceled() const override;
    std::string GetGuiFilesKey() const override { return guiFilesKey_; }
    std::string GetProgramFolder() const override { return programDir_; }
    // The handlers of the main window's device map; none before the map is set.
    device::CDeviceHandler* FindDeviceHandler(int devid) override { return findHandler_ ? findHandler_(devid) : nullptr; }
    void SetDeviceFinder(std::function<device::CDeviceHandler*(int)> find) { findHandler_ = std::move(find); }
    // The library overview's defaults; none before the overview is set and has read them.
    std::shared_ptr<const model::DeviceObjectMap> FindDefaultPresetLibrary(const std::string& devName) const override;
    std::shared_ptr<const model::DeviceObjectMap> FindDefaultSpeakerLibrary(const std::string& devName) const override;
    void SetLibraryOverview(const libraries::LibraryOverview* overview) { overview_ = overview; }

private:
    QString startPath(const device::FileSelector& selector) const;
    void remember(const std::string& chosen);

    QWidget* owner_;
    device::GuiExecutor& gui_;
    device::ProgressView& progress_;
    const Prompter& prompter_;
    std::string programDir_;
    std::string guiFilesKey_;
    FileDialogFolder* folder_;
    const libraries::LibraryOverview* overview_ = nullptr;
    std::function<device::CDeviceHandler*(int)> findHandler_;
};

} // namespace app
