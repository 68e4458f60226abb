#pragma once

// Keeps the rows of a tree widget as high as the widgets they hold. The tree measures a row and
// places the widget of an item only when it lays its items out: without that, a widget that grew
// (a tile's warning line, a larger font) stays cut in a row of its old height, and the rows below
// keep their old places under widgets that moved. A change asks for one layout of the whole
// tree, taken once for every widget that changed in the same turn. GUI thread only.

#include <QTimer>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace app {

class TreeRowFit {
public:
    explicit TreeRowFit(QTreeWidget& tree);

    // The widget shown in the item's row changed its height.
    void Fit(QTreeWidgetItem& item, const QWidget& shown);

private:
    QTreeWidget& tree_;
    QTimer layout_;
};

} // namespace app
