#pragma once

// The translation lookup for widgets: the current language's text of an English key.

#include "base/UserText.h"
#include "widgets/Retranslation.h"

#include <QString>

#include <string_view>

namespace app {

QString T(std::string_view key);
// A text with values: the key's text with its "%1", "%2", ... filled.
QString T(const base::UserText& text);
// The status tip of a command whose part of the program is not there yet.
QString NotAvailableText();
// T as the widgets whose words follow a change of language look their keys up.
const widgets::Translate& TableWords();
// The widget (a label, button, group box or window), showing the words of key in the language
// chosen, also when it changes.
template <typename W>
W* Kept(W* widget, std::string_view key)
{
    return widgets::Keeping(widget, key, TableWords());
}
// The property (bool) of a table whose column names are shown untranslated in every language.
inline constexpr const char* kHeadersKeptInEnglish = "headersKeptInEnglish";

} // namespace app
