#include "app/WindowSystemCommands.h"

#include "app/Prompter.h"
#include "app/Sonvard3.h"
#include "app/Tr.h"
#include "device/CDeviceHandler.h"
#include "shell/DeviceSystem.h"

#include <QFileDialog>
#include <QMessageBox>

namespace app {

namespace {
constexpr int kStatusMs = 5000;
constexpr int kRed = 255;
} // namespace

shell::ClearAnswer WindowSystemCommands::AskClearSystem()
{
    const QString question = T("With YES you remove all devices from system and group parameters are cleared. With NO "
                               "devices are removed but group parameters are keeped. With cancel you can abort.");
    if (window_.Prompts().IsAutomatic()) {
        window_.Prompts().Information(&window_, question);
        return shell::ClearAnswer::No;
    }
    const auto answer = QMessageBox::question(&window_, window_.windowTitle(), question,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return shell::ClearAnswer::Yes;
    return answer == QMessageBox::No ? shell::ClearAnswer::No : shell::ClearAnswer::Cancel;
}

std::optional<std::string> WindowSystemCommands::ChooseSystemFile(bool save)
{
    if (window_.Prompts().IsAutomatic())
        return std::nullopt;
    const QString filter = T("KELO System files") + " (*.dsy);;" + T("All files") + " (*)";
    const QString folder = QString::fromStdString(window_.ProgramFolder());
    const QString name = save ? QFileDialog::getSaveFileName(&window_, T("Export System"), folder, filter)
                              : QFileDialog::getOpenFileName(&window_, T("Import System"), folder, filter);
    if (name.isEmpty())
        return std::nullopt;
    std::string path = name.toStdString();
    if (save && !name.contains('.'))
        path += ".dsy";
    return path;
}

void WindowSystemCommands::ReportError(const std::string& text)
{
    window_.SetStatusText(T(text), kStatusMs, kRed);
    window_.Prompts().Information(&window_, T(text));
}

void WindowSystemCommands::Inform(const std::string& text) { window_.Prompts().Information(&window_, T(text)); }

void WindowSystemCommands::SetMouseLock(bool on) { window_.SetMouseLock(on); }

void WindowSystemCommands::StoreAllDevices() { window_.StoreAllDevices(); }

std::string WindowSystemCommands::SaveSystemFile() { return window_.SaveSystemFile(); }

void WindowSystemCommands::ClearSystem(shell::ClearAnswer answer)
{
    if (answer == shell::ClearAnswer::Yes && window_.HasDevices()) {
        window_.Devices().ForEachHandler([](device::CDeviceHandler& handler) {
            if (handler.IsPhysical())
                handler.ClearGroupParam();
        });
    }
    window_.ClearSystem();
}

void WindowSystemCommands::LoadSystemWithProgress(const std::string& text)
{
    window_.ClearSystem();
    const sysfile::SystemLoadReport report = window_.LoadSystemText(text);
    if (!report.IsComplete())
        window_.Prompts().Information(&window_, QString::fromStdString(report.Message()));
}

void WindowSystemCommands::SendConfigToNetwork() { window_.SendConfigCB(); }

} // namespace app
