/*
 * Keeps a three-point level curve consistent with one threshold and one ratio. The threshold lives
 * in the handle's x and the ratio in the stage's q. For a curve that is switched on, SetThreshold,
 * SetRatio and point moves meet in OnPointMoved, which clamps both values and rebuilds the
 * remaining coordinates from them. CalcResponse then interpolates between the points to fill the
 * response. Stages of other types are passed on to FilterDiagramBase.
 */
#include "widgets/LimExpAgcDiagram.h"
#include "widgets/DiagramConstants.h"

#include "maths/FilterResponse.h"

#include <algorithm>
#include <cmath>

namespace widgets {
LimExpAgcDiagram::LimExpAgcDiagram(int points, QWidget* parent) : FilterDiagramBase(points, parent)
{
    SetXSteps({1, 3, 6, 10});
    SetYSteps({1, 3, 6, 10});
    SetScale({inmin, inmax, rmax, rmin}, true);
}

int LimExpAgcDiagram::AddCurve(int type, float threshold, float ratio, QColor colour, QColor responsecolour,
                               bool update, int id)
{
    // The id AddStage returns replaces the caller's, and one that names no graph ends the call.
    // Both setters run with update off, so the stage is updated once, after the two values are in
    // place.
    id = AddStage(type, colour, responsecolour, 0, id, true);
    if (GraphIndex(id) < 0)
        return -1;
    SetThreshold(id, threshold, false, false);
    SetRatio(id, ratio, false, false);
    if (update)
        UpdateStage(id, 0, true, false);
    return id;
}

// An unknown id or a response gives kUnknownValue, while a stage that is off or no curve gives 0.
float LimExpAgcDiagram::GetThreshold(int id) const
{
    const GRAPH* g = FindGraph(id);
    if (!g || g->type == STAGE_RESPONSE)
        return kUnknownValue;
    return IsCurveType(g->type) && g->values.size() >= 2 ? g->values[1].x : 0.0f;
}

float LimExpAgcDiagram::GetRatio(int id) const
{
    const GRAPH* g = FindGraph(id);
    if (!g || g->type == STAGE_RESPONSE)
        return kUnknownValue;
    return IsCurveType(g->type) ? g->q : 0.0f;
}

void LimExpAgcDiagram::SetThreshold(int id, float value, bool update, bool notify)
{
    const int index = GraphIndex(id);
    if (index < 0 || !IsCurveType(GraphAt(index).type) || !std::isfinite(value))
        return;
    GRAPH& stage = GraphAt(index);
    if (stage.values.size() >= 2) {
        // Copied before x is written, because OnPointMoved compares the two to decide on CHANGE_X.
        // It also tells the points apart by address, so it must get the element of stage.values
        // itself and not a copy.
        const VALUE old = stage.values[1];
        stage.values[1].x = value;
        OnPointMoved(index, stage, stage.values[1], old, 0, notify);
    }
    if (update) {
        UpdateStage(id, 0, true, notify);
        Refresh();
    }
}

// NaN is refused, but an infinite ratio passes: for a curve that is on, the clamp in OnPointMoved
// brings it to rmin or rmax.
void LimExpAgcDiagram::SetRatio(int id, float value, bool update, bool notify)
{
    const int index = GraphIndex(id);
    if (index < 0 || !IsCurveOrOff(GraphAt(index).type) || std::isnan(value))
        return;
    GRAPH& stage = GraphAt(index);
    // A curve that is off or bypassed keeps its ratio for when it is switched on again.
    stage.q = value;
    if (stage.values.size() >= 3 && IsCurveType(stage.type)) {
        const VALUE old = stage.values[1];
        OnPointMoved(index, stage, stage.values[1], old, 0, notify);
    }
    if (update) {
        UpdateStage(id, 0, true, notify);
        Refresh();
    }
}

int LimExpAgcDiagram::SetStageName(int id, const char* name)
{
    const GRAPH* g = FindGraph(id);
    if (!name && g && IsCurveType(g->type))
        name = g->type == CURVE_DYNEQ ? "DYNEQ" : "RMSLIM";
    return FilterDiagramBase::SetStageName(id, name);
}

int LimExpAgcDiagram::SetType(int id, int type)
{
    const int index = GraphIndex(id);
    if (!IsCurveType(type) || index < 0 || GraphAt(index).type == STAGE_RESPONSE)
        return FilterDiagramBase::SetType(id, type);
    GRAPH& stage = GraphAt(index);
    // A curve or a stage that is off hands its threshold on to the new type; other stages start at
    // 0. RMSLIM takes ratio 1 whatever was held before.
    const bool known = IsCurveOrOff(stage.type);
    const float threshold = known && stage.values.size() >= 2 ? stage.values[1].x : 0.0f;
    const float ratio = type == CURVE_RMSLIM ? 1.0f : known ? stage.q : 0.0f;
    VALUE start(inmin, inmin);
    start.flags = VF_FIXED | VF_LINE;
    VALUE handle(threshold, threshold);
    handle.flags |= VF_LABEL_NAME;
    VALUE end(inmax, threshold);
    if (type == CURVE_RMSLIM)
        end.flags = VF_FIXED | VF_LINE;
    stage.values = {start, handle, end};
    SetThreshold(id, threshold, true, false);
    SetRatio(id, ratio, true, false);
    GRAPH& updated = GraphAt(index);
    updated.linewidth = 0;
    updated.type = type;
    Invalidate();
    return 3;
}

// Only a moved end point gives a new ratio. With the handle at (-30, -30) and the end dragged to
// (0, -40), dx is 30 and dy is -10; turned by a quarter pi, that slope becomes about 0.5 and the
// ratio 2. A level end gives 1. The caller clamps the result.
float LimExpAgcDiagram::RatioCandidate(const GRAPH& stage, const VALUE& moved) const
{
    const VALUE& p1 = stage.values[1];
    const VALUE& p2 = stage.values[2];
    if (&moved == &p2) {
        const float dx = p2.x - p1.x;
        const float m = dx == 0 ? rmax
                                : static_cast<float>(std::tan(std::atan2(static_cast<double>(p2.y - p1.y), dx)
                                                              + kQuarterPiF));
        if (m == 0)
            return rmax;
        return m == rmax ? rmin : 1 / m;
    }
    return stage.type == CURVE_RMSLIM ? 1.0f : stage.q;
}

int LimExpAgcDiagram::OnPointMoved(int index, GRAPH& stage, VALUE& moved, const VALUE& old,
                                   std::uint32_t keyflags, bool notify)
{
    if (!IsCurveOrOff(stage.type))
        return FilterDiagramBase::OnPointMoved(index, stage, moved, old, keyflags, notify);
    if (index < 0 || index >= GraphCount() || &GraphAt(index) != &stage)
        return -1;
    const int id = GraphIdAt(index);
    const std::uint32_t drag = keyflags & K_MOUSELEFT;
    moved.x = std::clamp(moved.x, inmin, inmax);
    // Only the threshold point's x is the threshold: the end point keeps its x at the right edge.
    const bool threshold = stage.values.size() < 3 || &moved == &stage.values[1];
    if (threshold && moved.x != old.x && notify)
        NotifyChange(id, CHANGE_X, drag);
    if (stage.values.size() < 3) {
        Invalidate();
        return static_cast<int>(stage.values.size());
    }
    VALUE& p0 = stage.values[0];
    VALUE& p1 = stage.values[1];
    VALUE& p2 = stage.values[2];
    // The points are put right before RatioCandidate measures from p1 to p2. The handle returns to
    // the unity line: dragged to (-20, -35), it lands on (-20, -20).
    p0.x = p0.y = inmin;
    p2.x = inmax;
    p1.y = p1.x;
    if (stage.type == CURVE_RMSLIM)
        p2.y = moved.y;
    const float dx = p2.x - p1.x;
    const float candidate = RatioCandidate(stage, moved);
    const float q = std::clamp(std::isnan(candidate) ? stage.q : candidate, rmin, rmax);
    if (q != stage.q && notify)
        NotifyChange(id, CHANGE_Y, drag);
    stage.q = q;
    // The end's height comes from the clamped ratio, so a drag beyond a limit stops at that
    // limit's height.
    p2.y = p1.y + dx * maths::LevelCurveSlope(q, rmax);
    Invalidate();
    return static_cast<int>(stage.values.size());
}

int LimExpAgcDiagram::CalcResponse(int index, GRAPH& stage, std::uint32_t keyflags, bool clear, bool notify)
{
    if (!IsCurveType(stage.type))
        return FilterDiagramBase::CalcResponse(index, stage, keyflags, clear, notify);
    return ComputeResponse(index, stage, keyflags, clear, notify,
                           [&stage](GRAPH& response) { maths::AddInterpolatedCurve(stage.values, response.values); });
}

} // namespace widgets
