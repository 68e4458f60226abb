#pragma once

// The file selectors, message boxes, progress and keys that the device handlers' file and
// library operations use. Selectors run on the GUI thread; the other calls may come from any
// thread and are posted to it without waiting.

#include "device/DeviceFileServices.h"

#include <QString>

#include <string>

class QWidget;

namespace device {
class GuiExecutor;
class ProgressView;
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
    // The device map and the libraries come with their own windows; until then none is known.
    device::CDeviceHandler* FindDeviceHandler(int) override { return nullptr; }
    const model::DeviceObjectMap* FindDefaultPresetLibrary(const std::string&) const override { return nullptr; }
    const model::DeviceObjectMap* FindDefaultSpeakerLibrary(const std::string&) const override { return nullptr; }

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
};

} // namespace app
