/*
 * Keeps the stages of a filter diagram and the curves worked out from them. A stage is a graph of
 * handle points whose response field holds the id of a second graph, the response curve on the
 * diagram's grid. CalcResponse fills such a curve, UpdateSum adds the curves together point by
 * point, and NotifyChange tells the registered handlers. Point moves from the graph control arrive
 * through the callbacks set in the constructor. Curves can be parked while the diagram is hidden:
 * they are emptied, and later rebuilt from the stages, grids first and responses after.
 */
#include "widgets/FilterDiagramBase.h"
#include "widgets/DiagramConstants.h"

#include "maths/FilterResponse.h"

#include <QHideEvent>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace widgets {
namespace {

// The response grids of every diagram of the process: the diagrams of all pages share a few
// scales, so a grid is worked out once and copied from here. The latest few are kept.
const std::vector<CDiagram::VALUE>& SharedGrid(float xlow, float xhigh, int points, bool log)
{
    struct Entry {
        float xlow;
        float xhigh;
        int points;
        bool log;
        std::vector<CDiagram::VALUE> values;
    };
    constexpr std::size_t kKept = 4;
    static std::vector<Entry> grids; // GUI thread only, like every diagram
    for (Entry& e : grids) {
        if (e.xlow == xlow && e.xhigh == xhigh && e.points == points && e.log == log)
            return e.values;
    }
    // The grid added first goes, whether or not it was used lately. The returned reference holds
    // only until the next call that adds a grid, so Grid copies the values.
    if (grids.size() == kKept)
        grids.erase(grids.begin());
    Entry entry{xlow, xhigh, points, log, {}};
    for (float x : maths::ResponseGrid(xlow, xhigh, points, log))
        entry.values.emplace_back(x, 0.0f);
    grids.push_back(std::move(entry));
    return grids.back().values;
}

bool IsCurve(const CDiagram::GRAPH& g)
{
    return g.type == FilterDiagramBase::STAGE_RESPONSE || g.type == FilterDiagramBase::STAGE_SUMMATION;
}

const char* BaseStageName(int type)
{
    switch (type) {
    case FilterDiagramBase::STAGE_OFF: return "off/byp";
    case FilterDiagramBase::STAGE_SUMMATION: return "SUMMATION";
    case FilterDiagramBase::STAGE_LINREDUCT: return "LINREDUCT";
    case FilterDiagramBase::STAGE_LININTERP: return "LININTERP";
    default: return nullptr;
    }
}

} // namespace

FilterDiagramBase::FilterDiagramBase(int points_, QWidget* parent)
    : CDiagram(parent), points(std::clamp(points_, 0, kMaxGridPoints))
{
    WhenPointMove = [this](int g, int p, const VALUE& v, std::uint32_t k) { OnPointMove(g, p, v, k); };
    WhenPointRelease = [this](int g, int p, const VALUE& v, std::uint32_t k) { OnPointRelease(g, p, v, k); };
    WhenAux = [this](int g, int p, const VALUE& v, std::uint32_t k) { OnPointAdd(g, p, v, k); };
    // The handlers are copied first, so that one of them may add or clear handlers while the loop
    // runs.
    WhenChange = [this](int id, int what, std::uint32_t drag) {
        const auto handlers = changeHandlers;
        for (const ChangeCallback& handler : handlers)
            handler(id, what, drag);
    };
    dragpoints = true;
}

FilterDiagramBase::~FilterDiagramBase()
{
    changeHandlers.clear();
    WhenStageEdit = nullptr;
    // The graph control outlives this part briefly; its callbacks must not reach back here.
    WhenPointMove = nullptr;
    WhenPointRelease = nullptr;
    WhenAux = nullptr;
}

// An empty callback just removes the handlers. The returned reference is the common dispatcher and
// not the handler passed in, so assigning to it would cut off the registered handlers.
FilterDiagramBase::ChangeCallback& FilterDiagramBase::SetWhenChange(ChangeCallback callback)
{
    changeHandlers.clear();
    return AddWhenChange(std::move(callback));
}

FilterDiagramBase::ChangeCallback& FilterDiagramBase::AddWhenChange(ChangeCallback callback)
{
    if (callback)
        changeHandlers.push_back(std::move(callback));
    return WhenChange;
}

void FilterDiagramBase::NotifyChange(int id, int what, std::uint32_t drag)
{
    // Changes reported during a drag are remembered until the same id and kind are reported with
    // drag 0. OnPointRelease reports those still open as final. Curve changes are not tracked.
    if (what != CHANGE_RESPONSE) {
        const std::pair<int, int> change(id, what);
        const auto reported = std::find(dragChanges_.begin(), dragChanges_.end(), change);
        if (drag && reported == dragChanges_.end())
            dragChanges_.push_back(change);
        else if (!drag && reported != dragChanges_.end())
            dragChanges_.erase(reported);
    }
    if (WhenChange)
        WhenChange(id, what, drag);
}

int FilterDiagramBase::HandlePointWidth(bool pickable) const
{
    return IsEditable() && pickable ? kEditableHandleWidth : 1;
}

// A parked curve has no points.
std::vector<CDiagram::VALUE> FilterDiagramBase::Grid() const
{
    if (curvesParked_)
        return {};
    const SCALE& scale = GetDefaultScale();
    return SharedGrid(scale.xlow, scale.xhigh, points, loggrid);
}

void FilterDiagramBase::SetCurvesOnDemand(bool on)
{
    onDemand_ = on;
    if (on && !isVisible())
        ParkCurves();
    else
        UnparkCurves();
}

void FilterDiagramBase::EnsureCurves() { UnparkCurves(); }

void FilterDiagramBase::ParkCurves()
{
    if (curvesParked_)
        return;
    curvesParked_ = true;
    for (int i = 0; i < GraphCount(); ++i) {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        if (IsCurve(GraphAt(i)))
            std::vector<VALUE>().swap(GraphAt(i).values);
    }
    Invalidate();
}

// The curves from the stages as they are now: the grids again, every stage's response, the sum.
void FilterDiagramBase::UnparkCurves()
{
    if (!curvesParked_)
        return;
    // The flag must fall first: while it is set, Grid returns no points and ComputeResponse skips
    // the work.
    curvesParked_ = false;
    RebuildGrids();
    UpdateAll(false);
}

void FilterDiagramBase::showEvent(QShowEvent* event)
{
    UnparkCurves();
    CDiagram::showEvent(event);
}

void FilterDiagramBase::hideEvent(QHideEvent* event)
{
    CDiagram::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised; the curves
    // then stay.
    if (onDemand_ && !event->spontaneous())
        ParkCurves();
}

void FilterDiagramBase::PrepareGraphs() { UnparkCurves(); }

int FilterDiagramBase::FirstOfType(int type) const
{
    for (int i = 0; i < GraphCount(); ++i) {
        if (GraphAt(i).type == type)
            return i;
    }
    return -1;
}

CDiagram::GRAPH* FilterDiagramBase::ResponseOf(const GRAPH& stage)
{
    if (stage.type == STAGE_RESPONSE)
        return nullptr;
    GRAPH* response = FindGraph(stage.response);
    return response && response->type == STAGE_RESPONSE && response != &stage ? response : nullptr;
}

CDiagram::GRAPH* FilterDiagramBase::GetResponseGraph(int id)
{
    const GRAPH* stage = FindGraph(id);
    return stage ? ResponseOf(*stage) : nullptr;
}

void FilterDiagramBase::ClearResponse(GRAPH& g)
{
    for (VALUE& v : g.values)
        v.y = 0;
}

int FilterDiagramBase::SetStageName(int id, const char* name)
{
    GRAPH* g = FindGraph(id);
    if (!g || g->type == STAGE_RESPONSE)
        return -1;
    if (!name)
        name = BaseStageName(g->type);
    if (!name)
        return -1;
    g->name = QString::fromLatin1(name);
    Invalidate();
    return 0;
}

// Adds the handle graph, then its curve, and only then sets the type, because SetType for a
// summation looks up the response. The stage is found again by id after the second graph is added,
// so nothing relies on g from before.
int FilterDiagramBase::AddStage(int type, QColor colour, QColor responsecolour, int link, int id, bool pickable)
{
    id = AddGraphPoints({}, colour, 0, false, id);
    SetGraphMovable(id, pickable, true, true);
    GRAPH& g = *FindGraph(id);
    g.pointwidth = HandlePointWidth(pickable);
    g.linewidth = 1;
    g.type = type;
    g.response = -1;
    // A reduction gets no curve of its own: link names the graph that serves as its response.
    const int response = type == STAGE_LINREDUCT ? link : AddResponseGraph(id, responsecolour);
    FindGraph(id)->response = response;
    SetType(id, type);
    SetStageName(id, nullptr);
    if (link & 0xFF)
        UpdateStage(id, 0, true, false);
    return id;
}

int FilterDiagramBase::AddResponseGraph(int stageid, QColor colour)
{
    if (stageid >= kFirstStageWithoutResponse)
        return -1;
    const int id = AddGraphPoints(Grid(), colour, kResponseLineWidth, false, -1);
    GRAPH& g = *FindGraph(id);
    g.pointwidth = 0;
    g.pickable = false;
    g.xmovable = g.ymovable = true;
    g.name.clear();
    g.type = STAGE_RESPONSE;
    g.response = -1;
    return id;
}

// Replaces the stage's points with the starting set of the type, carrying over only the first
// point's place: an off stage keeps x and y, the interpolating and reducing ones y alone. An empty
// stage starts from 1000 and 0. A type outside the switch returns -1 and changes nothing.
int FilterDiagramBase::SetType(int id, int type)
{
    GRAPH* g = FindGraph(id);
    if (!g || g->type == STAGE_RESPONSE)
        return -1;
    const float x0 = g->values.empty() ? 1000.0f : g->values.front().x;
    const float y0 = g->values.empty() ? 0.0f : g->values.front().y;
    switch (type) {
    case STAGE_OFF: {
        VALUE handle(x0, y0);
        handle.flags |= VF_LABEL_NAME;
        g->values = {handle};
        break;
    }
    case STAGE_LININTERP:
        g->values.clear();
        for (float x : maths::ResponseGrid(kInterpLow, kInterpHigh, kInterpPoints, loggrid))
            g->values.emplace_back(x, y0);
        break;
    case STAGE_LINREDUCT: {
        const int n = g->values.empty() ? kReductionPoints : static_cast<int>(g->values.size());
        // The formula below would put the first point at 0; it gets 1 instead, as 0 has no place
        // on a logarithmic scale. With four points the others lie at a quarter, a half and three
        // quarters of kReductionSpan, so none reaches the end.
        g->values.assign(1, VALUE(1, y0));
        for (int i = 1; i < n; ++i)
            g->values.emplace_back(i * kReductionSpan / n, y0);
        break;
    }
    case STAGE_SUMMATION:
        g->values = Grid();
        g->pickable = false;
        g->xmovable = g->ymovable = true;
        g->pointwidth = 0;
        g->linewidth = kSumLineWidth;
        if (GRAPH* response = ResponseOf(*g))
            response->linewidth = 0;
        g->type = type;
        Invalidate();
        return static_cast<int>(g->values.size());
    default:
        return -1;
    }
    g->pointwidth = HandlePointWidth(true);
    g->linewidth = 1;
    g->type = type;
    Invalidate();
    return static_cast<int>(g->values.size());
}

void FilterDiagramBase::RemoveStage(int id)
{
    GRAPH* g = FindGraph(id);
    if (!g)
        return;
    if (g->type == STAGE_RESPONSE) {
        RemoveGraph(id, true);
        return;
    }
    // Read before the removal, after which g must not be used.
    const int response = g->response;
    RemoveGraph(id, true);
    if (const GRAPH* r = FindGraph(response); r && r->type == STAGE_RESPONSE)
        RemoveGraph(response, true);
    if (GraphCount() > 0) {
        UpdateSum(0, false);
        Refresh();
    }
}

// Sets each stage to the type it already has, which drops its shape: an interpolating stage whose
// first point is at height 3 becomes flat at 3. Response graphs are refused by SetType and stay.
void FilterDiagramBase::ResetStages(bool refresh)
{
    for (int i = 0; i < GraphCount(); ++i)
        SetType(GraphIdAt(i), GraphAt(i).type);
    if (refresh) {
        UpdateAll(false);
        Refresh();
    }
}

void FilterDiagramBase::UpdateAll(bool notify)
{
    for (int i = 0; i < GraphCount(); ++i) {
        if (!GraphAt(i).values.empty())
            CalcResponse(i, GraphAt(i), 0, true, notify);
    }
    UpdateSum(0, notify);
}

void FilterDiagramBase::SetResolution(int n)
{
    points = std::clamp(n, 0, kMaxGridPoints);
    // New grids carry height 0 throughout, so the responses must be computed again afterwards.
    RebuildGrids();
    UpdateAll(false);
}

// Does nothing for a response graph or an unchanged type. The type change is reported before the
// curves are computed, so a handler that reads the response at that moment gets the old one.
void FilterDiagramBase::ChangeType(int id, int type, bool refresh, bool notify)
{
    const GRAPH* g = FindGraph(id);
    if (!g || g->type == STAGE_RESPONSE || g->type == type)
        return;
    SetType(id, type);
    SetStageName(id, nullptr);
    if (notify)
        NotifyChange(id, CHANGE_TYPE, 0);
    if (refresh) {
        UpdateStage(id, 0, true, notify);
        Refresh();
    }
}

int FilterDiagramBase::GetType(int id) const
{
    const GRAPH* g = FindGraph(id);
    return g ? g->type : -1;
}

// The common frame of the response calculations: add puts a stage's share onto the curve. With
// clear false it adds to the heights already there. Returns the number of curve points, or -1 when
// the stage has no response.
int FilterDiagramBase::ComputeResponse(int index, GRAPH& stage, std::uint32_t keyflags, bool clear, bool notify,
                                       const std::function<void(GRAPH& response)>& add)
{
    GRAPH* response = ResponseOf(stage);
    if (!response)
        return -1;
    // Handlers are still told while parked, and the result is the configured point count, as the
    // curve itself is empty.
    if (curvesParked_) {
        // Nothing to compute: the curve is worked out from the stage when it is wanted.
        Invalidate();
        if (notify)
            NotifyChange(GraphIdAt(index), CHANGE_RESPONSE, keyflags & K_MOUSELEFT);
        return points;
    }
    if (clear)
        ClearResponse(*response);
    add(*response);
    Invalidate();
    if (notify)
        NotifyChange(GraphIdAt(index), CHANGE_RESPONSE, keyflags & K_MOUSELEFT);
    return static_cast<int>(response->values.size());
}

int FilterDiagramBase::CalcResponse(int index, GRAPH& stage, std::uint32_t keyflags, bool clear, bool notify)
{
    switch (stage.type) {
    case STAGE_LINREDUCT:
    case STAGE_LININTERP:
        return ComputeResponse(index, stage, keyflags, clear, notify,
                               [&stage](GRAPH& response) { maths::AddInterpolatedCurve(stage.values, response.values); });
    case STAGE_OFF:
    case STAGE_SUMMATION:
        // These add nothing, so with clear the curve is flat at 0; UpdateSum later fills the
        // summation's.
        return ComputeResponse(index, stage, keyflags, clear, notify, [](GRAPH&) {});
    default:
        return -1;
    }
}

void FilterDiagramBase::UpdateStage(int id, std::uint32_t keyflags, bool clear, bool notify)
{
    const int index = GraphIndex(id);
    if (index >= 0 && !GraphAt(index).values.empty())
        CalcResponse(index, GraphAt(index), 0, clear, notify);
    UpdateSum(keyflags, notify);
}

void FilterDiagramBase::UpdateSum(std::uint32_t keyflags, bool notify)
{
    const int sumIndex = FirstOfType(STAGE_SUMMATION);
    if (sumIndex < 0)
        return;
    GRAPH& sum = GraphAt(sumIndex);
    if (curvesParked_) {
        Invalidate();
        if (notify)
            NotifyChange(GraphIdAt(sumIndex), CHANGE_RESPONSE, keyflags & K_MOUSELEFT);
        return;
    }
    ClearResponse(sum);
    for (int i = 0; i < GraphCount(); ++i) {
        const GRAPH& g = GraphAt(i);
        const GRAPH* response = g.type > 0 ? ResponseOf(g) : nullptr;
        if (!response)
            continue;
        // Points are matched by index and not by x, so the curves must share one grid; heights 3
        // and -1 at the same index give 2. The shorter length limits the loop.
        const std::size_t n = std::min(sum.values.size(), response->values.size());
        for (std::size_t k = 0; k < n; ++k)
            sum.values[k].y += response->values[k].y;
    }
    // The copy is what UpdateReduction reads as the sum curve.
    if (GRAPH* own = FindGraph(sum.response)) {
        const std::size_t n = std::min(sum.values.size(), own->values.size());
        for (std::size_t k = 0; k < n; ++k)
            own->values[k].y = sum.values[k].y;
    }
    Invalidate();
    if (notify)
        NotifyChange(GraphIdAt(sumIndex), CHANGE_RESPONSE, keyflags & K_MOUSELEFT);
}

void FilterDiagramBase::UpdateReduction(int reductid, int sumid)
{
    // The reduction takes its points' heights from the sum curve.
    EnsureCurves();
    const int rIndex = reductid < 0 ? FirstOfType(STAGE_LINREDUCT) : GraphIndex(reductid);
    if (rIndex < 0 || GraphAt(rIndex).type != STAGE_LINREDUCT)
        return;
    GRAPH& r = GraphAt(rIndex);
    GRAPH* g = ResponseOf(r);
    if (!g)
        return;
    const int sIndex = sumid < 0 ? FirstOfType(STAGE_SUMMATION) : GraphIndex(sumid);
    GRAPH* sumResponse = sIndex >= 0 ? ResponseOf(GraphAt(sIndex)) : nullptr;
    if (!sumResponse) {
        g->values.clear();
        ClearResponse(r);
    } else {
        // The reduction's curve serves as scratch space here. It takes the reduction's points, the
        // reduction takes the sum curve, and CalcResponse then writes that curve's heights at the
        // x of each point into the scratch. The result goes back as the reduction's points, and
        // the curve is left holding the sum. The order of these lines must stay.
        g->values = r.values;
        r.values = sumResponse->values;
        CalcResponse(rIndex, r, 0, true, false);
        r.values = g->values;
        g->values = sumResponse->values;
        g->show = false;
    }
    NotifyChange(GraphIdAt(rIndex), CHANGE_RESPONSE, 0);
    Invalidate();
}

// Spreads the points from 1 toward xmax at height 0: 1000 with 4 points gives 1, 250, 500 and 750.
// The product is formed in double, so it neither overflows an int nor is cut to a whole number.
// Returns -1 for an unknown id and -2 for another type.
int FilterDiagramBase::SetReductionPoints(int id, int xmax, int count)
{
    GRAPH* g = FindGraph(id);
    if (!g)
        return -1;
    if (g->type != STAGE_LINREDUCT)
        return -2;
    count = std::clamp(count, 0, kMaxGridPoints);
    g->values.clear();
    for (int i = 0; i < count; ++i)
        g->values.emplace_back(i == 0 ? 1.0f : static_cast<float>(static_cast<double>(i) * xmax / count), 0.0f);
    Invalidate();
    return count;
}

int FilterDiagramBase::BuildGrid(int index)
{
    if (index < 0 || index >= GraphCount())
        return -1;
    if (GraphAt(index).type != STAGE_RESPONSE)
        return -2;
    GraphAt(index).values = Grid();
    Invalidate();
    return static_cast<int>(GraphAt(index).values.size());
}

void FilterDiagramBase::RebuildGrids()
{
    for (int i = 0; i < GraphCount(); ++i)
        BuildGrid(i);
    for (int i = 0; i < GraphCount(); ++i) {
        GRAPH& g = GraphAt(i);
        if (g.type != STAGE_SUMMATION)
            continue;
        // BuildGrid accepts only response graphs, so the summation poses as one for the call.
        g.type = STAGE_RESPONSE;
        BuildGrid(i);
        g.type = STAGE_SUMMATION;
    }
}

void FilterDiagramBase::SetLogGrid(bool on)
{
    // The points of interpolating stages keep the spacing they got in SetType; only the curves
    // follow the new setting here.
    loggrid = on;
    RebuildGrids();
    UpdateAll(false);
}

// moved refers to the stored point, so writing to it changes the graph; old is the value it is
// compared with. Returns -1 if stage is not the graph at index or its type is not handled here.
int FilterDiagramBase::OnPointMoved(int index, GRAPH& stage, VALUE& moved, const VALUE& old,
                                    std::uint32_t keyflags, bool notify)
{
    if (index < 0 || index >= GraphCount() || &GraphAt(index) != &stage)
        return -1;
    const std::uint32_t drag = keyflags & K_MOUSELEFT;
    switch (stage.type) {
    case STAGE_LINREDUCT:
        // Puts x back, so a reduction's point can be dragged in height only.
        moved.x = old.x;
        if (keyflags)
            Invalidate();
        break;
    case STAGE_OFF:
        if (notify) {
            if (moved.x != old.x)
                NotifyChange(GraphIdAt(index), CHANGE_X, drag);
            if (moved.y != old.y)
                NotifyChange(GraphIdAt(index), CHANGE_Y, drag);
        }
        Invalidate();
        break;
    case STAGE_LININTERP:
        break;
    default:
        return -1;
    }
    return static_cast<int>(stage.values.size());
}

void FilterDiagramBase::OnPointMove(int index, int point, const VALUE& v, std::uint32_t keyflags)
{
    if (index < 0 || index >= GraphCount() || point < 0 || point >= static_cast<int>(GraphAt(index).values.size()))
        return;
    GRAPH& stage = GraphAt(index);
    OnPointMoved(index, stage, stage.values[point], v, keyflags, true);
    if (liveupdate) {
        UpdateStage(GraphIdAt(index), keyflags, true, true);
        UpdateSum(keyflags, true);
    }
}

// The released point is reported first, then whatever dragChanges_ still holds. std::exchange
// empties the list before the handlers run, so a change they report lands in a fresh list and not
// in the one being walked.
void FilterDiagramBase::OnPointRelease(int index, int point, const VALUE& v, std::uint32_t keyflags)
{
    if (index < 0 || index >= GraphCount() || point < 0 || point >= static_cast<int>(GraphAt(index).values.size()))
        return;
    GRAPH& stage = GraphAt(index);
    OnPointMoved(index, stage, stage.values[point], v, keyflags, true);
    // What else the drag changed (a ratio, the other selected points) is reported as final too.
    for (const auto& [id, what] : std::exchange(dragChanges_, {}))
        if (WhenChange)
            WhenChange(id, what, 0);
    Refresh();
    if (WhenStageEdit)
        WhenStageEdit(GraphIdAt(index));
}

void FilterDiagramBase::OnPointAdd(int index, int, const VALUE& v, std::uint32_t)
{
    if (index < 0 || index >= GraphCount())
        return;
    GRAPH& stage = GraphAt(index);
    // A reduction keeps its set of points, so nothing is added, though the edit is still reported.
    // Elsewhere the new point goes to the end, whatever its x.
    if (stage.type != STAGE_LINREDUCT) {
        VALUE added = v;
        if (stage.type == STAGE_LININTERP)
            added.flags &= ~static_cast<std::uint32_t>(VF_LINE);
        stage.values.push_back(added);
        Invalidate();
    }
    if (WhenStageEdit)
        WhenStageEdit(GraphIdAt(index));
}

} // namespace widgets
