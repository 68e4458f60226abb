// Daisy chains in the DeviceList tree: nodes with their tiles move under their heads, and a
// chain turns round.

#include "app/DeviceTreeChains.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a bare tree of one interface node and five device nodes, each device with a label as its
// tile, and runs chain changes on it. The tests pass head and member pairs to ApplyChains or a
// head to InvertChainDirection, then read the result back as "key:tile" strings, so a node that
// moved without its tile, or with another's, shows up.
class DeviceTreeChainsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This node carries no device key, yet it counts in every topLevelItemCount below.
        new QTreeWidgetItem(&tree_, QStringList("Interfaces"));
        for (int devid = 1; devid <= 5; ++devid) {
            auto* item = new QTreeWidgetItem(&tree_, QStringList(QString("device %1").arg(devid)));
            item->setData(0, app::kDeviceKeyRole, devid);
            auto* holder = new QWidget;
            auto* layout = new QHBoxLayout(holder);
            tiles_.emplace_back(new QLabel(QString("tile %1").arg(devid)));
            layout->addWidget(tiles_.back());
            tree_.setItemWidget(item, 0, holder);
        }
    }
    void TearDown() override
    {
        // A QPointer whose label is already gone gives null here, and deleting null does nothing.
        for (auto& tile : tiles_)
            delete tile.data(); // the handlers own the tiles
    }

    // "key:tile" of a node's children, head first.
    std::vector<std::string> Chain(int head)
    {
        // The head must have a node, because the result is used unchecked.
        QTreeWidgetItem* node = chains_.FindDeviceNode(head);
        std::vector<std::string> out{Describe(node)};
        for (int i = 0; i < node->childCount(); ++i)
            out.push_back(Describe(node->child(i)));
        return out;
    }
    std::string Describe(QTreeWidgetItem* node)
    {
        // Looking the tile up through the node's current item widget gives "none" if a move lost
        // it.
        QWidget* holder = tree_.itemWidget(node, 0);
        auto* tile = holder ? holder->findChild<QLabel*>() : nullptr;
        return std::to_string(node->data(0, app::kDeviceKeyRole).toInt()) + ":" +
               (tile ? tile->text().toStdString() : "none");
    }

    QTreeWidget tree_;
    // Holds on to tree_, so it must be declared after it.
    app::DeviceTreeChains chains_{tree_};
    std::vector<QPointer<QLabel>> tiles_;
};

TEST_F(DeviceTreeChainsTest, ChainsNestUnderTheirHeadsAndANewTestFlattensFirst)
{
    chains_.ApplyChains({{1, 2}, {1, 3}, {1, 4}, {9, 5}});
    EXPECT_EQ(Chain(1), (std::vector<std::string>{"1:tile 1", "2:tile 2", "3:tile 3", "4:tile 4"}));
    EXPECT_TRUE(chains_.IsDeviceNodeChecked(1));
    EXPECT_FALSE(chains_.IsDeviceNodeChecked(2));
    EXPECT_FALSE(chains_.IsDeviceNodeChecked(5)) << "a head without a node moves nothing";
    // Six top-level nodes less the nested 2, 3 and 4.
    EXPECT_EQ(tree_.topLevelItemCount(), 3);

    chains_.ApplyChains({{4, 3}});
    // 2, 3 and 4 return to the top, making six, then 3 goes under 4.
    EXPECT_EQ(tree_.topLevelItemCount(), 5);
    EXPECT_EQ(Chain(4), (std::vector<std::string>{"4:tile 4", "3:tile 3"}));
    EXPECT_EQ(Chain(1), (std::vector<std::string>{"1:tile 1"}));
    for (const auto& tile : tiles_)
        EXPECT_FALSE(tile.isNull()) << "tiles are never deleted by the tree";
}

TEST_F(DeviceTreeChainsTest, InvertTurnsTheChainRoundAndBackAgain)
{
    chains_.ApplyChains({{1, 2}, {1, 3}, {1, 4}});
    chains_.InvertChainDirection(1);
    EXPECT_EQ(Chain(4), (std::vector<std::string>{"4:tile 4", "3:tile 3", "2:tile 2", "1:tile 1"}));
    // The former tail is now the head, so the way back is asked for by key 4.
    chains_.InvertChainDirection(4);
    EXPECT_EQ(Chain(1), (std::vector<std::string>{"1:tile 1", "2:tile 2", "3:tile 3", "4:tile 4"}));

    chains_.ApplyChains({{1, 2}});
    chains_.InvertChainDirection(1);
    EXPECT_EQ(Chain(2), (std::vector<std::string>{"2:tile 2", "1:tile 1"}));
    chains_.InvertChainDirection(5); // no children: nothing
    EXPECT_EQ(Chain(5), (std::vector<std::string>{"5:tile 5"}));
}

} // namespace
