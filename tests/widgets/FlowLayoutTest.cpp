#include "widgets/FlowLayout.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace flow_layout_test {

constexpr int kGap = 6;

// An item of a given size, as a button or an option of that text would ask.
class Block final : public QWidget {
public:
    Block(QSize size, QWidget* parent) : QWidget(parent), size_(size) {}
    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }

private:
    QSize size_;
};

struct Row {
    QWidget page;
    widgets::FlowLayout* flow = new widgets::FlowLayout(&page);
    std::vector<Block*> blocks;
    std::vector<Block*> shown;
};

// Items of random sizes, a few of them hidden.
void Fill(Row& row, std::mt19937& random)
{
    row.flow->setContentsMargins(0, 0, 0, 0);
    row.flow->setSpacing(kGap);
    std::uniform_int_distribution<int> count(1, 12);
    std::uniform_int_distribution<int> width(10, 300);
    std::uniform_int_distribution<int> height(10, 40);
    std::bernoulli_distribution hidden(0.15);
    for (int k = count(random); k > 0; --k) {
        auto* block = new Block(QSize(width(random), height(random)), &row.page);
        row.flow->addWidget(block);
        row.blocks.push_back(block);
        if (hidden(random))
            block->hide();
        else
            row.shown.push_back(block);
    }
}

// Laid out at any width that holds its widest item, every shown item keeps its size and lies
// within the width; the items keep their order, left to right and row by row, without
// overlapping; a new row starts only where the next item would pass the width; the height asked
// for the width is that of the rows; hidden items take no place.
TEST(FlowLayoutTest, PlacesItemsInRowsAsTheirWidthNeeds)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        Row row;
        Fill(row, random);
        if (row.shown.empty())
            continue;
        int widest = 0;
        int all = -kGap;
        for (const Block* block : row.shown) {
            widest = std::max(widest, block->sizeHint().width());
            all += kGap + block->sizeHint().width();
        }
        ASSERT_EQ(row.flow->sizeHint().width(), all) << "seed " << seed;
        ASSERT_EQ(row.flow->minimumSize().width(), widest) << "seed " << seed;
        const int width = std::uniform_int_distribution<int>(widest, all + 50)(random);
        const int height = row.flow->heightForWidth(width);
        row.flow->setGeometry(QRect(0, 0, width, height));

        const std::string at = "seed " + std::to_string(seed) + ", width " + std::to_string(width);
        int rowTop = 0;
        int rowBottom = 0;
        int rows = 1;
        for (std::size_t k = 0; k < row.shown.size(); ++k) {
            const QRect place = row.shown[k]->geometry();
            ASSERT_EQ(place.size(), row.shown[k]->sizeHint()) << at;
            ASSERT_GE(place.left(), 0) << at;
            ASSERT_LE(place.right(), width - 1) << at;
            if (k == 0) {
                ASSERT_EQ(place.topLeft(), QPoint(0, 0)) << at;
            } else {
                const QRect before = row.shown[k - 1]->geometry();
                if (place.top() == rowTop) {
                    ASSERT_EQ(place.left(), before.right() + 1 + kGap) << at << ": beside the one before";
                } else {
                    ++rows;
                    ASSERT_EQ(place.left(), 0) << at << ": a new row starts at the left";
                    ASSERT_EQ(place.top(), rowBottom + kGap) << at << ": below the row before";
                    ASSERT_GT(before.right() + 1 + kGap + place.width(), width) << at << ": it would have fitted";
                    rowTop = place.top();
                }
            }
            rowBottom = std::max(rowBottom, place.bottom() + 1);
        }
        ASSERT_EQ(height, rowBottom) << at;
        if (width >= all) {
            ASSERT_EQ(rows, 1) << at << ": the width holds all in one row";
        }
    }
}

} // namespace flow_layout_test
