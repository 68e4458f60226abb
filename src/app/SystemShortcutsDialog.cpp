/*
 * Builds a dialog with one file name field and one open button per system slot, plus a check box
 * for the automatic update. The widgets themselves hold the values: SetRecord writes a record into
 * them and Record reads one back, so text just typed is included. The dialog does no loading or
 * saving of its own; its owner supplies an action for the open buttons and a check that can refuse
 * the closing.
 */
#include "app/SystemShortcutsDialog.h"

#include "app/DialogParts.h"
#include "app/Tr.h"
#include "widgets/LayoutSize.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace app {

SystemShortcutsDialog::SystemShortcutsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("SystemSettings");
    Kept(this, "System Shortcuts");
    auto* grid = new QGridLayout(this);
    grid->addWidget(DialogHeading(this, "System Settings"), 0, 0);
    auto* hint = CaptionLabel(this, "Set filenames for system snapshots");
    widgets::SetLayoutFontHeight(*hint, 10);
    grid->addWidget(hint, 1, 0);

    QGridLayout* slotRows = FramedGrid(this, *grid, 2, 0);
    slotRows->addWidget(SectionLabel(this, "Selecting systems for snapshot"), 0, 0, 1, 3);
    // Slots count from 1 because row 0 holds the section label, so the slot number is also the
    // grid row. Slot 1 sits in row 1, with names_[0], SYSTEMNAME1 and LOADSYSTEM1.
    for (int slot = 1; slot <= shell::kSystemSlots; ++slot) {
        const std::string number = std::to_string(slot);
        slotRows->addWidget(CaptionLabel(this, "LoadSystem" + number), slot, 0);
        QLineEdit* name = names_[slot - 1] = new QLineEdit(this);
        name->setObjectName(QString::fromStdString("SYSTEMNAME" + number));
        slotRows->addWidget(name, slot, 1);
        QPushButton* open = NamedButton(this, ("LOADSYSTEM" + number).c_str(), "Open");
        slotRows->addWidget(open, slot, 2);
        // The slot is captured by value, as the loop variable is gone by the time of a click.
        // open_ is looked up at the click, so the action may be set after construction; without
        // one the button does nothing.
        connect(open, &QPushButton::clicked, this, [this, slot] {
            if (open_)
                open_(slot);
        });
    }
    slotRows->setColumnStretch(1, 1);

    QGridLayout* settings = FramedGrid(this, *grid, 3, 0);
    settings->addWidget(SectionLabel(this, "Settings"), 0, 0);
    autoUpdate_ = NamedCheckBox(this, "AUTOUPDATE", "Enable &Automatic System Update");
    settings->addWidget(autoUpdate_, 1, 0);

    auto* ok = NamedButton(this, "ok", "Close");
    grid->addWidget(ok, 4, 0, Qt::AlignRight);
    grid->setRowStretch(2, 1);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The check receives the values as they stand in the widgets, and a false answer keeps the
        // dialog open. With no check set, it closes at once with result 1.
        if (!closeCheck_ || closeCheck_(Record()))
            done(1);
    });
    SetDialogSize(*this, kWidth, kHeight);
}

void SystemShortcutsDialog::SetOpenAction(std::function<void(int slot)> open) { open_ = std::move(open); }

void SystemShortcutsDialog::SetCloseCheck(std::function<bool(const shell::SystemShortcutsRecord&)> check)
{
    closeCheck_ = std::move(check);
}

void SystemShortcutsDialog::SetRecord(const shell::SystemShortcutsRecord& record)
{
    for (int i = 0; i < shell::kSystemSlots; ++i)
        names_[i]->setText(QString::fromStdString(record.names[i]));
    autoUpdate_->setChecked(record.autoUpdate);
}

shell::SystemShortcutsRecord SystemShortcutsDialog::Record() const
{
    shell::SystemShortcutsRecord record;
    for (int i = 0; i < shell::kSystemSlots; ++i)
        record.names[i] = names_[i]->text().toStdString();
    record.autoUpdate = autoUpdate_->isChecked();
    return record;
}

void SystemShortcutsDialog::SetSlotFile(int slot, const std::string& path)
{
    // A slot outside 1 to kSystemSlots is ignored, which keeps slot - 1 inside the array: slot 0
    // would give index -1. Just the field changes here, and the next Record picks the path up from
    // it.
    if (slot >= 1 && slot <= shell::kSystemSlots)
        names_[slot - 1]->setText(QString::fromStdString(path));
}

} // namespace app
