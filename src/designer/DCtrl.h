#pragma once

// The base of every rack designer element: its rectangle in metres, the one truth of where it lies,
// held on its parent (the canvas's sheet or a container element) and placed on it with the
// designer's scale; selection with a handle frame over the parent, moves and resizes in metres (by
// the pointer on the sheet, the arrow keys and the property editor), locking, the slave state of
// captions, the device key that ties a tile to a device, and the element's part of the designer
// document. The mouse that reaches the element goes to the canvas's pointer, which decides what it
// does. PropertiesC is what the property editor edits. GUI thread only.

#include "rack/CanvasGeometry.h"
#include "rack/ElementData.h"
#include "rack/PropertiesC.h"
#include "designer/DRectCtrl.h"
#include "designer/EmbeddedDrag.h"

#include <QPointer>
#include <QWidget>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QDrag;

namespace designer {

class DParentCtrl;
class Scene3D;

// Element events (WhenEvent's code).
namespace ElementEvent {
inline constexpr int MoveRequested = 1; // a move was asked for; point: the delta in pixels
inline constexpr int Moving = 2;        // the element moves now; point: the delta
inline constexpr int Resized = 3;       // resized by its handles; metre rectangle updated
inline constexpr int Renamed = 5;       // the element's name changed
inline constexpr int FileTaken = 6;     // a file chosen for the element was taken in or refused
} // namespace ElementEvent

class DCtrl : public QWidget, public rack::PropertiesC {
public:
    explicit DCtrl(int deviceKey, QWidget* parent = nullptr);
    ~DCtrl() override;
    DCtrl(const DCtrl&) = delete;
    DCtrl& operator=(const DCtrl&) = delete;

    // The element interface the canvas, the designer, the 3D view and the property editor use.
    virtual void Initialize() {}
    // Draws the element's box into the 3D view (the view's OpenGL context is current).
    virtual void Draw3D(Scene3D&) {}
    // Called by the canvas after it added the element (captions are added to the canvas here).
    virtual void Attach() {}
    virtual int GetDevice() const { return state_.deviceKey; }
    virtual void SetDevice(int key) { state_.deviceKey = key; }
    virtual void ZoomChildren(float zoom);
    virtual std::string GetTypeText() const = 0;
    virtual void SetZoom(float zoom);
    virtual void SetLocked(bool on) { state_.locked = on; }
    virtual bool IsLocked() const { return state_.locked; }
    // A copy of the element (unparented), or null for kinds without one.
    virtual std::unique_ptr<DCtrl> Clone() const { return nullptr; }
    virtual void SetMode(int) {}
    virtual void RequestMode(int mode);
    virtual int GetCanvasMode() const;
    virtual std::string GetXML() const;
    // The element as GetXML writes it, placed depth levels deep in a document being written into
    // out (each line break indented by depth tabs more); false when it writes nothing (tiles).
    virtual bool AppendXML(std::string& out, int depth) const;
    // One child of a stored element that is no common field: 0 or more when taken, -1 skipped.
    virtual int LoadClassXML(pugi::xml_node) { return -1; }
    virtual std::vector<int> GetGUIParameter() const { return {}; }
    virtual void SetGUIParameter(const std::vector<int>&) {}
    // Whether a press on the element's body with these keys held carries it off by drag and drop
    // (instead of moving it on the sheet), and the drag that carries it (owned by the element;
    // null for kinds that are not carried).
    virtual bool IsCarriedOffWith(Qt::KeyboardModifiers) const { return false; }
    virtual QDrag* NewCarryDrag() { return nullptr; }

    // Reads the children of a stored element; the number handled.
    int LoadXML(pugi::xml_node element);
    int ChangeDevice(int key)
    {
        SetDevice(key);
        return 0;
    }

    // Geometry. Every change of the metres is held on the parent (rack::PlaceOn): a slave (a
    // caption) is placed where its owner's names go.
    const rack::MetreRect& Rect() const { return state_.rect; }
    const rack::ElementState& State() const { return state_; }
    void SetHorz(float x, float cx);
    void SetVert(float y, float cy);
    // Moves to (x, y) metres keeping the size, and runs the update handling.
    void SetPos(float x, float y);
    // The size from the left and top edges, cut where the sheet ends.
    void SetSize(float cx, float cy);
    // Moves the element onto its parent when it lies past it (once it is added).
    void HoldOnParent();
    DCtrl* PlaceByZoom();
    float Depth() const { return depth_; }
    rack::PixelRect ControlRect() const;
    // Embeds a control (rectangle in metres, relative to the element) or adopts a child element.
    void AddChild(QWidget* control, const rack::MetreRect& rect);

    // Selection and moves.
    bool Select(Qt::KeyboardModifiers keys);
    // A right press at a point of the element: selects it as a left press would, then asks for
    // its menu once the press is over, so that the menu's commands act on it.
    void RightPress(QPoint at, Qt::KeyboardModifiers keys);
    void SetSelected(bool on);
    bool IsSelected() const { return selected_; }
    void UpdateHandles();
    void SetSlave(bool on);
    bool IsSlave() const { return state_.slave; }
    void MoveRequest(int dx, int dy);
    void MoveBy(int dx, int dy);
    // A movable, unlocked element moves to place (metres, held on its parent), telling its owner
    // first (Moving); a resizable, unlocked one takes place as a resize (Resized).
    void MoveTo(const rack::MetreRect& place);
    void ResizeTo(const rack::MetreRect& place);
    void MoveSelectedChildren(int dx, int dy);
    std::vector<DCtrl*> ChildrenInRect(const rack::PixelRect& rect) const;

    // Behaviour flags.
    bool IsContainer() const { return container_; }
    bool IsMovable() const { return movable_; }
    bool IsRubberBandSelectable() const { return rubberBandSelectable_; }
    bool IsResizable() const { return resizable_; }
    void SetMovable(bool on) { movable_ = on; }
    void SetRubberBandSelectable(bool on) { rubberBandSelectable_ = on; }
    void SetResizable(bool on) { resizable_ = on; }

    // A transparent element paints only what it draws; the canvas shows through elsewhere.
    bool IsTransparent() const { return transparent_; }
    void SetTransparent(bool on);

    void SetTip();
    std::string GetParentTypeText() const;
    bool IsModeElement() const;
    DParentCtrl* Canvas() const;
    DRectCtrl* HandleFrame() const { return frame_; }
    // The metres of the sheet or container the element lies on (none without a parent).
    std::optional<rack::MetreRect> ParentMetres() const;

    std::function<void(DCtrl*, int code, int value, QPoint point)> WhenEvent;
    // Asked for the element's menu by a right press on it or its frame, once the press is over:
    // a command of the menu may remove the element.
    std::function<void(QPoint, DCtrl*)> WhenMenu;

protected:
    // The common fields, then everything that is written with them.
    std::string BaseXML() const;
    void CopyFrom(const DCtrl& other);
    // The kind's part of the update handling (captions follow their owner).
    virtual void Updated() {}
    // Runs the update handling and repaints.
    void UpdateActionRefresh();
    // Tells the owner that the name changed (the Items list shows it).
    void NameChanged();
    void SetContainer(bool on) { container_ = on; }
    void SetDepth(float depth) { depth_ = depth; }
    rack::ElementState& MutableState() { return state_; }

    // The mouse goes to the canvas's pointer (an element in a container is selected by a press).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Asks WhenMenu for the element's menu after the current event.
    void requestMenu(QPoint at);
    EmbeddedDrag::Owner dragOwner();
    // The one way the metres change: held on the parent, then the control placed from them.
    void setRect(const rack::MetreRect& rect);
    rack::MetreRect held(const rack::MetreRect& rect) const;
    // A move of the left and top edges there, the size kept.
    void shiftTo(float left, float top);
    void placeControl();
    void hideFrame();

    std::vector<rack::MetreRect> embeddedRects_;
    std::vector<QPointer<QWidget>> embedded_;
    rack::ElementState state_;
    bool selected_ = false;
    std::vector<QPointer<DCtrl>> selectedChildren_;
    bool rubberBandAllowed_ = true;
    bool container_ = false;
    bool movable_ = false;
    bool rubberBandSelectable_ = false;
    bool resizable_ = false;
    DRectCtrl::Style frameStyle_ = DRectCtrl::ElementStyle();
    QPointer<DRectCtrl> frame_;
    std::unique_ptr<EmbeddedDrag> controlDrag_;
    float depth_ = 0.0f;
    bool transparent_ = false;
    // The size the element had before its moves, with the place the last move left it at: valid
    // while the metres are still that place.
    std::optional<std::pair<rack::MetreRect, rack::MetrePoint>> sizeBeforeMoves_;
};

// Moves the movable, unlocked elements by shift metres, cut so that the movable ones stay within
// area (rack::ClipShift).
void ShiftWithin(const std::vector<DCtrl*>& elements, const rack::MetreRect& area, rack::MetrePoint shift);

} // namespace designer
