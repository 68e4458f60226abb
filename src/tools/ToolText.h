#pragma once

// Texts and questions of the tool dialogs: every text passes through the translation table, and
// the message boxes can be answered by tests.

#include "widgets/Retranslation.h"

#include <QString>

#include <functional>
#include <string_view>

class QWidget;

namespace tools {

QString Tr(std::string_view key);
// Tr as the widgets whose words follow a change of language look their keys up.
const widgets::Translate& ToolWords();
// The widget (a label, button, group box or window), showing the words of key in the language
// chosen, also when it changes.
template <typename W>
W* Kept(W* widget, std::string_view key)
{
    return widgets::Keeping(widget, key, ToolWords());
}

// The message boxes a dialog shows. Defaults: modal message boxes.
struct Prompts {
    std::function<void(QWidget* parent, const QString& text)> message;
    // OK/Cancel question; true for OK.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> okCancel;

    static Prompts MessageBoxes();
};

} // namespace tools
