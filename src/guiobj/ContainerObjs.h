#pragma once

// The containers of device pages: they hold other GUI objects and show no value of their own.
// CGroup is a plain area; CGroupScroller shows a pane, of a fixed size ("PaneSize") with scroll
// bars or else as large as the view; CSplit places its children as the panes of a splitter.
// The page owns the children's objects, not the container. GUI thread only.

#include "guiobj/CBaseT.h"
#include "widgets/AutoScrollerNVA.h"

#include <QSplitter>

#include <memory>
#include <string>
#include <vector>

namespace guiobj {

class CGroup : public CBaseT<QWidget> {
public:
    bool Refresh() override { return true; }
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return "GROUP"; }
};

class CGroupScroller : public CBaseT<AutoScrollerNVA<QWidget>> {
public:
    int AddChild(CBase* child, int context) override;
    // A new zoom sets the pane to the view's size times the zoom; a scroller that fits its
    // view fits it again at its next layout.
    void SetZoom(float factor) override;
    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override { return true; }
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return "GROUPSCROLLER"; }

    void Layout() override;
    bool FitsView() const { return fitToView; }

private:
    float zoom = 1.0f;
    bool fitToView = true;
};

class CSplit : public CBaseT<QSplitter> {
public:
    // Positions of the dividers run from 0 to this, across the splitter.
    static constexpr int kPositionRange = 10000;

    CSplit();

    int AddChild(CBase* child, int context) override;
    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override { return true; }
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return "SPLIT"; }

    // Divider i's position, or -1 when none was given.
    int GetPos(int divider) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyPositions();
    // A divider the user dragged keeps its place relative to the splitter from then on.
    void keepDraggedPositions();

    std::vector<int> positions;
};

} // namespace guiobj
