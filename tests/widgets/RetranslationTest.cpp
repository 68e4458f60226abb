// Every kind of text that keeps its key shows the words of the language chosen later: a label, a
// button, a group box's and a window's title, a dock pane's and a toolbar's, a tip, an empty
// field's text, a tab, a tree row, a table's column title, an action (with the tip a toolbar
// shows) and a list entry. A text set without its key stays as it was.

#include "widgets/Retranslation.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The words of a key in two languages: the key itself, or the key in capitals.
struct Words {
    bool capitals = false;
    widgets::Translate Translate() const
    {
        return [this](std::string_view key) {
            const QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
            return capitals ? text.toUpper() : text;
        };
    }
};

TEST(RetranslationTest, EveryKeptTextShowsTheWordsOfTheLanguageChosenLater)
{
    Words words;
    const widgets::Translate translate = words.Translate();
    QWidget window;
    auto* label = widgets::Keeping(new QLabel(&window), "Name", translate);
    auto* button = widgets::Keeping(new QPushButton(&window), "Close", translate);
    auto* group = widgets::Keeping(new QGroupBox(&window), "Settings", translate);
    auto* pane = widgets::Keeping(new QDockWidget(&window), "Items", translate);
    auto* bar = widgets::Keeping(new QToolBar(&window), "Designer", translate);
    widgets::KeepTranslatedTip(*button, "Click to close", translate);
    auto* field = new QLineEdit(&window);
    widgets::KeepTranslatedPlaceholder(*field, "unchanged", translate);
    auto* tabs = new QTabWidget(&window);
    widgets::KeepTranslatedTab(*tabs, tabs->addTab(new QWidget, QString()), "Preset", translate);
    auto* tree = new QTreeWidget(&window);
    auto* row = new QTreeWidgetItem(tree);
    widgets::KeepTranslated(*row, "Interfaces", translate);
    auto* table = new QTableWidget(0, 2, &window);
    widgets::KeepTranslatedHeaders(*table, {"Type", "Serial"}, translate);
    QAction* action = widgets::Keeping(bar->addAction(QString()), "Mute", translate);
    auto* list = new QComboBox(&window);
    list->addItem(QString());
    widgets::KeepTranslatedItem(*list, 0, "Warning", translate);
    auto* plain = new QLabel(QStringLiteral("127.0.0.1"), &window);
    widgets::KeepTranslated(window, "Network View", translate);

    words.capitals = true;
    widgets::RetranslateWidgets(window, translate);
    const std::vector<std::pair<QString, QString>> shown{
        {label->text(), "NAME"},
        {button->text(), "CLOSE"},
        {group->title(), "SETTINGS"},
        {pane->windowTitle(), "ITEMS"},
        {bar->windowTitle(), "DESIGNER"},
        {button->toolTip(), "CLICK TO CLOSE"},
        {field->placeholderText(), "UNCHANGED"},
        {tabs->tabText(0), "PRESET"},
        {row->text(0), "INTERFACES"},
        {table->horizontalHeaderItem(0)->text(), "TYPE"},
        {table->horizontalHeaderItem(1)->text(), "SERIAL"},
        {action->text(), "MUTE"},
        {action->toolTip(), "MUTE"},
        {list->itemText(0), "WARNING"},
        {window.windowTitle(), "NETWORK VIEW"},
        {plain->text(), "127.0.0.1"},
    };
    for (const auto& [text, expected] : shown)
        EXPECT_EQ(text, expected);
}

} // namespace
