#pragma once

// The daisy chains in the DeviceList tree: a chain head's node holds its followers' nodes as
// children. Device nodes carry their device key in kDeviceKeyRole and their tile in a holder
// widget that the tree owns; the tiles themselves belong to the device handlers and are moved
// from holder to holder, never deleted here. GUI thread only.

#include "shell/DaisyChainTest.h"

#include <QString>
#include <Qt>

#include <utility>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace app {

inline constexpr int kDeviceKeyRole = Qt::UserRole + 1;
// The device's name, by which the top-level device nodes stand in order (NameOrder).
inline constexpr int kDeviceNameRole = Qt::UserRole + 2;

class DeviceTreeChains {
public:
    explicit DeviceTreeChains(QTreeWidget& tree) : tree_(tree) {}

    // The node of a device key anywhere in the tree, or null.
    QTreeWidgetItem* FindDeviceNode(int devid) const;
    // Every node of the tree, each before its children: a node's position here is its row.
    std::vector<QTreeWidgetItem*> Nodes() const;
    // Deletes a node; its followers move to the top level first, so that no tile goes with it.
    void RemoveNode(QTreeWidgetItem* node);
    // Every device node to the top level, then each follower to the end of its head's children.
    // A move whose head or follower has no node is skipped.
    void ApplyChains(const std::vector<shell::ChainMove>& moves);
    // Shows the chain under the device's node the other way round; nothing without children.
    void InvertChainDirection(int devid);
    // The device's node exists and has children.
    bool IsDeviceNodeChecked(int devid) const;
    // The top-level row a new device node of this name takes: after the nodes that hold no
    // device (the interfaces), the devices whose names come before it and those of the same name,
    // so that devices of one name keep the order they came in.
    int TopLevelRowFor(const QString& name) const;
    // Moves a top-level device node to its row by name; a chain's follower keeps its place.
    void PlaceByName(QTreeWidgetItem* node);

private:
    // The first and the last top-level row a device node of this name may take; skip is left out.
    std::pair<int, int> topLevelRowsFor(const QString& name, const QTreeWidgetItem* skip) const;
    void flatten();
    void moveNode(QTreeWidgetItem* node, QTreeWidgetItem* newParent, int row = -1);

    QTreeWidget& tree_;
};

} // namespace app
