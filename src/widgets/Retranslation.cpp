/*
 * Keeps a translation key beside the words shown, so that the words can be looked up again later.
 * A KeepTranslated function stores the key in a dynamic property or an item's data role and shows
 * its first words; RetranslateWidgets later visits the widgets, and Retranslate reads the same
 * slots back. A slot without a valid value means that no key was kept there, and its text stays as
 * it is. Storing and reading must use the same property name or role, or the words stop following
 * the language.
 */
#include "widgets/Retranslation.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QTableWidget>
#include <QTreeWidget>

namespace widgets {

namespace {

// The properties that hold a widget's keys, and the data role that holds a row's, a column
// title's or a list entry's.
constexpr const char* kKeyProperty = "translationKey";
// Tip, placeholder and tab caption have names of their own because one widget can keep several
// keys at once, such as a field with both a tip and a placeholder.
constexpr const char* kTipKeyProperty = "tipTranslationKey";
constexpr const char* kPlaceholderKeyProperty = "placeholderTranslationKey";
constexpr const char* kTabKeyProperty = "tabTranslationKey";
// Rows, titles and entries are no QObjects and have no properties, so their key needs a data role;
// the roles from Qt::UserRole up to this one stay free for other data.
constexpr int kKeyRole = Qt::UserRole + 0x7A;

// A view need not end in a null character, so its size goes along with its data.
QString KeyText(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

// The string made here lives only until translate returns, so translate must not hold on to the
// view it is given.
QString WordsOf(const QVariant& key, const Translate& translate) { return translate(key.toString().toStdString()); }

// The first kind that fits decides: a label that is also a window gets its text set, not its
// title. A widget of none of these kinds shows nothing.
void Show(QWidget& widget, const QString& words)
{
    if (auto* label = qobject_cast<QLabel*>(&widget))
        label->setText(words);
    else if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        button->setText(words);
    else if (auto* group = qobject_cast<QGroupBox*>(&widget))
        group->setTitle(words);
    else if (widget.isWindow() || qobject_cast<QDockWidget*>(&widget) || qobject_cast<QToolBar*>(&widget))
        widget.setWindowTitle(words);
}

// A toolbar button's tip is its action's text until the action is given a tip of its own.
void ShowAction(QAction& action, const QString& words)
{
    // Compared before setText, because afterwards the old tip would be held against the new text.
    // With the text "&Open" and the tip "Open" the two match, so the tip follows; a tip such as
    // "Open a file" stays.
    const bool tipIsText = action.toolTip() == QString(action.text()).remove('&');
    action.setText(words);
    if (tipIsText)
        action.setToolTip(QString(words).remove('&'));
}

void RetranslateTabs(QTabWidget& tabs, const Translate& translate)
{
    // The key is read from the page, so a tab that has changed its place still gets its own
    // caption.
    for (int i = 0; i < tabs.count(); ++i)
        if (const QVariant key = tabs.widget(i)->property(kTabKeyProperty); key.isValid())
            tabs.setTabText(i, WordsOf(key, translate));
}

void RetranslateRows(QTreeWidget& tree, const Translate& translate)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = tree.topLevelItem(i); item->data(0, kKeyRole).isValid())
            item->setText(0, WordsOf(item->data(0, kKeyRole), translate));
}

void RetranslateHeaders(QTableWidget& table, const Translate& translate)
{
    // A column that was never given a title item returns null here.
    for (int column = 0; column < table.columnCount(); ++column)
        if (QTableWidgetItem* title = table.horizontalHeaderItem(column); title && title->data(kKeyRole).isValid())
            title->setText(WordsOf(title->data(kKeyRole), translate));
}

void RetranslateItems(QComboBox& list, const Translate& translate)
{
    for (int i = 0; i < list.count(); ++i)
        if (const QVariant key = list.itemData(i, kKeyRole); key.isValid())
            list.setItemText(i, WordsOf(key, translate));
}

void RetranslateActions(const QWidget& widget, const Translate& translate)
{
    // An action added to several widgets comes up once for each of them; the repeats set the same
    // words again.
    for (QAction* action : widget.actions())
        if (const QVariant key = action->property(kKeyProperty); key.isValid())
            ShowAction(*action, WordsOf(key, translate));
}

// The steps do not exclude each other: a combo box with a tip gets new words for the tip and for
// its entries.
void Retranslate(QWidget& widget, const Translate& translate)
{
    if (const QVariant key = widget.property(kKeyProperty); key.isValid())
        Show(widget, WordsOf(key, translate));
    if (const QVariant key = widget.property(kTipKeyProperty); key.isValid())
        widget.setToolTip(WordsOf(key, translate));
    if (auto* field = qobject_cast<QLineEdit*>(&widget))
        if (const QVariant key = field->property(kPlaceholderKeyProperty); key.isValid())
            field->setPlaceholderText(WordsOf(key, translate));
    if (auto* tabs = qobject_cast<QTabWidget*>(&widget))
        RetranslateTabs(*tabs, translate);
    if (auto* tree = qobject_cast<QTreeWidget*>(&widget))
        RetranslateRows(*tree, translate);
    if (auto* table = qobject_cast<QTableWidget*>(&widget))
        RetranslateHeaders(*table, translate);
    if (auto* list = qobject_cast<QComboBox*>(&widget))
        RetranslateItems(*list, translate);
    RetranslateActions(widget, translate);
}

} // namespace

void KeepTranslated(QWidget& widget, std::string_view key, const Translate& translate)
{
    widget.setProperty(kKeyProperty, KeyText(key));
    Show(widget, translate(key));
}

void KeepTranslatedTip(QWidget& widget, std::string_view key, const Translate& translate)
{
    widget.setProperty(kTipKeyProperty, KeyText(key));
    widget.setToolTip(translate(key));
}

void KeepTranslatedPlaceholder(QLineEdit& field, std::string_view key, const Translate& translate)
{
    field.setProperty(kPlaceholderKeyProperty, KeyText(key));
    field.setPlaceholderText(translate(key));
}

// The index must be that of an existing tab, as its page is used without a check.
void KeepTranslatedTab(QTabWidget& tabs, int index, std::string_view key, const Translate& translate)
{
    tabs.widget(index)->setProperty(kTabKeyProperty, KeyText(key));
    tabs.setTabText(index, translate(key));
}

void KeepTranslated(QTreeWidgetItem& item, std::string_view key, const Translate& translate)
{
    item.setData(0, kKeyRole, KeyText(key));
    item.setText(0, translate(key));
}

void KeepTranslatedHeader(QTableWidget& table, int column, std::string_view key, const Translate& translate)
{
    // The table takes ownership of the new item and deletes the title it replaces, so a font or
    // alignment set on the earlier title item is lost.
    auto* title = new QTableWidgetItem(translate(key));
    title->setData(kKeyRole, KeyText(key));
    table.setHorizontalHeaderItem(column, title);
}

void KeepTranslatedHeaders(QTableWidget& table, const std::vector<std::string_view>& keys, const Translate& translate)
{
    // The shorter of the two ends the walk: three keys for five columns title columns 0 to 2 and
    // leave the others alone.
    for (int column = 0; column < table.columnCount() && column < static_cast<int>(keys.size()); ++column)
        KeepTranslatedHeader(table, column, keys[static_cast<std::size_t>(column)], translate);
}

void KeepTranslated(QAction& action, std::string_view key, const Translate& translate)
{
    action.setProperty(kKeyProperty, KeyText(key));
    ShowAction(action, translate(key));
}

void KeepTranslatedItem(QComboBox& list, int index, std::string_view key, const Translate& translate)
{
    list.setItemData(index, KeyText(key), kKeyRole);
    list.setItemText(index, translate(key));
}

void RetranslateWidgets(QWidget& root, const Translate& translate)
{
    // findChildren returns the descendants without the root itself, so the root has its own call.
    Retranslate(root, translate);
    for (QWidget* widget : root.findChildren<QWidget*>())
        Retranslate(*widget, translate);
}

} // namespace widgets
