/*
 * Gives the tool dialogs their translated texts and the default message boxes behind Prompts,
 * whose members a caller may replace.
 */
#include "tools/ToolText.h"

#include "shell/Translation.h"
#include "widgets/BoxTitle.h"

#include <QMessageBox>
#include <QPushButton>

namespace tools {

QString Tr(std::string_view key) { return QString::fromStdString(shell::Translate(key)); }

const widgets::Translate& ToolWords()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const widgets::Translate words = [](std::string_view key) { return Tr(key); };
    return words;
}

Prompts Prompts::MessageBoxes()
{
    Prompts prompts;
    prompts.message = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, widgets::BoxTitle(parent), text);
    };
    prompts.okCancel = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
        QPushButton* ok = box.addButton(Tr("Ok"), QMessageBox::AcceptRole);
        box.addButton(Tr("Cancel"), QMessageBox::RejectRole);
        box.exec();
        // Leaving the box by Escape instead of a button counts as Cancel.
        return box.clickedButton() == ok;
    };
    return prompts;
}

} // namespace tools
