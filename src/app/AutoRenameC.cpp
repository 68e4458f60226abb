/*
 * Builds the renaming dialog and keeps the renamer's options in step with its controls. Each
 * change of a setting goes to the renamer at once through Options(), not only when "Rename" is
 * pressed. Execute shows the dialog and, once it is accepted, calls AreDeviceNamesOk, which sets
 * the options again, starts the run and reports how many devices got no free name.
 */
#include "app/AutoRenameC.h"

#include "app/DialogFrame.h"
#include "app/TitledPrompts.h"
#include "app/Tr.h"
#include "shell/AutoRenamer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 284;

// The starting state is set before build connects the box, so it triggers no handler; build calls
// the handlers itself once all controls exist.
QCheckBox* Option(QWidget* parent, const char* name, const char* text, const char* tip, bool on)
{
    auto* option = Kept(new QCheckBox(parent), text);
    option->setObjectName(name);
    if (tip)
        widgets::KeepTranslatedTip(*option, tip, TableWords());
    option->setChecked(on);
    return option;
}

} // namespace

AutoRenameC::AutoRenameC(QWidget* parent, shell::AutoRenamer& renamer, TitledPrompts& prompts)
    : QDialog(parent), renamer_(renamer), prompts_(prompts)
{
    SetUpDialog(*this, "AutoRename", "Auto Renamer", kWidth, kHeight);
    build();
}

void AutoRenameC::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BoldLabel("Auto Renamer", this));
    layout->addWidget(Kept(new QLabel(this), "Renames devices with the same name"));

    auto* settings = Kept(new QGroupBox(this), "Settings");
    auto* settingsLayout = new QVBoxLayout(settings);
    advance_ = Option(settings, "advance", "advanced mode", "virtual and real devices can have same name", false);
    settingsLayout->addWidget(advance_);
    auto* kinds = Kept(new QGroupBox(settings), "Devicetypes to rename");
    auto* kindsLayout = new QHBoxLayout(kinds);
    mode_ = new QButtonGroup(this);
    const char* const modes[] = {"virtual only", "real only", "virtual and real"};
    // The loop value becomes the button's id, and Options() casts the checked id to
    // shell::RenameMode. The order of the texts must therefore follow the values of that enum.
    for (int value = 0; value < 3; ++value) {
        auto* button = Kept(new QRadioButton(kinds), modes[value]);
        button->setObjectName(QStringLiteral("mode%1").arg(value));
        mode_->addButton(button, value);
        kindsLayout->addWidget(button);
    }
    mode_->button(int(shell::RenameMode::VirtualAndReal))->setChecked(true);
    settingsLayout->addWidget(kinds);
    keep_ = Option(settings, "keep", "keep filename",
                   "instead of changing the filename completely, the filename only gets an additional index", true);
    ignore_ = Option(settings, "ignore", "ignore physical names for virtual devices",
                     "virtual and real devices can have same name", false);
    settingsLayout->addWidget(keep_);
    settingsLayout->addWidget(ignore_);
    layout->addWidget(settings);

    auto* buttons = new QHBoxLayout();
    auto* ok = Kept(new QPushButton(this), "Rename");
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = Kept(new QPushButton(this), "CANCEL");
    cancel->setObjectName("cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(advance_, &QCheckBox::toggled, this, &AutoRenameC::enableAdvanced);
    // The box starts unchecked and so has sent no toggled signal; without this call the advanced
    // controls would start enabled.
    enableAdvanced(false);
    // The free-name test of the device settings follows the settings as they stand.
    const auto apply = [this] { renamer_.SetOptions(Options()); };
    // A change of kind signals twice, for the button switched off and the one switched on. Since
    // apply reads all controls afresh, the last call leaves the renamer with the final choice.
    connect(mode_, &QButtonGroup::idToggled, this, apply);
    connect(keep_, &QCheckBox::toggled, this, apply);
    connect(ignore_, &QCheckBox::toggled, this, apply);
    apply();
}

// Only switches the controls on or off. Their checked states stay as they are, and advance_ itself
// is not part of the options.
void AutoRenameC::enableAdvanced(bool on)
{
    for (QAbstractButton* button : mode_->buttons())
        button->setEnabled(on);
    keep_->setEnabled(on);
    ignore_->setEnabled(on);
}

shell::RenameOptions AutoRenameC::Options() const
{
    shell::RenameOptions options;
    options.mode = shell::RenameMode(mode_->checkedId());
    options.keepName = keep_->isChecked();
    options.ignorePhysical = ignore_->isChecked();
    return options;
}

bool AutoRenameC::Execute()
{
    // Cancelling skips the run but takes no setting back: the changes made in the dialog have
    // already reached the renamer.
    if (exec() != QDialog::Accepted)
        return false;
    return AreDeviceNamesOk();
}

bool AutoRenameC::AreDeviceNamesOk()
{
    // Set again here because the method is public and the renamer's options may have been set
    // elsewhere since the last change in the dialog.
    renamer_.SetOptions(Options());
    const shell::RenameReport report = renamer_.AreDeviceNamesOk();
    // The dialog has already closed when this follows Execute, so the message belongs to its
    // parent window. It gives the number of devices left, not their names, and the result is true
    // even then.
    if (!report.notRenamed.empty())
        prompts_.Inform(parentWidget(), T("Auto Renamer"),
                        T("No free name was found for %1 devices; they keep their names.").arg(report.notRenamed.size()));
    return true;
}

} // namespace app
