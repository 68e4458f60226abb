/*
 * Turns a device's current state into a Qt menu. FillDeviceMenu takes a snapshot of the state
 * through DeviceMenuStateOf, lets device::BuildDeviceMenu choose the entries from it, and adds
 * them in that order as separators, model entries, submenus or plain actions. A plain action gets
 * its operation from ActionOf, which calls the tile, its handler or the main window's services.
 * The connections use the tile as context object, so Qt drops them when the tile is destroyed.
 */
#include "device/ui/DeviceMenu.h"

#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "device/ui/DeviceCtrl.h"
#include "device/ui/DeviceUiServices.h"

#include <QMenu>

namespace deviceui {

namespace {

using device::DeviceMenuAction;

// Only an entry marked as translated goes through the language lookup; another's text is shown as
// it stands, read as UTF-8.
QString MenuText(const DeviceUiServices& services, const device::DeviceMenuEntry& entry)
{
    return entry.translated ? services.Tr(entry.text) : QString::fromUtf8(entry.text);
}

// Fills one library submenu with an export and an import action, for speakers or for presets as
// the flag says. On a device type without a speaker library the speaker submenu stays empty.
void FillLibraryMenu(QMenu& menu, DeviceCtrl& tile, bool speakers)
{
    device::CDeviceHandler& handler = tile.Handler();
    DeviceUiServices& services = tile.Services();
    // Only the speaker types keep a speaker library.
    if (speakers && !handler.IsSpeakerLibraryType())
        return;
    // The lambdas run after this function has returned, so the flag is captured by value. The
    // captured reference names the tile's handler itself, not a local object.
    const auto toFile = [&handler, speakers] {
        if (speakers)
            handler.StoreSpeakerLibraryFromDSPToFileDlg();
        else
            handler.StorePresetLibraryFromDSPToFileDlg();
    };
    const auto toDsp = [&handler, speakers] {
        if (speakers)
            handler.LoadSpeakerLibraryFromFileToDSPDlg();
        else
            handler.LoadPresetLibraryFromFileToDSPDlg();
    };
    QAction* out = menu.addAction(services.MenuImage(20), services.Tr("Export from DSP to File"), &tile, toFile);
    QAction* in = menu.addAction(services.MenuImage(19), services.Tr("Import from File to DSP"), &tile, toDsp);
    // A planned device has no DSP to read from or write to.
    if (handler.IsPhysical())
        return;
    // For a planned device both actions stay visible but greyed, with the reason as status tip and
    // as tooltip.
    for (QAction* action : {out, in}) {
        action->setEnabled(false);
        action->setStatusTip(services.Tr("Only with a device found on the network"));
        action->setToolTip(action->statusTip());
    }
    // QMenu does not show the tooltips of its actions unless this is switched on.
    menu.setToolTipsVisible(true);
}

// Adds entries that bring their own operation with them, so ActionOf is not asked. Serves both the
// entries placed directly in the device menu and the speaker export submenu.
void AddModelEntries(QMenu& menu, DeviceCtrl& tile, const std::vector<device::ModelMenuEntry>& entries)
{
    const DeviceUiServices& services = tile.Services();
    for (const device::ModelMenuEntry& entry : entries) {
        if (entry.separatorBefore)
            menu.addSeparator();
        const QString text = services.Tr(entry.text.c_str());
        // Image 0 counts as a picture; only a negative number means an entry without an icon.
        QAction* action = entry.image >= 0 ? menu.addAction(services.MenuImage(entry.image), text) : menu.addAction(text);
        // The connection stores its own copy of the operation, so the list of entries need not
        // outlive this call.
        QObject::connect(action, &QAction::triggered, &tile, entry.action);
    }
}

// The operation of one entry.
std::function<void()> ActionOf(DeviceMenuAction action, DeviceCtrl& tile)
{
    device::CDeviceHandler& h = tile.Handler();
    DeviceUiServices& s = tile.Services();
    // Captured by value below, so an operation does not depend on this local variable.
    const int devid = tile.GetDevId();
    // A state command reports what it started: its effect may show only later (or not at all
    // while the device is away).
    const auto state = [&h, &s](int request, const char* report) {
        // The inner lambda outlives this call: it copies the request and the pointer to the
        // report's literal, and refers to the handler and services themselves. The name is read
        // when the entry is chosen, so a rename made while the menu is open shows in the report.
        return [&h, &s, request, report] {
            h.ChangeDeviceState(request, 0);
            s.ShowStatus(s.Tr(report) + " " + QString::fromStdString(h.GetUserName()));
        };
    };
    switch (action) {
    case DeviceMenuAction::Edit: return [&tile] { tile.EditCB(); };
    case DeviceMenuAction::ShowInfo: return [&tile] { tile.ShowInfoCB(); };
    case DeviceMenuAction::EditObjects: return [&s, devid] { s.EditObjects(devid); };
    case DeviceMenuAction::SetDeviceType: return [&s, devid] { s.SetDeviceTypeCB(devid); };
    case DeviceMenuAction::RemoveDevice: return [&tile] { tile.RemoveDeviceCB(); };
    case DeviceMenuAction::ClearGroupParam:
        return [&h, &s] {
            h.ClearGroupParam();
            s.ShowStatus(s.Tr("Group parameters cleared:") + " " + QString::fromStdString(h.GetUserName()));
        };
    case DeviceMenuAction::ExportPreset: return [&h] { h.StorePresetToDiskDlg(); };
    case DeviceMenuAction::ImportPreset: return [&h] { h.LoadPresetFromDiskDlg(); };
    case DeviceMenuAction::SpeakerManager: return [&s, devid] { s.SpeakerManagerFill(devid, -1); };
    case DeviceMenuAction::ExportSetting: return [&h] { h.StoreDeviceSettingDlg(); };
    case DeviceMenuAction::ImportSetting: return [&h] { h.LoadDeviceSettingDlg(); };
    case DeviceMenuAction::InvertDirection: return [&s, devid] { s.InvertDirectionCB(devid); };
    case DeviceMenuAction::Repush: return state(device::CDS_PUSH, "Sending the settings to");
    case DeviceMenuAction::Reload: return state(device::CDS_RELOAD, "Reading the settings of");
    case DeviceMenuAction::Disconnect: return state(device::CDS_DISCONNECT, "Disconnecting");
    case DeviceMenuAction::UpdateFirmware: return [&s, devid] { s.UpdateSingleFirmwareCB(devid); };
    case DeviceMenuAction::Reconnect: return state(device::CDS_RECONNECT, "Connecting to");
    // Separators, model entries and the submenus do not get here: FillDeviceMenu builds them
    // without asking for an operation.
    default: return {};
    }
}

} // namespace

// Collects what the menu depends on at this moment. The result is a plain snapshot: a change of
// the device while the menu is open does not alter the entries already built.
device::DeviceMenuState DeviceMenuStateOf(const DeviceCtrl& tile, bool tileMenu)
{
    device::CDeviceHandler& handler = tile.Handler();
    const DeviceUiServices& services = tile.Services();
    const device::DeviceInfo info = handler.GetDeviceInfo();
    device::DeviceMenuState state;
    state.tileMenu = tileMenu;
    state.type = info.Type;
    state.inSystem = handler.IsPlacedInRack();
    // Connected and virtual are separate bits of the status word, each tested on its own.
    state.connected = handler.GetStatus() & device::StatusConnected;
    state.isVirtual = handler.GetStatus() & device::StatusVirtual;
    state.debugMode = services.IsDebugMode();
    state.manufacturerMode = services.IsManufacturerMode();
    state.libraryUser = services.IsLibraryUser(info.DevName);
    state.userCanEditPresetLibrary = services.UserCanEditPresetLibrary();
    state.userCanEditSpeakerLibrary = services.UserCanEditSpeakerLibrary();
    state.hasSpeakers = handler.GetSpeakerCount() != 0;
    state.inNoGroup = handler.HasGroupEntries() != 1;
    state.hasTreeChildren = services.IsDeviceNodeChecked(tile.GetDevId());
    return state;
}

// Appends to what the menu already holds; nothing is cleared first, so filling the same menu twice
// would double its entries.
void FillDeviceMenu(QMenu& menu, DeviceCtrl& tile, bool tileMenu)
{
    DeviceUiServices& services = tile.Services();
    for (const device::DeviceMenuEntry& entry : device::BuildDeviceMenu(DeviceMenuStateOf(tile, tileMenu))) {
        switch (entry.action) {
        case DeviceMenuAction::Separator: menu.addSeparator(); break;
        case DeviceMenuAction::ModelEntries: AddModelEntries(menu, tile, tile.Handler().XGLCExportMenu()); break;
        // These three open a submenu, which the parent menu owns. The speaker export takes its
        // entries from the device model, the two libraries share one fixed pair of actions.
        case DeviceMenuAction::PresetLibrary:
        case DeviceMenuAction::SpeakerLibrary:
        case DeviceMenuAction::ExportSpeaker: {
            QMenu* sub = menu.addMenu(services.MenuImage(entry.image), MenuText(services, entry));
            if (entry.action == DeviceMenuAction::ExportSpeaker)
                AddModelEntries(*sub, tile, tile.Handler().SpeakerExportMenu());
            else
                FillLibraryMenu(*sub, tile, entry.action == DeviceMenuAction::SpeakerLibrary);
            break;
        }
        default: {
            QAction* action = entry.image >= 0 ? menu.addAction(services.MenuImage(entry.image), MenuText(services, entry))
                                               : menu.addAction(MenuText(services, entry));
            // The object name is the entry's untranslated key, so an action can be found by it
            // whatever the language.
            action->setObjectName(QString::fromUtf8(entry.text));
            const QString whyNot = services.WhyNot(entry.action);
            // Two conditions must both hold: the menu model allows the entry for this state, and
            // the services give no reason against it. Only the second one comes with a text to
            // show as tip.
            action->setEnabled(entry.enabled && whyNot.isEmpty());
            if (!whyNot.isEmpty()) {
                action->setStatusTip(whyNot);
                action->setToolTip(whyNot);
                menu.setToolTipsVisible(true);
            }
            QObject::connect(action, &QAction::triggered, &tile, ActionOf(entry.action, tile));
        }
        }
    }
}

} // namespace deviceui
