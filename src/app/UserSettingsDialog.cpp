/*
 * Builds a form of framed sections and keeps its state in the controls themselves: the setters
 * write into them and the getters read them back, so there is no second copy to keep in step. The
 * default name and the lite flag travel together as a record, while the retry count and the scale
 * choice are read one by one. Accepting the dialog only hides it, so the controls still hold their
 * values at the next opening.
 */
#include "app/UserSettingsDialog.h"

#include "app/DialogParts.h"
#include "app/Tr.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace app {

namespace {

struct ScaleEntry {
    const char* name;
    shell::ScreenScaleChoice choice;
};
constexpr ScaleEntry kScales[] = {
    {"normal", shell::ScreenScaleChoice::Normal},
    {"mid", shell::ScreenScaleChoice::Mid},
    {"high", shell::ScreenScaleChoice::High},
};

} // namespace

UserSettingsDialog::UserSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("UserSettings");
    Kept(this, "User Settings");
    auto* grid = new QGridLayout(this);
    grid->addWidget(DialogHeading(this, "User Settings"), 0, 0, 1, 2);

    QGridLayout* network = FramedGrid(this, *grid, 1, 0);
    network->addWidget(SectionLabel(this, "Network"), 0, 0, 1, 2);
    network->addWidget(CaptionLabel(this, "Max Retries"), 1, 0);
    maxRetries_ = new QSpinBox(this);
    maxRetries_->setObjectName("MaxRetries");
    maxRetries_->setRange(shell::kMinUserRetries, shell::kMaxUserRetries);
    network->addWidget(maxRetries_, 1, 1);
    reconnect_ = NamedCheckBox(this, "AutomaticReconnect", "Automatic reconnect");
    network->addWidget(reconnect_, 2, 0, 1, 2);

    QGridLayout* names = FramedGrid(this, *grid, 1, 1);
    names->addWidget(CaptionLabel(this, "Default Device name"), 0, 0);
    defaultName_ = new QLineEdit(this);
    defaultName_->setObjectName("defaultdevicename");
    defaultName_->setMaxLength(shell::kDefaultDeviceNameLength);
    names->addWidget(defaultName_, 1, 0);
    lite_ = NamedCheckBox(this, "SonvardLite", "Lite Version");
    names->addWidget(lite_, 2, 0);

    QGridLayout* scale = FramedGrid(this, *grid, 2, 0, 1, 2);
    scaleLabel_ = CaptionLabel(this, "Screen Resolution");
    scale->addWidget(scaleLabel_, 0, 0);
    scaleSwitch_ = new QWidget(this);
    scaleSwitch_->setObjectName("ScreenScale");
    auto* choices = new QHBoxLayout(scaleSwitch_);
    choices->setContentsMargins(0, 0, 0, 0);
    scaleChoices_ = new QButtonGroup(this);
    for (const ScaleEntry& entry : kScales) {
        auto* button = Kept(new QRadioButton(scaleSwitch_), entry.name);
        button->setObjectName(entry.name);
        choices->addWidget(button);
        // The enum value doubles as the button's id, which is how ScreenScaleChoice() gets it
        // back. The values must not be negative, as -1 is what the group reports when no button is
        // checked.
        scaleChoices_->addButton(button, static_cast<int>(entry.choice));
    }
    scale->addWidget(scaleSwitch_, 0, 1);

    auto* close = NamedButton(this, "close", "Close");
    grid->addWidget(close, 3, 1, Qt::AlignRight);
    grid->setRowStretch(2, 1);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Comes after the controls exist and the spin box has its range, because setValue() clamps to
    // the range in force.
    SetRunDefaults();
    SetDialogSize(*this, kWidth, kHeight);
}

void UserSettingsDialog::SetCloseAction(std::function<void()> close)
{
    auto* button = findChild<QPushButton*>("close");
    // Drops the click handlers that have this dialog as receiver, the constructor's accept() or an
    // action set earlier, so that a click runs one action. From then on that action has to close
    // the dialog.
    button->disconnect(this);
    connect(button, &QPushButton::clicked, this, std::move(close));
}

void UserSettingsDialog::SetRunDefaults()
{
    maxRetries_->setValue(shell::kDefaultMaxRetries);
    reconnect_->setChecked(true);
}

void UserSettingsDialog::SetRecord(const shell::UserSettingsRecord& record)
{
    // A name longer than the field's maximum length is cut here, and Record() then returns the
    // shortened one.
    defaultName_->setText(QString::fromStdString(record.defaultDeviceName));
    lite_->setChecked(record.liteVersion);
}

shell::UserSettingsRecord UserSettingsDialog::Record() const
{
    return {defaultName_->text().toStdString(), lite_->isChecked()};
}

int UserSettingsDialog::MaxRetries() const { return maxRetries_->value(); }

std::optional<shell::ScreenScaleChoice> UserSettingsDialog::ScreenScaleChoice() const
{
    const int checked = scaleChoices_->checkedId();
    // The constructor checks no button, so this is the answer until one is picked.
    if (checked < 0)
        return std::nullopt;
    return static_cast<shell::ScreenScaleChoice>(checked);
}

// The section goes with its switch, and leaves no empty room: the dialog keeps its width and
// takes the height of what is left.
void UserSettingsDialog::HideScreenScale()
{
    scaleSwitch_->hide();
    scaleLabel_->hide();
    scaleSwitch_->parentWidget()->hide();
    SetDialogSize(*this, kWidth, 0);
}

} // namespace app
