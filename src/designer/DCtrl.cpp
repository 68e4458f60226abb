#include "designer/DCtrl.h"

#include "base/XmlWriter.h"
#include "designer/DParentCtrl.h"
#include "rack/ElementXml.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace designer {

namespace {

constexpr int kArrowStep = 5;

rack::PixelRect ToPixelRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
QRect ToQRect(const rack::PixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

} // namespace

DCtrl::DCtrl(int deviceKey, QWidget* parent) : QWidget(parent), controlDrag_(std::make_unique<EmbeddedDrag>(dragOwner()))
{
    state_.deviceKey = deviceKey;
    frame_ = new DRectCtrl;
    frame_->SetStyle(frameStyle_);
    // Presses inside the element reach the element (and its controls), which hands them on.
    frame_->SetInsideOpen(true);
    frame_->hide();
    frame_->WhenAction = [this] { OnFrameChanged(); };
    frame_->WhenDragStart = [this] { resizeFrom_ = ResizeStart{ControlRect(), state_.rect}; };
    frame_->WhenPressOutside = [this](QPoint at, Qt::KeyboardModifiers keys) {
        if (WhenEvent)
            WhenEvent(this, ElementEvent::PressOutside, static_cast<int>(keys), at);
    };
    frame_->WhenRightPress = [this](QPoint at) { rightPressOnFrame(at); };
    setFocusPolicy(Qt::ClickFocus);
    // The right press opens the element's menu; no other menu follows it.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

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
    placeControl();
    const QObjectList kids = children();
    for (auto child = kids.rbegin(); child != kids.rend(); ++child)
        if (auto* element = dynamic_cast<DCtrl*>(*child))
            element->SetZoom(zoom);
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
        if (rack::LoadBaseChild(child, state_) || LoadClassXML(child) >= 0)
            ++handled;
    }
    return handled;
}

// An element's place is held as the document's reader would hold it, so that the layout reads back
// as it is; captions are placed by the canvas and not written.
void DCtrl::holdPlace()
{
    if (!state_.slave)
        state_.rect = rack::HeldPlace(state_.rect);
}

void DCtrl::SetHorz(float x, float cx)
{
    state_.rect.SetHorz(x, cx);
    holdPlace();
    const rack::PixelRect r = rack::PlaceRect(state_.rect, rack::PixelsPerMetre());
    setGeometry(r.left, y(), r.Width(), height());
}

void DCtrl::SetVert(float y, float cy)
{
    state_.rect.SetVert(y, cy);
    holdPlace();
    const rack::PixelRect r = rack::PlaceRect(state_.rect, rack::PixelsPerMetre());
    setGeometry(x(), r.top, width(), r.Height());
}

void DCtrl::SetPos(float x, float y)
{
    state_.rect.MoveTo(x, y);
    holdPlace();
    placeControl();
    UpdateActionRefresh();
    UpdateHandles();
}

void DCtrl::SetSize(float cx, float cy)
{
    state_.rect.SetSize(cx, cy);
    holdPlace();
    placeControl();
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

DParentCtrl* DCtrl::Canvas() const { return dynamic_cast<DParentCtrl*>(parentWidget()); }

bool DCtrl::Select(Qt::KeyboardModifiers keys)
{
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
    hideFrame();
    UpdateHandles();
}

void DCtrl::UpdateHandles()
{
    QWidget* parent = parentWidget();
    if (!selected_ || !parent || !frame_)
        return;
    frame_->SetHandles(resizable_);
    // A handle stops at the parent's edge and at the element's least size (the frame lies a pixel
    // outside the element).
    const int least = rack::LeastPixels(rack::kMinElementSize, rack::PixelsPerMetre()) + 2;
    frame_->SetLimits(rack::DragLimits{ToPixelRect(parent->rect()).Inflated(1), least, least});
    if (frame_->parentWidget() != parent)
        frame_->setParent(parent);
    frame_->setGeometry(parent->rect());
    frame_->SetData(ControlRect().Inflated(1));
    frame_->raise();
    frame_->show();
}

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
    MoveBy(dx, dy, rack::MetreShift{rack::PixelsToMetres(dx, scale), rack::PixelsToMetres(dy, scale)});
}

void DCtrl::MoveBy(int dx, int dy, const rack::MetreShift& shift)
{
    if (!movable_ || state_.locked)
        return;
    if (WhenEvent)
        WhenEvent(this, ElementEvent::Moving, 0, QPoint(dx, dy));
    move(pos() + QPoint(dx, dy));
    state_.rect.left += shift.x;
    state_.rect.right += shift.x;
    state_.rect.top += shift.y;
    state_.rect.bottom += shift.y;
    holdPlace();
    UpdateActionRefresh();
}

rack::MetreRect DCtrl::parentMetres() const
{
    if (const DParentCtrl* canvas = Canvas())
        return canvas->SheetRect();
    if (auto* parent = dynamic_cast<const DCtrl*>(parentWidget()))
        return {0.0f, parent->Rect().Width(), 0.0f, parent->Rect().Height()};
    return {};
}

void MoveWithin(const std::vector<DCtrl*>& elements, const rack::PixelRect& view, const rack::MetreRect& sheet, int dx,
                int dy)
{
    std::vector<rack::PixelRect> rects;
    std::optional<rack::MetreRect> metres;
    for (DCtrl* element : elements)
        if (element->IsMovable()) {
            rects.push_back(element->ControlRect());
            metres = metres ? rack::Union(*metres, element->Rect()) : element->Rect();
        }
    const auto bounds = rack::BoundingRect(rects);
    if (!bounds)
        return;
    if (const auto delta = rack::ClipMove(*bounds, view, dx, dy)) {
        const rack::MetreShift shift = rack::MoveMetres(*bounds, *metres, *delta, sheet, rack::PixelsPerMetre());
        for (DCtrl* element : elements)
            element->MoveBy(delta->x, delta->y, shift);
    }
}

void DCtrl::MoveSelectedChildren(int dx, int dy)
{
    std::vector<DCtrl*> children;
    for (const auto& child : selectedChildren_)
        if (child)
            children.push_back(child);
    MoveWithin(children, ToPixelRect(rect()), {0.0f, Rect().Width(), 0.0f, Rect().Height()}, dx, dy);
}

std::vector<DCtrl*> DCtrl::ChildrenInRect(const rack::PixelRect& area) const
{
    std::vector<DCtrl*> found;
    const QObjectList kids = children();
    for (auto child = kids.rbegin(); child != kids.rend(); ++child) {
        auto* element = dynamic_cast<DCtrl*>(*child);
        if (element && element->IsRubberBandSelectable() && area.Contains(element->ControlRect()) &&
            std::find(found.begin(), found.end(), element) == found.end())
            found.push_back(element);
    }
    return found;
}

void DCtrl::OnFrameChanged()
{
    const auto framed = frame_ ? frame_->GetData() : std::nullopt;
    if (!framed)
        return;
    const rack::PixelRect r = framed->Inflated(-1);
    const rack::PixelRect c = ControlRect();
    // A frame of the same size was moved; any other change is a resize, whichever edges it moved
    // (the left and top handles and the centre handle move the top-left corner too).
    const bool sameSize = r.Width() == c.Width() && r.Height() == c.Height();
    if (sameSize && (r.left != c.left || r.top != c.top)) {
        MoveRequest(r.left - c.left, r.top - c.top);
    } else if (!(r == c)) {
        if (r.Width() != 0 && r.Height() != 0)
            setGeometry(ToQRect(r));
        if (resizable_ && !state_.locked) {
            const ResizeStart from = resizeFrom_.value_or(ResizeStart{c, state_.rect});
            state_.rect = rack::ResizedMetres(from.pixels, from.metres, ControlRect(), rack::PixelsPerMetre(),
                                              parentMetres());
            holdPlace();
            if (WhenEvent)
                WhenEvent(this, ElementEvent::Resized, 0, QPoint());
        }
    }
    UpdateActionRefresh();
    // The frame shows what the element took of it.
    UpdateHandles();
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
    if (!container_ && movable_ && isEnabled() && !selected_)
        Select(keys);
    requestMenu(at);
}

// The frame reaches a little beyond its element for the handles; a right press there on another
// element is that element's.
void DCtrl::rightPressOnFrame(QPoint at)
{
    DParentCtrl* canvas = Canvas();
    DCtrl* under = canvas && !ControlRect().Contains(rack::PixelPoint{at.x(), at.y()}) ? canvas->ElementAt(at) : nullptr;
    if (under && under != this)
        under->RightPress(under->mapFrom(canvas, at), QGuiApplication::keyboardModifiers());
    else
        requestMenu(at);
}

// A drag that starts on one of the embedded controls drags the frame as a press on the element
// itself does.
EmbeddedDrag::Owner DCtrl::dragOwner()
{
    EmbeddedDrag::Owner owner;
    owner.takesDrags = [this] {
        return selected_ && movable_ && !state_.locked && isEnabled() && frame_ && !frame_->isHidden();
    };
    owner.startDrag = [this](QPoint from) {
        setFocus();
        reselectOnRelease_ = false;
        if (frame_)
            frame_->ForwardPress(frame_->mapFromGlobal(from));
    };
    owner.drag = [this](QPoint to, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
        if (frame_)
            frame_->ForwardMove(frame_->mapFromGlobal(to), buttons, keys);
    };
    owner.endDrag = [this] {
        if (frame_)
            frame_->ForwardRelease();
        update();
    };
    return owner;
}

void DCtrl::mousePressEvent(QMouseEvent* event)
{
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
    if (!movable_ || !isEnabled())
        return;
    setFocus();
    if (!selected_) {
        if (Select(event->modifiers()))
            update();
        reselectOnRelease_ = false;
    } else {
        reselectOnRelease_ = true;
    }
    // The drag of the element starts where it was pressed.
    if (frame_ && !frame_->isHidden())
        frame_->ForwardPress(frame_->mapFromGlobal(event->globalPosition().toPoint()));
}

void DCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!event->buttons().testFlag(Qt::LeftButton) || !frame_ || !!frame_->isHidden())
        return;
    reselectOnRelease_ = false;
    frame_->ForwardMove(frame_->mapFromGlobal(event->globalPosition().toPoint()), event->buttons(),
                        event->modifiers());
}

void DCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (frame_ && !frame_->isHidden())
        frame_->ForwardRelease();
    if (selected_ && reselectOnRelease_)
        Select(Qt::NoModifier);
    reselectOnRelease_ = false;
    update();
}

void DCtrl::keyPressEvent(QKeyEvent* event)
{
    if (!movable_ || !selected_) {
        QWidget::keyPressEvent(event);
        return;
    }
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
    UpdateHandles();
}

void DCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateHandles();
}

} // namespace designer
