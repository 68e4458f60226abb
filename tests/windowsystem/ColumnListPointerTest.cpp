#include "widgets/ColumnList.h"

#include "support/WaitUntil.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using CtrlColumnList::ColumnList;

// Counts the events of one type that reach a widget.
class EventCounter : public QObject {
public:
    EventCounter(QWidget& target, QEvent::Type type) : type_(type) { target.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// Lets the window system deliver everything it made of the requests sent so far: after a round
// trip the crossing events that mapping a window caused are in the queue.
void SettleWindowSystem()
{
    for (int round = 0; round < 3; ++round) {
        QGuiApplication::sync();
        QApplication::processEvents();
    }
}

// The meter bridge's list: rows of 160 x 160 cells, each holding a device's tile.
class ColumnListPointerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "pointer crossings need an X server (run under xvfb-run)";
        list.SetCellWidth(160);
        list.SetCellHeight(160);
        list.Mode(ColumnList::kRows);
        for (int i = 0; i < 4; ++i) {
            tiles.push_back(std::make_unique<QLabel>(QStringLiteral("tile %1").arg(i)));
            list.Add(30 + i, tiles.back().get());
        }
        list.setGeometry(40, 40, 640, 400);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QCursor::setPos(0, 0);
        SettleWindowSystem();
    }

    std::vector<std::unique_ptr<QLabel>> tiles;
    ColumnList list;
};

// The popup opens under the pointer: it must not take the pointer from the list, or the list
// closes it, gets the pointer back, opens it again, and so on without end.
TEST_F(ColumnListPointerTest, PopupUnderThePointerStaysOpenWithoutCrossings)
{
    const QPoint inCell = list.mapToGlobal(QPoint(80 + 160, 80));
    QCursor::setPos(inCell);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        QApplication::processEvents();
        return list.InfoPopup().isVisible();
    }));
    EventCounter leaves(list, QEvent::Leave);
    SettleWindowSystem();
    EXPECT_EQ(leaves.count, 0);
    EXPECT_TRUE(list.InfoPopup().isVisible());
    EXPECT_EQ(list.InfoPopup().text(), QStringLiteral("31"));
}

} // namespace
