/*
 * Takes child widgets into a scroll pane or a splitter and keeps their sizes in step with zoom,
 * resizing and dragging. The scroller either fits its pane to the view or scrolls a pane of given
 * size, as fitToView says. The splitter's lasting state is its divider positions, relative to its
 * extent: Init and dragging write them, and applyPositions turns them into pixels after a child is
 * added or the size changes.
 */
#include "guiobj/ContainerObjs.h"

#include "base/NumberText.h"
#include "guiobj/CommaList.h"
#include "guiobj/LogPosLayout.h"

#include <cmath>

namespace guiobj {

int CGroupScroller::AddChild(CBase* child, int)
{
    QWidget& widget = child->ApplyPos();
    widget.setParent(&Pane());
    LogPosLayout::Attach(Pane());
    LogPosLayout::Place(widget);
    // Qt hides a widget when its parent is set, so it has to be shown again.
    widget.show();
    return 0;
}

void CGroupScroller::SetZoom(float factor)
{
    // With the initial zoom of 1, a first call with 1 ends here and leaves a pane size from
    // PaneSize alone.
    if (factor == zoom)
        return;
    zoom = factor;
    // Taken from the view's size, not the pane's, so factors don't build up: while the view is 200
    // wide, 1.5 gives 300 and then 2 gives 400.
    SetPaneSize(QSize(static_cast<int>(std::trunc(width() * factor)), static_cast<int>(std::trunc(height() * factor))));
}

bool CGroupScroller::Init(int device, const CInit& descriptor)
{
    if (const std::string* size = descriptor.FindParam("PaneSize")) {
        const auto parts = SplitCommaList(*size);
        if (parts.size() >= 2) {
            // Must be cleared before Layout runs below, which would otherwise turn scrolling off
            // again.
            fitToView = false;
            EnableScroll(true);
            SetPaneSize(QSize(base::ScanInt(parts[0]), base::ScanInt(parts[1])));
        }
    }
    Layout();
    return CBase::Init(device, descriptor);
}

void CGroupScroller::Layout()
{
    if (fitToView)
        EnableScroll(false);
    AutoScrollerNVA<QWidget>::Layout();
}

CSplit::CSplit()
{
    // Qt emits splitterMoved when a handle moves, not from setSizes, so applyPositions doesn't
    // overwrite the positions with rounded ones.
    QObject::connect(this, &QSplitter::splitterMoved, this, [this] { keepDraggedPositions(); });
}

int CSplit::AddChild(CBase* child, int)
{
    QWidget& widget = child->ApplyPos();
    addWidget(&widget);
    widget.show();
    // The splitter restacks its panes; page files and copies follow the child order, so the
    // panes are put back into pane order.
    for (int pane = 0; pane < count(); ++pane)
        this->widget(pane)->raise();
    applyPositions();
    return 0;
}

bool CSplit::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    const std::string* value = descriptor.FindParam("Horizontal");
    if (value) {
        setOrientation(Qt::Horizontal);
    } else if ((value = descriptor.FindParam("Vertical"))) {
        setOrientation(Qt::Vertical);
    }
    if (value) {
        positions.clear();
        for (std::string_view part : SplitCommaList(*value))
            positions.push_back(base::ScanInt(part));
        applyPositions();
    }
    return true;
}

int CSplit::GetPos(int divider) const
{
    return divider >= 0 && divider < static_cast<int>(positions.size()) ? positions[divider] : -1;
}

void CSplit::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    // Replaces the sizes the splitter has just chosen itself, so the dividers keep their relative
    // places.
    applyPositions();
}

void CSplit::keepDraggedPositions()
{
    const QList<int> sizes = this->sizes();
    long long total = 0;
    for (int size : sizes)
        total += size;
    // Without any extent there is nothing to divide by; the earlier positions stay.
    if (total <= 0 || sizes.size() < 2)
        return;
    positions.clear();
    long long end = 0;
    // The last pane has no divider after it: sizes 100, 200, 100 end at 100 and 300 of 400, giving
    // positions 2500 and 7500.
    for (qsizetype i = 0; i + 1 < sizes.size(); ++i) {
        end += sizes[i];
        positions.push_back(static_cast<int>(end * kPositionRange / total));
    }
}

// Turns the divider positions into pane sizes for the splitter's current extent.
void CSplit::applyPositions()
{
    if (positions.empty() || count() < 2)
        return;
    const int extent = orientation() == Qt::Horizontal ? width() : height();
    QList<int> sizes;
    int start = 0;
    for (int i = 0; i < count(); ++i) {
        // A pane without a given position reaches to the far end. Positions 2500 and 7500 across
        // 800 pixels end at 200, 600 and 800, so the sizes are 200, 400, 200.
        const int position = i < static_cast<int>(positions.size()) ? positions[i] : kPositionRange;
        const int end = static_cast<int>(static_cast<long long>(extent) * std::clamp(position, 0, kPositionRange)
                                         / kPositionRange);
        sizes.push_back(std::max(end - start, 0));
        // Never moves back, so a position below its predecessor yields a pane of size 0 and
        // doesn't enlarge the next one.
        start = std::max(start, end);
    }
    setSizes(sizes);
}

} // namespace guiobj
