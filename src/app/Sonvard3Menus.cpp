// The main window's menus, built-in toolbar and the small actions they call.

#include "app/Sonvard3.h"

#include "app/DeEncrypter.h"
#include "app/MenuBuilder.h"
#include "app/MouseLock.h"
#include "app/OldGuiImport.h"
#include "app/PasswordDlg2C.h"
#include "app/ProductManagerDialog.h"
#include "app/Prompter.h"
#include "app/Sonvard2Img.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "device/ui/DeviceCtrl.h"
#include "app/DesignerHost.h"
#include "designer/Sonvard3Test1.h"
#include "device/ui/DeviceMenu.h"
#include "shell/DeviceSystem.h"
#include "shell/MainMenus.h"
#include "shell/MainValueReceiver.h"
#include "shell/ProductManager.h"
#include "shell/ManufacturerIdentity.h"
#include "shell/Translation.h"
#include "shell/UserModes.h"

#include <QDesktopServices>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

namespace app {

using shell::MenuCommand;

shell::MenuState Sonvard3::GetMenuState() const
{
    shell::MenuState state;
    state.liteVersion = LiteVersion;
    state.manufacturerMode = shell::IsManufacturerMode();
    state.debugMode = shell::GetLoginObject() != nullptr && shell::IsDebugMode();
    state.systemEditable = settings_.systemEditable != 0;
    state.userCanEditPresetLibrary = settings_.UserCanEditPresetLibrary;
    state.userCanEditSpeakerLibrary = settings_.UserCanEditSpeakerLibrary;
    state.englishLanguage = shell::GetLanguage() == shell::Language::English;
    state.manufacturerId = env_.identity.ManufacturerId;
    if (HasDevices()) {
        const int selected = devices_->GetSelectedDevice();
        state.selectedDeviceKnown = selected != -1 && devices_->FindDeviceHandler(selected) != nullptr;
        state.anyPhysicalDevice = !const_cast<Sonvard3*>(this)->handlerMap().PhysicalKeys().empty();
    }
    return state;
}

void Sonvard3::SetStatusText(const QString& text, int durationMs, int colour)
{
    const QColor color(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar { color: %1; }").arg(color.name()));
    statusBar()->showMessage(text, durationMs);
}

void Sonvard3::InitValueReceiver()
{
    valueReceiver_ = std::make_unique<shell::MainValueReceiver>(
        hub_, shell::MainValueActions{[this](int devid) { SelectFromMeterBridge(devid); },
                                      [](int devid, bool firstBank, int filter) {
                                          SV_LOG(base::LogNote, "Sonvard3::LoadFirFilter: not available here, devid=",
                                                 devid, " bank=", firstBank ? 1 : 2, " filter=", filter);
                                      }});
}

void Sonvard3::buildMenus()
{
    if (!menus_) {
        menus_ = std::make_unique<MenuBuilder>(MenuBuilder::Hooks{
            [this] { return GetMenuState(); }, [this](const shell::MenuEntry& entry) { runMenuCommand(entry); },
            [this](MenuCommand command) { return isMenuCommandReady(command); },
            [this](MenuCommand command, QMenu& menu) { fillOtherMenu(command, menu); }});
        // No second command by key while a command holds the mouse lock.
        menus_->AddShortcuts(*this, [this] { return testAttribute(Qt::WA_TransparentForMouseEvents); });
    }
    menus_->SetMenuBar(*menuBar());
}

bool Sonvard3::isMenuCommandReady(MenuCommand command) const
{
    switch (command) {
    case MenuCommand::Exit:
    case MenuCommand::UserMode:
    case MenuCommand::LanguageMenu:
    case MenuCommand::English:
    case MenuCommand::Encrypt:
    case MenuCommand::ImportOldGui:
    case MenuCommand::About:
    case MenuCommand::SoftwareManual:
    case MenuCommand::NetworkView:
    case MenuCommand::ScanNetwork:
    case MenuCommand::ProductManager:
        return true;
    case MenuCommand::DeviceSubmenu:
    case MenuCommand::DisconnectAll:
    case MenuCommand::ReconnectAll:
    case MenuCommand::RemoveAll:
    case MenuCommand::ScanHierarchy:
    case MenuCommand::AddDeviceMenu:
    case MenuCommand::ImportSystem:
    case MenuCommand::ExportSystem:
    case MenuCommand::ClearSystem:
    case MenuCommand::LoadSystemSlot:
        return HasDevices();
    default:
        return false;
    }
}

void Sonvard3::runMenuCommand(const shell::MenuEntry& entry)
{
    switch (entry.command) {
    case MenuCommand::Exit:
        close();
        break;
    case MenuCommand::UserMode:
        env_.login.ChangeUserMode(env_.identity);
        setWindowTitle(SetTitle());
        break;
    case MenuCommand::English:
        SetLanguageCB(shell::kLanguageEnglishUS);
        break;
    case MenuCommand::Encrypt:
        crypter_->show();
        break;
    case MenuCommand::ImportOldGui:
        ImportOldGuis(env_.paths.programDir, userFile("temp"), hub_,
                      [this](const std::string& text) { env_.prompter.Exclamation(this, T(text)); });
        break;
    case MenuCommand::About:
        AboutCB();
        break;
    case MenuCommand::SoftwareManual:
        OpenManual();
        break;
    case MenuCommand::NetworkView:
        ShowNetworkView();
        break;
    case MenuCommand::ProductManager:
        OpenProductManagerCB();
        break;
    case MenuCommand::ScanNetwork:
        ScanNetworkCB();
        break;
    case MenuCommand::DisconnectAll:
        ReconnectAllCB(false);
        break;
    case MenuCommand::ReconnectAll:
        ReconnectAllCB(true);
        break;
    case MenuCommand::RemoveAll:
        RemoveAllCB();
        break;
    case MenuCommand::ScanHierarchy:
        DaisyChainTestCB();
        break;
    case MenuCommand::ImportSystem:
        ExportImportSystem(false);
        break;
    case MenuCommand::ExportSystem:
        ExportImportSystem(true);
        break;
    case MenuCommand::ClearSystem:
        ClearSystemCB();
        break;
    case MenuCommand::LoadSystemSlot:
        LoadSystemSlot(entry.argument);
        break;
    default:
        break;
    }
}

void Sonvard3::fillOtherMenu(MenuCommand command, QMenu& menu)
{
    if (command == MenuCommand::WindowsMenu) {
        for (QDockWidget* pane : panes_)
            menu.addAction(pane->toggleViewAction());
        menu.addSeparator();
        menu.addAction(T("Default Layout"), this, &Sonvard3::DefaultLayoutCB);
    } else if (command == MenuCommand::DeviceSubmenu && HasDevices()) {
        const int selected = devices_->GetSelectedDevice();
        device::CDeviceHandler* handler = devices_->FindDeviceHandler(selected);
        if (!handler)
            SV_LOG(base::LogNote, "CDeviceHandler::ShowMenue: Device not found. devid=", selected);
        if (auto* tile = handler ? dynamic_cast<deviceui::DeviceCtrl*>(handler->GetControl()) : nullptr)
            deviceui::FillDeviceMenu(menu, *tile, false);
    } else if (command == MenuCommand::AddDeviceMenu) {
        AddDeviceMenu(menu);
    }
}

void Sonvard3::AddDeviceMenu(QMenu& menu)
{
    const shell::PRODUCTNAMES products = catalog_.Products();
    for (const shell::PRODUCTNAME* product : shell::AddableProducts(products, catalog_.DeviceTypeIds())) {
        const auto picture = productPictures_.find(product->ProductName);
        QImage image = picture != productPictures_.end() ? picture->second.icon : QImage();
        if (image.isNull())
            image = Sonvard2Img::Get(Sonvard2Img::Find("help"));
        const std::string name = product->ProductName;
        const int type = product->Type;
        QAction* action =
            menu.addAction(QIcon(QPixmap::fromImage(image)), T("Add Device: ") + QString::fromStdString(name));
        action->setObjectName(QString::fromStdString("Add Device: " + name));
        connect(action, &QAction::triggered, this, [this, type, name] { AddVirtualDeviceCB(type, name); });
    }
}

void Sonvard3::OpenProductManagerCB()
{
    if (!productManager_) {
        std::vector<shell::DspModule> modules;
        for (const shell::DeviceTypeName& type : catalog_.DeviceTypeNames())
            modules.push_back({type.name, type.type});
        productManager_ = std::make_unique<shell::ProductManager>(
            shell::ProductManager::Files{env_.paths.programDir, env_.identity.FileKey}, std::move(modules));
    }
    OpenProductManager(this, *productManager_, pages_, catalog_.Products(), env_.prompter,
                       [this](shell::CustomDeviceData& data) {
                           if (designerHost_)
                               designerHost_->Designer().EditDeviceSettings(&data);
                       });
}

void Sonvard3::SetLanguageCB(int code)
{
    if (code == shell::kLanguageEnglishUS)
        shell::SetLanguage(shell::Language::English);
    buildMenus();
}

void Sonvard3::OpenManual()
{
    // The manual lies in the program folder, whatever the current folder is.
    const QString path = QString::fromStdString(env_.paths.programDir) + "/Manual.pdf";
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        SV_LOG(base::LogWarning, "Sonvard3::OpenManual: cannot open ", path.toStdString());
}

void Sonvard3::DeviceListMenu(QMenu& menu) { menus_->Fill(menu, shell::DeviceListMenu(GetMenuState())); }

void Sonvard3::showDeviceListMenu(const QPoint& at)
{
    QMenu menu(this);
    DeviceListMenu(menu);
    menu.exec(deviceTree_->viewport()->mapToGlobal(at));
}

void Sonvard3::SetMouseLock(bool on)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, on] { SetMouseLock(on); }, Qt::QueuedConnection);
        return;
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, on);
    mouseLock_->Set(on);
}

// Toolbar ----------------------------------------------------------------------------------------

std::function<void()> Sonvard3::toolbarAction(int command)
{
    switch (command) {
    case shell::TB_EXIT:
        return [this] { close(); };
    case shell::TB_DEFAULT:
        return [this] { DefaultLayoutCB(); };
    case shell::TB_SCAN:
        return [this] { ScanNetworkCB(); };
    case shell::TB_MUTE:
        return [this] {
            if (HasDevices())
                devices_->SetMuteAll(1);
        };
    case shell::TB_UNMUTE:
        return [this] {
            if (HasDevices())
                devices_->SetMuteAll(0);
        };
    case shell::TB_METER:
        return [this] { ShowMeterBridge(); };
    case shell::TB_STOREDEVICE:
        return [this] { StoreAllDevices(); };
    default:
        return systemToolbarAction(command);
    }
}

void Sonvard3::addToolbarCommand(int command, const QString& label, const QImage& image)
{
    if (command == shell::TB_SEPARATOR) {
        toolbar_->addSeparator();
        return;
    }
    QAction* action = toolbar_->addAction(QIcon(QPixmap::fromImage(image)), label);
    action->setObjectName(QString::fromUtf8(shell::FindToolbarCommand(command)->tag.data()));
    if (auto run = toolbarAction(command))
        connect(action, &QAction::triggered, this, std::move(run));
    else
        action->setEnabled(false); // its command comes with its part of the program
}

void Sonvard3::DefaultToolBar()
{
    const shell::DefaultToolbarPlan plan = shell::DefaultToolBar(GetMenuState());
    for (int command : plan.commands) {
        const auto* info = shell::FindToolbarCommand(command);
        const QString title = plan.translated ? T(info->title)
                                              : QString::fromUtf8(info->title.data(), int(info->title.size()));
        addToolbarCommand(command, title, Sonvard2Img::Get(info->defaultImage));
    }
}

} // namespace app
