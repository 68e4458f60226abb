#pragma once

// A scrollable sequence of cells, each holding one control of the caller's choosing, arranged
// in columns filled top to bottom (list and column modes) or in rows that wrap at the width
// (rows mode). Keeps a cursor and optionally a multiple selection, offers key navigation, a
// context menu, drag and drop hooks and a popup showing the key under the mouse. The list owns
// the cells but not the controls in them: removing an item or destroying the list only takes
// the control out. GUI thread only.

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMimeData;

namespace CtrlColumnList {

// What a drag carries, and whether a handler takes it; `paste` is set when it is dropped.
struct PasteClip {
    const QMimeData* data = nullptr;
    bool paste = false;
    bool accepted = false;
    void Accept() { accepted = true; }
};

class ColumnList : public QWidget {
public:
    enum Mode { kList = 0, kColumns = 1, kRows = 2 };

    // While one lives, the cells are not laid out; the last one to go lays them out once. Taken
    // around bulk changes (many items added in one turn), which would otherwise lay out every
    // cell on each insert.
    class LayoutPause {
    public:
        explicit LayoutPause(ColumnList& list);
        ~LayoutPause();
        LayoutPause(const LayoutPause&) = delete;
        LayoutPause& operator=(const LayoutPause&) = delete;

    private:
        QPointer<ColumnList> list_;
    };

    explicit ColumnList(QWidget* parent = nullptr);
    ~ColumnList() override;

    void Add(const QVariant& key, QWidget* content, bool selectable = true);
    void Insert(int index, const QVariant& key, QWidget* content, bool selectable = true);
    void Remove(int index);
    int Find(const QVariant& key) const;
    void Mode(int mode);

    void SetCursorItem(int index, bool select);
    void ClearCursor();
    int ItemAt(QPoint p) const;
    QRect ItemRect(int index) const;
    bool IsItemSelected(int index) const;
    void SelectItem(int index, bool select);
    void ClearSelection();
    void SelectRange();
    void SelectionChanged();
    void LayoutItems();

    // Sizes from stored settings: a zero or negative value is taken as 1.
    void SetColumns(int n);
    void SetCellWidth(int w);
    void SetCellHeight(int h);
    void Multiple(bool on) { multiple = on; }
    void ClickClears(bool on) { clickClears = on; }
    void NoBackground(bool on) { noBackground = on; }
    void PopupOn(bool on);

    QVariant GetData() const;
    void SetData(const QVariant& key);

    int GetCount() const { return static_cast<int>(items.size()); }
    int GetCursor() const { return cursor; }
    int GetColumns() const { return columns; }
    int GetCellWidth() const { return cellWidth; }
    int GetCellHeight() const { return cellHeight; }
    // The room a cell leaves its content on every side.
    int GetCellMargin() const { return cellMargin; }
    int GetMode() const { return mode; }
    int GetSelectedCount() const { return selectedCount; }
    int GetDropItem() const { return dropItem; }
    bool IsDropInsert() const { return dropInsert; }
    QVariant GetKey(int index) const;
    QWidget* GetContent(int index) const;
    QScrollBar& ScrollBar() { return scrollBar; }
    const QLabel& InfoPopup() const { return popup; }
    int FirstInView() const;
    int ItemsPerColumn() const;

    std::function<void()> WhenClick;
    std::function<void(QPoint)> WhenClickAt;
    std::function<void()> WhenDoubleClick;
    std::function<void(QMenu&)> WhenContextMenu;
    std::function<void()> WhenSelectionChange;
    std::function<void()> WhenDrag;
    std::function<void(int, PasteClip&)> WhenDropItem;
    std::function<void(int, PasteClip&)> WhenDropInsert;
    std::function<void(PasteClip&)> WhenDrop;
    std::function<void()> WhenSelection;
    std::function<void()> WhenEnterItem;
    std::function<void()> WhenCursorLost;
    std::function<void()> WhenAction;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Item {
        bool selected = false;
        bool selectable = true;
        QVariant key;
        std::unique_ptr<QWidget> cell;
        QPointer<QWidget> content;
    };

    QSize ClientSize() const;
    int ColumnWidth(int column) const;
    QRect CellRect(int index) const;
    void SetupScrollBar();
    void PlaceScrollBar();
    void ScrollIntoView(int index);
    void OnScroll();
    void Click(QPoint p, Qt::KeyboardModifiers modifiers);
    bool HandleKey(int key, bool shift);
    int PageMove(int direction);
    bool MenuKey(QKeyEvent* event);
    void ShowContextMenu(QPoint at);
    bool DragAndDrop(QPoint p, PasteClip& clip);
    void FireCursorEvents();
    void UpdatePopup();
    void ClosePopup();
    void PaintCellMarks(class QPainter& painter, int index, const QRect& cell) const;
    std::pair<QColor, QColor> ItemColors(int index) const;
    void EndSeparatorDrag();
    void Detach(Item& item);

    int columns = 1;
    int cellWidth;
    int cellHeight;
    int cursor = -1;
    int anchor = -1;
    int dragOffset = 0;
    int draggedColumn = -1;
    int dragX = 0;
    QScrollBar scrollBar;
    int dropItem = -1;
    bool dropInsert = false;
    bool clickClears = false;
    bool noBackground = false;
    bool popupOn = true;
    int mode = kList;
    QLabel popup;
    int cellMargin;
    std::vector<Item> items;
    int selectedCount = 0;
    bool multiple = false;
    bool deferredClick = false;
    QPoint pressPoint;
    bool dragStarted = false;
    bool leftDown = false;
    QPoint lastMouse{-1, -1};
    bool layingOut = false;
    int layoutPauses = 0;
    bool layoutPending = false;
};

} // namespace CtrlColumnList
