// Mouse, keyboard and context menu of the graph control.

#include "widgets/CDiagram.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <map>
#include <utility>

namespace widgets {
namespace {

// Turns mouse and key events into selection, point drags, cursor moves and scale changes. A press
// claims pressstate, records its position, value and scale, and may file a request, which
// TakeOverRequest turns into the mode that MouseMove acts on. A rubber band takes the moves for
// itself while tracking is set, and its end either uses up the press or lets the button's normal
// release run. That release frees pressstate, ends the mode and then reports drags and cursor
// moves or opens the context menu. A cursor request from the keyboard waits for a later press.
std::uint32_t KeyFlags(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    std::uint32_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= K_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= K_CTRL;
    if (modifiers & Qt::AltModifier)
        flags |= K_ALT;
    if (buttons & Qt::LeftButton)
        flags |= K_MOUSELEFT;
    if (buttons & Qt::RightButton)
        flags |= K_MOUSERIGHT;
    return flags;
}

// On a press buttons() includes the new button, on a release it no longer does, so the flags
// passed on by a release lack the button just let go.
std::uint32_t KeyFlags(const QMouseEvent* e) { return KeyFlags(e->modifiers(), e->buttons()); }

// Divides the distance of v from the centre by factor, so that the centre stays put and a factor
// above 1 zooms in: v = 20 around 10 with factor 2 gives 15. On a log axis the distance is taken
// in decades, so 1000 around 10 gives 100; v and centre must be positive there.
double ZoomBound(bool log, float v, float centre, float factor)
{
    if (log)
        return std::pow(10.0, (std::log10(v) - std::log10(centre)) / factor + std::log10(centre));
    return (v - centre) / factor + centre;
}

} // namespace

// ---- Toolkit events -------------------------------------------------------------------------

void CDiagram::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        LeftDown(e->position().toPoint(), KeyFlags(e));
    else if (e->button() == Qt::RightButton)
        RightDown(e->position().toPoint(), KeyFlags(e));
}

void CDiagram::mouseMoveEvent(QMouseEvent* e)
{
    // While a band is open a move just stretches it; no drag, zoom or cursor action runs.
    if (tracking) {
        bandEnd = e->position().toPoint();
        update();
        return;
    }
    MouseMove(e->position().toPoint(), KeyFlags(e));
}

void CDiagram::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // A rubber band that selected or zoomed ends the press itself.
    if (tracking && FinishBand(p))
        return;
    if (e->button() == Qt::LeftButton)
        LeftUp(p, KeyFlags(e));
    else if (e->button() == Qt::RightButton)
        RightUp(p, KeyFlags(e));
}

void CDiagram::wheelEvent(QWheelEvent* e)
{
    e->accept(); // the wheel does nothing over a diagram and is not passed on
}

void CDiagram::keyPressEvent(QKeyEvent* e)
{
    if (Key(e->key(), e->modifiers()))
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

void CDiagram::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    LostFocus();
}

// ---- Requests -------------------------------------------------------------------------------

void CDiagram::Request(int newRequest)
{
    // The request is good for one press: oneshot makes TakeOverRequest clear it and EndRequest
    // announce its end.
    request = newRequest;
    oneshot = true;
    if (WhenMode)
        WhenMode(request);
}

void CDiagram::TakeOverRequest()
{
    // From here the mode carries the action. Clearing the request keeps the next press from
    // repeating it, while oneshot stays set so that the release still calls WhenMode(0).
    mode = request;
    if (oneshot)
        request = DM_NONE; // announced at the release
}

void CDiagram::EndRequest()
{
    mode = DM_NONE;
    // A request filed while the button was held is dropped here as well.
    if (oneshot) {
        request = DM_NONE;
        oneshot = false;
        if (WhenMode)
            WhenMode(0);
    }
}

void CDiagram::RecordPress(QPoint p)
{
    // Zoom drag and scrolling work from this snapshot at each move, not from the last scale, so
    // steps and rounding don't add up.
    presspos = p;
    pressvalue = VALUE(PixelToX(p.x()), PixelToY(p.y()));
    pressscale = scale;
}

// ---- Buttons --------------------------------------------------------------------------------

void CDiagram::LeftDown(QPoint p, std::uint32_t keyflags)
{
    int idle = 0;
    // pressstate is 0 when idle, 1 for a left press and 2 for a right one. A second button pressed
    // meanwhile fails the exchange here, and its release fails its own.
    if (!pressstate.compare_exchange_strong(idle, 1))
        return;
    pointDragged = false;
    setFocus(Qt::MouseFocusReason);
    RecordPress(p);
    const bool left = keyflags & K_MOUSELEFT;
    if (keyflags & K_SHIFT) {
        // Returns before TakeOverRequest, so the mode stays DM_NONE and a point just added can be
        // dragged at once. Going on to DM_SELECT would pick again, and with Shift a second pick
        // undoes the first.
        if (PickPoint(p, keyflags)) {
            Request(left ? DM_SELECT : DM_NONE);
            Refresh();
            return;
        }
        Request(left ? DM_SCROLL : DM_NONE);
    } else if (keyflags & K_CTRL) {
        Request(left ? DM_ZOOMRECT : DM_NONE);
    } else if (keyflags & K_ALT) {
        Request(left ? DM_SELECT : DM_NONE);
        Refresh();
    } else if (!PickPoint(p, keyflags)) {
        hovergraph = grabbed = -1;
        selection.clear();
        Refresh();
    }
    TakeOverRequest();
    switch (mode) {
    case DM_NONE:
        // After a plain hit this second pick finds the point already selected and merely sets
        // grabbed again.
        if (dragpoints) {
            PickPoint(p, keyflags);
            Refresh();
        }
        break;
    case DM_SELECT:
        // Over a point the press selects it; a band opens from an empty spot.
        if (!PickPoint(p, keyflags))
            StartBand(Band::Select, p);
        break;
    case DM_ZOOMRECT:
        if (zoom)
            StartBand(Band::Zoom, p);
        break;
    case DM_CURSOR_X1: case DM_CURSOR_X2: case DM_CURSOR_Y1: case DM_CURSOR_Y2:
        if (cursors)
            SetCursorAt(p);
        break;
    default:
        break;
    }
}

void CDiagram::LeftUp(QPoint, std::uint32_t keyflags)
{
    int left = 1;
    // Fails when the left button does not own the press, for instance when it was pressed while
    // the right one was held.
    if (!pressstate.compare_exchange_strong(left, 0))
        return;
    // The press and its mode are over before the callbacks run, so an owner that reads the mode
    // sees DM_NONE.
    EndRequest();
    ReleaseDrag(keyflags);
    if (cursormoved) {
        cursormoved = false;
        if (WhenCursor)
            WhenCursor();
    }
}

void CDiagram::RightDown(QPoint p, std::uint32_t keyflags)
{
    int idle = 0;
    if (!pressstate.compare_exchange_strong(idle, 2))
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    RecordPress(p);
    // Shift keeps the present selection and the band adds to it; without Shift a press on an empty
    // spot clears it first.
    if (keyflags & K_SHIFT) {
        StartBand(Band::Select, p);
        return;
    }
    if (keyflags & K_CTRL) {
        Request(keyflags & K_MOUSERIGHT ? DM_ZOOMDRAG : DM_NONE);
    } else if (!PickPoint(p, keyflags)) {
        hovergraph = -1;
        selection.clear();
        grabbed = -1;
        // A drag selects by rectangle; a plain click ends in the context menu at the release.
        StartBand(Band::Select, p);
        return;
    }
    TakeOverRequest();
    // The four cursor modes have the highest values, 6 to 9, so one comparison covers them.
    if (mode >= DM_CURSOR_X1 && cursors)
        SetCursorAt(p);
}

void CDiagram::RightUp(QPoint p, std::uint32_t keyflags)
{
    int right = 2;
    if (!pressstate.compare_exchange_strong(right, 0))
        return;
    // Must come before the menu, whose exec blocks until it closes; the mode would otherwise stay
    // active all that time.
    EndRequest();
    ContextMenu(&p, keyflags);
}

void CDiagram::MouseMove(QPoint p, std::uint32_t keyflags)
{
    switch (mode) {
    case DM_NONE:
        // grabbed is an index into selection and is checked against its size, as the selection may
        // have changed since the pick.
        if ((keyflags & K_MOUSELEFT) && dragpoints && editable && grabbed >= 0
            && grabbed < static_cast<int>(selection.size()))
            DragPoints(p, keyflags);
        break;
    case DM_ZOOMDRAG:
        if (width() > 0) {
            // The zoom is exponential in the distance from the press: a third of the width to the
            // right gives 10, the same to the left 0.1, the full width 1000. The value under the
            // press stays in place.
            const float factor = static_cast<float>(std::pow(10.0, 3.0 * (p.x() - presspos.x()) / width()));
            ZoomAt(pressscale, pressvalue.x, pressvalue.y, factor);
        }
        break;
    case DM_SCROLL:
        // The shift is handed over as a fraction of the widget's size: 60 pixels of 600 are 0.1.
        if (width() > 0 && height() > 0)
            ShiftScale(pressscale, static_cast<float>(p.x() - presspos.x()) / width(),
                       static_cast<float>(p.y() - presspos.y()) / height());
        break;
    case DM_CURSOR_X1: case DM_CURSOR_X2: case DM_CURSOR_Y1: case DM_CURSOR_Y2:
        if (cursors)
            SetCursorAt(p);
        break;
    default:
        break;
    }
}

// Entries are positions in the graph list and in its values, not ids, so they go stale when graphs
// are removed or values replaced. Check them before indexing, and again after a callback.
bool CDiagram::IsSelectionEntryValid(const std::pair<int, int>& entry) const
{
    return entry.first >= 0 && entry.first < GraphCount() && entry.second >= 0
        && entry.second < static_cast<int>(GraphAt(entry.first).values.size());
}

void CDiagram::DragPoints(QPoint p, std::uint32_t keyflags)
{
    // Copied, because WhenPointMove may change the selection.
    const auto grabbedPair = selection[grabbed];
    if (!IsSelectionEntryValid(grabbedPair))
        return;
    const float nx = PixelToX(p.x());
    const float ny = PixelToY(p.y());
    // A position that maps to no finite value leaves the points where they are.
    if (!std::isfinite(nx) || !std::isfinite(ny))
        return;
    // Looks the point up afresh at each use; a reference kept across a callback could dangle if
    // the owner changes the graphs.
    auto pointAt = [this](const std::pair<int, int>& e) -> VALUE& { return GraphAt(e.first).values[e.second]; };
    const GRAPH& g = GraphAt(grabbedPair.first);
    const VALUE before = pointAt(grabbedPair);
    if (!pointDragged) {
        // Taken at the first move alone, so the release can report the whole drag, whereas
        // WhenPointMove receives the position before each single step.
        pointDragged = true;
        dragStart = before;
    }
    if (g.ymovable)
        pointAt(grabbedPair).y = ny;
    if (g.xmovable)
        pointAt(grabbedPair).x = nx;
    if (WhenPointMove)
        WhenPointMove(grabbedPair.first, grabbedPair.second, before, keyflags);
    if (!IsSelectionEntryValid(grabbedPair))
        return;
    // Read again because the owner may have corrected the point in the callback. If it stood at x
    // = 100, was dragged to 130 and set back to 120, the other points follow by 20, not 30.
    const VALUE now = pointAt(grabbedPair);
    const float dx = now.x - before.x;
    const float dy = now.y - before.y;
    // Iterates over a copy, since the callback in the loop may alter the selection; each entry is
    // checked again before use.
    const auto others = selection;
    for (std::size_t i = 0; i < others.size(); ++i) {
        if (static_cast<int>(i) == grabbed || !IsSelectionEntryValid(others[i]))
            continue;
        const GRAPH& og = GraphAt(others[i].first);
        VALUE& v = pointAt(others[i]);
        const VALUE kept = v;
        // Ctrl lines the other points up with the grabbed one; otherwise they keep their distances
        // to it. Axes locked for a point's graph stay untouched either way.
        if (keyflags & K_CTRL) {
            if (og.xmovable)
                v.x = now.x;
            if (og.ymovable)
                v.y = now.y;
        } else {
            if (og.xmovable)
                v.x += dx;
            if (og.ymovable)
                v.y += dy;
        }
        if (WhenPointMove)
            WhenPointMove(others[i].first, others[i].second, kept, keyflags);
    }
    Refresh();
}

// The end of a drag: reported once, by the release or by the focus leaving during the drag. A
// press that moved nothing, or a drag already reported, reports nothing: the owner writes only
// what the user changed.
void CDiagram::ReleaseDrag(std::uint32_t keyflags)
{
    // Clears the flag before the callback runs, so that a focus change caused by the callback
    // cannot report the same drag again.
    if (!std::exchange(pointDragged, false))
        return;
    if (grabbed >= 0 && grabbed < static_cast<int>(selection.size()) && editable
        && IsSelectionEntryValid(selection[grabbed]) && WhenPointRelease)
        WhenPointRelease(selection[grabbed].first, selection[grabbed].second, dragStart, keyflags);
}

void CDiagram::LostFocus()
{
    // An open band keeps its selection when the focus leaves.
    if (tracking)
        return;
    // Has to precede the clearing below, because the report needs grabbed and selection. With
    // grabbed at -1 further moves of a held button drag nothing.
    ReleaseDrag(0);
    hovergraph = grabbed = -1;
    selection.clear();
    Refresh();
}

bool CDiagram::Key(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl with an arrow chooses the cursor that the next press will place. Ctrl must be up again
    // by then, or a left press replaces the request with a zoom rectangle.
    if (!(modifiers & Qt::ControlModifier))
        return false;
    switch (key) {
    case Qt::Key_Left: Request(DM_CURSOR_X1); return true;
    case Qt::Key_Right: Request(DM_CURSOR_X2); return true;
    case Qt::Key_Down: Request(DM_CURSOR_Y2); return true;
    case Qt::Key_Up: Request(DM_CURSOR_Y1); return true;
    default: return false;
    }
}

// ---- Picking and bands ----------------------------------------------------------------------

bool CDiagram::PickPoint(const QPoint& at, std::uint32_t keyflags)
{
    // Searches backwards, so where points overlap the later graph wins, and within a graph the
    // later point.
    for (int gi = GraphCount() - 1; gi >= 0; --gi) {
        const GRAPH& g = GraphAt(gi);
        if (!g.pickable || !g.show)
            continue;
        // The catch area reaches half the marker's width to each side, but at least 2 pixels:
        // width 1 gives 2, width 9 gives 4.
        const int half = std::max(g.pointwidth, 4) / 2;
        for (int pi = static_cast<int>(g.values.size()) - 1; pi >= 0; --pi) {
            const VALUE& v = g.values[pi];
            QPoint p;
            if ((v.flags & VF_FIXED) || ValueToPoint(v, p, false) != 0)
                continue;
            if (std::abs(p.x() - at.x()) > half || std::abs(p.y() - at.y()) > half)
                continue;
            hovergraph = gi;
            const auto pair = std::make_pair(gi, pi);
            auto it = std::find(selection.begin(), selection.end(), pair);
            const bool shift = keyflags & K_SHIFT;
            // A plain pick of an unselected point replaces the selection, Shift adds it. For a
            // selected point Shift removes it, while a plain pick just grabs it, so that the whole
            // group can be dragged.
            if (it == selection.end()) {
                if (!shift)
                    selection.clear();
                selection.push_back(pair);
                grabbed = static_cast<int>(selection.size()) - 1;
            } else if (shift) {
                selection.erase(it);
                // The erase shifts later entries, so an old index could name another point.
                grabbed = -1;
            } else {
                grabbed = static_cast<int>(it - selection.begin());
            }
            valid = false;
            return true;
        }
    }
    // A miss leaves the selection alone; clearing it is up to the caller.
    grabbed = -1;
    return false;
}

void CDiagram::StartBand(Band kind, QPoint at)
{
    band = kind;
    tracking = true;
    bandStart = bandEnd = at;
}

bool CDiagram::FinishBand(QPoint at)
{
    // Returns true when the band has used up the press, false when the button's own release should
    // go on, as for a plain right click that opens the menu.
    tracking = false;
    const Band kind = band;
    band = Band::None;
    // Normalized, so a band may be drawn in any direction. A click without movement gives a
    // rectangle of 1 by 1.
    const QRect rect = QRect(bandStart, at).normalized();
    update();
    if (kind == Band::Select && SelectPointsIn(rect)) {
        // The button's release handler is skipped after a true result, so the press is given back
        // here; otherwise the next one would be refused.
        pressstate = 0;
        Refresh();
        return true;
    }
    if (kind == Band::Zoom) {
        ZoomToBand(rect);
        pressstate = 0;
        return true;
    }
    return false;
}

bool CDiagram::SelectPointsIn(const QRect& rect)
{
    // A mere click is no band. Anything larger counts as one even when it catches no point.
    if (rect.width() <= 1 && rect.height() <= 1)
        return false;
    // The right and bottom edges are exclusive in the test below: left 10 and width 21 give right
    // 30 and accept x from 10 to 29.
    const int left = rect.left(), right = rect.left() + rect.width() - 1;
    const int top = rect.top(), bottom = rect.top() + rect.height() - 1;
    for (int gi = GraphCount() - 1; gi >= 0; --gi) {
        const GRAPH& g = GraphAt(gi);
        if (!g.pickable || !g.show)
            continue;
        for (int pi = static_cast<int>(g.values.size()) - 1; pi >= 0; --pi) {
            QPoint p;
            // The result -2 alone rules a point out here, whereas PickPoint accepts nothing but 0.
            if ((g.values[pi].flags & VF_FIXED) || ValueToPoint(g.values[pi], p, false) == -2)
                continue;
            // A point already selected is not added twice; as a duplicate it would be moved twice
            // at each step of a drag.
            if (left <= p.x() && p.x() < right && top <= p.y() && p.y() < bottom && !IsSelected(gi, pi))
                selection.emplace_back(gi, pi);
        }
    }
    return true;
}

void CDiagram::ZoomToBand(const QRect& rect)
{
    float x0 = PixelToX(rect.left()), x1 = PixelToX(rect.left() + rect.width() - 1);
    float yt = PixelToY(rect.top()), yb = PixelToY(rect.top() + rect.height() - 1);
    // A band without extent in one direction, such as a click, would give an empty scale.
    if (x0 == x1 || yt == yb)
        return;
    // Widens too narrow a band to the right, or back from the limit. With minxspan 1, a band from
    // 5.0 to 5.2 becomes 5.0 to 6.0, but 4.5 to 5.5 if xhigh is limited to 5.5.
    if (minxspanon && x1 - x0 < minxspan) {
        if (limited && x0 + minxspan > limits.xhigh) {
            x1 = limits.xhigh;
            x0 = std::max(limits.xlow, limits.xhigh - minxspan);
        } else {
            x1 = x0 + minxspan;
        }
    }
    // Pixels grow downwards while values grow upwards, so the top is kept and the bottom lowered:
    // 3.0 to 2.8 with minyspan 1 becomes 3.0 to 2.0.
    if (minyspanon && yt - yb < minyspan) {
        if (limited && yt - minyspan < limits.ybottom) {
            yb = limits.ybottom;
            yt = std::min(limits.ytop, limits.ybottom + minyspan);
        } else {
            yb = yt - minyspan;
        }
    }
    // SCALE is filled by position, with the top before the bottom.
    SetScale({x0, x1, yt, yb}, false);
    Refresh();
}

// ---- Zoom, pan, cursors ---------------------------------------------------------------------

void CDiagram::ZoomAt(const SCALE& base, float cx, float cy, float factor)
{
    SCALE s = base;
    // Brings the starting scale inside the limits first, so that a base reaching beyond them does
    // not by itself make the zoom fail.
    if (limited) {
        s.xlow = std::max(s.xlow, limits.xlow);
        s.ybottom = std::max(s.ybottom, limits.ybottom);
        s.xhigh = std::min(s.xhigh, limits.xhigh);
        s.ytop = std::min(s.ytop, limits.ytop);
        cx = std::max(cx, limits.xlow);
        cy = std::max(cy, limits.ybottom);
    }
    s.xlow = static_cast<float>(ZoomBound(xlog, s.xlow, cx, factor));
    s.xhigh = static_cast<float>(ZoomBound(xlog, s.xhigh, cx, factor));
    // A zoom that would leave the limits is dropped whole, not clipped. With limits 0 to 100,
    // factor 0.5 around 60 turns 40 to 80 into 20 to 100; a second one would give -20 to 140 and
    // changes nothing. A failure in y below discards x too, as SetScale comes last.
    if (limited && (s.xlow < limits.xlow || s.xhigh > limits.xhigh))
        return;
    s.ybottom = static_cast<float>(ZoomBound(ylog, s.ybottom, cy, factor));
    s.ytop = static_cast<float>(ZoomBound(ylog, s.ytop, cy, factor));
    if (limited && (s.ybottom < limits.ybottom || s.ytop > limits.ytop))
        return;
    SetScale(s, false);
}

void CDiagram::ShiftScale(const SCALE& base, float dx, float dy)
{
    SCALE s = base;
    const float w = base.xhigh - base.xlow;
    // The picture follows the pointer, so a move to the right lowers both bounds. Linear 0 to 100
    // with dx = 0.1 becomes -10 to 90; on a log axis, where both bounds must be positive, 10 to
    // 1000 with dx = 0.5 is divided by 10 and becomes 1 to 100.
    if (xlog) {
        const float f = static_cast<float>(std::pow(base.xhigh / base.xlow, dx));
        s.xlow /= f;
        s.xhigh /= f;
    } else {
        s.xlow -= w * dx;
        s.xhigh -= w * dx;
    }
    // At a limit the view stops there and the opposite bound is set from the old span: with xlow
    // limited to 0, a linear -10 to 90 becomes 0 to 100. The opposite limit cuts a span that
    // doesn't fit.
    if (limited) {
        if (dx > 0 && s.xlow < limits.xlow) {
            s.xlow = limits.xlow;
            s.xhigh = std::min(limits.xlow + w, limits.xhigh);
        } else if (dx <= 0 && s.xhigh > limits.xhigh) {
            s.xhigh = limits.xhigh;
            s.xlow = std::max(limits.xhigh - w, limits.xlow);
        }
    }
    const float h = base.ytop - base.ybottom;
    // The signs are reversed against x because pixels grow downwards: dragging down by a quarter
    // of the height turns -60 to 20 into -40 to 40.
    if (ylog) {
        const float f = static_cast<float>(std::pow(base.ytop / base.ybottom, dy));
        s.ybottom *= f;
        s.ytop *= f;
    } else {
        s.ybottom += h * dy;
        s.ytop += h * dy;
    }
    if (limited) {
        if (dy < 0 && s.ybottom < limits.ybottom) {
            s.ybottom = limits.ybottom;
            s.ytop = std::min(limits.ybottom + h, limits.ytop);
        } else if (dy >= 0 && s.ytop > limits.ytop) {
            s.ytop = limits.ytop;
            s.ybottom = std::max(limits.ytop - h, limits.ybottom);
        }
    }
    SetScale(s, false);
}

void CDiagram::SetCursorAt(QPoint p)
{
    // Grows the lists to at least two entries, so that indices 0 and 1 exist, and keeps further
    // cursors; new ones start at 0.
    xcursors.resize(std::max<std::size_t>(xcursors.size(), 2));
    ycursors.resize(std::max<std::size_t>(ycursors.size(), 2));
    switch (mode) {
    case DM_CURSOR_X1: xcursors[0].value = PixelToX(p.x()); break;
    case DM_CURSOR_X2: xcursors[1].value = PixelToX(p.x()); break;
    case DM_CURSOR_Y2: ycursors[1].value = PixelToY(p.y()); break;
    case DM_CURSOR_Y1: ycursors[0].value = PixelToY(p.y()); break;
    default: break;
    }
    // The picture follows each move, but WhenCursor waits until LeftUp finds this flag.
    cursormoved = true;
    Refresh();
}

void CDiagram::ContextMenu(const QPoint* at, std::uint32_t)
{
    // Without a position the menu opens at the widget's centre, and the zoom entries work around
    // the value there.
    const QPoint p = at ? *at : rect().center();
    // Worked out before the menu opens and captured by value, so the zoom centres on the place
    // clicked, not on where the pointer is when an entry is chosen.
    const float x = PixelToX(p.x()), y = PixelToY(p.y());
    QMenu menu(this);
    std::map<QAction*, std::function<void()>> actions;
    auto add = [&](const QString& text, std::function<void()> fn) { actions[menu.addAction(text)] = std::move(fn); };
    if (zoom) {
        add(tr("Zoom  IN x2.0"), [=, this] { ZoomAt(scale, x, y, 2); Refresh(); });
        add(tr("Zoom OUT x2.0"), [=, this] { ZoomAt(scale, x, y, 0.5f); Refresh(); });
    }
    if (cursors)
        add(tr("Zoom INTO Cursors"), [this] {
            SetScale({xcursors[0].value, xcursors[1].value, ycursors[0].value, ycursors[1].value}, false);
            Refresh();
        });
    add(tr("Zoom DEFAULT"), [this] { SetScale(defscale, false); Refresh(); });
    add(tr("Use as default Scale"), [this] { SetScale(scale, true); Refresh(); });
    if (editgraphs)
        add(tr("Graph Settings"), [this] { EditGraphs(); });
    add(tr("Axes Settings"), [this] { EditAxes(); });
    if (editgraphs)
        add(tr("Clear Graphs"), [this] { RemoveAllGraphs(true); });
    add(tr("Print Graphs"), [this] { Print(0); });
    // Blocks until the menu closes and returns null when it is dismissed; the map has no such key,
    // so nothing runs then.
    QAction* chosen = menu.exec(mapToGlobal(p));
    auto it = actions.find(chosen);
    if (it != actions.end())
        it->second();
}

} // namespace widgets
