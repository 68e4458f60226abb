// The main window's system-file and merge commands: forwards to its SystemController, which
// exists once the devices do (DeviceInit). The rack designer comes just before the devices.

#include "app/Sonvard3.h"

#include "app/DesignerHost.h"
#include "app/SystemController.h"

#include <QCloseEvent>

namespace app {

std::string Sonvard3::SaveSystemFile() { return system_ ? system_->SaveSystemFile() : std::string(); }

// Pairs the text with the rack designer and loads the result. Designer() dereferences
// designerHost_, but that branch runs only when system_ exists; without it the caller gets a
// default report.
sysfile::SystemLoadReport Sonvard3::LoadSystemText(const std::string& text)
{
    return system_ ? system_->LoadSystemText(sysfile::SystemText(text, &Designer())) : sysfile::SystemLoadReport{};
}

sysfile::SystemLoadReport Sonvard3::LoadSystemText(const sysfile::SystemText& text)
{
    return system_ ? system_->LoadSystemText(text) : sysfile::SystemLoadReport{};
}

void Sonvard3::ClearSystem()
{
    if (system_)
        system_->ClearSystem();
}

// Needs system_ to exist: there is no empty set of commands to fall back on, unlike the forwards
// around it.
shell::SystemCommands Sonvard3::SystemCommands() { return system_->Commands(); }

void Sonvard3::ExportImportSystem(bool exportSystem)
{
    if (system_)
        system_->ExportImportSystem(exportSystem);
}

void Sonvard3::ClearSystemCB()
{
    if (system_)
        system_->ClearSystemCB();
}

void Sonvard3::LoadSystemSlot(int slot)
{
    if (system_)
        system_->LoadSystemSlot(slot);
}

void Sonvard3::MergeDeviceLists(std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real)
{
    if (system_)
        system_->MergeDeviceLists(std::move(planned), std::move(real));
}

void Sonvard3::SendConfigToNetwork()
{
    if (system_)
        system_->SendConfigToNetwork();
}

void Sonvard3::ReceiveConfigFromNetwork()
{
    if (system_)
        system_->ReceiveConfigFromNetwork();
}

void Sonvard3::RebuildSystemByDevice(bool onlyVirtual)
{
    if (system_)
        system_->RebuildSystemByDevice(onlyVirtual);
}

// True means that closing may go on, also when there is no system to ask about. A refusal leaves
// storeAsked_ false, so the next attempt asks again; after a consent further calls return at once.
bool Sonvard3::AskStoreSystem()
{
    if (storeAsked_ || !system_)
        return true;
    if (!system_->AskStoreSystem())
        return false;
    storeAsked_ = true;
    return true;
}

// Two steps can keep the window open, and the order matters: the system is asked about first, and
// the settings are stored only after that consent. The base class sees the event when both have
// agreed.
void Sonvard3::closeEvent(QCloseEvent* event)
{
    if (!AskStoreSystem()) {
        event->ignore();
        return;
    }
    if (!storeSettingsOnClose()) {
        // Back in the program: the next closing asks again.
        storeAsked_ = false;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

DesignerHost& Sonvard3::Designer() { return *designerHost_; }

ReceiveConfigC* Sonvard3::MergeWindow() const { return system_ ? system_->MergeWindow() : nullptr; }

} // namespace app
