/*
 * Holds an element's place in metres and derives its pixel geometry from them at the current zoom.
 * Moves and sizes pass through setRect, which fits the place to the parent and sets the widget at
 * once. Directly on a canvas, the element hands its mouse events to the canvas's pointer; nested
 * in another element, it selects itself and is kept in its parent's list. The selection frame is a
 * sibling laid over the whole parent and is brought along by the move and resize events. WhenEvent
 * and WhenMenu carry changes and menu requests to the outside.
 */
#include "designer/DCtrl.h"

#include "base/XmlWriter.h"
#include "designer/CanvasPointer.h"
#include "designer/DParentCtrl.h"
#include "rack/ElementXml.h"
#include "rack/SheetPlace.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace designer {

namespace {

// In screen pixels, so a key press covers less of the sheet the larger the zoom: at 100 pixels per
// metre it is 0.05 m, at 200 it is 0.025 m.
constexpr int kArrowStep = 5;

// QRect's right and bottom are the last pixels inside, while PixelRect's lie one past them: left 5
// and width 10 give a right() of 14, stored as 15.
rack::PixelRect ToPixelRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
QRect ToQRect(const rack::PixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

} // namespace

DCtrl::DCtrl(int deviceKey, QWidget* parent) : QWidget(parent), controlDrag_(std::make_unique<EmbeddedDrag>(dragOwner()))
{
    state_.deviceKey = deviceKey;
    // The frame starts without a parent; UpdateHandles gives it the element's own parent once
    // there is something to show.
    frame_ = new DRectCtrl;
    frame_->SetStyle(frameStyle_);
    frame_->hide();
    setFocusPolicy(Qt::ClickFocus);
    // The pointer shows what a press would take as it passes over the element.
    setMouseTracking(true);
    // The right press opens the element's menu; no other menu follows it.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

// The frame is never a child of this element, so Qt would not delete it along with it. If the
// parent was destroyed first and took the frame with it, the QPointer is null.
DCtrl::~DCtrl() { delete frame_.data(); }

void DCtrl::ZoomChildren(float zoom)
{
    for (QObject* child : children())
        if (auto* element = dynamic_cast<DCtrl*>(child))
            element->SetZoom(zoom);
}

void DCtrl::placeControl() { setGeometry(ToQRect(rack::PlaceRect(state_.rect, rack::PixelsPerMetre()))); }

void DCtrl::SetZoom(float zoom)
{
    // The element's own place is computed from rack::PixelsPerMetre(), not from the argument, so
    // the global scale must be set before this call; the argument reaches the children and the
    // embedded controls.
    placeControl();
    // The list is copied because placing a selected child raises its frame, and that reorders the
    // children of this widget.
    const QObjectList kids = children();
    for (auto child = kids.rbegin(); child != kids.rend(); ++child)
        if (auto* element = dynamic_cast<DCtrl*>(*child))
            element->SetZoom(zoom);
    // embedded_ and embeddedRects_ run in parallel by index. A control deleted elsewhere leaves a
    // null entry, so the indices of the others stay right.
    for (size_t i = 0; i < embedded_.size(); ++i)
        if (embedded_[i])
            embedded_[i]->setGeometry(ToQRect(rack::EmbeddedRect(embeddedRects_[i], zoom)));
}

DCtrl* DCtrl::PlaceByZoom()
{
    placeControl();
    return this;
}

rack::PixelRect DCtrl::ControlRect() const { return ToPixelRect(geometry()); }

void DCtrl::AddChild(QWidget* control, const rack::MetreRect& rect)
{
    control->setParent(this);
    if (auto* element = dynamic_cast<DCtrl*>(control)) {
        // A child element keeps its own metres, so rect is not used for it. Its events are passed
        // up with the child as sender, and this element's handler is looked up at the time of the
        // event, so one set later is reached too.
        element->WhenEvent = [this](DCtrl* e, int code, int value, QPoint point) {
            if (WhenEvent)
                WhenEvent(e, code, value, point);
        };
        return;
    }
    embeddedRects_.push_back(rect);
    embedded_.emplace_back(control);
    controlDrag_->Watch(*control);
    control->show();
    // Places the new control at once; the controls added before it are merely set to the same
    // place again.
    SetZoom(rack::PixelsPerMetre());
}

void DCtrl::RequestMode(int mode)
{
    if (DParentCtrl* canvas = Canvas())
        canvas->SetMode(mode, this);
}

int DCtrl::GetCanvasMode() const
{
    const DParentCtrl* canvas = Canvas();
    return canvas ? canvas->GetMode() : 0;
}

std::string DCtrl::BaseXML() const { return rack::BaseXml(GetTypeText(), state_); }

std::string DCtrl::GetXML() const { return rack::ElementXml(GetTypeText(), {}, state_); }

bool DCtrl::AppendXML(std::string& out, int depth) const
{
    const std::string xml = GetXML();
    if (xml.empty())
        return false;
    base::AppendIndentedXml(out, xml, depth);
    return true;
}

int DCtrl::LoadXML(pugi::xml_node element)
{
    int handled = 0;
    for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // The class is asked only about children the base does not know, and answers with a
        // negative number for those it does not know either. Of three child elements with one
        // unknown to both, the result is 2.
        if (rack::LoadBaseChild(child, state_) || LoadClassXML(child) >= 0)
            ++handled;
    }
    return handled;
}

std::optional<rack::MetreRect> DCtrl::ParentMetres() const
{
    // On a canvas this is its sheet; inside another element it is that element's size counted from
    // 0, since the metres of nested elements start at their parent's corner. Without a parent
    // there is no area to keep to.
    if (const DParentCtrl* canvas = Canvas())
        return canvas->SheetRect();
    if (auto* parent = dynamic_cast<const DCtrl*>(parentWidget()))
        return rack::MetreRect{0.0f, parent->Rect().Width(), 0.0f, parent->Rect().Height()};
    return std::nullopt;
}

// A caption is placed by its owner's names and is never written; every other element lies on its
// sheet, in the form the document reads back.
void DCtrl::setRect(const rack::MetreRect& rect)
{
    state_.rect = held(rect);
    placeControl();
}

rack::MetreRect DCtrl::held(const rack::MetreRect& rect) const
{
    if (state_.slave)
        return rect;
    if (const auto area = ParentMetres())
        return rack::PlaceOn(rect, *area);
    return rack::AsWritten(rect);
}

// A move keeps the size the element had before its moves: each move adds that size to the new left
// and top edges afresh, so that the rounding of one move is never carried into the next.
void DCtrl::shiftTo(float left, float top)
{
    // The remembered size counts only while the place is still the one the last move left. A
    // resize or a load changes the place, the comparison fails, and the size is read afresh. If a
    // move rounded a width of 0.3333 to 0.333, the next one still starts from 0.3333.
    const rack::MetrePoint size =
        sizeBeforeMoves_ && sizeBeforeMoves_->first == state_.rect
            ? sizeBeforeMoves_->second
            : rack::MetrePoint{state_.rect.Width(), state_.rect.Height()};
    setRect({left, left + size.x, top, top + size.y});
    sizeBeforeMoves_.emplace(state_.rect, size);
}

// Changes one axis and, like SetVert and SetSize, does not run Updated(); a caller who wants
// captions and names to follow has to call UpdateActionRefresh.
void DCtrl::SetHorz(float x, float cx)
{
    rack::MetreRect r = state_.rect;
    r.SetHorz(x, cx);
    setRect(r);
}

void DCtrl::SetVert(float y, float cy)
{
    rack::MetreRect r = state_.rect;
    r.SetVert(y, cy);
    setRect(r);
}

void DCtrl::SetPos(float x, float y)
{
    // Unlike MoveTo, this ignores the lock and the movable flag and sends no event; it is for
    // placing by code, not by the user.
    shiftTo(x, y);
    UpdateActionRefresh();
    UpdateHandles();
}

void DCtrl::SetSize(float cx, float cy)
{
    rack::MetreRect r = state_.rect;
    r.SetSize(cx, cy);
    // The size is cut to what the parent has room for before it is set; captions and elements
    // without a parent keep the size asked for.
    const auto area = state_.slave ? std::nullopt : ParentMetres();
    setRect(area ? rack::CutTo(r, *area) : r);
}

// What lies on its parent stays exactly as it was given (a layout opened is kept to the bit).
void DCtrl::HoldOnParent()
{
    const auto area = state_.slave ? std::nullopt : ParentMetres();
    const rack::MetreRect& r = state_.rect;
    // Touching an edge counts as inside: on a parent 2 m wide, 1.5 to 2.0 stays untouched and 1.5
    // to 2.1 is fitted. Because the test is negated, a place that is not a number counts as
    // outside too.
    if (area && !(r.left >= area->left && r.right <= area->right && r.top >= area->top && r.bottom <= area->bottom))
        setRect(r);
}

void DCtrl::UpdateActionRefresh()
{
    Updated();
    update();
}

void DCtrl::NameChanged()
{
    if (WhenEvent)
        WhenEvent(this, ElementEvent::Renamed, 0, QPoint());
}

// Only the direct parent counts. An element nested in another gets null here and works through its
// parent element instead, which is why several methods branch on both.
DParentCtrl* DCtrl::Canvas() const { return dynamic_cast<DParentCtrl*>(parentWidget()); }

bool DCtrl::Select(Qt::KeyboardModifiers keys)
{
    // A parent element notes each child once and the child marks itself below. On a canvas the
    // canvas decides with the keys held, and its answer is returned. Without either, the element
    // is just marked.
    if (auto* parent = dynamic_cast<DCtrl*>(parentWidget())) {
        const auto known = std::find(parent->selectedChildren_.begin(), parent->selectedChildren_.end(), this);
        if (known == parent->selectedChildren_.end())
            parent->selectedChildren_.emplace_back(this);
    } else if (DParentCtrl* canvas = Canvas()) {
        return canvas->SelectElement(this, keys);
    }
    selected_ = true;
    update();
    hideFrame();
    UpdateHandles();
    return true;
}

void DCtrl::hideFrame()
{
    if (frame_)
        frame_->hide();
}

void DCtrl::SetSelected(bool on)
{
    selected_ = on;
    update();
    // Hidden first in both cases: UpdateHandles shows the frame again only for a selected element,
    // so deselecting leaves it hidden.
    hideFrame();
    UpdateHandles();
}

void DCtrl::UpdateHandles()
{
    QWidget* parent = parentWidget();
    if (!selected_ || !parent || !frame_)
        return;
    frame_->SetHandles(resizable_);
    if (frame_->parentWidget() != parent)
        frame_->setParent(parent);
    // The frame covers the whole parent, so its handles can reach outside the element, and it is
    // raised above the siblings. The box it draws lies one pixel around the element: 10 to 20
    // becomes 9 to 21.
    frame_->setGeometry(parent->rect());
    frame_->SetData(ControlRect().Inflated(1));
    frame_->raise();
    frame_->show();
}

// A slave takes neither focus nor mouse, so presses reach what lies beneath it. The flag also
// frees its place from the fitting and cutting that other elements get in held and SetSize.
void DCtrl::SetSlave(bool on)
{
    state_.slave = on;
    if (on) {
        if (frame_) {
            frame_->setEnabled(false);
            frame_->hide();
        }
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
    } else if (frame_) {
        frame_->setEnabled(true);
    }
}

void DCtrl::MoveRequest(int dx, int dy)
{
    if (!movable_ || state_.locked)
        return;
    // Told before anything moves, with the distance in pixels. The request then goes to the parent
    // or the canvas, so that the whole selection moves and not just this element.
    if (WhenEvent)
        WhenEvent(this, ElementEvent::MoveRequested, 0, QPoint(dx, dy));
    if (auto* parent = dynamic_cast<DCtrl*>(parentWidget()))
        parent->MoveSelectedChildren(dx, dy);
    else if (DParentCtrl* canvas = Canvas())
        canvas->MoveSelection(dx, dy);
}

void DCtrl::MoveBy(int dx, int dy)
{
    const float scale = rack::PixelsPerMetre();
    rack::MetreRect place = state_.rect;
    place.MoveTo(place.left + rack::PixelsToMetres(dx, scale), place.top + rack::PixelsToMetres(dy, scale));
    MoveTo(place);
}

void DCtrl::MoveTo(const rack::MetreRect& place)
{
    if (!movable_ || state_.locked)
        return;
    if (WhenEvent) {
        // Must run before the shift, while the widget still stands at its old place. Going from
        // pixel 100 to 120 reports 20. The target is fitted first, so the distance is the one that
        // will really be covered.
        const rack::PixelRect to = rack::PlaceRect(held(place), rack::PixelsPerMetre());
        const rack::PixelRect from = ControlRect();
        WhenEvent(this, ElementEvent::Moving, 0, QPoint(to.left - from.left, to.top - from.top));
    }
    // Only the corner of the given place is used; the size stays the element's own.
    shiftTo(place.left, place.top);
    UpdateActionRefresh();
}

void DCtrl::ResizeTo(const rack::MetreRect& place)
{
    if (!resizable_ || state_.locked)
        return;
    setRect(place);
    UpdateActionRefresh();
    // Sent after the change, unlike Moving, so a handler reads the new size.
    if (WhenEvent)
        WhenEvent(this, ElementEvent::Resized, 0, QPoint());
}

void ShiftWithin(const std::vector<DCtrl*>& elements, const rack::MetreRect& area, rack::MetrePoint shift)
{
    std::optional<rack::MetreRect> bounds;
    // The bounds enclose the movable elements and are taken before the first one moves. Each
    // element is then shifted against these same bounds, so the earlier moves do not influence the
    // later ones.
    for (DCtrl* element : elements)
        if (element->IsMovable())
            bounds = bounds ? rack::Union(*bounds, element->Rect()) : element->Rect();
    if (!bounds)
        return;
    const rack::MetrePoint clipped = rack::ClipShift(*bounds, area, shift);
    // When nothing is left of the shift in either direction, no element is touched and no Moving
    // event goes out.
    if (clipped.x == 0 && clipped.y == 0)
        return;
    for (DCtrl* element : elements)
        element->MoveTo(rack::ShiftedOn(element->Rect(), shift, *bounds, area));
}

void DCtrl::MoveSelectedChildren(int dx, int dy)
{
    std::vector<DCtrl*> children;
    // Children deleted since they were selected have left null pointers in the list.
    for (const auto& child : selectedChildren_)
        if (child)
            children.push_back(child);
    const float scale = rack::PixelsPerMetre();
    ShiftWithin(children, {0.0f, Rect().Width(), 0.0f, Rect().Height()},
                {rack::PixelsToMetres(dx, scale), rack::PixelsToMetres(dy, scale)});
}

std::vector<DCtrl*> DCtrl::ChildrenInRect(const rack::PixelRect& area) const
{
    std::vector<DCtrl*> found;
    const QObjectList kids = children();
    // Qt keeps the topmost child last, so walking backwards returns the topmost element first. An
    // element has to lie wholly inside the area to be found.
    for (auto child = kids.rbegin(); child != kids.rend(); ++child) {
        auto* element = dynamic_cast<DCtrl*>(*child);
        if (element && element->IsRubberBandSelectable() && area.Contains(element->ControlRect()) &&
            std::find(found.begin(), found.end(), element) == found.end())
            found.push_back(element);
    }
    return found;
}

void DCtrl::SetTransparent(bool on)
{
    transparent_ = on;
    update();
}

void DCtrl::SetTip()
{
    const std::string tip = "Type=" + GetTypeText() + "\nName=" + GetName() + "\nDevId=" + std::to_string(GetDevice());
    setToolTip(QString::fromStdString(tip));
}

std::string DCtrl::GetParentTypeText() const
{
    if (auto* parent = dynamic_cast<DCtrl*>(parentWidget()))
        return parent->GetTypeText();
    if (const DParentCtrl* canvas = Canvas())
        return canvas->GetTypeText();
    return {};
}

bool DCtrl::IsModeElement() const
{
    const DParentCtrl* canvas = Canvas();
    return canvas && canvas->GetMode() == 1 && canvas->GetModeElement() == this;
}

// Copies flags, handlers, frame style and metres, but not the device key, the selection or the
// slave flag. The widget is not moved to the copied metres; PlaceByZoom or SetZoom does that.
void DCtrl::CopyFrom(const DCtrl& other)
{
    container_ = other.container_;
    movable_ = other.movable_;
    rubberBandSelectable_ = other.rubberBandSelectable_;
    resizable_ = other.resizable_;
    state_.locked = other.state_.locked;
    WhenEvent = other.WhenEvent;
    WhenMenu = other.WhenMenu;
    frameStyle_ = other.frameStyle_;
    if (frame_)
        frame_->SetStyle(frameStyle_);
    state_.rect = other.state_.rect;
    depth_ = other.depth_;
}

// The menu opens once the press is over: its commands may remove this element, and with it the
// frame or the element that took the press, which Qt still addresses until its handler returns.
void DCtrl::requestMenu(QPoint at)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [element = QPointer<DCtrl>(this), at] {
            // The element may have been deleted while the call was queued; the QPointer is then
            // null and no menu opens.
            if (!element || !element->WhenMenu)
                return;
            // A copy: the command chosen may remove the element and its handlers.
            const auto menu = element->WhenMenu;
            menu(at, element);
        },
        Qt::QueuedConnection);
}

void DCtrl::RightPress(QPoint at, Qt::KeyboardModifiers keys)
{
    // An unselected element is selected first so that the menu applies to it; one selected already
    // keeps the selection as it is. The menu is requested in either case.
    if (!container_ && movable_ && isEnabled() && !selected_)
        Select(keys);
    requestMenu(at);
}

// A drag that starts on one of the embedded controls is the pointer's, as a press on the element
// itself is.
EmbeddedDrag::Owner DCtrl::dragOwner()
{
    EmbeddedDrag::Owner owner;
    // The frame has to be out as well as the element selected. isHidden() asks for this frame's
    // own state, regardless of whether its parents are visible.
    owner.takesDrags = [this] {
        return selected_ && movable_ && !state_.locked && isEnabled() && Canvas() && frame_ && !frame_->isHidden();
    };
    owner.startDrag = [this](QPoint from) {
        // The press landed on the embedded control, so the focus is fetched here for the arrow
        // keys to reach this element. The points these handlers get are global and are mapped to
        // the canvas before the pointer sees them.
        setFocus();
        if (DParentCtrl* canvas = Canvas())
            canvas->Pointer().Press(canvas->mapFromGlobal(from), Qt::LeftButton, QGuiApplication::keyboardModifiers());
    };
    owner.drag = [this](QPoint to, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
        if (DParentCtrl* canvas = Canvas())
            canvas->Pointer().Move(canvas->mapFromGlobal(to), buttons, keys, this);
    };
    owner.endDrag = [this](QPoint at) {
        if (DParentCtrl* canvas = Canvas())
            canvas->Pointer().Release(canvas->mapFromGlobal(at), Qt::LeftButton);
        update();
    };
    owner.framed = [this](QPoint at) {
        DParentCtrl* canvas = Canvas();
        return canvas && canvas->Pointer().HitAt(canvas->mapFromGlobal(at)).kind == CanvasPointer::Hit::FramePart;
    };
    owner.press = [this](QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
        if (DParentCtrl* canvas = Canvas())
            canvas->Pointer().Press(canvas->mapFromGlobal(at), button, keys);
    };
    return owner;
}

void DCtrl::mousePressEvent(QMouseEvent* event)
{
    if (DParentCtrl* canvas = Canvas()) {
        canvas->Pointer().Press(mapTo(canvas, event->position().toPoint()), event->button(), event->modifiers());
        return;
    }
    // From here on the element is not directly on a canvas and answers the press itself.
    if (event->button() == Qt::RightButton) {
        RightPress(event->position().toPoint(), event->modifiers());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (container_) {
        selectedChildren_.clear();
        return;
    }
    if (movable_ && isEnabled() && !selected_)
        Select(event->modifiers());
}

void DCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (DParentCtrl* canvas = Canvas())
        canvas->Pointer().Move(mapTo(canvas, event->position().toPoint()), event->buttons(), event->modifiers(), this);
}

void DCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (DParentCtrl* canvas = Canvas())
        canvas->Pointer().Release(mapTo(canvas, event->position().toPoint()), event->button());
    update();
}

void DCtrl::keyPressEvent(QKeyEvent* event)
{
    if (!movable_ || !selected_) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted so that Qt does not hand the key on to the parent widget, which might scroll with
    // it.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Left:
        MoveRequest(-kArrowStep, 0);
        break;
    case Qt::Key_Right:
        MoveRequest(kArrowStep, 0);
        break;
    case Qt::Key_Up:
        MoveRequest(0, -kArrowStep);
        break;
    case Qt::Key_Down:
        MoveRequest(0, kArrowStep);
        break;
    default:
        return;
    }
    UpdateHandles();
    UpdateActionRefresh();
}

void DCtrl::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Geometry can change from several places, such as zoom, moves and loading; following the
    // event keeps the frame on the element in each of them.
    UpdateHandles();
}

void DCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateHandles();
}

} // namespace designer
