#pragma once

// The main window's side of the system commands (export, import, clearing, shortcut slots,
// receiving from the network, the store question): its question and file dialogs, status text
// and the system it holds. In automatic runs questions are answered No and file dialogs
// cancelled. Threading: GUI thread.

#include "shell/SystemCommands.h"

namespace app {

class Sonvard3;

class WindowSystemCommands final : public shell::SystemCommandHost {
public:
    explicit WindowSystemCommands(Sonvard3& window) : window_(window) {}

    shell::ClearAnswer AskClearSystem() override;
    bool Confirm(const std::string& question, shell::QuestionButtons buttons) override;
    shell::ClearAnswer AskYesNoCancel(const std::string& question) override;
    std::optional<std::string> ChooseSystemFile(bool save, const std::string& askedOver) override;
    void ReportError(const std::string& text) override;
    void ReportHint(const std::string& text) override;
    void Inform(const std::string& text) override;
    bool StoreLeavingOut(const std::vector<std::string>& devices) override;
    void SetMouseLock(bool on) override;
    void StoreAllDevices() override;
    std::string SaveSystemFile() override;
    void ClearSystem(shell::ClearAnswer answer) override;
    std::unique_ptr<sysfile::SystemText> ReadSystemFile(const std::string& path, const sysfile::SystemFileKeys& keys,
                                                        std::string& error) override;
    sysfile::LayoutLosses LoadSystemWithProgress(std::unique_ptr<sysfile::SystemText> text) override;
    shell::ClearAnswer AskSaveOverLosing(const std::string& path, const sysfile::LayoutLosses& losses) override;
    void SendConfigToNetwork() override;
    bool HasRealDevice() override;
    void RebuildSystemByDevice() override;
    bool HasPlacedDevice() override;
    std::vector<std::string> DevicesOutsideRack() override;
    std::vector<int> SpeakerChangedDevices(bool plannedOnly) override;
    // The window's "Speaker Changed" notice.
    void ShowDeviceSpeakerChanged(const std::vector<int>& devids) override;

private:
    Sonvard3& window_;
};

} // namespace app
