#pragma once

// Words that follow a change of the user interface's language while the program runs. A widget
// (its text, title or, for a window or a dock pane, its window title), a tab's caption or a tree
// row keeps its English key beside the words it shows; RetranslateWidgets gives everything under
// a widget that kept a key the words of the language now chosen. GUI thread only.

#include <QString>

#include <functional>
#include <string_view>

class QTabWidget;
class QTreeWidgetItem;
class QWidget;

namespace widgets {

// The words of a key in the language now chosen.
using Translate = std::function<QString(std::string_view key)>;

void KeepTranslated(QWidget& widget, const char* key, const Translate& translate);
// The caption of the tab at index; the key stays with the tab's page.
void KeepTranslatedTab(QTabWidget& tabs, int index, const char* key, const Translate& translate);
// The text of the row's first column.
void KeepTranslated(QTreeWidgetItem& item, const char* key, const Translate& translate);

// Root and every widget, tab and tree row under it (windows owned by it included).
void RetranslateWidgets(QWidget& root, const Translate& translate);

} // namespace widgets
