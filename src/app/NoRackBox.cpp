/*
 * Words the question for one or several devices, then takes the answer either from the automatic
 * prompter or from the button clicked in a message box. Both ways end in one bool, true to store.
 */
#include "app/NoRackBox.h"

#include "app/LinesWithinScreen.h"
#include "app/Prompter.h"
#include "app/Tr.h"

#include <QMessageBox>
#include <QPushButton>

namespace app {

namespace {
// These texts are passed through T for the buttons, but "Go Back" reaches TakeAnswer untranslated,
// so a prepared answer does not depend on the language.
constexpr const char* kBack = "Go Back";
constexpr const char* kStore = "Store Anyway";
constexpr int kMostNamed = 20;

QString LeftOutText(const QStringList& devices)
{
    // The number is put in after translation, so a translated sentence can place %1 where it needs
    // it; three devices give "3 devices stand in no rack".
    return devices.size() == 1
               ? T("1 device stands in no rack and is not stored in the system file:")
               : T("%1 devices stand in no rack and are not stored in the system file:").arg(devices.size());
}

QString ChoiceText(const QStringList& devices)
{
    return devices.size() == 1 ? T("Go back to place it in the rack, or store the system without it.")
                               : T("Go back to place them in the rack, or store the system without them.");
}
} // namespace

bool StoreWithoutDevicesInNoRack(const Prompter& prompter, QWidget* parent, const QStringList& devices)
{
    if (prompter.IsAutomatic()) {
        prompter.InformationLines(parent, LeftOutText(devices) + QStringLiteral("\n\n") + ChoiceText(devices),
                                  devices);
        return !prompter.TakeAnswer(kBack);
    }
    QMessageBox box(QMessageBox::Warning, T("Export System"), QString(), QMessageBox::NoButton, parent);
    box.setObjectName("DevicesInNoRack");
    box.setInformativeText(ChoiceText(devices));
    QPushButton* back = box.addButton(T(kBack), QMessageBox::RejectRole);
    QPushButton* store = box.addButton(T(kStore), QMessageBox::AcceptRole);
    back->setObjectName("back");
    store->setObjectName("store");
    // Enter and Escape write nothing: storing without the devices is chosen by its button.
    box.setDefaultButton(back);
    box.setEscapeButton(back);
    NameLinesWithinScreen(box, LeftOutText(devices), devices, kMostNamed);
    box.exec();
    // Compares with the store button alone, so closing the box in another way counts as going
    // back.
    return box.clickedButton() == store;
}

} // namespace app
