/*
 * Lays out the manufacturer options in framed groups and moves their values between a settings
 * record and the widgets. The check boxes are not kept as members: the constructor names them, and
 * box() finds them again by that name for reading and writing. A caller fills the dialog with
 * SetRecord and ResetPassword before showing it, and afterwards reads Record, ClearFirmware and
 * NewPassword. Nothing is stored here; the widgets hold the only copy of the edits until the
 * caller fetches them.
 */
#include "app/ManufacturerSettingsDialog.h"

#include "app/DialogParts.h"
#include "app/Tr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace app {

namespace {

// Shown while the password field is empty, so that an untouched field reads as no change.
constexpr const char* kUserPasswordPlaceholder = "unchanged";

} // namespace

ManufacturerSettingsDialog::ManufacturerSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("ManuSettings");
    Kept(this, "Manufacturer Settings");
    auto* grid = new QGridLayout(this);
    grid->addWidget(DialogHeading(this, "Manufacturer Settings"), 0, 0, 1, 2);

    QGridLayout* debug = FramedGrid(this, *grid, 1, 0);
    debug->addWidget(CaptionLabel(this, "Debug Level"), 0, 0);
    debugLevel_ = new QComboBox(this);
    debugLevel_->setObjectName("debuglevel");
    // Each entry carries its level value as item data, which Record reads back. The text is added
    // empty and set at once by the translation helper, which needs the index of the entry just
    // added, count() - 1.
    for (const shell::LogLevelEntry& level : shell::LogLevels()) {
        debugLevel_->addItem(QString(), level.value);
        widgets::KeepTranslatedItem(*debugLevel_, debugLevel_->count() - 1, level.text, TableWords());
    }
    debug->addWidget(debugLevel_, 0, 1);
    debug->addWidget(CaptionLabel(this, "Max Retries"), 1, 0);
    auto* retries = new QLineEdit(this);
    retries->setObjectName("MaxRetries");
    retries->setValidator(new QIntValidator(shell::kMinManufacturerRetries, shell::kMaxManufacturerRetries, retries));
    debug->addWidget(retries, 1, 1);

    QGridLayout* library = FramedGrid(this, *grid, 1, 1);
    library->addWidget(CaptionLabel(this, "Library in UserMode"), 0, 0);
    library->addWidget(NamedCheckBox(this, "UserCanEditSpeakerLibrary", "Modify Speaker Library"), 1, 0);
    library->addWidget(NamedCheckBox(this, "UserCanEditPresetLibrary", "Modify Preset Library"), 2, 0);

    QGridLayout* system = FramedGrid(this, *grid, 2, 0);
    system->addWidget(SectionLabel(this, "System"), 0, 0);
    QCheckBox* editable = NamedCheckBox(this, "SYSTEMEDITABLE", "&User can edit settings");
    widgets::KeepTranslatedTip(*editable, "Normal user can edit and modify snapshots", TableWords());
    system->addWidget(editable, 1, 0);
    system->addWidget(NamedCheckBox(this, "HideToolbar", "Hide Toolbar"), 2, 0);

    QGridLayout* merging = FramedGrid(this, *grid, 2, 1);
    merging->addWidget(CaptionLabel(this, "Merging"), 0, 0);
    merging->addWidget(NamedCheckBox(this, "MergeSpecialParameters", "Include Setting special Parameters "), 1, 0);
    merging->addWidget(CaptionLabel(this, "Clear Firmware"), 2, 0);
    merging->addWidget(NamedCheckBox(this, "ClearFirmware", "Clear firmware on update"), 3, 0);

    QGridLayout* information = FramedGrid(this, *grid, 3, 0);
    information->addWidget(CaptionLabel(this, "User Information"), 0, 0);
    information->addWidget(NamedCheckBox(this, "InformDevicesSameName", "Inform if Devices with same Name"), 1, 0);
    information->addWidget(NamedCheckBox(this, "InformUpdateRequired", "Inform if Update Required"), 2, 0);

    QGridLayout* password = FramedGrid(this, *grid, 3, 1);
    password->addWidget(CaptionLabel(this, "Qualified User Password"), 0, 0);
    password_ = new QLineEdit(this);
    password_->setObjectName("SupeUserPWD");
    password_->setEchoMode(QLineEdit::Password);
    // QLineEdit accepts no typed or pasted text beyond this length, so a new password cannot
    // outgrow its field.
    password_->setMaxLength(static_cast<int>(shell::kSuperUserPasswordFieldLength));
    widgets::KeepTranslatedPlaceholder(*password_, kUserPasswordPlaceholder, TableWords());
    password->addWidget(password_, 1, 0);

    auto* close = NamedButton(this, "close", "Close");
    grid->addWidget(close, 4, 1, Qt::AlignRight);
    // The default ending, in force until SetCloseAction puts the caller's action in its place.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    SetDialogSize(*this, kWidth, kHeight);
}

void ManufacturerSettingsDialog::SetCloseAction(std::function<void()> close)
{
    auto* button = findChild<QPushButton*>("close");
    // Drops the button's connections to this dialog, among them the constructor's accept();
    // otherwise one click would run both actions. The new connection has this dialog as its
    // context too, so a second call replaces the first action instead of adding to it.
    button->disconnect(this);
    connect(button, &QPushButton::clicked, this, std::move(close));
}

// The result is null for an unknown name and the callers use it unchecked, so a box renamed in the
// constructor must be renamed in SetRecord, Record and the single getters as well.
QCheckBox* ManufacturerSettingsDialog::box(const char* name) const { return findChild<QCheckBox*>(name); }

// The clear-firmware choice travels beside the record, here as a parameter and on the way back
// through ClearFirmware(). The password is left alone; ResetPassword handles it.
void ManufacturerSettingsDialog::SetRecord(const shell::ManufacturerSettingsRecord& record, bool clearFirmware)
{
    box("UserCanEditSpeakerLibrary")->setChecked(record.userCanEditSpeakerLibrary);
    box("UserCanEditPresetLibrary")->setChecked(record.userCanEditPresetLibrary);
    box("MergeSpecialParameters")->setChecked(record.mergeSpecialParameters);
    box("InformUpdateRequired")->setChecked(record.informUpdateRequired);
    box("InformDevicesSameName")->setChecked(record.informDevicesSameName);
    box("SYSTEMEDITABLE")->setChecked(record.systemEditable);
    box("HideToolbar")->setChecked(record.hideToolbar);
    box("ClearFirmware")->setChecked(clearFirmware);
    // The record holds a level value while the combo box wants a position. If the entries carried
    // the values 0, 2 and 5, a stored 5 would select position 2, and Record would read 5 back from
    // that entry's data.
    debugLevel_->setCurrentIndex(shell::LogLevelPosition(record.debugLevel));
}

shell::ManufacturerSettingsRecord ManufacturerSettingsDialog::Record() const
{
    shell::ManufacturerSettingsRecord record;
    record.userCanEditSpeakerLibrary = box("UserCanEditSpeakerLibrary")->isChecked();
    record.userCanEditPresetLibrary = box("UserCanEditPresetLibrary")->isChecked();
    record.mergeSpecialParameters = box("MergeSpecialParameters")->isChecked();
    record.informUpdateRequired = box("InformUpdateRequired")->isChecked();
    record.informDevicesSameName = box("InformDevicesSameName")->isChecked();
    record.systemEditable = box("SYSTEMEDITABLE")->isChecked();
    record.hideToolbar = box("HideToolbar")->isChecked();
    // With no entry selected the data is an invalid QVariant, and toInt() gives 0.
    record.debugLevel = debugLevel_->currentData().toInt();
    return record;
}

bool ManufacturerSettingsDialog::ClearFirmware() const { return box("ClearFirmware")->isChecked(); }

// Reads the box as it stands now, so the caller can follow the choice without building a whole
// record.
bool ManufacturerSettingsDialog::IsHideToolbarChecked() const { return box("HideToolbar")->isChecked(); }

// Clearing comes with each reset, so text typed during an earlier opening cannot come back from
// NewPassword. A field that is not offered stays empty and therefore means unchanged.
void ManufacturerSettingsDialog::ResetPassword(bool offered)
{
    password_->clear();
    password_->setEnabled(offered);
}

std::string ManufacturerSettingsDialog::NewPassword() const { return password_->text().toStdString(); }

} // namespace app
