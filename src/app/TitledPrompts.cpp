/*
 * Shows a titled box or an Ok/Cancel question, or in an automatic run gives the joined text to the
 * prompter and the history, so that nothing blocks.
 */
#include "app/TitledPrompts.h"

#include "app/Prompter.h"

#include <QMessageBox>

namespace app {

void TitledPrompts::record(QWidget* parent, const QString& title, const QString& text)
{
    const QString line = title + ": " + text;
    history_.append(line);
    prompter_.Information(parent, line);
}

void TitledPrompts::Inform(QWidget* parent, const QString& title, const QString& text)
{
    if (prompter_.IsAutomatic()) {
        record(parent, title, text);
        return;
    }
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

bool TitledPrompts::AskOkCancel(QWidget* parent, const QString& title, const QString& text)
{
    if (prompter_.IsAutomatic()) {
        record(parent, title, text);
        return automaticAnswer_;
    }
    // Cancel is the default button, and Escape counts as Cancel too, so a hasty key press
    // declines.
    return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

} // namespace app
