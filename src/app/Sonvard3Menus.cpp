// The main window's menus, built-in toolbar and the small actions they call.

#include "app/Sonvard3.h"

#include "app/DeEncrypter.h"
#include "app/DeviceUiHost.h"
#include "app/DeviceViews.h"
#include "app/LibraryTools.h"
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
#include "shell/LibraryStartup.h"
#include "shell/MainMenus.h"
#include "shell/MainValueReceiver.h"
#include "shell/ProductManager.h"
#include "shell/ManufacturerIdentity.h"
#include "shell/Translation.h"
#include "shell/UserModes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

namespace app {

using shell::MenuCommand;

// A snapshot of everything the menus depend on. The menu builder asks for it through a hook, so
// nothing has to be told when a mode or setting changes.
shell::MenuState Sonvard3::GetMenuState() const
{
    shell::MenuState state;
    state.liteVersion = LiteVersion;
    state.manufacturerMode = shell::IsManufacturerMode();
    // The login object is tested first, so the debug mode is asked only once a login exists.
    state.debugMode = shell::GetLoginObject() != nullptr && shell::IsDebugMode();
    state.systemEditable = settings_.systemEditable != 0;
    state.userCanEditPresetLibrary = settings_.UserCanEditPresetLibrary;
    state.userCanEditSpeakerLibrary = settings_.UserCanEditSpeakerLibrary;
    state.englishLanguage = shell::GetLanguage() == shell::Language::English;
    state.manufacturerId = env_.identity.ManufacturerId;
    // Without a device system the two device fields keep the initial values of MenuState.
    if (HasDevices()) {
        const int selected = devices_->GetSelectedDevice();
        // A selection of -1 means no device. A number that is still selected but no longer has a
        // handler also counts as not known.
        state.selectedDeviceKnown = selected != -1 && devices_->FindDeviceHandler(selected) != nullptr;
        // The cast is needed because handlerMap is not const; the map is only read here.
        state.anyPhysicalDevice = !const_cast<Sonvard3*>(this)->handlerMap().PhysicalKeys().empty();
    }
    return state;
}

void Sonvard3::SetStatusText(const QString& text, int durationMs, int colour)
{
    // Red is in the lowest byte, then green, then blue: 0x0000FF gives pure red, and 0x00FF00, as
    // SetDeviceTypeCB uses it, gives (0, 255, 0), green.
    const QColor color(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar { color: %1; }").arg(color.name()));
    // Qt removes the message after the given milliseconds; a duration of 0 keeps it until the next
    // one. The colour stays in the style sheet until the next call sets another.
    statusBar()->showMessage(text, durationMs);
}

// Must run before InitLibraryTools, which takes a plain pointer to the receiver. The library tools
// therefore do not exist yet here, and the filter action tests for them when a value arrives.
void Sonvard3::InitValueReceiver()
{
    valueReceiver_ = std::make_unique<shell::MainValueReceiver>(
        hub_, shell::MainValueActions{[this](int devid) { SelectFromMeterBridge(devid); },
                                      [this](int devid, bool firstBank, int filter) {
                                          if (libraries_)
                                              libraries_->LoadFirFilter(devid, firstBank, filter);
                                      }});
}

// Hands over callbacks instead of values for all that can change while the program runs: modes,
// rights, devices and products.
void Sonvard3::InitLibraryTools()
{
    LibraryTools::Context context{this,
                                  hub_,
                                  env_.prompter,
                                  executor_,
                                  env_.paths.programDir,
                                  env_.identity.FileKey,
                                  env_.identity.keys.AesKey(),
                                  [] { return shell::GetLoginObject() != nullptr && shell::IsDebugMode(); },
                                  [] { return shell::IsManufacturerMode(); },
                                  [this] {
                                      // The rights are put together at each request, so a changed
                                      // setting or user mode counts from the next one on.
                                      return libraries::LibraryRights{
                                          shell::IsManufacturerMode(), settings_.UserCanEditPresetLibrary != 0,
                                          settings_.UserCanEditSpeakerLibrary != 0, [this](const std::string& name) {
                                              return shell::IsSuperUserType(name, SuperUserTypes);
                                          }};
                                  },
                                  [this](const QString& text, int ms, int colour) { SetStatusText(text, ms, colour); },
                                  valueReceiver_.get(),
                                  [this] {
                                      // Built anew at each call from the current ids; an id whose
                                      // handler is not found is left out. The pointers belong to
                                      // the device system, so the list is for use at once, not for
                                      // keeping.
                                      std::vector<device::CDeviceHandler*> handlers;
                                      if (HasDevices())
                                          for (int devid : devices_->GetDeviceIds())
                                              if (device::CDeviceHandler* handler = devices_->FindDeviceHandler(devid))
                                                  handlers.push_back(handler);
                                      return handlers;
                                  },
                                  [this] { return shell::LibraryProducts(catalog_.Products()); }};
    libraries_ = std::make_unique<LibraryTools>(std::move(context));
    // The file services get a pointer into the library tools. If those were ever made again, this
    // call would have to follow, or the pointer would dangle.
    fileServices_->SetLibraryOverview(&libraries_->Overview());
}

// Runs at the start and again after each change of language. Commands, hooks and shortcuts are set
// up only the first time, since a second round would register them twice; later calls just fill
// the menu bar anew.
void Sonvard3::buildMenus()
{
    if (!menus_) {
        addCommands();
        // The last hook tells two cases apart: a command that was never added gets the
        // not-available text, while one that was added but lacks its devices gets an empty text
        // and is only reported as not ready.
        menus_ = std::make_unique<MenuBuilder>(MenuBuilder::Hooks{
            [this] { return GetMenuState(); }, [this](const shell::MenuEntry& entry) { commands_.Run(entry); },
            [this](MenuCommand command) { return commands_.IsReady(command); },
            [this](MenuCommand command, QMenu& menu) { fillOtherMenu(command, menu); },
            [this](MenuCommand command) { return commands_.IsAdded(command) ? QString() : NotAvailableText(); }});
        // No second command by key while a command holds the mouse lock.
        menus_->AddShortcuts(*this, [this] { return testAttribute(Qt::WA_TransparentForMouseEvents); });
    }
    menus_->SetMenuBar(*menuBar());
}

// The window's own commands; each dialog of a later part adds its entry the same way.
void Sonvard3::addCommands()
{
    // Evaluated at each check, so commands that need devices become ready when the device system
    // appears, without being added again.
    const auto withDevices = [this] { return HasDevices(); };
    WindowCommands& c = commands_;
    c.Add(MenuCommand::Exit, [this] { close(); });
    c.Add(MenuCommand::UserMode, [this] {
        env_.login.ChangeUserMode(env_.identity);
        setWindowTitle(SetTitle());
    });
    c.AddSubmenu(MenuCommand::LanguageMenu);
    c.Add(MenuCommand::English, [this] { SetLanguageCB(shell::kLanguageEnglishUS); });
    c.Add(MenuCommand::Encrypt, [this] { crypter_->show(); });
    c.Add(MenuCommand::ImportOldGui, [this] { ImportOldGuiCB(); });
    c.Add(MenuCommand::About, [this] { AboutCB(); });
    c.Add(MenuCommand::SoftwareManual, [this] { OpenManual(); });
    c.Add(MenuCommand::NetworkView, [this] { ShowNetworkView(); });
    c.Add(MenuCommand::ScanNetwork, [this] { ScanNetworkCB(); });
    c.Add(MenuCommand::ProductManager, [this] { OpenProductManagerCB(); });
    c.Add(MenuCommand::LibraryOverview, [this] { libraries_->ShowOverview(); });
    c.Add(MenuCommand::EditLibrary, [this] { libraries_->EditLibrary(); });
    c.Add(MenuCommand::LibraryMixer, [this] { libraries_->OpenLibraryMixer(); });
    c.AddSubmenu(MenuCommand::DeviceSubmenu, withDevices);
    c.AddSubmenu(MenuCommand::AddDeviceMenu, withDevices);
    // One callback serves both directions: false disconnects, true reconnects. Import and export
    // of a system share theirs in the same way, with true for export.
    c.Add(MenuCommand::DisconnectAll, [this] { ReconnectAllCB(false); }, withDevices);
    c.Add(MenuCommand::ReconnectAll, [this] { ReconnectAllCB(true); }, withDevices);
    c.Add(MenuCommand::RemoveAll, [this] { RemoveAllCB(); }, withDevices);
    c.Add(MenuCommand::ScanHierarchy, [this] { DaisyChainTestCB(); }, withDevices);
    c.Add(MenuCommand::ImportSystem, [this] { ExportImportSystem(false); }, withDevices);
    c.Add(MenuCommand::ExportSystem, [this] { ExportImportSystem(true); }, withDevices);
    c.Add(MenuCommand::ClearSystem, [this] { ClearSystemCB(); }, withDevices);
    c.Add(MenuCommand::Merger, [this] { ShowMergerDlg(-1); }, withDevices);
    c.Add(MenuCommand::AutoRenamer, [this] { AutoRenameCB(); }, withDevices);
    // One command covers all slots; the number comes from the argument of the menu entry that was
    // chosen.
    c.Add(
        MenuCommand::LoadSystemSlot, [this](const shell::MenuEntry& entry) { LoadSystemSlot(entry.argument); },
        withDevices);
    addToolbarCommands();
}

// Fills the menus whose entries depend on the panes, the selected device or the product catalog.
// Other commands leave the menu as it is.
void Sonvard3::fillOtherMenu(MenuCommand command, QMenu& menu)
{
    if (command == MenuCommand::WindowsMenu) {
        // The action belongs to the pane, so its check mark follows the pane also when that is
        // closed by its own button.
        for (QDockWidget* pane : panes_)
            menu.addAction(pane->toggleViewAction());
        menu.addSeparator();
        menu.addAction(T("Default Layout"), this, &Sonvard3::DefaultLayoutCB);
    } else if (command == MenuCommand::DeviceSubmenu && HasDevices()) {
        const int selected = devices_->GetSelectedDevice();
        device::CDeviceHandler* handler = devices_->FindDeviceHandler(selected);
        if (!handler)
            SV_LOG(base::LogNote, "CDeviceHandler::ShowMenue: Device not found. devid=", selected);
        // A planned device has no tile of its own: a hidden stand-in, owned by the menu, carries
        // its entries (the stand-in of an earlier opening goes first).
        for (auto* old : menu.findChildren<deviceui::DeviceCtrl*>(QString(), Qt::FindDirectChildrenOnly))
            delete old;
        auto* tile = handler ? dynamic_cast<deviceui::DeviceCtrl*>(handler->GetControl()) : nullptr;
        if (handler && !tile) {
            tile = new deviceui::DeviceCtrl(*deviceUi_, *handler);
            tile->setParent(&menu);
            tile->hide();
        }
        // When the selected device was not found there is no tile, and no entries are added.
        if (tile)
            deviceui::FillDeviceMenu(menu, *tile, false);
    } else if (command == MenuCommand::AddDeviceMenu) {
        AddDeviceMenu(menu);
    }
}

void Sonvard3::AddDeviceMenu(QMenu& menu)
{
    // Must stay alive during the loop, because AddableProducts returns pointers to products of
    // this list.
    const shell::PRODUCTNAMES products = catalog_.Products();
    for (const shell::PRODUCTNAME* product : shell::AddableProducts(products, catalog_.DeviceTypeIds())) {
        const auto picture = productPictures_.find(product->ProductName);
        // A product without a picture, or with an empty one, gets the built-in help image.
        QImage image = picture != productPictures_.end() ? picture->second.icon : QImage();
        if (image.isNull())
            image = Sonvard2Img::Get(Sonvard2Img::Find("help"));
        // Name and type are copied for the click handler, which runs long after the local product
        // list is gone.
        const std::string name = product->ProductName;
        const int type = product->Type;
        QAction* action =
            menu.addAction(QIcon(QPixmap::fromImage(image)), T("Add Device: ") + QString::fromStdString(name));
        // The object name is built from the untranslated text, so the action can be found by the
        // same name in every language.
        action->setObjectName(QString::fromStdString("Add Device: " + name));
        connect(action, &QAction::triggered, this, [this, type, name] { AddVirtualDeviceCB(type, name); });
    }
}

void Sonvard3::ImportOldGuiCB()
{
    const std::string folder = userFile("temp");
    const OldGuiImportResult result = ImportOldGuis(
        env_.paths.programDir, folder, hub_, [this](const std::string& text) { env_.prompter.Exclamation(this, T(text)); });
    // Only when nothing was written and nothing skipped were there no files at all. With 0 written
    // and 2 skipped the second message appears and shows 0 and the folder.
    if (result.written == 0 && result.skipped == 0)
        env_.prompter.Information(this, T("No GUI files of the older layout were found in the program folder."));
    else
        env_.prompter.Information(this, T("Pages converted:") + QStringLiteral(" %1 -> %2").arg(result.written).arg(
                                                                   QString::fromStdString(folder)));
}

// Shared by the two toolbar buttons for mute and unmute. Without a device system it neither mutes
// nor shows a status.
void Sonvard3::MuteAll(bool mute)
{
    if (!HasDevices())
        return;
    devices_->SetMuteAll(mute ? 1 : 0);
    // The click shows what it did, also when no device page is open.
    constexpr int kMuteStatusMs = 3000;
    SetStatusText(mute ? T("All devices muted") : T("All devices unmuted"), kMuteStatusMs, 0);
}

void Sonvard3::OpenProductManagerCB()
{
    // Made at the first opening and kept, so its modules are the device types known at that
    // moment. The product list, in contrast, is taken from the catalog at each opening.
    if (!productManager_) {
        std::vector<shell::DspModule> modules;
        for (const shell::DeviceTypeName& type : catalog_.DeviceTypeNames())
            modules.push_back({type.name, type.type});
        productManager_ = std::make_unique<shell::ProductManager>(
            shell::ProductManager::Files{env_.paths.programDir, env_.identity.FileKey}, std::move(modules));
    }
    // The callback is for editing device settings in the designer; without a device system the
    // request is ignored.
    OpenProductManager(this, *productManager_, pages_, catalog_.Products(), env_.prompter,
                       [this](shell::CustomDeviceData& data) {
                           if (HasDevices())
                               Designer().Designer().EditDeviceSettings(&data);
                       });
}

void Sonvard3::SetLanguageCB(int code)
{
    // An unknown code keeps the current language; the refresh below then runs with the old words.
    if (shell::Language language; shell::LanguageFromCode(code, language))
        shell::SetLanguage(language);
    // Has to follow SetLanguage, as the menu texts are made from the language in force.
    buildMenus();
    // Every window follows at once, those built once at the start and those open now: the words
    // that keep their keys, then what each window composes itself (and Qt's own dialogs).
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parentWidget()) {
            // Windows with a parent are left out of the loop because Qt passes a language change
            // on from a widget to its children, so they are reached through their parent.
            widgets::RetranslateWidgets(*window, TableWords());
            QEvent change(QEvent::LanguageChange);
            // Sent, not posted: the event is handled before the call returns, so it may live on
            // the stack.
            QCoreApplication::sendEvent(window, &change);
        }
}

void Sonvard3::OpenManual()
{
    // The manual lies in the program folder, whatever the current folder is.
    const QString path = QString::fromStdString(env_.paths.programDir) + "/Manual.pdf";
    // Tested before anything else, so a missing manual is reported as such and not as a missing
    // viewer.
    if (!QFileInfo::exists(path)) {
        env_.prompter.Information(this, T("The software manual is not installed:") + " " + path);
        return;
    }
    if (env_.prompter.IsAutomatic()) { // automatic runs start no other program
        env_.prompter.Information(this, path);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        SV_LOG(base::LogWarning, "Sonvard3::OpenManual: cannot open ", path.toStdString());
        env_.prompter.Exclamation(this, T("No program to show the software manual was found:") + " " + path);
    }
}

// Uses the menu builder without a test, so buildMenus must have run.
void Sonvard3::DeviceListMenu(QMenu& menu) { menus_->Fill(menu, shell::DeviceListMenu(GetMenuState())); }

void Sonvard3::showDeviceListMenu(const QPoint& at)
{
    QMenu menu(this);
    DeviceListMenu(menu);
    // The position is relative to the visible area of the tree and has to be turned into screen
    // coordinates. The call returns only when the menu is closed, so the menu can be a local
    // variable.
    menu.exec(deviceTree_->viewport()->mapToGlobal(at));
}

// Callable from any thread. Called from another one it posts itself to the window's thread and
// returns at once, so the lock may take effect a little later; calls from one thread keep their
// order.
void Sonvard3::SetMouseLock(bool on)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, on] { SetMouseLock(on); }, Qt::QueuedConnection);
        return;
    }
    // The menu shortcuts read this attribute to block commands by key, so it must change together
    // with the lock object.
    setAttribute(Qt::WA_TransparentForMouseEvents, on);
    mouseLock_->Set(on);
    // A scan's adding shows each new device's tab in passing; the page shown when it ends is built.
    if (deviceViews_)
        deviceViews_->HoldPageBuilds(on);
}

// Answers false while the lock object does not exist yet.
bool Sonvard3::IsMouseLocked() const { return mouseLock_ && mouseLock_->IsSet(); }

// Toolbar ----------------------------------------------------------------------------------------

void Sonvard3::addToolbarCommands()
{
    // Must run before buttons are made, since addToolbarCommand looks up a button's action once,
    // at its creation.
    WindowCommands& c = commands_;
    c.AddToolbar(shell::TB_EXIT, [this] { close(); });
    c.AddToolbar(shell::TB_DEFAULT, [this] { DefaultLayoutCB(); });
    c.AddToolbar(shell::TB_SCAN, [this] { ScanNetworkCB(); });
    c.AddToolbar(shell::TB_MUTE, [this] { MuteAll(true); });
    c.AddToolbar(shell::TB_UNMUTE, [this] { MuteAll(false); });
    c.AddToolbar(shell::TB_METER, [this] { ShowMeterBridge(); });
    c.AddToolbar(shell::TB_STOREDEVICE, [this] { StoreAllDevices(); });
    c.AddToolbar(shell::TB_IMPORTSYS, [this] { ExportImportSystem(false); });
    c.AddToolbar(shell::TB_EXPORTSYS, [this] { ExportImportSystem(true); });
    c.AddToolbar(shell::TB_RFN, [this] { ReceiveConfigCB(); });
    c.AddToolbar(shell::TB_STN, [this] { SendConfigCB(); });
    // Relies on the eight values being consecutive: TB_IMPORTSYS1 becomes slot 1 and TB_IMPORTSYS8
    // slot 8. The slot is computed and stored for each button separately.
    for (int command = shell::TB_IMPORTSYS1; command <= shell::TB_IMPORTSYS8; ++command)
        c.AddToolbar(command, [this, slot = command - shell::TB_IMPORTSYS1 + 1] { LoadSystemSlot(slot); });
}

// Adds one button at the end of the toolbar. A command other than the separator must be known to
// FindToolbarCommand, whose entry is read without a test.
void Sonvard3::addToolbarCommand(int command, std::string_view label, bool translated, const QImage& image)
{
    if (command == shell::TB_SEPARATOR) {
        toolbar_->addSeparator();
        return;
    }
    QAction* action = toolbar_->addAction(QIcon(QPixmap::fromImage(image)), QString());
    // A translated label is kept as a key, so the text follows a later change of language; any
    // other label is shown as given. That one is passed with its length because a string view need
    // not end in a zero.
    if (translated)
        widgets::KeepTranslated(*action, label, TableWords());
    else
        action->setText(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    action->setObjectName(QString::fromUtf8(shell::FindToolbarCommand(command)->tag.data()));
    // A command with no action still gets its button, but disabled and with the reason in its
    // tips.
    if (auto run = commands_.ToolbarAction(command)) {
        connect(action, &QAction::triggered, this, std::move(run));
        return;
    }
    action->setEnabled(false);
    action->setStatusTip(NotAvailableText());
    // Comes after the label is set, because the tip starts with the button's text.
    action->setToolTip(action->text() + " - " + NotAvailableText());
}

// The current menu state decides which buttons are planned. Existing buttons are not removed here,
// so a second call would add to them.
void Sonvard3::DefaultToolBar()
{
    const shell::DefaultToolbarPlan plan = shell::DefaultToolBar(GetMenuState());
    for (int command : plan.commands) {
        const auto* info = shell::FindToolbarCommand(command);
        // The entry is read before the separator is recognised, so each command in the plan,
        // separators included, needs an entry of its own.
        addToolbarCommand(command, info->title, plan.translated, Sonvard2Img::Get(info->defaultImage));
    }
}

} // namespace app
