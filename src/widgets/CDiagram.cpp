/*
 * Draws graphs over a scaled grid with axis marks, cursors and labels, and converts between values
 * and pixels. A change to graphs or scale clears valid; the next paint then lays out the plot
 * rectangle and draws all into a cached image, which later paints simply copy. Axis marks are
 * built lazily: the setters leave a request, and the first reader builds the list under the lock.
 * Graphs are addressed from outside by id but held in a list by position, and selection and
 * drawing use the position. The conversions rely on the bounds being ordered and distinct, which
 * SetScale ensures.
 */
#include "widgets/CDiagram.h"
#include "widgets/DiagramConstants.h"
#include "widgets/DiagramTexts.h"

#include "maths/HsvColor.h"
#include "maths/DiagramPixel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHideEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace widgets {
namespace {

// Zero, negative and NaN input all take the logarithm of kLogFloor, so the result stays usable for
// a scale that starts at 0.
float LogBound(float v) { return static_cast<float>(std::log10(v > 0 ? v : kLogFloor)); }

// alpha256 runs from 0, all from, to 256, all to. From 255 to 0 with 100, the step of -99.6 is
// rounded down to -100 and gives 155.
QColor Blend(const QColor& from, const QColor& to, int alpha256)
{
    auto mix = [alpha256](int a, int b) { return a + ((b - a) * alpha256 >> 8); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

QColor Complement(const QColor& c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); }

bool IsFinite(const DiagramValue& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Seven significant digits hide the noise of a float widened to double, so 0.1f reads 0.1.
QString FloatText(float v) { return QString::number(v, 'g', 7); }

} // namespace

// Built on the first call, which needs the application's palette, and then shared by the diagrams.
// A change to the style shows only once its revision changes too, because paintEvent compares that
// number with the one its cache was drawn with.
DiagramStyle& GetDiagramStyle()
{
    static DiagramStyle style = [] {
        const QPalette palette = QApplication::palette();
        const QColor paper = palette.color(QPalette::Base);
        const QColor text = palette.color(QPalette::Text);
        return DiagramStyle{paper, text, Blend(paper, text, 100), 0};
    }();
    return style;
}

QColor HsvToRgb(float hue, float saturation, float value)
{
    const maths::Rgb rgb = maths::HsvToRgbValues(hue, saturation, value);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

CDiagram::CDiagram(QWidget* parent) : QWidget(parent), style(&GetDiagramStyle())
{
    // The cursors start at 0 and get real places when SetScale is called with asdefault.
    xcursors = {{0, QStringLiteral("X1")}, {0, QStringLiteral("X2")}};
    ycursors = {{0, QStringLiteral("Y1")}, {0, QStringLiteral("Y2")}};
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    CalcPlotRect(width(), height());
}

CDiagram::~CDiagram() = default;

// ---- Graphs ---------------------------------------------------------------------------------

int CDiagram::GraphIndex(int id) const
{
    // Gives the position in the list for an id, or -1; positions after a removed graph move down
    // by one, ids do not.
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        if (graphs[i].first == id)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer holds only until a graph is added or removed, as that may move the list's elements.
CDiagram::GRAPH* CDiagram::FindGraph(int id)
{
    const int index = GraphIndex(id);
    return index < 0 ? nullptr : &graphs[index].second;
}

const CDiagram::GRAPH* CDiagram::FindGraph(int id) const
{
    const int index = GraphIndex(id);
    return index < 0 ? nullptr : &graphs[index].second;
}

// Spaces the values evenly from x 0: with xstep 0.5 the third value lies at x 1. An empty graph is
// allowed, and null values only with n 0.
int CDiagram::AddGraph(const float* values, int n, float xstep, QColor colour, int width, bool refresh, int id)
{
    if (n < 0 || (n > 0 && !values))
        return -1;
    std::vector<VALUE> points;
    points.reserve(n);
    for (int i = 0; i < n; ++i)
        points.emplace_back(i * xstep, values[i]);
    const int newId = AddGraphPoints(points, colour, width, refresh, id);
    // AddGraphPoints has named the graph after its id; graphs made from plain values carry no
    // name. Refresh only schedules a paint, so the name is gone before anything is drawn.
    if (GRAPH* g = FindGraph(newId))
        g->name.clear();
    return newId;
}

// The id asked for is only a wish, and callers must go on with the one returned. A negative id
// starts at the number of graphs: with ids 0 and 2 left, it tries 2, finds it taken and returns 3.
int CDiagram::AddGraphPoints(const std::vector<VALUE>& points, QColor colour, int width, bool refresh, int id)
{
    if (width < -kMaxGraphWidth || width > kMaxGraphWidth)
        return -1;
    if (id < 0)
        id = GraphCount();
    while (GraphIndex(id) >= 0)
        ++id;
    GRAPH g;
    g.values = points;
    g.pointcolor = g.linecolor = colour;
    g.linewidth = width;
    g.pointwidth = 0;
    g.name = QString::number(id);
    graphs.emplace_back(id, std::move(g));
    // Without refresh the graph still appears at the next paint, whatever causes it, so several
    // graphs can be added for one redraw.
    valid = false;
    if (refresh)
        Refresh();
    return id;
}

int CDiagram::RemoveGraph(int id, bool refresh)
{
    const int index = GraphIndex(id);
    if (index < 0)
        return -1;
    graphs.erase(graphs.begin() + index);
    // Selection entries are positions; after a removal they may name other points.
    selection.clear();
    // These are reset along with the selection, so that neither stays on a graph that has gone.
    grabbed = hovergraph = -1;
    valid = false;
    if (refresh)
        Refresh();
    return id;
}

int CDiagram::RemoveAllGraphs(bool refresh)
{
    graphs.clear();
    selection.clear();
    grabbed = hovergraph = -1;
    valid = false;
    if (refresh)
        Refresh();
    return 0;
}

// Returns the id on success, where the width setters return 0; -1 means no such graph in all of
// them.
int CDiagram::SetGraphName(int id, const QString& name)
{
    GRAPH* g = FindGraph(id);
    if (!g)
        return -1;
    g->name = name;
    valid = false;
    return id;
}

// Like the name and line width setters, this drops the cached picture but asks for no paint; call
// Refresh to show the change at once.
int CDiagram::SetGraphPointWidth(int id, int width)
{
    GRAPH* g = FindGraph(id);
    if (!g)
        return -1;
    g->pointwidth = width;
    valid = false;
    return 0;
}

int CDiagram::SetGraphWidth(int id, int width, bool withpoints)
{
    GRAPH* g = FindGraph(id);
    if (!g)
        return -1;
    g->linewidth = width;
    // The markers become 8 wider than the line, so a line of 2 gets markers of 10.
    if (withpoints)
        g->pointwidth = width + 8;
    valid = false;
    return 0;
}

// An unknown id is ignored. The flags do not enter PaintGraph, so the cached picture stays valid.
void CDiagram::SetGraphMovable(int id, bool pickable, bool xmovable, bool ymovable)
{
    if (GRAPH* g = FindGraph(id)) {
        g->pickable = pickable;
        g->xmovable = xmovable;
        g->ymovable = ymovable;
    }
}

// ---- Scale ----------------------------------------------------------------------------------

void CDiagram::RecomputeLogBounds()
{
    // Both axes are done whether or not they are logarithmic, so the bounds fit the scale when
    // either one is switched.
    xlogmin = LogBound(scale.xlow);
    xlogmax = LogBound(scale.xhigh);
    ylogtop = LogBound(scale.ytop);
    ylogbottom = LogBound(scale.ybottom);
}

void CDiagram::RequestXMarks()
{
    // The request copies the scale, steps and log flag of this moment, so it must be made after
    // they are set.
    requestMarks(pendingXMarks, xmarks, {scale.xlow, scale.xhigh, xres, xsteps, xlog});
}

void CDiagram::RequestYMarks()
{
    requestMarks(pendingYMarks, ymarks, {scale.ybottom, scale.ytop, yres, ysteps, ylog});
}

// A request that keeps the list (see maths::BuildMarks) keeps the list of the request before,
// which is built first.
void CDiagram::requestMarks(std::optional<MarkRequest>& pending, AxisMarkList& marks, MarkRequest request)
{
    // The lock covers the request and its list together. A request not yet built is otherwise just
    // replaced, so several scale changes in a row cost one build.
    std::lock_guard guard(lock);
    if (pending && maths::KeepsMarks(request.min, request.max, request.log))
        maths::BuildMarks(pending->min, pending->max, pending->resolution, pending->steps, pending->log, marks);
    pending = std::move(request);
}

void CDiagram::ensureMarksLocked() const
{
    // The caller must hold the lock. Each pending request is built once and then cleared, so
    // further calls do nothing until the next request.
    for (auto [pending, marks] : {std::pair{&pendingXMarks, &xmarks}, std::pair{&pendingYMarks, &ymarks}}) {
        if (*pending) {
            const MarkRequest& r = **pending;
            maths::BuildMarks(r.min, r.max, r.resolution, r.steps, r.log, *marks);
            pending->reset();
        }
    }
}

// Takes over a scale whose bounds may come in either order; a refused one leaves everything as it
// was. With asdefault it also becomes the default scale and moves the first two cursors of each
// axis to its edges.
int CDiagram::SetScale(const SCALE& s, bool asdefault)
{
    // Equal bounds would make the conversions divide by zero.
    if (s.xlow == s.xhigh || s.ytop == s.ybottom)
        return -1;
    if (!std::isfinite(s.xlow) || !std::isfinite(s.xhigh) || !std::isfinite(s.ytop) || !std::isfinite(s.ybottom))
        return -1;
    scale = s;
    // From here on low is below high, which IsInside and the clamping in ValueToPoint depend on.
    // Bounds of 10 and 0 become 0 and 10.
    if (scale.xlow > scale.xhigh)
        std::swap(scale.xlow, scale.xhigh);
    if (scale.ybottom > scale.ytop)
        std::swap(scale.ybottom, scale.ytop);
    if (asdefault) {
        defscale = scale;
        // Makes sure the two cursors written below exist, while further ones are kept.
        xcursors.resize(std::max<std::size_t>(xcursors.size(), 2));
        ycursors.resize(std::max<std::size_t>(ycursors.size(), 2));
        xcursors[0].value = scale.xlow;
        xcursors[1].value = scale.xhigh;
        ycursors[0].value = scale.ybottom;
        ycursors[1].value = scale.ytop;
        // The callback sees the new scale and cursor values, but the log bounds and marks are
        // renewed only after it returns.
        if (WhenCursor)
            WhenCursor();
    }
    valid = false;
    RecomputeLogBounds();
    RequestXMarks();
    RequestYMarks();
    update();
    return 0;
}

int CDiagram::GetScale(float& xlow, float& xhigh, float& ybottom, float& ytop) const
{
    xlow = scale.xlow;
    xhigh = scale.xhigh;
    ybottom = scale.ybottom;
    ytop = scale.ytop;
    return 1;
}

// The flag is set before the marks are requested, because the request carries it.
void CDiagram::SetXLog(bool on)
{
    xlog = on;
    if (on)
        RecomputeLogBounds();
    RequestXMarks();
    Refresh();
}

void CDiagram::SetYLog(bool on)
{
    ylog = on;
    if (on)
        RecomputeLogBounds();
    RequestYMarks();
    Refresh();
}

void CDiagram::SetXSteps(std::vector<float> steps)
{
    xsteps = std::move(steps);
    // Setting the same scale again requests marks with the new steps and repaints, and false
    // leaves the cursors and default scale alone.
    SetScale(scale, false);
}

void CDiagram::SetYSteps(std::vector<float> steps)
{
    ysteps = std::move(steps);
    SetScale(scale, false);
}

// Builds a pending request first and returns a copy, so the caller can use the list after the lock
// is released.
AxisMarkList CDiagram::GetXMarks() const
{
    std::lock_guard guard(lock);
    ensureMarksLocked();
    return xmarks;
}

AxisMarkList CDiagram::GetYMarks() const
{
    std::lock_guard guard(lock);
    ensureMarksLocked();
    return ymarks;
}

// update alone would show the cached picture again; clearing valid makes the paint draw it anew.
void CDiagram::Refresh()
{
    valid = false;
    update();
}

// ---- Coordinates ----------------------------------------------------------------------------

float CDiagram::PixelToX(float px) const
{
    // The share of the plot's width is applied to the exponents on a log axis: halfway between 1
    // and 1000 lies 10 to the power 1.5, about 31.6. The plot must have a width.
    const float w = static_cast<float>(plot.right() - plot.left());
    const float t = (px - plot.left()) / w;
    if (xlog)
        return static_cast<float>(std::pow(10.0, xlogmin + (xlogmax - xlogmin) * t));
    return scale.xlow + (scale.xhigh - scale.xlow) * t;
}

float CDiagram::PixelToY(float py) const
{
    // Pixels grow downwards, so the share counts from the top value: on a scale from 0 to 10, a
    // quarter of the way down is 7.5.
    const float h = static_cast<float>(plot.bottom() - plot.top());
    const float t = (py - plot.top()) / h;
    if (ylog)
        return static_cast<float>(std::pow(10.0, ylogtop + (ylogbottom - ylogtop) * t));
    return scale.ytop + (scale.ybottom - scale.ytop) * t;
}

// The reverse of PixelToX. Values beyond the scale are not held at the plot's edge but land
// outside it. On a log axis from 1 to 1000, the value 10 lies a third of the way across.
int CDiagram::XToPixel(float x) const
{
    const float w = static_cast<float>(plot.right() - plot.left());
    if (xlog)
        return maths::ClampToPixel(plot.left() + (LogBound(x) - xlogmin) / (xlogmax - xlogmin) * w);
    return maths::ClampToPixel(plot.left() + (x - scale.xlow) / (scale.xhigh - scale.xlow) * w);
}

int CDiagram::YToPixel(float y) const
{
    const float h = static_cast<float>(plot.bottom() - plot.top());
    if (ylog)
        return maths::ClampToPixel(plot.top() + (LogBound(y) - ylogtop) / (ylogbottom - ylogtop) * h);
    return maths::ClampToPixel(plot.top() + (y - scale.ytop) / (scale.ybottom - scale.ytop) * h);
}

// Returns 0 for a point inside the scale, 1 for one moved to its edge and -1 for one outside
// without clamp, where out still gets the outside pixel. At -2 the point cannot be mapped and out
// is left unchanged.
int CDiagram::ValueToPoint(const VALUE& v, QPoint& out, bool clamp) const
{
    if (plot.right() <= plot.left() || plot.bottom() <= plot.top() || !IsFinite(v))
        return -2;
    if ((!xlog && scale.xhigh == scale.xlow) || (!ylog && scale.ytop == scale.ybottom))
        return -2;
    if (ylog && (xlogmax == xlogmin || v.y <= 0))
        return -2;
    float x = v.x, y = v.y;
    int result = 0;
    if (!IsInside(v)) {
        if (clamp) {
            // On a scale from 0 to 10, an x of 12 becomes 10 and the result is 1.
            x = std::clamp(x, scale.xlow, scale.xhigh);
            y = std::clamp(y, scale.ybottom, scale.ytop);
            result = 1;
        } else {
            result = -1;
        }
    }
    out = QPoint(XToPixel(x), YToPixel(y));
    return result;
}

// The edges belong to the scale. A NaN fails the comparisons and so counts as outside.
bool CDiagram::IsInside(const VALUE& v) const
{
    return scale.xlow <= v.x && v.x <= scale.xhigh && scale.ybottom <= v.y && v.y <= scale.ytop;
}

// ---- Painting -------------------------------------------------------------------------------

void CDiagram::CalcPlotRect(int width, int height)
{
    // Leaves room at the left for the y labels and at the bottom for one line of text. With 400 by
    // 300 pixels, a label 30 wide and a text height of 15, the plot runs from 32 to 399 across and
    // from 0 to 285 down.
    const QFontMetrics metrics(font());
    int tw = 0;
    int th = metrics.height();
    {
        std::lock_guard guard(lock);
        ensureMarksLocked();
        const MARK* widest = nullptr;
        for (const MARK& m : ymarks) {
            // Labels are compared by number of characters, the last of equal ones winning, and
            // only that label is measured in pixels.
            if (!widest || m.label.size() >= widest->label.size())
                widest = &m;
        }
        if (widest)
            tw = metrics.horizontalAdvance(QString::fromStdString(widest->label));
    }
    int left = tw + 2;
    if (left < 0) {
        left = 0;
        th = 0;
    }
    plot = QRect(QPoint(left, 0), QPoint(width - 1, height - th));
}

CDiagram::Colours CDiagram::ScreenColours() const { return {style->background, style->text, style->grid}; }

CDiagram::Colours CDiagram::PrintColours() const
{
    // Paper is light: a dark screen style is complemented, a light one printed as it is.
    if (style->background.lightness() >= 128)
        return ScreenColours();
    return {Complement(style->background), Complement(style->text), Complement(style->grid)};
}

void CDiagram::paintEvent(QPaintEvent*)
{
    PrepareGraphs();
    // The picture is drawn again after a change, at a new size, or when the shared style has a new
    // revision.
    if (!valid || cache.size() != size() || cacheRevision != style->revision) {
        cacheRevision = style->revision;
        cache = QImage(size(), QImage::Format_RGB32);
        CalcPlotRect(width(), height());
        QPainter painter(&cache);
        painter.setFont(font());
        const Colours colours = ScreenColours();
        // The axes come first because they fill the background; cursors lie above the grid and
        // graphs above both.
        PaintAxes(painter, colours, size());
        if (cursors)
            PaintCursors(painter, colours);
        PaintGraphs(painter, colours);
        valid = true;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, cache);
    // The band goes onto the widget and not into the cache, so dragging it needs no new picture.
    if (tracking) {
        painter.setPen(QPen(style->text, 2, Qt::DotLine));
        painter.drawRect(QRect(bandStart, bandEnd).normalized());
    }
}

void CDiagram::PaintAxes(QPainter& painter, const Colours& colours, QSize size)
{
    // Held to the end of the method, since the mark lists are read in the loops and again by
    // AxisTextsLocked.
    std::lock_guard guard(lock);
    ensureMarksLocked();
    painter.fillRect(QRect(QPoint(0, 0), size), colours.background);
    painter.setPen(QPen(colours.grid, linesize));
    painter.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom());
    painter.drawLine(plot.right(), plot.top(), plot.right(), plot.bottom());
    painter.drawLine(plot.left(), plot.top(), plot.right(), plot.top());
    painter.drawLine(plot.left(), plot.bottom(), plot.right(), plot.bottom());
    for (const MARK& m : xmarks) {
        const int px = XToPixel(m.value);
        painter.drawLine(px, plot.bottom(), px, plot.top());
    }
    for (const MARK& m : ymarks) {
        const int py = YToPixel(m.value);
        painter.drawLine(plot.left(), py, plot.right(), py);
    }
    painter.setPen(colours.text);
    const QFontMetrics metrics(painter.font());
    // drawText at a point takes the baseline, so the ascent is added to the box's top.
    for (const PlacedText& text : AxisTextsLocked(metrics, size))
        painter.drawText(QPoint(text.box.left(), text.box.top() + metrics.ascent()), text.text);
}

// Needs the lock held and the marks built. Each mark goes to the placing code as value, pixel and
// text; the result lists the x labels, then the y labels, then the titles.
std::vector<PlacedText> CDiagram::AxisTextsLocked(const QFontMetrics& metrics, QSize size) const
{
    const auto labels = [](const AxisMarkList& marks, auto toPixel) {
        std::vector<AxisLabel> out;
        for (const MARK& m : marks)
            out.push_back({m.value, toPixel(m.value), QString::fromStdString(m.label)});
        return out;
    };
    const DiagramTexts place(metrics, plot, QRect(QPoint(0, 0), size));
    std::vector<PlacedText> texts = place.XLabels(labels(xmarks, [this](float x) { return XToPixel(x); }));
    for (PlacedText& t : place.YLabels(labels(ymarks, [this](float y) { return YToPixel(y); })))
        texts.push_back(std::move(t));
    for (PlacedText& t : TitleTexts(metrics))
        texts.push_back(std::move(t));
    return texts;
}

std::vector<PlacedText> CDiagram::TitleTexts(const QFontMetrics& metrics) const
{
    return DiagramTexts(metrics, plot, rect()).Titles(yname, xname, showTitle ? title : QString());
}

std::vector<PlacedText> CDiagram::ShownTexts()
{
    // Lays out the plot as a paint would, so the texts match the picture. It takes the lock itself
    // and therefore runs before the guard below.
    CalcPlotRect(width(), height());
    const QFontMetrics metrics(font());
    std::vector<PlacedText> texts;
    {
        std::lock_guard guard(lock);
        ensureMarksLocked();
        texts = AxisTextsLocked(metrics, size());
    }
    for (int i = 0; i < GraphCount(); ++i)
        if (GraphAt(i).show)
            for (PlacedText& t : PointTexts(metrics, i))
                texts.push_back(std::move(t));
    return texts;
}

void CDiagram::PaintCursors(QPainter& painter, const Colours& colours)
{
    const QFontMetrics metrics(painter.font());
    const int ascent = metrics.ascent();
    for (const CURSOR& c : xcursors) {
        const int px = XToPixel(c.value);
        painter.setPen(QPen(colours.text, 2 * linesize));
        painter.drawLine(px, plot.bottom(), px, plot.top());
        // The name is centred under its line, just below the plot.
        painter.drawText(QPoint(px - metrics.horizontalAdvance(c.name) / 2, plot.bottom() + ascent), c.name);
    }
    for (const CURSOR& c : ycursors) {
        const int py = YToPixel(c.value);
        painter.setPen(QPen(colours.text, 2 * linesize));
        painter.drawLine(plot.left(), py, plot.right(), py);
        // The name ends one pixel left of the plot and is centred on its line's height.
        painter.drawText(QPoint(plot.left() - metrics.horizontalAdvance(c.name) - 1,
                                py - metrics.height() / 2 + ascent),
                         c.name);
    }
}

void CDiagram::PaintGraphs(QPainter& painter, const Colours& colours)
{
    // Later graphs are painted over earlier ones.
    for (int i = 0; i < GraphCount(); ++i) {
        if (GraphAt(i).show)
            PaintGraph(painter, colours, i);
    }
}

bool CDiagram::IsSelected(int graph, int point) const
{
    return std::find(selection.begin(), selection.end(), std::make_pair(graph, point)) != selection.end();
}

void CDiagram::DrawMarker(QPainter& painter, const Colours& colours, const GRAPH& g, int gi, int pi, QPoint at)
{
    const int w = g.pointwidth;
    painter.fillRect(QRect(at.x() - w / 2, at.y() - w / 2, w, w), g.pointcolor);
    // While the diagram has the focus, a selected point shows a hole of half the marker's size: a
    // marker of 10 gets one of 5 in the background colour.
    if (hasFocus() && IsSelected(gi, pi)) {
        const int h = w / 2;
        painter.fillRect(QRect(at.x() - h / 2, at.y() - h / 2, h, h), colours.background);
    }
}

// The points whose labels a graph shows, by its drawing style: with markers only every point
// inside the scale, with lines only the first point, with both every point that can be mapped.
std::vector<PlacedText> CDiagram::PointTexts(const QFontMetrics& metrics, int gi) const
{
    const GRAPH& g = GraphAt(gi);
    const bool lines = g.linewidth >= 1;
    const bool points = g.pointwidth >= 1;
    std::vector<PlacedText> texts;
    if (!lines && !points)
        return texts;
    // Fetched once and handed over with each label, as the titles are the same for all points.
    const std::vector<PlacedText> titles = TitleTexts(metrics);
    const DiagramTexts place(metrics, plot, rect());
    // A graph of lines alone looks at its first point at most, and an empty graph at none.
    const int n = lines && !points ? std::min<int>(1, static_cast<int>(g.values.size()))
                                   : static_cast<int>(g.values.size());
    for (int i = 0; i < n; ++i) {
        const VALUE& v = g.values[i];
        if (lines ? !IsFinite(v) : !IsInside(v))
            continue;
        const QString label = PointLabel(g, i);
        if (!label.isEmpty())
            texts.push_back(place.PointLabel(label, QPoint(XToPixel(v.x), YToPixel(v.y)), g.pointwidth, titles));
    }
    return texts;
}

// A line or marker width below 1 switches that part off, which gives three styles: markers alone,
// lines alone, or both. With neither, the labels are left out as well.
void CDiagram::PaintGraph(QPainter& painter, const Colours& colours, int gi)
{
    const GRAPH& g = GraphAt(gi);
    const bool lines = g.linewidth >= 1;
    const bool points = g.pointwidth >= 1;
    if (!lines && !points)
        return;
    const int n = static_cast<int>(g.values.size());
    auto map = [this](const VALUE& v) { return QPoint(XToPixel(v.x), YToPixel(v.y)); };

    if (!lines) {
        for (int i = 0; i < n; ++i) {
            const VALUE& v = g.values[i];
            if (!IsInside(v))
                continue;
            if (v.flags & VF_POINT)
                DrawMarker(painter, colours, g, gi, i, map(v));
        }
        DrawLabels(painter, colours, gi);
        return;
    }

    painter.setPen(QPen(g.linecolor, g.linewidth));
    QPolygon run;
    auto flush = [&] {
        // A run of one point has no line to draw and is just dropped.
        if (run.size() > 1)
            painter.drawPolyline(run);
        run.clear();
    };

    if (!points) {
        int outsideRun = 2; // no previous point yet: the first finite point starts a line
        for (int i = 0; i < n; ++i) {
            const VALUE& v = g.values[i];
            if (!IsFinite(v)) { // never mapped: breaks the line
                flush();
                outsideRun = 2;
                continue;
            }
            const QPoint p = map(v);
            // The first point opens the line wherever it lies and counts as inside for the one
            // after it.
            if (i == 0) {
                run.append(p);
                outsideRun = 0;
                continue;
            }
            const bool inside = IsInside(v);
            // outsideRun is 0 after an inside point and counts the outside ones since. For points
            // in, out, out, in, the line goes on to the first outside point, the second is
            // skipped, and the last starts a new line. For in, out, in, all three are joined.
            const bool joined = (v.flags & VF_LINE) && (inside ? outsideRun < 2 : outsideRun == 0);
            if (!inside && outsideRun >= 1) {
                ++outsideRun;
                continue;
            }
            // An unjoined point ends the line so far and begins the next one.
            if (!joined)
                flush();
            run.append(p);
            outsideRun = inside ? 0 : 1;
        }
        flush();
        DrawLabels(painter, colours, gi);
        return;
    }

    for (int i = 0; i < n; ++i) {
        const VALUE& v = g.values[i];
        if (!IsFinite(v)) {
            flush();
            continue;
        }
        const QPoint p = map(v);
        // A point without VF_LINE is not joined to the one before but still starts the next piece.
        // Unlike in the style of lines alone, points outside the scale stay in the line.
        if (!(v.flags & VF_LINE))
            flush();
        run.append(p);
    }
    flush();
    // A second pass, so that the markers lie on top of the whole line.
    for (int i = 0; i < n; ++i) {
        const VALUE& v = g.values[i];
        if (!IsFinite(v))
            continue;
        if (IsInside(v))
            DrawMarker(painter, colours, g, gi, i, map(v));
    }
    DrawLabels(painter, colours, gi);
}

// Called last for a graph, which keeps its labels above its lines and markers. The pen must be set
// anew, as PaintGraph leaves it in the line's colour.
void CDiagram::DrawLabels(QPainter& painter, const Colours& colours, int gi)
{
    const QFontMetrics metrics(painter.font());
    painter.setPen(colours.text);
    for (const PlacedText& text : PointTexts(metrics, gi))
        painter.drawText(QPoint(text.box.left(), text.box.top() + metrics.ascent()), text.text);
}

// Joins the parts the point's flags ask for in a fixed order: name A and x 0.5 give "A,0.5".
// Without such flags the text is empty and PointTexts leaves it out.
QString CDiagram::PointLabel(const GRAPH& g, int index) const
{
    const VALUE& v = g.values[index];
    QStringList parts;
    if (v.flags & VF_LABEL_NAME)
        parts << g.name;
    if (v.flags & VF_LABEL_INDEX)
        parts << QString::number(index);
    if (v.flags & VF_LABEL_X)
        parts << FloatText(v.x);
    if (v.flags & VF_LABEL_Y)
        parts << FloatText(v.y);
    return parts.join(QLatin1Char(','));
}

void CDiagram::resizeEvent(QResizeEvent*)
{
    valid = false;
    // Done at once and not left to the paint, so pixel conversions made before it already fit the
    // new size.
    CalcPlotRect(width(), height());
}

// A hidden diagram keeps no picture: the next paint draws it anew. A window only minimised
// (a spontaneous hide) keeps it.
void CDiagram::hideEvent(QHideEvent* event)
{
    if (event->spontaneous())
        return;
    cache = QImage();
    valid = false;
}

} // namespace widgets
