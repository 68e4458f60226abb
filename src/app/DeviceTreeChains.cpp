/*
 * Rearranges the device tree while keeping the tiles alive. A QTreeWidget destroys an item's
 * widget when the item leaves the tree, so a move goes through moveNode, which takes the tiles out
 * of their holders first and puts them into new holders afterwards. ApplyChains flattens the tree,
 * hangs followers under their heads and then sorts the top level by name. InvertChainDirection
 * leaves the nodes in place and exchanges what they show.
 */
#include "app/DeviceTreeChains.h"

#include "app/NameOrder.h"

#include <QHBoxLayout>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>

namespace app {

namespace {

// The key's presence marks a device; top-level nodes without one, such as interfaces, are left
// unsorted.
bool IsDeviceNode(const QTreeWidgetItem* item) { return item->data(0, kDeviceKeyRole).isValid(); }

// The widgets of a node's holder, taken out so that removing or refilling the node leaves them.
std::vector<QWidget*> DetachTiles(QTreeWidget& tree, QTreeWidgetItem* item)
{
    std::vector<QWidget*> tiles;
    if (QWidget* holder = tree.itemWidget(item, 0))
        for (QWidget* tile : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Unparenting keeps the tile from being destroyed with its holder. It also hides the
            // tile, which is why AttachTiles calls show.
            tile->setParent(nullptr);
            tiles.push_back(tile);
        }
    return tiles;
}

// The tree takes ownership of the new holder and drops the one it had for this item. An empty list
// gives an empty holder.
void AttachTiles(QTreeWidget& tree, QTreeWidgetItem* item, const std::vector<QWidget*>& tiles)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* tile : tiles) {
        layout->addWidget(tile);
        tile->show();
    }
    tree.setItemWidget(item, 0, holder);
}

// What a node shows: its key, texts, image, flags and tiles.
struct NodeContent {
    // A copied item has no children and belongs to no tree, so it is a plain snapshot of the
    // node's data and flags.
    QTreeWidgetItem copy;
    std::vector<QWidget*> tiles;
};

// Appends the descendants in row order, parents before children; item itself is left to the
// caller.
void CollectSubtree(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out)
{
    for (int i = 0; i < item->childCount(); ++i) {
        out.push_back(item->child(i));
        CollectSubtree(item->child(i), out);
    }
}

} // namespace

std::vector<QTreeWidgetItem*> DeviceTreeChains::Nodes() const
{
    std::vector<QTreeWidgetItem*> all;
    for (int i = 0; i < tree_.topLevelItemCount(); ++i) {
        all.push_back(tree_.topLevelItem(i));
        CollectSubtree(tree_.topLevelItem(i), all);
    }
    return all;
}

QTreeWidgetItem* DeviceTreeChains::FindDeviceNode(int devid) const
{
    const std::vector<QTreeWidgetItem*> all = Nodes();
    // The IsDeviceNode test matters for key 0: a node without a key would also read as 0 through
    // toInt.
    const auto found = std::find_if(all.begin(), all.end(), [devid](QTreeWidgetItem* item) {
        return IsDeviceNode(item) && item->data(0, kDeviceKeyRole).toInt() == devid;
    });
    return found == all.end() ? nullptr : *found;
}

bool DeviceTreeChains::IsDeviceNodeChecked(int devid) const
{
    const QTreeWidgetItem* node = FindDeviceNode(devid);
    return node && node->childCount() > 0;
}

// Counts the nodes that must stand above the name (first) and those that may (second). With an
// interface, A, B, B, C and the name B this gives 2 and 4: after A at the earliest, after the last
// B at the latest. The count leaves out skip, so the rows hold for the tree without that node.
std::pair<int, int> DeviceTreeChains::topLevelRowsFor(const QString& name, const QTreeWidgetItem* skip) const
{
    std::pair<int, int> rows{0, 0};
    for (int i = 0; i < tree_.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree_.topLevelItem(i);
        if (item == skip)
            continue;
        if (!IsDeviceNode(item) || ComesBefore(item->data(0, kDeviceNameRole).toString(), name))
            ++rows.first;
        if (!IsDeviceNode(item) || !ComesBefore(name, item->data(0, kDeviceNameRole).toString()))
            ++rows.second;
    }
    return rows;
}

int DeviceTreeChains::TopLevelRowFor(const QString& name) const { return topLevelRowsFor(name, nullptr).second; }

// A node among others of its name stays where it is.
void DeviceTreeChains::PlaceByName(QTreeWidgetItem* node)
{
    if (!node || node->parent())
        return;
    const auto [first, last] = topLevelRowsFor(node->data(0, kDeviceNameRole).toString(), node);
    const int row = tree_.indexOfTopLevelItem(node);
    // Moves to the nearer end of the permitted range. For interface, C, A, B and node C the range
    // is 3 to 3; C is at row 1, so it goes to row 3, counted after its removal just as moveNode
    // inserts it.
    if (row < first || row > last)
        moveNode(node, nullptr, row < first ? first : last);
}

// row: the top-level row a node without a new parent takes; -1 for the end.
void DeviceTreeChains::moveNode(QTreeWidgetItem* node, QTreeWidgetItem* newParent, int row)
{
    // Taking the node out loses its expansion and the current selection, so both are noted here
    // and restored once it is back in the tree.
    const bool expanded = node->isExpanded();
    const bool current = tree_.currentItem() == node;
    // The subtree's holders go with the node's removal: keep their tiles.
    std::vector<QTreeWidgetItem*> subtree{node};
    // subtree and tiles run in parallel, the node itself at index 0, so that the tiles find their
    // own items again below.
    CollectSubtree(node, subtree);
    std::vector<std::vector<QWidget*>> tiles;
    for (QTreeWidgetItem* item : subtree)
        tiles.push_back(DetachTiles(tree_, item));
    if (QTreeWidgetItem* parent = node->parent())
        parent->removeChild(node);
    else
        tree_.takeTopLevelItem(tree_.indexOfTopLevelItem(node));
    if (newParent)
        newParent->addChild(node);
    else if (row >= 0)
        tree_.insertTopLevelItem(row, node);
    else
        tree_.addTopLevelItem(node);
    for (size_t i = 0; i < subtree.size(); ++i)
        AttachTiles(tree_, subtree[i], tiles[i]);
    node->setExpanded(expanded);
    if (newParent)
        newParent->setExpanded(true);
    if (current)
        tree_.setCurrentItem(node);
}

// Takes child 0 repeatedly, as each move shortens the child list. Followers land at the end of the
// top level, not in name order. The node's own tiles are left without a parent and outlive it.
// node must not be null.
void DeviceTreeChains::RemoveNode(QTreeWidgetItem* node)
{
    while (node->childCount() > 0)
        moveNode(node->child(0), nullptr);
    DetachTiles(tree_, node);
    delete node;
}

// A pass lifts the device children of top-level nodes, and those bring their own children along,
// hence the repetition. For A > B > C the first pass lifts B with C, the second lifts C and the
// third finds nothing. The nodes are gathered first because moving them changes the lists being
// walked.
void DeviceTreeChains::flatten()
{
    for (;;) {
        std::vector<QTreeWidgetItem*> nested;
        for (int i = 0; i < tree_.topLevelItemCount(); ++i)
            for (int c = 0; c < tree_.topLevelItem(i)->childCount(); ++c)
                if (IsDeviceNode(tree_.topLevelItem(i)->child(c)))
                    nested.push_back(tree_.topLevelItem(i)->child(c));
        if (nested.empty())
            return;
        for (QTreeWidgetItem* item : nested)
            moveNode(item, nullptr);
    }
}

// The order of moves counts: followers are appended, so they stand under a head in the order
// given.
void DeviceTreeChains::ApplyChains(const std::vector<shell::ChainMove>& moves)
{
    flatten();
    for (const shell::ChainMove& move : moves) {
        QTreeWidgetItem* head = FindDeviceNode(move.head);
        QTreeWidgetItem* follower = FindDeviceNode(move.follower);
        if (head && follower && head != follower)
            moveNode(follower, head);
    }
    // The nodes taken out of chains came back at the end.
    std::vector<QTreeWidgetItem*> topLevel;
    // A snapshot, because PlaceByName shifts rows while the nodes are visited.
    for (int i = 0; i < tree_.topLevelItemCount(); ++i)
        topLevel.push_back(tree_.topLevelItem(i));
    for (QTreeWidgetItem* node : topLevel)
        if (IsDeviceNode(node))
            PlaceByName(node);
}

// Since the keys travel with the content, the device ends up in the last child. Chain A, B, C
// becomes C, B, A; a second call for A then finds a node without children and does nothing, so
// turning it back takes C's key.
void DeviceTreeChains::InvertChainDirection(int devid)
{
    QTreeWidgetItem* head = FindDeviceNode(devid);
    if (!head || head->childCount() == 0)
        return;
    std::vector<QTreeWidgetItem*> nodes{head};
    for (int i = 0; i < head->childCount(); ++i)
        nodes.push_back(head->child(i));
    std::vector<NodeContent> contents;
    // Everything is copied and detached before the first write; otherwise filling the head would
    // destroy what the last follower still needs.
    for (QTreeWidgetItem* node : nodes)
        contents.push_back({QTreeWidgetItem(*node), DetachTiles(tree_, node)});
    // Head and last follower change places; the followers between them turn round.
    std::vector<size_t> order{contents.size() - 1};
    // For four nodes order becomes 3, 2, 1, 0; for two the loop is skipped and it is 1, 0.
    // Stopping at 1 also keeps the unsigned k from wrapping below zero.
    for (size_t k = contents.size() - 2; k >= 1; --k)
        order.push_back(k);
    order.push_back(0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const NodeContent& content = contents[order[i]];
        for (int column = 0; column < tree_.columnCount(); ++column) {
            nodes[i]->setText(column, content.copy.text(column));
            nodes[i]->setIcon(column, content.copy.icon(column));
            nodes[i]->setData(column, kDeviceKeyRole, content.copy.data(column, kDeviceKeyRole));
            nodes[i]->setData(column, kDeviceNameRole, content.copy.data(column, kDeviceNameRole));
            nodes[i]->setSizeHint(column, content.copy.sizeHint(column));
        }
        nodes[i]->setFlags(content.copy.flags());
        AttachTiles(tree_, nodes[i], content.tiles);
    }
}

} // namespace app
