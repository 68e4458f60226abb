/*
 * Requests from the designer, from elements and from Qt come in here and go out as calls on the
 * child elements, on one frame widget laid over the whole sheet, and on the optional When
 * handlers. Qt's child list is the single record of z-order, last child on top, so code that wants
 * the topmost first walks it backwards. The selection is a list of QPointers that is read through
 * Selection(), which leaves out deleted elements. A lone selected element shows its own frame,
 * while SetSelection puts several under the shared one. Anything that moves or scales elements
 * must do so before UpdateSelectionFrame, because the frame is measured from their current
 * rectangles.
 */
#include "designer/DParentCtrl.h"

#include "designer/CanvasPointer.h"
#include "designer/DCtrl.h"
#include "designer/FreshClicksOnly.h"
#include "designer/RackNamePlacer.h"
#include "rack/SheetPlace.h"

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRubberBand>

#include <algorithm>

namespace designer {

namespace {

// Pixels per key press, turned into metres by MoveSelection.
constexpr int kArrowStep = 5;

// QRect::right() and bottom() name the last pixel inside, while PixelRect holds the one after it:
// a QRect at 0 with width 10 has right() 9 and becomes 0 to 10.
rack::PixelRect ToPixelRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

} // namespace

QColor ToQColor(rack::Colour colour) { return QColor(rack::Red(colour), rack::Green(colour), rack::Blue(colour)); }

// Alpha is dropped, so a translucent QColor comes back opaque from a round trip.
rack::Colour FromQColor(const QColor& colour) { return rack::MakeColour(colour.red(), colour.green(), colour.blue()); }

DParentCtrl::DParentCtrl(QWidget* parent)
    : QWidget(parent), rackNames_(std::make_unique<RackNamePlacer>(*this))
{
    setFocusPolicy(Qt::ClickFocus);
    // Moves arrive with no button held as well.
    setMouseTracking(true);
    // The right press is the sheet's own (WhenRightClick); the window's menu does not follow it.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAcceptDrops(true);
    // paintEvent draws nothing while the grid is off, so the widget must not promise Qt that it
    // covers all its pixels.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Owned by the canvas as a Qt child, so the raw pointer needs no delete.
    selectionFrame_ = new DRectCtrl(this);
    selectionFrame_->SetStyle(DRectCtrl::ElementStyle());
    selectionFrame_->hide();
    pointer_ = std::make_unique<CanvasPointer>(*this);
    RunMenu = [](QMenu& menu) { menu.exec(QCursor::pos()); };
    RunDrag = [](QDrag& drag) { return drag.exec(Qt::CopyAction | Qt::MoveAction); };
}

// Defined here because the unique_ptr members need the complete CanvasPointer and RackNamePlacer
// types. Both are gone before QWidget's destructor deletes the child elements.
DParentCtrl::~DParentCtrl() = default;

void DParentCtrl::SetZoom(float zoom)
{
    zoom_ = zoom;
    // A copy of the list, so an element that restacks itself while it is scaled does not disturb
    // the walk.
    const QObjectList kids = children();
    for (auto child = kids.rbegin(); child != kids.rend(); ++child)
        if (auto* element = dynamic_cast<DCtrl*>(*child))
            element->SetZoom(zoom);
    // Comes after the loop because it reads the rectangles the elements have just taken at the new
    // zoom.
    UpdateSelectionFrame();
    rackNames_->ZoomChanged();
    pointer_->ZoomChanged();
}

// Mode 1 needs an element; without one the mode stays as it is. Going from mode 1 on tile A to
// mode 1 on tile B counts as a change, repeating it for A does not. On a change the template
// handler runs before the elements hear of the mode, and WhenModeChanged is called at the end even
// if nothing changed.
void DParentCtrl::SetMode(int mode, DCtrl* element)
{
    bool changed = false;
    if (mode == 1) {
        if (element && !(mode_ == 1 && modeElement_ == element)) {
            mode_ = 1;
            modeElement_ = element;
            changed = true;
            if (WhenModeTemplate)
                WhenModeTemplate(1, element);
        }
    } else if (mode != mode_) {
        mode_ = mode;
        modeElement_ = nullptr;
        changed = true;
        if (WhenModeTemplate)
            WhenModeTemplate(mode, nullptr);
    }
    if (changed)
        BroadcastMode();
    if (WhenModeChanged)
        WhenModeChanged();
}

// Can be null in mode 1 too: a deleted tile clears the QPointer but leaves mode_ at 1.
DCtrl* DParentCtrl::GetModeElement() const { return mode_ == 1 ? modeElement_.data() : nullptr; }

void DParentCtrl::BroadcastMode()
{
    for (DCtrl* element : childElements())
        element->SetMode(mode_);
}

void DParentCtrl::AddElement(QWidget* control)
{
    // QWidget::setParent hides the widget it moves, which is one reason for the show() below.
    if (control->parentWidget() != this)
        control->setParent(this);
    control->raise();
    control->show();
    if (auto* element = dynamic_cast<DCtrl*>(control)) {
        // The handlers are in place before Attach, so whatever the element reports from there
        // already reaches this canvas. They replace those of a canvas it lay on before.
        element->WhenEvent = [this](DCtrl* e, int code, int value, QPoint point) { OnElementEvent(e, code, value, point); };
        element->WhenMenu = [this](QPoint at, DCtrl* e) { ElementMenu(at, e); };
        element->Attach();
    }
    // The new child was raised above the frame, which has to lie over all elements.
    if (!selectionFrame_->isHidden())
        selectionFrame_->raise();
}

// Bottom first and with hidden elements included, unlike StackTopFirst.
std::vector<DCtrl*> DParentCtrl::childElements() const
{
    std::vector<DCtrl*> elements;
    for (QObject* child : children())
        if (auto* element = dynamic_cast<DCtrl*>(child))
            elements.push_back(element);
    return elements;
}

std::vector<QWidget*> DParentCtrl::StackTopFirst() const
{
    std::vector<QWidget*> stack;
    const QObjectList kids = children();
    for (auto child = kids.rbegin(); child != kids.rend(); ++child) {
        auto* widget = qobject_cast<QWidget*>(*child);
        // isHidden() asks only about the child itself, so the order is also right while the whole
        // sheet is off screen. Children that are not elements, such as a shown selection frame,
        // stay in the list.
        if (widget && !qobject_cast<QRubberBand*>(widget) && !widget->isHidden())
            stack.push_back(widget);
    }
    return stack;
}

std::vector<DCtrl*> DParentCtrl::Selection() const
{
    std::vector<DCtrl*> out;
    for (const auto& element : selection_)
        if (element)
            out.push_back(element);
    return out;
}

// The elements are not told: a caller that wants their own frames gone calls SetSelected(false) on
// them first, as SetSelection and SelectElement do.
void DParentCtrl::ClearSelection()
{
    selection_.clear();
    selectionFrame_->hide();
}

// Changes the selection without calling WhenSelect; Select is the variant that reports. Null
// entries are removed before counting, so {A, null} is a selection of one and A shows its own
// frame.
void DParentCtrl::SetSelection(const std::vector<DCtrl*>& elements)
{
    for (DCtrl* element : Selection())
        element->SetSelected(false);
    ClearSelection();
    std::vector<DCtrl*> live;
    for (DCtrl* element : elements)
        if (element)
            live.push_back(element);
    if (live.size() == 1) {
        live.front()->SetSelected(true);
        selection_.emplace_back(live.front());
    } else if (live.size() > 1) {
        for (DCtrl* element : live)
            selection_.emplace_back(element);
        showSelectionFrame(live);
    }
}

void DParentCtrl::showSelectionFrame(const std::vector<DCtrl*>&)
{
    // Several elements together get no edge handles. The frame widget covers the sheet so that its
    // coordinates equal the sheet's, and selection_ must be filled before this runs, since
    // UpdateSelectionFrame measures from it.
    selectionFrame_->SetHandles(false);
    selectionFrame_->setGeometry(rect());
    selectionFrame_->raise();
    selectionFrame_->show();
    UpdateSelectionFrame();
}

void DParentCtrl::Select(const std::vector<DCtrl*>& elements)
{
    SetSelection(elements);
    if (WhenSelect)
        WhenSelect(Selection());
}

// Shift only adds: an element already selected stays so, and a null element leaves the selection
// alone. Without Shift the old selection goes first, so null empties it. WhenSelect is called in
// each case, before the element itself is told.
bool DParentCtrl::SelectElement(DCtrl* element, Qt::KeyboardModifiers keys)
{
    if (keys.testFlag(Qt::ShiftModifier)) {
        if (element && std::find(selection_.begin(), selection_.end(), element) == selection_.end())
            selection_.emplace_back(element);
    } else {
        for (DCtrl* selected : Selection())
            selected->SetSelected(false);
        ClearSelection();
        if (element)
            selection_.emplace_back(element);
    }
    if (WhenSelect)
        WhenSelect(Selection());
    if (element)
        element->SetSelected(true);
    return true;
}

std::optional<rack::PixelRect> DParentCtrl::SelectionRect(const std::vector<DCtrl*>& elements) const
{
    std::vector<rack::PixelRect> rects;
    for (DCtrl* element : elements)
        if (element)
            rects.push_back(element->ControlRect());
    return rack::BoundingRect(rects);
}

void DParentCtrl::UpdateSelectionFrame()
{
    const std::vector<DCtrl*> selection = Selection();
    // An empty selection leaves the old rectangle in place; ClearSelection has hidden the frame by
    // then.
    if (selection.empty())
        return;
    if (!selectionFrame_->isHidden())
        selectionFrame_->setGeometry(rect());
    const auto bounds = SelectionRect(selection);
    selectionFrame_->SetData(bounds ? std::optional(bounds->Inflated(1)) : std::nullopt);
}

// An element must lie wholly inside the area; touching it is not enough. Hidden elements drop out
// through StackTopFirst, and the result is topmost first.
std::vector<DCtrl*> DParentCtrl::ElementsInRect(const rack::PixelRect& area) const
{
    std::vector<DCtrl*> found;
    const std::vector<QWidget*> stack = StackTopFirst();
    for (QWidget* widget : stack) {
        auto* element = dynamic_cast<DCtrl*>(widget);
        if (element && element->IsRubberBandSelectable() && !element->IsSlave() &&
            area.Contains(element->ControlRect()) && std::find(found.begin(), found.end(), element) == found.end())
            found.push_back(element);
    }
    return found;
}

QPointF DParentCtrl::PixelToMetres(QPoint point) const
{
    const rack::MetrePoint metres = rack::PixelsToMetres(rack::PixelPoint{point.x(), point.y()}, zoom_);
    return {static_cast<double>(metres.x), static_cast<double>(metres.y)};
}

void DParentCtrl::MoveSelection(int dx, int dy)
{
    {
        // The names around the moved elements find their place once, after all of them moved.
        const RackNamePlacer::Batch batch(*rackNames_);
        const float scale = rack::PixelsPerMetre();
        ShiftWithin(Selection(), SheetRect(), {rack::PixelsToMetres(dx, scale), rack::PixelsToMetres(dy, scale)});
    }
    // The batch ended with the block above, so handlers run after it.
    SelectionMoved();
}

void DParentCtrl::SelectionMoved()
{
    if (WhenSelectionMoved)
        WhenSelectionMoved();
}

void DParentCtrl::OnElementEvent(DCtrl* element, int code, int value, QPoint point)
{
    if (WhenElementEvent)
        WhenElementEvent(element, code, value, point);
}

// Index 0 is the top, so a positive delta moves down. The element trades places with the one at
// the target and those between keep theirs: in A, B, C, D with D sent to 0 the result is D, B, C,
// A. A hidden element is not in the stack and stays put.
void DParentCtrl::MoveInZOrder(DCtrl* element, int delta)
{
    std::vector<QWidget*> stack = StackTopFirst();
    const auto found = std::find(stack.begin(), stack.end(), element);
    if (found == stack.end())
        return;
    const int i = static_cast<int>(found - stack.begin());
    const int target = rack::ZOrderTarget(i, delta, static_cast<int>(stack.size()));
    if (target == i)
        return;
    std::swap(stack[static_cast<size_t>(i)], stack[static_cast<size_t>(target)]);
    // Raising from the bottom up rebuilds the order, since each raise puts its widget above all
    // before it. Hidden children are not raised and end up beneath.
    for (auto widget = stack.rbegin(); widget != stack.rend(); ++widget)
        (*widget)->raise();
}

void DParentCtrl::BuildElementMenu(QMenu& menu, DCtrl* element)
{
    if (element) {
        // The action can fire after the element is gone, so it holds a QPointer and does nothing
        // then.
        QPointer<DCtrl> target(element);
        const auto entry = [&](const char* text, int delta) {
            menu.addAction(tr(text), this, [this, target, delta] {
                if (target)
                    MoveInZOrder(target, delta);
            });
        };
        entry("Move back", 1);
        entry("Move front", -1);
        // A step of 100 means the end of the stack; it relies on rack::ZOrderTarget to keep the
        // target inside.
        entry("Move first", -100);
        entry("Move last", 100);
    }
    if (WhenMenu)
        WhenMenu(menu, element);
}

// The point is ignored: RunMenu decides where the menu opens.
void DParentCtrl::ElementMenu(QPoint, DCtrl* element)
{
    QMenu menu(this);
    // An element removed while its menu is open (its device went) takes the menu along.
    if (element)
        connect(element, &QObject::destroyed, &menu, &QMenu::close);
    BuildElementMenu(menu, element);
    runMenu(menu);
}

// Offers no z-order entries, as those act on one element. Without a handler the menu stays empty
// and is not opened.
void DParentCtrl::SelectionMenu(QPoint)
{
    QMenu menu(this);
    if (WhenMenu)
        WhenMenu(menu, nullptr);
    runMenu(menu);
}

// The buttons held as the menu opens (the drag's, the right press's) choose nothing from it.
void DParentCtrl::runMenu(QMenu& menu)
{
    if (menu.isEmpty())
        return;
    // Has to be a named local so that it lives until RunMenu returns.
    const FreshClicksOnly fresh;
    RunMenu(menu);
}

rack::MetrePoint DParentCtrl::ElementsReach() const
{
    rack::MetrePoint reach;
    for (DCtrl* element : childElements())
        if (!element->IsSlave()) {
            reach.x = std::max(reach.x, element->Rect().right);
            reach.y = std::max(reach.y, element->Rect().bottom);
        }
    return reach;
}

void DParentCtrl::SetSheetSize(double width, double height)
{
    // Taken before the members change: the union below then covers the edge strip whether the
    // sheet grew or shrank.
    const rack::MetreRect before{0, static_cast<float>(sheetWidth_), 0, static_cast<float>(sheetHeight_)};
    const rack::MetrePoint reach = ElementsReach();
    // With an element reaching 5.5 m, a requested width of 4 becomes 5.5.
    sheetWidth_ = std::max(width, static_cast<double>(reach.x));
    sheetHeight_ = std::max(height, static_cast<double>(reach.y));
    update();
    // Names the old edge held back may have room now, or lose it.
    rackNames_->Changed(rack::Union(before, SheetRect()));
}

void DParentCtrl::SetGridShown(bool on)
{
    gridShown_ = on;
    update();
}

void DParentCtrl::SetGridColour(rack::Colour colour)
{
    gridColour_ = colour;
    update();
}

void DParentCtrl::SetBackColour(rack::Colour colour)
{
    backColour_ = colour;
    update();
}

void DParentCtrl::SetGridPitch(float x, float y)
{
    pitchX_ = x;
    pitchY_ = y;
    update();
}

void DParentCtrl::paintEvent(QPaintEvent* event)
{
    // The background goes with the grid: when it is off, the back colour is not painted either.
    if (!gridShown_)
        return;
    QPainter p(this);
    const QRect exposed = event->rect();
    p.fillRect(exposed, ToQColor(backColour_));
    const rack::GridLines all = rack::SheetGrid(sheetWidth_, sheetHeight_, pitchX_, pitchY_, zoom_);
    const rack::GridLines shown = rack::VisibleGrid(all, ToPixelRect(exposed).Inflated(1));
    p.setPen(QPen(ToQColor(gridColour_), 1));
    // Lines run one pixel past the exposed area but not past the sheet: for exposed rows 100 to
    // 199 a column is drawn from 99 to 200, or to columnEnd if that comes first.
    for (int x : shown.columns)
        p.drawLine(x, std::max(0, exposed.top() - 1), x, std::min(all.columnEnd, exposed.bottom() + 1));
    for (int y : shown.rows)
        p.drawLine(std::max(0, exposed.left() - 1), y, std::min(all.rowEnd, exposed.right() + 1), y);
}

void DParentCtrl::mousePressEvent(QMouseEvent* event)
{
    pointer_->Press(event->position().toPoint(), event->button(), event->modifiers());
}

void DParentCtrl::mouseMoveEvent(QMouseEvent* event)
{
    pointer_->Move(event->position().toPoint(), event->buttons(), event->modifiers(), this);
}

void DParentCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    pointer_->Release(event->position().toPoint(), event->button());
}

bool DParentCtrl::IsShownInWindow() const
{
    if (!isVisible())
        return false;
    // The visible part is carried upwards, moved into each parent's coordinates and clipped there.
    // A 500 pixel wide sheet in a pane placed at x = -2000 survives the pane but is empty after
    // the window's clip, which gives false. Siblings lying on top are not considered.
    QRect shown = rect();
    for (const QWidget* widget = this; !widget->isWindow() && widget->parentWidget(); widget = widget->parentWidget()) {
        shown = shown.translated(widget->pos()) & widget->parentWidget()->rect();
        if (shown.isEmpty())
            return false;
    }
    return true;
}

// Also when a window or page the sheet lies in is hidden.
void DParentCtrl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    pointer_->ViewHidden();
}

void DParentCtrl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event comes for enabling too, which leaves the pointer as it is.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        pointer_->ViewHidden();
}

void DParentCtrl::RightClicked(QPoint point)
{
    if (WhenRightClick)
        WhenRightClick(point);
}

void DParentCtrl::keyPressEvent(QKeyEvent* event)
{
    // Accepted before the key is known, so keys without a meaning here do not travel on to the
    // parent widget.
    event->accept();
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -kArrowStep;
        break;
    case Qt::Key_Right:
        dx = kArrowStep;
        break;
    case Qt::Key_Up:
        dy = -kArrowStep;
        break;
    case Qt::Key_Down:
        dy = kArrowStep;
        break;
    default:
        return;
    }
    MoveSelection(dx, dy);
    // MoveSelection leaves the shared frame where it was.
    UpdateSelectionFrame();
    update();
}

void DParentCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!selectionFrame_->isHidden())
        selectionFrame_->setGeometry(rect());
    UpdateSelectionFrame();
    for (DCtrl* element : Selection())
        element->UpdateHandles();
}

// Enter, move and drop share this path, so the cursor shown during the drag and the final drop
// follow the same handler's decision. The clip's isDrop flag tells the handler which of them it
// is.
bool DParentCtrl::offerDrop(QDropEvent* event, bool isDrop)
{
    DropClip clip(event->mimeData(), isDrop);
    if (WhenDrop)
        WhenDrop(event->position().toPoint(), clip);
    if (clip.IsAccepted()) {
        event->setDropAction(clip.CopyAction() ? Qt::CopyAction : event->proposedAction());
        // Plain accept() keeps the action set above; acceptProposedAction() would put the proposed
        // one back.
        event->accept();
    } else {
        event->ignore();
    }
    return clip.IsAccepted();
}

void DParentCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting the enter keeps the moves coming; each move decides about the cursor.
    if (!offerDrop(event, false))
        event->acceptProposedAction();
}

void DParentCtrl::dragMoveEvent(QDragMoveEvent* event) { offerDrop(event, false); }

void DParentCtrl::dropEvent(QDropEvent* event) { offerDrop(event, true); }

} // namespace designer
