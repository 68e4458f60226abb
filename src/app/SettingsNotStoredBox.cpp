/*
 * Joins the failed files and their reasons into one text and shows it, either as a plain notice or
 * as the question asked on closing. Both ways take their wording from SettingsNotStoredText, so
 * the user reads the same lines in either. An automatic prompter gets the question as a notice and
 * supplies the answer itself, so no modal box waits for a click.
 */
#include "app/SettingsNotStoredBox.h"

#include "app/Prompter.h"
#include "app/Tr.h"
#include "widgets/BoxTitle.h"

#include <QMessageBox>
#include <QPushButton>

namespace app {

namespace {
constexpr const char* kBack = "Back to the Program";
constexpr const char* kQuit = "Quit Without Storing";
} // namespace

QString SettingsNotStoredText(const std::vector<model::NotWritten>& failed)
{
    QStringList lines;
    for (const model::NotWritten& file : failed)
        lines << QString::fromStdString(file.file) + QStringLiteral(": ") + T(file.reason);
    return T(base::UserText("The settings could not be stored:\n%1", {lines.join(QLatin1Char('\n')).toStdString()}));
}

void TellSettingsNotStored(const Prompter& prompter, QWidget* parent, const std::vector<model::NotWritten>& failed)
{
    prompter.Exclamation(parent, SettingsNotStoredText(failed));
}

bool QuitWithoutStoringSettings(const Prompter& prompter, QWidget* parent,
                                const std::vector<model::NotWritten>& failed)
{
    const QString text = SettingsNotStoredText(failed);
    const QString choice = T("Go back to the program to mend this and quit again, or quit without storing them.");
    if (prompter.IsAutomatic()) {
        prompter.Exclamation(parent, text + QStringLiteral("\n\n") + choice);
        // The answer is matched against the untranslated kBack, so it works in whatever language
        // the buttons are shown.
        return !prompter.TakeAnswer(kBack);
    }
    QMessageBox box(QMessageBox::Warning, widgets::BoxTitle(parent), text, QMessageBox::NoButton, parent);
    box.setObjectName("SettingsNotStored");
    box.setInformativeText(choice);
    QPushButton* back = box.addButton(T(kBack), QMessageBox::RejectRole);
    QPushButton* quit = box.addButton(T(kQuit), QMessageBox::DestructiveRole);
    back->setObjectName("back");
    quit->setObjectName("quit");
    // Enter and Escape keep the program: quitting without the settings is chosen by its button.
    box.setDefaultButton(back);
    box.setEscapeButton(back);
    box.exec();
    // Escape counts as a click on the back button, so it gives false like the button itself.
    return box.clickedButton() == quit;
}

} // namespace app
