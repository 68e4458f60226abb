#pragma once

// The rack designer's drawing sheet: the control all top-level elements lie on. It paints the
// sheet's background and metre grid (only where exposed), keeps the selection (one element with
// its own frame, or several framed together), owns the pointer on the sheet (CanvasPointer:
// selection by click, Shift-click and rubber band, drags that move or resize), moves the selection
// with the arrow keys, changes an element's place in the z-order from its menu, scales every
// element when the zoom changes, keeps a mode (1: the grouping mode of one group tile) and the
// names of the devices in racks where they find room. GUI thread only.

#include "rack/CanvasGeometry.h"
#include "rack/ElementData.h"
#include "designer/DRectCtrl.h"
#include "designer/DropClip.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDrag;
class QMenu;

namespace designer {

class CanvasPointer;
class DCtrl;
class RackNamePlacer;

class DParentCtrl : public QWidget {
public:
    explicit DParentCtrl(QWidget* parent = nullptr);
    ~DParentCtrl() override;

    virtual std::string GetTypeText() const { return std::string(rack::kCanvasType); }
    // Stores the zoom (pixels per metre) and places every element with it; no resize.
    virtual void SetZoom(float zoom);
    virtual void SetMode(int mode, DCtrl* element);
    virtual int GetMode() const { return mode_; }

    std::function<void(DCtrl*, int code, int value, QPoint point)> WhenElementEvent;
    std::function<void(const std::vector<DCtrl*>&)> WhenSelect;
    // The selection moved (keys, its frame dragged); the elements' rectangles are the new ones.
    std::function<void()> WhenSelectionMoved;
    std::function<void(QPoint)> WhenRightClick;
    std::function<void(QMenu&, DCtrl*)> WhenMenu;
    std::function<void()> WhenModeChanged;
    std::function<void(QPoint, DropClip&)> WhenDrop;
    // The mode changed to mode (1 with its element): the designer sets its group template.
    std::function<void(int mode, DCtrl* element)> WhenModeTemplate;
    // Runs a context menu (the default opens it at the mouse); tests replace it.
    std::function<void(QMenu&)> RunMenu;
    // Runs the drag and drop that carries an element off (the default lets the window system carry
    // it); what the drop did. Tests replace it.
    std::function<Qt::DropAction(QDrag&)> RunDrag;

    // Adds a control as the topmost child; an element gets the canvas's event and menu handlers
    // and is attached.
    void AddElement(QWidget* control);
    void Select(const std::vector<DCtrl*>& elements);
    void SetSelection(const std::vector<DCtrl*>& elements);
    bool SelectElement(DCtrl* element, Qt::KeyboardModifiers keys);
    void ClearSelection();
    std::vector<DCtrl*> Selection() const;
    // Moves the selection by (dx, dy) pixels' metres, held on the sheet (the arrow keys).
    void MoveSelection(int dx, int dy);
    // Tells that the selection moved (the pointer dragged it).
    void SelectionMoved();
    void UpdateSelectionFrame();
    std::optional<rack::PixelRect> SelectionRect(const std::vector<DCtrl*>& elements) const;
    std::vector<DCtrl*> ElementsInRect(const rack::PixelRect& rect) const;
    QPointF PixelToMetres(QPoint point) const;
    // The pointer on the sheet: every mouse event on the sheet and its elements goes there.
    CanvasPointer& Pointer() { return *pointer_; }
    bool IsRubberBandAllowed() const { return rubberBandAllowed_; }
    // Whether the sheet shows in its window: shown, and some of it within every widget it lies in
    // (a pane behind another pane's tab is put out of its window's area, not hidden).
    bool IsShownInWindow() const;
    // A right press on the bare sheet.
    void RightClicked(QPoint point);
    DCtrl* GetModeElement() const;
    void BroadcastMode();
    void MoveInZOrder(DCtrl* element, int delta);
    void OnElementEvent(DCtrl* element, int code, int value, QPoint point);
    // The element menu's entries ("Move back" ... and the designer's), without running it.
    void BuildElementMenu(QMenu& menu, DCtrl* element);
    void ElementMenu(QPoint point, DCtrl* element);
    void SelectionMenu(QPoint point);
    // Every child control that is shown, topmost first.
    std::vector<QWidget*> StackTopFirst() const;

    // The sheet, never smaller than what the elements on it reach: a size below that is taken up
    // to it, so every element stays on the sheet.
    void SetSheetSize(double width, double height);
    // How far right and down the elements on the sheet reach (captions aside); 0 for none.
    rack::MetrePoint ElementsReach() const;
    double SheetWidth() const { return sheetWidth_; }
    double SheetHeight() const { return sheetHeight_; }
    // The sheet in metres as elements hold their edges (single precision), from (0, 0).
    rack::MetreRect SheetRect() const
    {
        return {0.0f, static_cast<float>(sheetWidth_), 0.0f, static_cast<float>(sheetHeight_)};
    }
    float Zoom() const { return zoom_; }
    void SetGridShown(bool on);
    bool IsGridShown() const { return gridShown_; }
    void SetGridColour(rack::Colour colour);
    rack::Colour GridColour() const { return gridColour_; }
    void SetBackColour(rack::Colour colour);
    rack::Colour BackColour() const { return backColour_; }
    void SetGridPitch(float x, float y);
    float GridPitchX() const { return pitchX_; }
    float GridPitchY() const { return pitchY_; }
    DRectCtrl& SelectionFrame() { return *selectionFrame_; }
    // Where the names of the devices standing in racks go.
    RackNamePlacer& RackNames() { return *rackNames_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A sheet disabled (its page out of the user's sight) ends a gesture as a hidden one does.
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showSelectionFrame(const std::vector<DCtrl*>& elements);
    void runMenu(QMenu& menu);
    std::vector<DCtrl*> childElements() const;
    bool offerDrop(QDropEvent* event, bool isDrop);

    std::vector<QPointer<DCtrl>> selection_;
    bool rubberBandAllowed_ = true;
    float zoom_ = 100.0f;
    double sheetWidth_ = rack::kDefaultSheetSize;
    double sheetHeight_ = rack::kDefaultSheetSize;
    bool gridShown_ = true;
    DRectCtrl* selectionFrame_ = nullptr; // a child of this canvas
    rack::Colour gridColour_ = rack::MakeColour(178, 178, 178);
    rack::Colour backColour_ = rack::MakeColour(192, 192, 192);
    float pitchX_ = 1.0f;
    float pitchY_ = 1.0f;
    int mode_ = 0;
    QPointer<DCtrl> modeElement_;
    std::unique_ptr<RackNamePlacer> rackNames_;
    std::unique_ptr<CanvasPointer> pointer_;
};

// Qt colour from a designer colour and back.
QColor ToQColor(rack::Colour colour);
rack::Colour FromQColor(const QColor& colour);

} // namespace designer
