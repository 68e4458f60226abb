#include "widgets/Retranslation.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

namespace widgets {

namespace {

// The property that holds a widget's key, and the tree rows' data role that holds a row's.
constexpr const char* kKeyProperty = "translationKey";
constexpr const char* kTabKeyProperty = "tabTranslationKey";
constexpr int kKeyRole = Qt::UserRole + 0x7A;

void Show(QWidget& widget, const QString& words)
{
    if (auto* label = qobject_cast<QLabel*>(&widget))
        label->setText(words);
    else if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        button->setText(words);
    else if (auto* group = qobject_cast<QGroupBox*>(&widget))
        group->setTitle(words);
    else if (widget.isWindow() || qobject_cast<QDockWidget*>(&widget))
        widget.setWindowTitle(words);
}

void RetranslateTabs(QTabWidget& tabs, const Translate& translate)
{
    for (int i = 0; i < tabs.count(); ++i)
        if (const QVariant key = tabs.widget(i)->property(kTabKeyProperty); key.isValid())
            tabs.setTabText(i, translate(key.toString().toStdString()));
}

void RetranslateRows(QTreeWidget& tree, const Translate& translate)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = tree.topLevelItem(i); item->data(0, kKeyRole).isValid())
            item->setText(0, translate(item->data(0, kKeyRole).toString().toStdString()));
}

void Retranslate(QWidget& widget, const Translate& translate)
{
    if (const QVariant key = widget.property(kKeyProperty); key.isValid())
        Show(widget, translate(key.toString().toStdString()));
    if (auto* tabs = qobject_cast<QTabWidget*>(&widget))
        RetranslateTabs(*tabs, translate);
    if (auto* tree = qobject_cast<QTreeWidget*>(&widget))
        RetranslateRows(*tree, translate);
}

} // namespace

void KeepTranslated(QWidget& widget, const char* key, const Translate& translate)
{
    widget.setProperty(kKeyProperty, QString::fromUtf8(key));
    Show(widget, translate(key));
}

void KeepTranslatedTab(QTabWidget& tabs, int index, const char* key, const Translate& translate)
{
    tabs.widget(index)->setProperty(kTabKeyProperty, QString::fromUtf8(key));
    tabs.setTabText(index, translate(key));
}

void KeepTranslated(QTreeWidgetItem& item, const char* key, const Translate& translate)
{
    item.setData(0, kKeyRole, QString::fromUtf8(key));
    item.setText(0, translate(key));
}

void RetranslateWidgets(QWidget& root, const Translate& translate)
{
    Retranslate(root, translate);
    for (QWidget* widget : root.findChildren<QWidget*>())
        Retranslate(*widget, translate);
}

} // namespace widgets
