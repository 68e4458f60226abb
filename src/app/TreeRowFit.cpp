#include "app/TreeRowFit.h"

#include <QLayout>
#include <QTreeWidget>

namespace app {

TreeRowFit::TreeRowFit(QTreeWidget& tree) : tree_(tree)
{
    layout_.setSingleShot(true);
    layout_.setInterval(0);
    QObject::connect(&layout_, &QTimer::timeout, &tree_, [this] { tree_.doItemsLayout(); });
}

void TreeRowFit::Fit(QTreeWidgetItem& item, const QWidget& shown)
{
    // The holder takes the widget's new size now, so that the tree measures the row by it.
    if (QWidget* holder = tree_.itemWidget(&item, 0); holder && holder->layout())
        holder->layout()->activate();
    item.setSizeHint(0, QSize(shown.minimumWidth(), shown.height()));
    layout_.start();
}

} // namespace app
