/*
 * Runs the dialogs that show or change one device's record: information, settings and the object
 * list editor. The first two are built on the stack for a single showing, while the editor is
 * created once and refilled for whichever device is chosen. Each entry point finds the device by
 * id and returns quietly if it is missing, except the object list, which works from the id alone.
 * Two fields hold state between calls: openSettings_ for the settings dialog now running, and
 * editorDevice_ for the device whose rows the editor shows.
 */
#include "app/DeviceRecordDialogs.h"

#include "app/DeviceInfoDialog.h"
#include "app/DeviceSettingsDialog.h"
#include "app/ObjectListEditorDialog.h"
#include "app/Prompter.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "shell/DeviceInfoText.h"
#include "shell/DeviceSystem.h"
#include "shell/MainSettings.h"
#include "shell/ObjectListEdit.h"

#include <QComboBox>

namespace app {

namespace {

constexpr const char* kBadName = "Please check name. Only 'a..z','A..Z','0..9','_','-' are allowed. max size is 16";
constexpr const char* kNameUsed = "Name already used or empty. Please choose another name";
constexpr const char* kEditorModes = "The object list can be edited in manufacturer or debug mode only";

// The editor's selector entry of a device: "name: devid=id; Con=address".
std::string deviceEntryText(const device::DeviceInfo& info)
{
    return info.UserName + ": devid=" + std::to_string(info.devid) + "; Con=" + info.Con.GetAddress();
}

} // namespace

DeviceRecordDialogs::DeviceRecordDialogs(Parts parts)
    : parts_(std::move(parts)),
      edit_(std::make_unique<shell::ObjectListEdit>(parts_.hub)),
      editor_(std::make_unique<ObjectListEditorDialog>(&parts_.window))
{
    // The argument is ignored, as the handler reads the selector itself.
    editor_->SetDeviceAction([this](int) { ObjectListDeviceCB(); });
    // editorDevice_ is read at the time of the edit, so a change goes to the device whose rows are
    // on screen, not to the one the editor was opened with.
    editor_->SetValueAction([this](int row) { ChangeObjectCB(editorDevice_, row); });
}

DeviceRecordDialogs::~DeviceRecordDialogs() = default;

void DeviceRecordDialogs::ShowInfoDlg(int devid)
{
    shell::DeviceSystem* devices = parts_.devices();
    device::CDeviceHandler* handler = devices ? devices->FindDeviceHandler(devid) : nullptr;
    if (!handler)
        return;
    DeviceInfoDialog dialog(&parts_.window);
    dialog.SetTexts(shell::DeviceInfoTexts(handler->GetDeviceInfo()));
    dialog.SetDeviceFlags(handler->IsPhysical(), handler->IsPlacedInRack());
    // A chained device that is gone is left out.
    std::vector<std::string> chain;
    for (int chained : handler->GetDaisyChain()) {
        device::DeviceInfo info;
        // Non-zero means there is no information for that id. The positions shown count only the
        // entries kept: if the second of three devices is gone, the remaining two are valued 0 and
        // 1.
        if (devices->GetDeviceInfo(chained, info) == 0)
            chain.push_back(shell::DaisyChainEntryText(info));
    }
    dialog.SetDaisyChain(chain);
    dialog.exec();
}

void DeviceRecordDialogs::EditDevice(int devid)
{
    shell::DeviceSystem* devices = parts_.devices();
    device::CDeviceHandler* handler = devices ? devices->FindDeviceHandler(devid) : nullptr;
    // openSettings_ is set while a settings dialog runs its own event loop. A second request
    // arriving in that time is dropped, so the pointer keeps naming one dialog.
    if (!handler || openSettings_)
        return;
    const device::DeviceInfo info = handler->GetDeviceInfo();
    const bool connected = (handler->GetStatus() & device::StatusConnected) != 0;
    DeviceSettingsDialog dialog(&parts_.window);
    dialog.SetForm(shell::DeviceSettingsFormOf(info), info.DevName);
    dialog.SetAccess(shell::DeviceSettingsAccessOf(handler->IsPhysical(), connected));
    // The connection type reacts to a choice only for a device that was not connected when the
    // dialog opened; the state is not read again while it is open.
    if (!connected)
        QObject::connect(&dialog.ConnectionType(), &QComboBox::activated, &dialog, [this] { EditDeviceConTypeCB(); });
    openSettings_ = &dialog;
    const int result = dialog.exec();
    // Must be cleared as soon as exec returns: the dialog lives on the stack, and a pointer left
    // behind would dangle and also block the next EditDevice.
    openSettings_ = nullptr;
    // The device may have gone while the dialog was open.
    handler = devices->FindDeviceHandler(devid);
    // 1 is QDialog::Accepted; any other result drops the form.
    if (result != 1 || !handler)
        return;
    // The dialog has already closed at this point, so a refused name is only reported, and the
    // user has to open the settings again to try another.
    switch (shell::ApplyDeviceSettings(*handler, dialog.Form(), parts_.isDeviceNameOk)) {
    case shell::DeviceSettingsResult::BadName: parts_.prompter.Information(&parts_.window, T(kBadName)); break;
    case shell::DeviceSettingsResult::NameUsed: parts_.prompter.Information(&parts_.window, T(kNameUsed)); break;
    case shell::DeviceSettingsResult::Stored: break;
    }
}

void DeviceRecordDialogs::EditDeviceConTypeCB()
{
    if (openSettings_)
        openSettings_->ConnectionTypeChosen();
}

void DeviceRecordDialogs::FillObjectList(int devid)
{
    // The permission check sits in this public entry only. Switching devices inside the open
    // editor goes straight to fillObjectList, so it is not asked again there.
    if (!parts_.mayEditObjects()) {
        parts_.prompter.Information(&parts_.window, T(kEditorModes));
        return;
    }
    fillObjectList(devid);
    // A visible editor has just been refilled and needs nothing more; calling exec again would
    // start a second event loop inside the first.
    if (!editor_->isVisible())
        editor_->exec();
}

// Refills the selector as well as the rows, so devices added or removed since the last fill show
// up on each switch. Without a device system the selector gets an empty list.
void DeviceRecordDialogs::fillObjectList(int devid)
{
    std::vector<std::pair<int, std::string>> entries;
    if (shell::DeviceSystem* devices = parts_.devices()) {
        devices->ForEachHandler([&entries](device::CDeviceHandler& handler) {
            const device::DeviceInfo info = handler.GetDeviceInfo();
            entries.emplace_back(info.devid, deviceEntryText(info));
        });
    }
    editor_->SetDevices(entries, devid);
    // Must change together with the rows, because ChangeObjectCB pairs this id with the object
    // name read from the table.
    editorDevice_ = devid;
    editor_->SetRows(edit_->Rows(devid, parts_.settings.MergeSpecialParameters));
}

void DeviceRecordDialogs::ObjectListDeviceCB()
{
    const auto& selector = *editor_->findChild<QComboBox*>("device");
    // The index is -1 when nothing is selected, for instance in an empty selector; there is then
    // no id to read.
    if (selector.currentIndex() >= 0)
        fillObjectList(selector.currentData().toInt());
}

void DeviceRecordDialogs::ChangeObjectCB(int devid, int row)
{
    // Rows can be replaced by a refill, so the index is checked against the current count before
    // any cell is read.
    if (row < 0 || row >= editor_->RowCount())
        return;
    // The edit is identified by the object name in the row, not by the row number, and that name
    // is used again below to fetch the value to restore.
    const std::string object = editor_->CellText(row, shell::kObjectColumn);
    const shell::ObjectEditResult result = edit_->Change(devid, object, editor_->CellText(row, shell::kTypeColumn),
                                                         editor_->CellText(row, shell::kValueColumn));
    if (result.sent)
        return;
    // A refused text goes back to what the device holds.
    SV_LOG(base::LogNote, "Sonvard3::ChangeObjectCB: ", object, " not sent: ", result.error);
    // The old value is put back before the message opens, so the refused text is not left standing
    // in the table while the box waits.
    editor_->SetValueText(row, edit_->CurrentValueText(devid, object));
    parts_.prompter.Exclamation(editor_.get(), T(result.error));
}

} // namespace app
