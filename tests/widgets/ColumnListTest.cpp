/*
 * Checks a list widget that arranges caller-supplied widgets in cells, either down columns or
 * along rows, and tracks a cursor, a selection and drops over them. Most tests fill a shared
 * fixture list, send it input or change its items, then compare indexes, rectangles and the
 * callbacks that fired. Items are addressed by index, and -1 stands for no item; keys stay with
 * their items when indexes shift. The list does not delete content it releases, so the tests do
 * that themselves. The last tests check the popup that shows an item's key under the pointer.
 */
#include "widgets/ColumnList.h"

#include "ControlSnapshot.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using CtrlColumnList::ColumnList;
using CtrlColumnList::PasteClip;

// Drag events are handed in directly: outside a real drag Qt does not route them.
class TestList : public ColumnList {
public:
    using ColumnList::dragMoveEvent;
    using ColumnList::dropEvent;
};

// A list of `count` labelled items with keys 100, 101, ...; cells 20 high.
class ColumnListTest : public testing::Test {
protected:
    // With the default height of 100 and cells of 20, five items fit in view, a number many of the
    // expected indexes below rest on.
    void Fill(int count, int width = 200, int height = 100)
    {
        list.resize(width, height);
        list.SetCellHeight(20);
        for (int i = 0; i < count; ++i)
            list.Add(100 + i, new QLabel(QStringLiteral("item %1").arg(i)));
        list.show();
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&list, key, modifiers);
    }

    // This body runs before the list member is destroyed, so the contents can still be reached.
    // Deleting one empties its cell but keeps the count, so the loop may go forward, and cells
    // without content yield null, which delete ignores.
    ~ColumnListTest() override
    {
        for (int i = 0; i < list.GetCount(); ++i)
            delete list.GetContent(i);
    }

    TestList list;
};

TEST_F(ColumnListTest, ColumnGeometry)
{
    Fill(12, 200, 100);
    list.SetColumns(3);
    // Five cells of 20 fit in 100, so items 0-4, 5-9 and 10-11 form the columns. A width of 200
    // gives 66 per column and leaves 68 for the last.
    EXPECT_EQ(list.ItemsPerColumn(), 5);
    EXPECT_EQ(list.ItemRect(0), QRect(0, 0, 66, 20));
    EXPECT_EQ(list.ItemRect(5), QRect(66, 0, 66, 20));
    EXPECT_EQ(list.ItemRect(10), QRect(132, 0, 68, 20)); // the last column takes the remainder
    struct Row {
        QPoint at;
        int item;
    };
    // The point (140, 70) is in the third column, row 3, which would be item 13 of 12 and so
    // counts as empty. A point left of the widget must not round into column 0.
    const Row rows[] = {{{5, 5}, 0}, {{5, 45}, 2}, {{70, 25}, 6}, {{140, 30}, 11}, {{140, 70}, -1}, {{-3, 5}, -1}};
    for (const Row& row : rows)
        EXPECT_EQ(list.ItemAt(row.at), row.item) << row.at.x() << "," << row.at.y();
    list.SetCursorItem(6, false);
    SaveControlSnapshot(list, "ColumnList_columns");
    // 100 columns would be 2 pixels wide each; the font height is the lower limit for a column.
    list.SetColumns(100);
    EXPECT_EQ(list.ItemRect(0).width(), QFontMetrics(list.font()).height());
}

TEST_F(ColumnListTest, RowsModeWrapsAtTheWidth)
{
    Fill(7, 130, 200);
    list.SetCellWidth(60);
    list.Mode(ColumnList::kRows);
    // 130 / 60 gives two whole columns and leaves 10 pixels at the right that belong to no item.
    // Item 3 is therefore the second cell of the second row.
    EXPECT_EQ(list.GetColumns(), 2);
    EXPECT_EQ(list.ItemRect(3), QRect(60, 20, 60, 20));
    EXPECT_EQ(list.ItemAt(QPoint(125, 5)), -1); // right of the last cell
    list.resize(40, 200);
    // Narrower than one cell, the list still has one column, so the index arithmetic never divides
    // by zero.
    EXPECT_EQ(list.GetColumns(), 1);
    list.resize(200, 200);
    list.SetCellWidth(0); // a zero size from stored settings
    list.SetCellHeight(0);
    // Sizes are held at 1 or more for the same reason. The later sizes show that the list
    // recovers: 200 / 90 is two columns again.
    EXPECT_EQ(list.GetCellWidth(), 1);
    EXPECT_EQ(list.GetCellHeight(), 1);
    list.SetCellWidth(90);
    list.SetCellHeight(30);
    EXPECT_EQ(list.GetColumns(), 2);
    SaveControlSnapshot(list, "ColumnList_rows");
}

// Items added under nested pauses are laid out once the last pause ends, exactly as if each
// insert had laid them out.
TEST_F(ColumnListTest, PausedLayoutIsDoneWhenTheLastPauseEnds)
{
    // The list puts a content widget inside a cell widget of its own, so the position in the list
    // is that of the parent.
    const auto cellOf = [](const ColumnList& l, int i) { return l.GetContent(i)->parentWidget()->geometry(); };
    std::vector<std::unique_ptr<QLabel>> labels;
    TestList reference;
    reference.resize(200, 100);
    reference.SetCellHeight(20);
    for (int i = 0; i < 12; ++i) {
        labels.push_back(std::make_unique<QLabel>(QStringLiteral("item %1").arg(i)));
        reference.Add(100 + i, labels.back().get());
    }
    reference.show();
    // Three items fit without scrolling, so the scroll bar is still hidden when the pauses begin,
    // and whatever appears later comes from the paused inserts.
    Fill(3, 200, 100);
    {
        ColumnList::LayoutPause outer(list);
        {
            ColumnList::LayoutPause inner(list);
            for (int i = 3; i < 12; ++i)
                list.Add(100 + i, new QLabel(QStringLiteral("item %1").arg(i)));
        }
        // The inner pause has ended but the outer one still holds, so the 12 items, 240 pixels in
        // a view of 100, have not yet brought up the scroll bar.
        EXPECT_TRUE(list.ScrollBar().isHidden());
        EXPECT_NE(cellOf(list, 4), cellOf(reference, 4));
    }
    EXPECT_FALSE(list.ScrollBar().isHidden());
    EXPECT_EQ(list.ScrollBar().maximum(), reference.ScrollBar().maximum());
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(cellOf(list, i), cellOf(reference, i)) << i;
        // The content's place inside its cell is compared too, since a cell could be right while
        // its content kept an outdated size.
        EXPECT_EQ(list.GetContent(i)->geometry(), reference.GetContent(i)->geometry()) << i;
    }
}

TEST_F(ColumnListTest, CursorFollowsInsertAndRemove)
{
    Fill(5);
    list.SetCursorItem(2, false);
    // The cursor stays with its item, not its index: key 102 moves from index 2 to 3, and back
    // when the new item is removed.
    list.Insert(0, 99, nullptr);
    EXPECT_EQ(list.GetCursor(), 3);
    EXPECT_EQ(list.GetKey(list.GetCursor()), QVariant(102));
    list.Remove(0);
    EXPECT_EQ(list.GetKey(list.GetCursor()), QVariant(102));
    // The pointer must be fetched before Remove, after which the list no longer knows the widget.
    QWidget* removed = list.GetContent(2);
    list.Remove(2);
    // When the cursor's own item goes, the next one takes its index and the cursor. After the last
    // item there is no next one, so removing it leaves -1.
    EXPECT_EQ(list.GetKey(list.GetCursor()), QVariant(103));
    EXPECT_EQ(removed->parent(), nullptr); // detached, not deleted
    delete removed;
    list.SetCursorItem(list.GetCount() - 1, false);
    // The content is deleted first because after Remove nothing would point to it.
    delete list.GetContent(list.GetCount() - 1);
    list.Remove(list.GetCount() - 1);
    EXPECT_EQ(list.GetCursor(), -1);
}

// A cursor that an insert or a remove moves is cleared with its events and set again, and the
// scroll position starts over; changes after the cursor leave it alone.
TEST_F(ColumnListTest, MovingTheCursorByInsertOrRemoveTellsTheOwner)
{
    Fill(30, 200, 100);
    std::vector<std::string> events;
    list.WhenCursorLost = [&] { events.push_back("lost"); };
    list.WhenEnterItem = [&] { events.push_back("enter"); };
    struct Row {
        const char* what;
        bool insert;
        int at;
        int cursorBefore;
        int cursorAfter;
        std::vector<std::string> events;
    };
    // The rows run on the same list, three inserts and then three removes, so the count returns to
    // 30 and index 20 always exists. Inserting at the cursor pushes its item down to 21. Removing
    // at the cursor keeps index 20 but puts another item there, so the owner is told even though
    // the number is the same.
    const Row rows[] = {
        {"insert before", true, 0, 20, 21, {"lost", "enter"}},
        {"insert at", true, 20, 20, 21, {"lost", "enter"}},
        {"insert after", true, 21, 20, 20, {}},
        {"remove before", false, 0, 20, 19, {"lost", "enter"}},
        {"remove at", false, 20, 20, 20, {"lost", "enter"}},
        {"remove after", false, 21, 20, 20, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        list.SetCursorItem(row.cursorBefore, false);
        // Placing the cursor for the row raises events as well; they are dropped so that only
        // those of the insert or remove count.
        events.clear();
        int scrolledTo = -1;
        // Only the first reported value is kept, because the list may scroll on to the cursor
        // afterwards. The bar signals changes only, so a first value of 0 also proves it stood
        // elsewhere before.
        const auto watch = QObject::connect(&list.ScrollBar(), &QScrollBar::valueChanged,
                                            [&](int value) { scrolledTo = scrolledTo < 0 ? value : scrolledTo; });
        if (row.insert) {
            list.Insert(row.at, 999, nullptr);
        } else {
            delete list.GetContent(row.at);
            list.Remove(row.at);
        }
        // The handler refers to a variable of this pass of the loop and must not outlive it.
        QObject::disconnect(watch);
        EXPECT_EQ(list.GetCursor(), row.cursorAfter);
        EXPECT_EQ(events, row.events);
        if (!row.events.empty()) {
            EXPECT_EQ(scrolledTo, 0) << "the scroll position starts over";
        }
    }
}

TEST_F(ColumnListTest, FindReturnsTheFirstOfEqualKeys)
{
    Fill(3);
    list.Add(101, nullptr);
    // Keys need not be unique: 101 is at index 1 and again at 3, and the search runs from the
    // front.
    EXPECT_EQ(list.Find(101), 1);
    EXPECT_EQ(list.Find(7), -1);
}

TEST_F(ColumnListTest, DestroyedContentLeavesAnEmptyCell)
{
    Fill(2);
    delete list.GetContent(0);
    // The list notices that an owner deleted a widget it still holds. The item and its key stay,
    // and the layout that follows must cope with the missing widget.
    EXPECT_EQ(list.GetContent(0), nullptr);
    EXPECT_EQ(list.GetCount(), 2);
    list.LayoutItems();
}

TEST_F(ColumnListTest, ClicksMoveOrClearTheCursor)
{
    Fill(3);
    int clicks = 0;
    QPoint clickedAt;
    list.WhenClick = [&] { ++clicks; };
    list.WhenClickAt = [&](QPoint p) { clickedAt = p; };
    // y = 47 is in item 2, which starts at 40, so WhenClickAt receives y = 7, measured from the
    // cell and not from the list.
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(30, 47));
    EXPECT_EQ(list.GetCursor(), 2);
    EXPECT_EQ(clickedAt, QPoint(30, 7));
    // Three items end at y = 60, so y = 90 hits none. By default such a click leaves the cursor
    // alone; with ClickClears it removes it. WhenClick is called either way, which makes three
    // calls.
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(30, 90));
    EXPECT_EQ(list.GetCursor(), 2);
    list.ClickClears(true);
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(30, 90));
    EXPECT_EQ(list.GetCursor(), -1);
    EXPECT_EQ(clicks, 3);
    EXPECT_FALSE(list.GetData().isValid());
}

TEST_F(ColumnListTest, KeysMoveTheCursor)
{
    struct Row {
        int mode;
        int from;
        Qt::Key key;
        int to;
    };
    // In list mode Left and Right move by the five items that fit the height and stop at the ends:
    // 3 + 5 = 8, but 3 - 5 becomes 0. In rows mode 200 / 60 gives three columns, so Up and Down
    // move by 3. Without a cursor, Down starts at the first item and Up at the last.
    const Row rows[] = {
        {ColumnList::kList, -1, Qt::Key_Up, 11},   {ColumnList::kList, -1, Qt::Key_Down, 0},
        {ColumnList::kList, 3, Qt::Key_Up, 2},     {ColumnList::kList, 0, Qt::Key_Up, 0},
        {ColumnList::kList, 3, Qt::Key_Right, 8},  {ColumnList::kList, 3, Qt::Key_Left, 0},
        {ColumnList::kList, 3, Qt::Key_End, 11},   {ColumnList::kList, 3, Qt::Key_Home, 0},
        {ColumnList::kRows, 3, Qt::Key_Right, 4},  {ColumnList::kRows, 3, Qt::Key_Down, 6},
        {ColumnList::kRows, 3, Qt::Key_Up, 0},     {ColumnList::kRows, 3, Qt::Key_Left, 2},
    };
    Fill(12, 200, 100);
    list.SetCellWidth(60);
    for (const Row& row : rows) {
        list.Mode(row.mode);
        if (row.from < 0)
            list.ClearCursor();
        else
            list.SetCursorItem(row.from, false);
        // Gaining focus can itself set the cursor, which would spoil the rows that start without
        // one. The key is sent straight to the list and needs no focus.
        list.clearFocus();
        QKeyEvent event(QEvent::KeyPress, row.key, Qt::NoModifier);
        QApplication::sendEvent(&list, &event);
        EXPECT_EQ(list.GetCursor(), row.to) << row.mode << " " << row.from << " key " << row.key;
    }
}

TEST_F(ColumnListTest, MultipleSelectionWithCtrlAndShift)
{
    Fill(6);
    list.Multiple(true);
    int changes = 0;
    list.WhenSelection = [&] { ++changes; };
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    // Shift selects the range from item 0, clicked before, to item 3 at y = 65, four in all. Ctrl
    // then takes out item 1 alone and leaves three.
    QTest::mouseClick(&list, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 65));
    EXPECT_EQ(list.GetSelectedCount(), 4);
    QTest::mouseClick(&list, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 25));
    EXPECT_FALSE(list.IsItemSelected(1));
    EXPECT_EQ(list.GetSelectedCount(), 3);
    // The last click was on item 1, which is no longer selected; GetData answers with the key of
    // item 0, which still is.
    EXPECT_EQ(list.GetData(), QVariant(100));
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_GT(changes, 0);
    list.ClearSelection();
    EXPECT_EQ(list.GetSelectedCount(), 0);
    // Setting the data by key both moves the cursor and selects the item, even right after the
    // selection was cleared.
    list.SetData(104);
    EXPECT_EQ(list.GetCursor(), 4);
    EXPECT_TRUE(list.IsItemSelected(4));
}

TEST_F(ColumnListTest, DragHoverAsksInsertOrItem)
{
    Fill(3);
    std::vector<std::pair<char, int>> asked;
    // Not accepting is how a handler refuses. This one takes text only, so the other data falls
    // through to WhenDropItem.
    list.WhenDropInsert = [&](int i, PasteClip& clip) {
        asked.emplace_back('i', i);
        if (clip.data->hasText())
            clip.Accept();
    };
    list.WhenDropItem = [&](int i, PasteClip& clip) {
        asked.emplace_back('o', i);
        clip.Accept();
    };
    QMimeData text;
    text.setText(QStringLiteral("device"));
    QMimeData other;
    other.setData(QStringLiteral("application/x-other"), "x");
    struct Row {
        QMimeData* data;
        QPoint at;
        int dropItem;
        bool insert;
    };
    // Item 1 covers y = 20 to 39, so its quarters are 5 pixels high: 22 means before item 1, 38
    // means before item 2. Below the items the insert index is 3, the count, which appends.
    const Row rows[] = {
        {&text, {50, 22}, 1, true},   // top quarter of item 1
        {&text, {50, 38}, 2, true},   // bottom quarter: before item 2
        {&other, {50, 30}, 1, false}, // middle, inserting refused: onto the item
        {&text, {50, 90}, 3, true},   // below the last item, no plain drop handler
    };
    for (const Row& row : rows) {
        QDragMoveEvent event(row.at, Qt::CopyAction, row.data, Qt::LeftButton, Qt::NoModifier);
        list.dragMoveEvent(&event);
        EXPECT_TRUE(event.isAccepted()) << row.at.y();
        EXPECT_EQ(list.GetDropItem(), row.dropItem) << row.at.y();
        EXPECT_EQ(list.IsDropInsert(), row.insert) << row.at.y();
    }
    bool pasted = false;
    // A real drop asks the same handler again, now with the paste flag set, and that is when the
    // owner should take the data. Afterwards the drop mark is gone.
    list.WhenDropInsert = [&](int i, PasteClip& clip) {
        pasted = clip.paste && i == 1;
        clip.Accept();
    };
    QDropEvent drop(QPointF(50, 22), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    list.dropEvent(&drop);
    EXPECT_TRUE(pasted);
    EXPECT_EQ(list.GetDropItem(), -1);
}

TEST_F(ColumnListTest, DragStartsAfterTheMouseMoves)
{
    Fill(3);
    int drags = 0;
    list.WhenDrag = [&] { ++drags; };
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 40), list.mapToGlobal(QPointF(50, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &move);
    // The second move belongs to the same press and must not start another drag.
    QApplication::sendEvent(&list, &move);
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    EXPECT_EQ(drags, 1);
}

TEST_F(ColumnListTest, DraggingASeparatorChangesTheColumnCount)
{
    Fill(8, 200, 100);
    list.SetColumns(2);
    // With two columns in 200 pixels the separator is at x = 100, and a press one pixel beside it
    // still catches it. Dragged to about 50, the first column has a quarter of the width, hence
    // four columns.
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, QPoint(101, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(51, 10), list.mapToGlobal(QPointF(51, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &move);
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, QPoint(51, 10));
    EXPECT_EQ(list.GetColumns(), 4);
}

TEST_F(ColumnListTest, UnusedKeysReachTheContextMenu)
{
    Fill(2);
    int removed = 0;
    // The list builds its menu for a key it does not use and triggers the action whose shortcut
    // matches, without the menu being opened by the user. Delete matches; X has no action and does
    // nothing.
    list.WhenContextMenu = [&](QMenu& menu) {
        QAction* action = menu.addAction(QStringLiteral("Remove"));
        action->setShortcut(QKeySequence(Qt::Key_Delete));
        QObject::connect(action, &QAction::triggered, [&] { ++removed; });
    };
    Key(Qt::Key_Delete);
    Key(Qt::Key_X);
    EXPECT_EQ(removed, 1);
}

TEST_F(ColumnListTest, FocusPutsTheCursorOnTheFirstItemInView)
{
    Fill(3);
    // Qt gives keyboard focus only within the active window, so without this the list would get no
    // focus event and set no cursor.
    QApplication::setActiveWindow(&list);
    list.setFocus();
    EXPECT_EQ(list.GetCursor(), 0);
}

} // namespace

namespace {

TEST(ColumnListPopupTest, ShowsTheKeyUnderTheMouse)
{
    CtrlColumnList::ColumnList list;
    list.resize(200, 100);
    list.SetCellHeight(20);
    list.Add(QStringLiteral("Amp 7"), nullptr);
    list.show();
    QTest::mouseMove(&list, QPoint(50, 10));
    // The wait runs the event loop so that the move reaches the list before the popup is checked.
    QTest::qWait(20);
    // Some platforms do not move a real pointer, and then the popup cannot be judged, so the test
    // is skipped and not failed.
    if (!list.underMouse())
        GTEST_SKIP() << "the platform reports no pointer over the list";
    EXPECT_TRUE(list.InfoPopup().isVisible());
    EXPECT_EQ(list.InfoPopup().text(), QStringLiteral("Amp 7"));
    QTest::mouseMove(&list, QPoint(2, 10)); // too close to the cell's left edge
    QTest::qWait(20);
    EXPECT_FALSE(list.InfoPopup().isVisible());
    // Back at a place that showed the popup before, only the switch can be what keeps it hidden
    // now.
    list.PopupOn(false);
    QTest::mouseMove(&list, QPoint(50, 12));
    QTest::qWait(20);
    EXPECT_FALSE(list.InfoPopup().isVisible());
}

// A list hidden with the popup open (the meter bridge closed under the pointer) takes its popup
// with it, also when the window that shows the list is the one hidden.
TEST(ColumnListPopupTest, ClosesWhenTheListOrItsWindowHides)
{
    // Both cases start with a new window, because the first leaves its list hidden. The list is a
    // child of the window and is deleted with it.
    for (const bool windowHides : {false, true}) {
        QWidget window;
        window.resize(220, 120);
        auto* list = new CtrlColumnList::ColumnList(&window);
        list->resize(200, 100);
        list->SetCellHeight(20);
        list->Add(QStringLiteral("Amp 7"), nullptr);
        window.show();
        QTest::mouseMove(list, QPoint(50, 10));
        QTest::qWait(20);
        if (!list->InfoPopup().isVisible())
            GTEST_SKIP() << "the platform reports no pointer over the list";
        // Hiding a window does not mark its children as hidden themselves; Qt only sends them a
        // hide event. The popup has to close on that event in both cases.
        if (windowHides)
            window.hide();
        else
            list->hide();
        EXPECT_FALSE(list->InfoPopup().isVisible()) << (windowHides ? "window hidden" : "list hidden");
    }
}

} // namespace
