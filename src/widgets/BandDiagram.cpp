/*
 * Keeps each band as one handle plus a q and holds the handle within the frequency and gain
 * limits. The setters write the new value into the stage first and then pass the handle through
 * OnPointMoved, which also serves mouse drags; it clamps the point and sends the change notices.
 * With update set they go on to UpdateStage and Refresh, otherwise the curve waits for a later
 * recompute. CalcResponse hands the stored handle and q to the concrete diagram's AddResponse, and
 * other kinds of stage are left to FilterDiagramBase.
 */
#include "widgets/BandDiagram.h"
#include "widgets/DiagramConstants.h"

#include <algorithm>
#include <cmath>

namespace widgets {
BandDiagram::BandDiagram(int points, QWidget* parent) : FilterDiagramBase(points, parent)
{
    SetYSteps({1, 3, 6, 10});
    // The member initialisers have run by now, so gmax and gmin already hold their defaults.
    SetScale({kBandFMin, kBandFMax, gmax, gmin}, true);
}

// Returns the id AddStage gave the stage, or -1 when no graph with that id is found afterwards. A
// frequency, gain or q that is not finite is skipped and leaves what AddStage set up.
int BandDiagram::AddBand(int type, float freq, float gain, float q, QColor colour, QColor responsecolour,
                         bool update, int id, bool pickable)
{
    id = AddStage(type, colour, responsecolour, 0, id, pickable);
    const int index = GraphIndex(id);
    if (index < 0)
        return -1;
    GRAPH& stage = GraphAt(index);
    if (IsBandType(stage.type) && !stage.values.empty() && std::isfinite(freq)) {
        const VALUE old = stage.values.front();
        stage.values.front().x = freq;
        OnPointMoved(index, stage, stage.values.front(), old, 0, false);
    }
    // Frequency, gain and q are all set without an update, so the curve is recomputed at most
    // once, below.
    SetGain(id, gain, false, false);
    SetQ(id, q, false, false);
    if (update)
        UpdateStage(id, 0, true, false);
    return id;
}

float BandDiagram::GetFreq(int id) const
{
    const GRAPH* g = FindGraph(id);
    return g && IsBandType(g->type) && !g->values.empty() ? g->values.front().x : 0.0f;
}

float BandDiagram::GetGain(int id) const
{
    // An unknown id and a response curve give kUnknownGain, because 0 dB is a valid gain; other
    // stages without a handle give 0.
    const GRAPH* g = FindGraph(id);
    if (!g || g->type == STAGE_RESPONSE)
        return kUnknownGain;
    return IsBandType(g->type) && !g->values.empty() ? g->values.front().y : 0.0f;
}

float BandDiagram::GetQ(int id) const
{
    const GRAPH* g = FindGraph(id);
    return g && IsBandType(g->type) ? g->q : 0.0f;
}

// Shared by SetFreq and SetGain. OnPointMoved gets the stored point itself, so its clamping lands
// in the stage: with gmax at 12, a gain of 20 is kept as 12. The copy in old must be taken before
// the write, since notices depend on the difference.
void BandDiagram::SetHandle(int id, Axis axis, float value, bool update, bool notify)
{
    const int index = GraphIndex(id);
    // Values arrive from the device; a non-finite one would end up in the pixels.
    if (index < 0 || !IsBandType(GraphAt(index).type) || !std::isfinite(value))
        return;
    GRAPH& stage = GraphAt(index);
    if (!stage.values.empty()) {
        const VALUE old = stage.values.front();
        (axis == Axis::Frequency ? stage.values.front().x : stage.values.front().y) = value;
        OnPointMoved(index, stage, stage.values.front(), old, 0, notify);
    }
    if (update) {
        UpdateStage(id, 0, true, notify);
        Refresh();
    }
}

void BandDiagram::SetFreq(int id, float value, bool update, bool notify)
{
    SetHandle(id, Axis::Frequency, value, update, notify);
}

void BandDiagram::SetGain(int id, float value, bool update, bool notify)
{
    SetHandle(id, Axis::Gain, value, update, notify);
}

void BandDiagram::SetQ(int id, float value, bool update, bool notify)
{
    const int index = GraphIndex(id);
    if (index < 0 || !IsBandType(GraphAt(index).type) || !std::isfinite(value))
        return;
    GRAPH& stage = GraphAt(index);
    stage.q = value;
    if (!stage.values.empty()) {
        const VALUE old = stage.values.front();
        // K_ALT leads to DragQ for types that honour it. The point has not moved, so DragQ keeps
        // the q just stored and only clamps it to qmin..qmax.
        OnPointMoved(index, stage, stage.values.front(), old, K_ALT, notify);
    }
    if (update) {
        UpdateStage(id, 0, true, notify);
        Refresh();
    }
}

int BandDiagram::SetStageName(int id, const char* name)
{
    const GRAPH* g = FindGraph(id);
    // A null name stands for the filter type's own name; a given name is passed on as it is.
    if (!name && g && IsFilterType(g->type)) {
        const char* own = FilterName(g->type);
        if (!own)
            return 0; // a type without a name keeps the graph's name
        return FilterDiagramBase::SetStageName(id, own);
    }
    return FilterDiagramBase::SetStageName(id, name);
}

int BandDiagram::SetType(int id, int type)
{
    const int index = GraphIndex(id);
    if (!IsFilterType(type) || index < 0 || GraphAt(index).type == STAGE_RESPONSE)
        return FilterDiagramBase::SetType(id, type);
    GRAPH& stage = GraphAt(index);
    const bool band = IsBandType(stage.type);
    // Frequency and gain carry over from a filter or a switched-off stage; any other type starts
    // with its handle at 0, 0. They are read before the points are replaced by the single handle
    // below.
    const float freq = band && !stage.values.empty() ? stage.values.front().x : 0.0f;
    const float gain = band && !stage.values.empty() ? stage.values.front().y : 0.0f;
    const float q = band ? stage.q : 0.0f;
    VALUE handle(freq, gain);
    handle.flags |= VF_LABEL_NAME;
    stage.values = {handle};
    // No recompute here: the stage still has its old type. Callers that show the new type
    // recompute it (ChangeType with refresh, AddBand with update).
    SetGain(id, gain, false, false);
    SetQ(id, q, false, false);
    GRAPH& updated = GraphAt(index);
    updated.linewidth = 1;
    updated.type = type;
    Invalidate();
    return 1;
}

// Turns the horizontal distance from the handle into q = x0 / (2 * distance): from 1000, a drag to
// 1250 gives 1000 / 500 = 2. The handle stays where it was.
void BandDiagram::DragQ(int index, GRAPH& stage, VALUE& moved, const VALUE& old, std::uint32_t keyflags, bool notify)
{
    // qdrag holds the q from the start of the drag, and 0 means that no drag is running. Notices
    // compare against this start value, and a call without the left button ends the drag.
    if (qdrag == 0)
        qdrag = stage.q;
    const float x0 = old.x;
    const float q = moved.x != x0 ? x0 / (2 * std::fabs(x0 - moved.x)) : stage.q;
    // A tiny distance can overflow the division; a result that is not finite becomes qmax.
    stage.q = std::clamp(std::isfinite(q) ? q : qmax, qmin, qmax);
    if (stage.q != qdrag && notify)
        NotifyChange(GraphIdAt(index), CHANGE_Q, keyflags & K_MOUSELEFT);
    if (!(keyflags & K_MOUSELEFT))
        qdrag = 0;
    // The distance that belongs to the clamped q limits the dragged point: with x0 = 1000 and q
    // held at 0.5, reach is 1000, so a drag to 3000 stops at 2000. Taking min and max keeps the
    // bounds in order for a negative x0, as std::clamp requires.
    const float reach = x0 / (2 * stage.q);
    moved.x = std::clamp(moved.x, std::min(x0 - reach, x0 + reach), std::max(x0 - reach, x0 + reach));
    moved.y = old.y;
    // A second point, if the stage has one, records the dragged position before the handle goes
    // back to x0.
    if (stage.values.size() > 1)
        stage.values[1] = VALUE(moved.x, moved.y);
    moved.x = x0;
}

int BandDiagram::OnPointMoved(int index, GRAPH& stage, VALUE& moved, const VALUE& old, std::uint32_t keyflags,
                              bool notify)
{
    if (!IsBandType(stage.type))
        return FilterDiagramBase::OnPointMoved(index, stage, moved, old, keyflags, notify);
    // The index and the stage must name the same graph, or the notices would carry another stage's
    // id.
    if (index < 0 || index >= GraphCount() || &GraphAt(index) != &stage)
        return -1;
    const std::uint32_t drag = keyflags & K_MOUSELEFT;
    if ((keyflags & K_ALT) && HonoursAlt(stage.type)) {
        DragQ(index, stage, moved, old, keyflags, notify);
    } else {
        moved.x = std::clamp(moved.x, fmin, fmax);
        // Compared after clamping, so pushing a handle further against its limit sends no notice.
        if (moved.x != old.x && notify)
            NotifyChange(GraphIdAt(index), CHANGE_X, drag);
        moved.y = std::clamp(moved.y, gmin, gmax);
        if (moved.y != old.y && notify)
            NotifyChange(GraphIdAt(index), CHANGE_Y, drag);
    }
    Invalidate();
    return static_cast<int>(stage.values.size());
}

int BandDiagram::CalcResponse(int index, GRAPH& stage, std::uint32_t keyflags, bool clear, bool notify)
{
    // A switched-off stage is not a filter type, so it takes the base class's path too.
    if (!IsFilterType(stage.type))
        return FilterDiagramBase::CalcResponse(index, stage, keyflags, clear, notify);
    return ComputeResponse(index, stage, keyflags, clear, notify, [this, &stage](GRAPH& response) {
        if (stage.values.empty())
            return;
        // A response that cannot be evaluated (f0 or q not positive) adds nothing.
        const VALUE& handle = stage.values.front();
        AddResponse(stage.type, handle.x, handle.y, stage.q, response.values);
    });
}

} // namespace widgets
