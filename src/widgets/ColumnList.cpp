/*
 * Arranges widgets in a grid of cells with one scroll bar and keeps a cursor, an optional multiple
 * selection, drop targets and a popup over the pointed cell. LayoutItems sets the scroll range and
 * places the cell widgets; FirstInView turns the scroll value into an item index, from which
 * CellRect and ItemAt map between items and pixels. Clicks and keys end in SetCursorItem and the
 * selection methods, which update the state and then run the When callbacks. Scrolling works
 * through the bar's valueChanged signal, so setting its value is enough to move the cells.
 */
#include "widgets/ColumnList.h"

#include "widgets/ControlConstants.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QStyle>

#include <algorithm>

using namespace widgets;

namespace CtrlColumnList {

namespace {

// Rounds up so that a partly filled last row or column counts: 7 items at 3 per column give (7 +
// 2) / 3 = 3. A divisor of zero or less gives 0 instead of a division fault.
int CeilDiv(int a, int b)
{
    return b <= 0 ? 0 : (a + b - 1) / b;
}

// Averages red, green and blue by halves; alpha is not carried over, so the result is opaque.
QColor Blend(const QColor& a, const QColor& b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

ColumnList::ColumnList(QWidget* parent)
    : QWidget(parent),
      cellWidth(kColumnListDefaultCellWidth),
      cellHeight(std::max(1, QFontMetrics(font()).height())),
      scrollBar(Qt::Vertical, this),
      // The popup lies over the cell under the pointer: transparent to input, it never takes the
      // pointer from the list (which would close it, get the pointer back and open it again).
      // Staying on top is what a tooltip does anyway; asked for from the start, the X11 window
      // is not made again on the first show, which would lose its transparency.
      popup(nullptr, Qt::ToolTip | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput),
      cellMargin(kColumnListCellMargin)
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Without tracking, moves arrive only while a button is held, and the popup could not follow
    // the pointer.
    setMouseTracking(true);
    popup.setAutoFillBackground(true);
    scrollBar.hide();
    QObject::connect(&scrollBar, &QScrollBar::valueChanged, this, [this] { OnScroll(); });
}

// A Qt parent deletes its children, so contents still inside their cells are taken out first and
// outlive the list.
ColumnList::~ColumnList()
{
    for (Item& item : items)
        Detach(item);
}

// Touches only content that still sits in this cell; a widget since moved to another parent is
// left alone. Detached content ends up hidden and without a parent, so its deletion is up to
// whoever holds it.
void ColumnList::Detach(Item& item)
{
    if (item.content && item.content->parentWidget() == item.cell.get()) {
        item.content->hide();
        item.content->setParent(nullptr);
    }
}

void ColumnList::SetColumns(int n)
{
    // The count is used as a divisor, hence the minimum of 1. In kRows mode LayoutItems replaces
    // it with the number of cells that fit the width.
    columns = std::max(1, n);
    LayoutItems();
    update();
}

void ColumnList::SetCellWidth(int w)
{
    cellWidth = std::max(1, w);
    LayoutItems();
    update();
}

void ColumnList::SetCellHeight(int h)
{
    cellHeight = std::max(1, h);
    LayoutItems();
    update();
}

void ColumnList::PopupOn(bool on)
{
    popupOn = on;
    UpdatePopup();
}

// An index out of range gives an invalid QVariant, which lets GetData pass a cursor of -1.
QVariant ColumnList::GetKey(int index) const
{
    return index >= 0 && index < GetCount() ? items[static_cast<size_t>(index)].key : QVariant();
}

QWidget* ColumnList::GetContent(int index) const
{
    return index >= 0 && index < GetCount() ? items[static_cast<size_t>(index)].content.data() : nullptr;
}

// ---- items ------------------------------------------------------------------------------

void ColumnList::Add(const QVariant& key, QWidget* content, bool selectable)
{
    Insert(GetCount(), key, content, selectable);
}

void ColumnList::Insert(int index, const QVariant& key, QWidget* content, bool selectable)
{
    // An index out of range is not refused: it inserts at the nearer end.
    index = std::clamp(index, 0, GetCount());
    // A cursor at or after the new item is cleared (with its events) and restored one further on.
    const int oldCursor = cursor;
    const bool moveCursor = oldCursor >= index;
    if (moveCursor)
        ClearCursor();
    Item item;
    item.key = key;
    item.selectable = selectable;
    // The cell is a child of the list but held by the item, so erasing the item also deletes the
    // cell.
    item.cell = std::make_unique<QWidget>(this);
    item.content = content;
    if (content) {
        content->setParent(item.cell.get());
        // Changing a widget's parent hides it, so it must be shown again.
        content->show();
    }
    item.cell->show();
    items.insert(items.begin() + index, std::move(item));
    // The anchor stays with its item; an unset anchor of -1 is below any index and remains unset.
    if (anchor >= index)
        ++anchor;
    // Runs after the insertion because SetCursorItem clamps to the item count, which must include
    // the new item. The selection is left alone.
    if (moveCursor)
        SetCursorItem(oldCursor + 1, false);
    update();
    LayoutItems();
    UpdatePopup();
}

void ColumnList::Remove(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // A cursor at or after the item is cleared (with its events) and set again afterwards.
    const int oldCursor = cursor;
    const bool moveCursor = oldCursor >= index;
    if (moveCursor)
        ClearCursor();
    Item& item = items[static_cast<size_t>(index)];
    // Must come before the erase, which destroys the cell together with any child still in it.
    Detach(item);
    // Adjusted by hand because SelectionChanged, which recounts, is not called on removal.
    if (item.selected)
        --selectedCount;
    items.erase(items.begin() + index);
    // With the anchor at 5, removing item 2 moves it to 4, while removing item 5 itself unsets it.
    if (anchor >= index)
        anchor = anchor == index ? -1 : anchor - 1;
    // With the cursor at 5, removing item 3 gives max(3, 4) = 4, the same item. Removing the
    // cursor's own item 3 gives 3, the item that moved up; if 3 was the last one, the cursor stays
    // cleared.
    if (moveCursor && std::max(index, oldCursor - 1) < GetCount())
        SetCursorItem(std::max(index, oldCursor - 1), false);
    update();
    LayoutItems();
    UpdatePopup();
}

// Linear search; among equal keys the first one wins, and -1 means not found.
int ColumnList::Find(const QVariant& key) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (items[static_cast<size_t>(i)].key == key)
            return i;
    return -1;
}

void ColumnList::Mode(int newMode)
{
    mode = std::clamp(newMode, 0, 2);
    scrollBar.setOrientation(mode == kColumns ? Qt::Horizontal : Qt::Vertical);
    // The scroll value counts items in kList, columns in kColumns and pixels in kRows, so a
    // position from the old mode has no meaning in the new one.
    scrollBar.setValue(0);
    LayoutItems();
    scrollBar.update();
    update();
}

// With multiple selection this is the key of the first selected item in list order, wherever the
// cursor is; otherwise it is the cursor's key. An invalid QVariant means there is none.
QVariant ColumnList::GetData() const
{
    if (!multiple)
        return GetKey(cursor);
    for (const Item& item : items)
        if (item.selected)
            return item.key;
    return QVariant();
}

// An unknown key leaves cursor and selection as they are.
void ColumnList::SetData(const QVariant& key)
{
    const int index = Find(key);
    if (index >= 0)
        SetCursorItem(index, true);
}

// ---- geometry ---------------------------------------------------------------------------

QSize ColumnList::ClientSize() const
{
    QSize size = this->size();
    // isHidden tells the bar's own state, so the size is right even before the list is shown, when
    // isVisible would still be false.
    if (!scrollBar.isHidden()) {
        if (scrollBar.orientation() == Qt::Vertical)
            size.rwidth() -= scrollBar.width();
        else
            size.rheight() -= scrollBar.height();
    }
    return size.expandedTo(QSize(0, 0));
}

int ColumnList::ItemsPerColumn() const
{
    // Counts whole cells only: a height of 95 with cells of 20 gives 4. The result is 0 when not
    // even one fits, so code that divides by it has to check first.
    return ClientSize().height() / cellHeight;
}

int ColumnList::ColumnWidth(int column) const
{
    if (mode == kRows)
        return cellWidth;
    const int w = std::max(ClientSize().width() / std::max(columns, 1), QFontMetrics(font()).height());
    // The last column takes what the division leaves over: a width of 100 in 3 columns gives 33,
    // 33 and 100 - 2 * 33 = 34.
    return column == columns - 1 ? ClientSize().width() - column * w : w;
}

// Turns the scroll value into an item index. In kColumns, position 2 with 10 items per column
// gives 20; in kRows, position 45 with cells 20 high and 3 columns gives 45 / 20 * 3 = 6, the
// start of a row that may be partly cut off.
int ColumnList::FirstInView() const
{
    const int position = scrollBar.value();
    switch (mode) {
    case kColumns:
        return position * ItemsPerColumn();
    case kRows:
        return position / cellHeight * columns;
    default:
        return position;
    }
}

// In kRows the rectangle may lie above or below the view, while the other modes return an empty
// one for items outside the visible columns.
QRect ColumnList::CellRect(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    if (mode == kRows) {
        const int top = (index / columns) * cellHeight - scrollBar.value();
        return QRect((index % columns) * cellWidth, top, cellWidth, cellHeight);
    }
    const int page = ItemsPerColumn();
    // Items fill a column downwards before the next one starts: with the first item 20 and 10 per
    // column, item 34 has k = 14 and lands in column 1, row 4.
    const int k = index - FirstInView();
    if (k < 0 || page <= 0 || k / page >= columns)
        return {};
    const int c = k / page;
    const int left = c * ColumnWidth(0);
    return QRect(left, (k % page) * cellHeight, ColumnWidth(c), cellHeight);
}

// Filters out cells that are wholly outside the client area; one that is partly visible keeps its
// full rectangle.
QRect ColumnList::ItemRect(int index) const
{
    const QRect cell = CellRect(index);
    return cell.intersects(QRect(QPoint(0, 0), ClientSize())) ? cell : QRect();
}

// Inverse of CellRect: gives the item under a point, or -1 where there is none.
int ColumnList::ItemAt(QPoint p) const
{
    if (p.x() < 0 || p.y() < 0)
        return -1;
    const int page = ItemsPerColumn();
    int n = 0;
    int idx = 0;
    if (mode == kRows) {
        if (p.x() / cellWidth >= columns)
            return -1;
        // Two rows more than fit whole, since a view scrolled by pixels can show a cut row at the
        // top and another at the bottom.
        n = page * columns + 2 * columns;
        // With scroll value 45, cells 50 by 20 and 3 columns, the point (60, 18) gives 3 * ((18 +
        // 5) / 20) + 1 = 4; added to the first item 6 this is item 10.
        idx = columns * ((p.y() + scrollBar.value() % cellHeight) / cellHeight) + p.x() / cellWidth;
    } else {
        n = page * columns;
        idx = p.y() / cellHeight + page * (p.x() / std::max(ColumnWidth(0), 1));
    }
    const int index = FirstInView() + idx;
    return idx >= 0 && idx < n && index < GetCount() ? index : -1;
}

// ---- layout and scrolling -----------------------------------------------------------------

void ColumnList::SetupScrollBar()
{
    const int count = GetCount();
    const int page = ItemsPerColumn();
    int total = 0;
    int pageStep = 0;
    int line = 1;
    if (mode == kList) {
        total = count;
        pageStep = page * columns;
    } else if (mode == kColumns) {
        total = CeilDiv(count, std::max(page, 1));
        pageStep = columns;
    } else {
        const int h = ClientSize().height();
        total = CeilDiv(count, columns) * cellHeight;
        // Rounded down to whole rows so that paging keeps rows aligned: a height of 50 with cells
        // of 20 pages by 40.
        pageStep = h - h % cellHeight;
        line = cellHeight;
    }
    scrollBar.setPageStep(std::max(pageStep, 1));
    scrollBar.setSingleStep(line);
    // Ends the range where the last page begins. A shorter range can force the value down, which
    // calls OnScroll from here.
    scrollBar.setRange(0, std::max(total - pageStep, 0));
    scrollBar.setVisible(total > pageStep);
}

void ColumnList::PlaceScrollBar()
{
    // ClientSize subtracts the bar's actual size, so the bar has to be placed before any cell is
    // measured.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (scrollBar.orientation() == Qt::Vertical)
        scrollBar.setGeometry(width() - extent, 0, extent, height());
    else
        scrollBar.setGeometry(0, height() - extent, width(), extent);
}

// While a pause lives, LayoutItems only notes that it was asked for. Pauses nest by counting, and
// the end of the last one runs a single layout, which spares a full pass for each of many inserts.
ColumnList::LayoutPause::LayoutPause(ColumnList& list) : list_(&list) { ++list.layoutPauses; }

ColumnList::LayoutPause::~LayoutPause()
{
    // The order of the tests matters: each pause that ends lowers the count, and only the last
    // goes on, if a layout was asked for meanwhile.
    if (!list_ || --list_->layoutPauses > 0 || !list_->layoutPending)
        return;
    list_->layoutPending = false;
    list_->LayoutItems();
    list_->update();
}

void ColumnList::LayoutItems()
{
    if (layoutPauses > 0) {
        layoutPending = true;
        return;
    }
    // Setting the scroll range can change the value, and OnScroll would then come back in here.
    if (layingOut)
        return;
    layingOut = true;
    PlaceScrollBar();
    // Twice, because a scroll bar that appears or goes changes the room for the cells.
    for (int pass = 0; pass < 2; ++pass) {
        // A client width of 320 with cells of 100 gives 3 columns; a list narrower than one cell
        // still gets 1.
        if (mode == kRows)
            columns = std::max(1, ClientSize().width() / cellWidth);
        SetupScrollBar();
    }
    for (int i = 0; i < GetCount(); ++i) {
        Item& item = items[static_cast<size_t>(i)];
        QRect cell = ItemRect(i);
        // Leaves the rightmost pixel free for the separator that PaintCellMarks draws; the cell
        // widget would cover it.
        if (!cell.isEmpty() && mode != kRows)
            cell.setRight(cell.right() - 1);
        const QRect inner = cell.isEmpty() ? QRect() : cell.adjusted(cellMargin, cellMargin, -cellMargin, -cellMargin);
        // A cell out of view, or too small for its margins, is hidden instead of getting a
        // negative size.
        item.cell->setGeometry(inner.isValid() ? inner : QRect());
        item.cell->setVisible(inner.isValid());
        if (item.content)
            item.content->setGeometry(QRect(QPoint(0, 0), inner.size()));
    }
    layingOut = false;
}

void ColumnList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutItems();
}

void ColumnList::OnScroll()
{
    // The popup shows the item that was under the pointer before the scroll, so it must not stay.
    ClosePopup();
    LayoutItems();
    update();
}

// Scrolls by the least that brings the item fully into view and leaves the value alone if it
// already is.
void ColumnList::ScrollIntoView(int index)
{
    if (index < 0)
        return;
    const int page = std::max(ItemsPerColumn(), 1);
    int position = scrollBar.value();
    if (mode == kList) {
        // With 10 rows, 2 columns and position 0, item 25 gives 25 - 20 + 1 = 6, so items 6 to 25
        // show and it comes last.
        const int visible = page * columns;
        if (index < position)
            position = index;
        else if (index >= position + visible)
            position = index - visible + 1;
    } else if (mode == kColumns) {
        const int column = index / page;
        if (column < position)
            position = column;
        else if (column >= position + columns)
            position = column - columns + 1;
    } else {
        // Worked out in pixels: item 10 in 3 columns with cells of 20 has its top at 60; in a view
        // 50 high at position 0 the new position is 60 + 20 - 50 = 30.
        const int top = index / columns * cellHeight;
        const int h = ClientSize().height();
        if (top < position)
            position = top;
        else if (top + cellHeight > position + h)
            position = top + cellHeight - h;
    }
    scrollBar.setValue(position);
}

void ColumnList::wheelEvent(QWheelEvent* event)
{
    QApplication::sendEvent(&scrollBar, event);
}

// ---- cursor and selection ---------------------------------------------------------------

void ColumnList::FireCursorEvents()
{
    if (cursor >= 0) {
        if (WhenEnterItem)
            WhenEnterItem();
    } else if (WhenCursorLost) {
        WhenCursorLost();
    }
    if (WhenSelectionChange)
        WhenSelectionChange();
}

// Clamps the index, or takes -1 for an empty list. With select set in a multiple list, the item
// replaces the whole selection and becomes the anchor. Enter and lost events need a real change of
// cursor, but WhenAction runs on each call, and once more through SelectionChanged when selecting.
void ColumnList::SetCursorItem(int index, bool select)
{
    index = GetCount() == 0 ? -1 : std::clamp(index, 0, GetCount() - 1);
    const int old = cursor;
    update();
    cursor = index;
    ScrollIntoView(cursor);
    if (select && multiple && cursor >= 0) {
        for (Item& item : items)
            item.selected = false;
        // An item that is not selectable can hold the cursor, but the selection is then empty.
        items[static_cast<size_t>(cursor)].selected = items[static_cast<size_t>(cursor)].selectable;
        anchor = cursor;
        SelectionChanged();
    }
    if (cursor != old)
        FireCursorEvents();
    UpdatePopup();
    if (WhenAction)
        WhenAction();
}

// Leaves the selection untouched but scrolls back to the start; Insert and Remove depend on
// SetCursorItem to bring a restored cursor into view. Nothing fires if there was no cursor.
void ColumnList::ClearCursor()
{
    if (cursor < 0)
        return;
    update();
    UpdatePopup();
    cursor = -1;
    scrollBar.setValue(0);
    FireCursorEvents();
    if (WhenAction)
        WhenAction();
}

// Without multiple selection the cursor is the selection. An index of -1 from ItemAt is simply not
// selected.
bool ColumnList::IsItemSelected(int index) const
{
    if (index < 0 || index >= GetCount())
        return false;
    return multiple ? items[static_cast<size_t>(index)].selected : index == cursor;
}

void ColumnList::SelectItem(int index, bool select)
{
    if (!multiple || index < 0 || index >= GetCount())
        return;
    Item& item = items[static_cast<size_t>(index)];
    if (item.selectable)
        item.selected = select;
    // Callbacks run even if the flag did not change, as for an item that is not selectable.
    SelectionChanged();
    update();
}

void ColumnList::ClearSelection()
{
    bool changed = false;
    for (Item& item : items) {
        changed = changed || item.selected;
        item.selected = false;
    }
    if (changed)
        SelectionChanged();
}

void ColumnList::SelectRange()
{
    // The anchor stays put over later Shift moves, so the range can grow and shrink around it:
    // anchor 5 and cursor 2 select 2 to 5.
    if (anchor < 0)
        anchor = cursor;
    const int from = std::min(anchor, cursor);
    const int to = std::max(anchor, cursor);
    for (int i = 0; i < GetCount(); ++i) {
        Item& item = items[static_cast<size_t>(i)];
        // Items outside the range are deselected; with no cursor, from is -1 and nothing gets
        // selected.
        if (item.selectable)
            item.selected = i >= from && i <= to && from >= 0;
    }
    SelectionChanged();
}

void ColumnList::SelectionChanged()
{
    // Callers write the selected flags directly, so the count is taken afresh here, before the
    // popup and the callbacks use it.
    selectedCount = static_cast<int>(std::count_if(items.begin(), items.end(), [](const Item& i) { return i.selected; }));
    UpdatePopup();
    update();
    if (WhenAction)
        WhenAction();
    if (WhenSelection)
        WhenSelection();
    if (WhenSelectionChange)
        WhenSelectionChange();
}

// ---- mouse ------------------------------------------------------------------------------

void ColumnList::Click(QPoint p, Qt::KeyboardModifiers modifiers)
{
    // Comes first because gaining focus can put a missing cursor on the first visible item; a
    // click on an item then moves it on.
    setFocus(Qt::MouseFocusReason);
    const int index = ItemAt(p);
    if (index >= 0)
        SetCursorItem(index, false);
    else if (clickClears)
        ClearCursor();
    // Shift selects from the anchor to the cursor, Control toggles one item and keeps the anchor,
    // and a plain click selects one item and makes it the anchor.
    if (multiple && cursor >= 0) {
        if (modifiers & Qt::ShiftModifier) {
            SelectRange();
        } else if (modifiers & Qt::ControlModifier) {
            SelectItem(cursor, !items[static_cast<size_t>(cursor)].selected);
        } else {
            for (Item& item : items)
                item.selected = false;
            SelectItem(cursor, true);
            anchor = cursor;
        }
    }
    if (WhenClick)
        WhenClick();
    if (WhenClickAt) {
        const int w = std::max(ColumnWidth(0), 1);
        WhenClickAt(QPoint(p.x() % w, p.y() % cellHeight));
    }
}

void ColumnList::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        const int index = ItemAt(p);
        // A right click inside a multiple selection keeps it, so that the menu can act on all the
        // selected items.
        if (!multiple || !IsItemSelected(index)) {
            if (index >= 0)
                SetCursorItem(index, false);
            else if (clickClears)
                ClearCursor();
        }
        ShowContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    leftDown = true;
    dragStarted = false;
    pressPoint = p;
    if (mode != kRows) {
        int right = 0;
        for (int c = 0; c < columns; ++c) {
            right += ColumnWidth(c);
            if (std::abs(p.x() - right) <= kColumnListSeparatorGrip) {
                draggedColumn = c;
                dragX = p.x();
                // Remembers how far from the line it was gripped: a separator at 200 pressed at
                // 203 gives 3, so the line does not jump to the pointer.
                dragOffset = p.x() - right;
                setCursor(Qt::SizeHorCursor);
                update();
                return;
            }
        }
    }
    const int index = ItemAt(p);
    // A press on a selected item may begin a drag of the whole selection. Clicking at once would
    // reduce it to one item, so the click waits for the release.
    if (multiple && index >= 0 && IsItemSelected(index))
        deferredClick = true;
    else
        Click(p, event->modifiers());
}

void ColumnList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    lastMouse = p;
    if (draggedColumn >= 0) {
        dragX = p.x();
        const int x = std::max(p.x() - dragOffset, QFontMetrics(font()).height());
        // Picks the column count that brings the separator near the pointer: in a width of 600,
        // the second separator (index 1) pulled to 300 gives 600 * 2 / 300 = 4 columns. The lower
        // bound on x also prevents a division by zero.
        const int next = std::max(1, ClientSize().width() * (draggedColumn + 1) / x);
        if (next != columns) {
            columns = next;
            LayoutItems();
        }
        update();
        return;
    }
    // Small movements still count as a click. Once past the threshold, WhenDrag runs once per
    // press and the waiting click is dropped, so the selection survives.
    if (leftDown && !dragStarted && (p - pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        dragStarted = true;
        deferredClick = false;
        if (WhenDrag)
            WhenDrag();
    }
    UpdatePopup();
}

void ColumnList::EndSeparatorDrag()
{
    draggedColumn = -1;
    unsetCursor();
    update();
}

void ColumnList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    leftDown = false;
    if (draggedColumn >= 0)
        EndSeparatorDrag();
    if (deferredClick) {
        deferredClick = false;
        Click(event->position().toPoint(), event->modifiers());
    }
}

void ColumnList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends this event in place of the second press, so the click is handled here before
    // WhenDoubleClick sees the cursor.
    Click(event->position().toPoint(), event->modifiers());
    if (WhenDoubleClick)
        WhenDoubleClick();
}

void ColumnList::ShowContextMenu(QPoint at)
{
    if (!WhenContextMenu)
        return;
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing; an
    // empty one is never shown and has to be deleted by hand.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    WhenContextMenu(*menu);
    if (menu->isEmpty())
        delete menu;
    else
        menu->popup(at);
}

// ---- keys -------------------------------------------------------------------------------

int ColumnList::PageMove(int direction)
{
    // Keeps the cursor's place within the page: with first item 20 and cursor 23, a page that
    // starts at 40 gives 43. A result past the end is clamped by SetCursorItem.
    const int first = FirstInView();
    const int offset = cursor - first;
    if (direction < 0)
        scrollBar.triggerAction(QAbstractSlider::SliderPageStepSub);
    else
        scrollBar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int newFirst = FirstInView();
    // The bar could not move, so the cursor goes to the very first or last item.
    if (newFirst == first)
        return direction < 0 ? 0 : GetCount() - 1;
    return newFirst + std::max(offset, 0);
}

bool ColumnList::HandleKey(int key, bool shift)
{
    // In kRows neighbours lie side by side, so the arrows trade places: with 3 columns, Key_Down
    // is handled as Key_Right and takes item 4 to 4 + 3 = 7.
    if (mode == kRows) {
        const std::pair<int, int> swaps[] = {{Qt::Key_Left, Qt::Key_Up},
                                             {Qt::Key_Up, Qt::Key_Left},
                                             {Qt::Key_Right, Qt::Key_Down},
                                             {Qt::Key_Down, Qt::Key_Right}};
        for (const auto& [from, to] : swaps) {
            if (key == from) {
                key = to;
                // Needed because Left has just become Up, and the next pair would turn it back.
                break;
            }
        }
    }
    const int last = GetCount() - 1;
    const int stride = mode == kRows ? columns : ItemsPerColumn();
    int next = 0;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        SetCursorItem(PageMove(key == Qt::Key_PageUp ? -1 : 1), true);
        return true;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    case Qt::Key_Up:
        next = cursor < 0 ? last : std::max(cursor - 1, 0);
        break;
    case Qt::Key_Down:
        next = cursor < 0 ? 0 : std::min(cursor + 1, last);
        break;
    case Qt::Key_Left:
        next = std::max(cursor - stride, 0);
        break;
    case Qt::Key_Right:
        next = std::min(cursor + stride, last);
        break;
    default:
        // Unused keys are reported so that keyPressEvent can try the menu shortcuts.
        return false;
    }
    if (shift) {
        // Moves the cursor without selecting, which would reset the anchor that SelectRange starts
        // from.
        SetCursorItem(next, false);
        SelectRange();
    } else {
        SetCursorItem(next, true);
        anchor = cursor;
    }
    return true;
}

// Keys the list does not use reach the context menu's shortcuts.
bool ColumnList::MenuKey(QKeyEvent* event)
{
    if (!WhenContextMenu)
        return false;
    // Filled anew for each key, so shortcuts match what the context menu would offer now. Only the
    // first enabled match is triggered, while the menu still exists.
    QMenu menu;
    WhenContextMenu(menu);
    const QKeySequence pressed(event->keyCombination());
    for (QAction* action : menu.actions()) {
        if (action->isEnabled() && action->shortcut() == pressed) {
            action->trigger();
            return true;
        }
    }
    return false;
}

void ColumnList::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (!HandleKey(event->key(), shift) && !MenuKey(event))
        QWidget::keyPressEvent(event);
}

void ColumnList::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Gives the arrow keys a starting point when the list gains focus without a cursor.
    if (cursor < 0 && GetCount() > 0)
        SetCursorItem(FirstInView(), true);
    update();
    UpdatePopup();
}

void ColumnList::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
    // Item colours depend on the focus, so an open popup has to be recoloured.
    UpdatePopup();
}

// ---- drag and drop ----------------------------------------------------------------------

bool ColumnList::DragAndDrop(QPoint p, PasteClip& clip)
{
    auto ask = [&](const std::function<void(int, PasteClip&)>& handler, int index, bool insert) {
        // Cleared before each offer so that an earlier answer cannot count. A handler agrees by
        // setting accepted, and only then is the target stored for painting.
        clip.accepted = false;
        if (handler)
            handler(index, clip);
        if (clip.accepted) {
            dropItem = index;
            dropInsert = insert;
        }
        return clip.accepted;
    };
    const int index = ItemAt(p);
    if (index >= 0) {
        const QRect cell = CellRect(index);
        const int h = cell.height();
        const int y = p.y() - cell.top();
        // The outer quarters of a cell mean insertion: at height 20, y below 5 inserts before the
        // item and y from 15 on after it. If that is refused, or in the middle, the item itself is
        // offered the drop, then the nearer insertion point.
        if (y < h / 4 && ask(WhenDropInsert, index, true))
            return true;
        if (y >= h - h / 4 && ask(WhenDropInsert, index + 1, true))
            return true;
        if (ask(WhenDropItem, index, false))
            return true;
        if (ask(WhenDropInsert, y < h / 2 ? index : index + 1, true))
            return true;
    } else if ((GetCount() == 0 && p.y() < kColumnListEmptyDropZone) || !WhenDrop) {
        if (ask(WhenDropInsert, GetCount(), true))
            return true;
    }
    // No item or insertion point took the drop, so the mark goes and WhenDrop is asked for the
    // list as a whole.
    dropItem = -1;
    clip.accepted = false;
    if (WhenDrop)
        WhenDrop(clip);
    return clip.accepted;
}

void ColumnList::dragEnterEvent(QDragEnterEvent* event)
{
    update();
    // Accepted without looking at the data, so that move events follow; dragMoveEvent decides for
    // each position.
    event->acceptProposedAction();
}

void ColumnList::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Near an edge the list scrolls along with the drag.
    const bool vertical = scrollBar.orientation() == Qt::Vertical;
    const int along = vertical ? p.y() : p.x();
    const int extent = vertical ? ClientSize().height() : ClientSize().width();
    // The zone is half a cell deep, 10 pixels for cells of 20. Scrolling comes before DragAndDrop
    // so that the target is found in the scrolled view.
    if (along < cellHeight / 2)
        scrollBar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (along > extent - cellHeight / 2)
        scrollBar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    PasteClip clip{event->mimeData(), false, false};
    const int oldDrop = dropItem;
    const bool accepted = DragAndDrop(p, clip);
    if (dropItem != oldDrop)
        update();
    accepted ? event->accept() : event->ignore();
}

void ColumnList::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    dropItem = -1;
    update();
}

void ColumnList::dropEvent(QDropEvent* event)
{
    // The second field is true here and false in dragMoveEvent; the same handlers run in both
    // cases and can tell the real drop from a trial by it.
    PasteClip clip{event->mimeData(), true, false};
    const bool accepted = DragAndDrop(event->position().toPoint(), clip);
    // Cleared after DragAndDrop, which sets it again when a handler accepts.
    dropItem = -1;
    update();
    accepted ? event->acceptProposedAction() : event->ignore();
}

// ---- popup ------------------------------------------------------------------------------

std::pair<QColor, QColor> ColumnList::ItemColors(int index) const
{
    const QPalette& p = palette();
    const Item& item = items[static_cast<size_t>(index)];
    const bool dropTarget = index == dropItem && !dropInsert;
    bool highlighted = item.selected || dropTarget;
    // With multiple selection the cursor alone is highlighted only if its item is not selectable
    // and nothing is selected; otherwise PaintCellMarks may frame it instead.
    if (index == cursor)
        highlighted = highlighted || !multiple || (!item.selectable && selectedCount == 0);
    // A drop target gets the full highlight even while the focus is elsewhere.
    const bool focus = hasFocus() || dropTarget;
    if (highlighted && focus)
        return {p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)};
    if (highlighted)
        return {p.color(QPalette::Text), Blend(p.color(QPalette::Mid), p.color(QPalette::Base))};
    // With noBackground the second colour is invalid, which UpdatePopup takes as a sign to leave
    // the popup's background alone.
    return {p.color(QPalette::Text), noBackground ? QColor() : p.color(QPalette::Base)};
}

void ColumnList::ClosePopup()
{
    popup.hide();
}

void ColumnList::UpdatePopup()
{
    const int index = ItemAt(lastMouse);
    const bool over = rect().contains(lastMouse) && (underMouse() || popup.isVisible());
    if (!popupOn || draggedColumn >= 0 || !over || index < 0) {
        ClosePopup();
        return;
    }
    const QRect cell = CellRect(index);
    // Strips at both sides of the cell show no popup.
    if (lastMouse.x() <= cell.left() + kColumnListPopupLeftInset
        || lastMouse.x() >= cell.right() - kColumnListPopupRightInset) {
        ClosePopup();
        return;
    }
    const auto [text, background] = ItemColors(index);
    QPalette colours = popup.palette();
    colours.setColor(QPalette::WindowText, text);
    if (background.isValid())
        colours.setColor(QPalette::Window, background);
    popup.setPalette(colours);
    popup.setText(GetKey(index).toString());
    // The popup is a window without a parent, so it is placed in global coordinates.
    popup.setGeometry(QRect(mapToGlobal(cell.topLeft()), cell.size()));
    popup.show();
}

void ColumnList::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Taken here because no move event may have come yet, and UpdatePopup works from this point.
    lastMouse = event->position().toPoint();
    UpdatePopup();
}

void ColumnList::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!popup.underMouse())
        ClosePopup();
}

// ---- painting ---------------------------------------------------------------------------

void ColumnList::PaintCellMarks(QPainter& painter, int index, const QRect& cell) const
{
    const QPalette& p = palette();
    const QSize client = ClientSize();
    if (mode != kRows) {
        // At the right edge of the client area the line takes the base colour and so disappears.
        painter.setPen(cell.right() >= client.width() - 1 ? p.color(QPalette::Base) : p.color(QPalette::Mid));
        painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    }
    const Item& item = items[static_cast<size_t>(index)];
    // The dotted frame marks the cursor when the selection does not single out one item.
    if (multiple && index == cursor && item.selectable && selectedCount != 1) {
        painter.setPen(QPen(item.selected ? p.color(QPalette::Base) : p.color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(cell.adjusted(0, 0, -2, -1));
    }
    painter.setPen(p.color(QPalette::Text));
    if (dropInsert && dropItem == index)
        painter.drawLine(cell.left(), cell.top(), cell.right() - 1, cell.top());
    // An insertion before item 5 is drawn on top of item 5. Item 4 also draws it at its bottom if
    // item 5 starts another column, is out of view below, or lies beside it in kRows.
    const bool lastInColumn = mode == kRows || cell.bottom() + cellHeight >= client.height();
    if (dropInsert && dropItem == index + 1 && lastInColumn)
        painter.drawLine(cell.left(), cell.bottom() - 1, cell.right() - 1, cell.bottom() - 1);
}

void ColumnList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& p = palette();
    // Paints only the ground and the marks; the cell widgets are children, which Qt draws on top
    // afterwards.
    painter.fillRect(QRect(QPoint(0, 0), ClientSize()), p.color(QPalette::Base));
    for (int i = 0; i < GetCount(); ++i) {
        const QRect cell = ItemRect(i);
        if (!cell.isEmpty())
            PaintCellMarks(painter, i, cell);
    }
    if (draggedColumn >= 0) {
        painter.setPen(Blend(p.color(QPalette::Highlight), p.color(QPalette::Window)));
        // Taking off the grip offset puts the line on the separator and not under the pointer.
        const int x = dragX - dragOffset;
        painter.drawLine(x, 0, x, height());
    }
}

} // namespace CtrlColumnList
