#pragma once

// Words that follow a change of the user interface's language while the program runs. A widget
// (its text, title or, for a window, a dock pane or a toolbar, its window title; its tip; the text an empty
// field shows), a tab's caption,
// a tree row, a table's column title, an action or an entry of a list keeps its English key
// beside the words it shows; RetranslateWidgets gives everything under a widget that kept a key
// the words of the language now chosen. GUI thread only.

#include <QString>

#include <functional>
#include <string_view>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTabWidget;
class QTreeWidgetItem;
class QWidget;

namespace widgets {

// The words of a key in the language now chosen.
using Translate = std::function<QString(std::string_view key)>;

void KeepTranslated(QWidget& widget, std::string_view key, const Translate& translate);
void KeepTranslatedTip(QWidget& widget, std::string_view key, const Translate& translate);
// The text an empty field shows.
void KeepTranslatedPlaceholder(QLineEdit& field, std::string_view key, const Translate& translate);
// The caption of the tab at index; the key stays with the tab's page.
void KeepTranslatedTab(QTabWidget& tabs, int index, std::string_view key, const Translate& translate);
// The text of the row's first column.
void KeepTranslated(QTreeWidgetItem& item, std::string_view key, const Translate& translate);
// The title of a table's column; the column titles of a table, one key per column from the first.
void KeepTranslatedHeader(QTableWidget& table, int column, std::string_view key, const Translate& translate);
void KeepTranslatedHeaders(QTableWidget& table, const std::vector<std::string_view>& keys, const Translate& translate);
// An action's text; its tip too, where it shows the text (a toolbar button's).
void KeepTranslated(QAction& action, std::string_view key, const Translate& translate);
// The entry of a list at index.
void KeepTranslatedItem(QComboBox& list, int index, std::string_view key, const Translate& translate);

// Root and every widget, tab, tree row, column title, action and list entry under it (windows
// owned by it included).
void RetranslateWidgets(QWidget& root, const Translate& translate);

// The widget, showing the words of key from now on: Keeping(new QLabel(parent), "Name", words).
template <typename W>
W* Keeping(W* widget, std::string_view key, const Translate& translate)
{
    KeepTranslated(*widget, key, translate);
    return widget;
}

} // namespace widgets
