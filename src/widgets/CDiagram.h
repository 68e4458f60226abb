#pragma once

// The program's own x/y graph control: graphs of points drawn as lines and/or markers over a
// linear or logarithmic scale, axis marks, titles, cursors, zoom, pan, point picking and
// dragging, an axes dialog, a graph settings dialog and printing.
// GUI thread only; the mark lists (and the marks asked for but not built yet) are additionally
// guarded by `lock`.

#include "maths/AxisMarks.h"
#include "maths/DiagramValue.h"
#include "widgets/DiagramTexts.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QPaintDevice;
class QPainter;

namespace widgets {

// The graph control works on the maths layer's points and axis marks.
using maths::AxisMark;
using maths::AxisMarkList;
using maths::DiagramValue;
using maths::DiagramValueFlag;
using maths::DiagramValues;
using enum maths::DiagramValueFlag;

// Colours shared by every diagram of the process; the axes dialog changes them for all.
struct DiagramStyle {
    QColor background;
    QColor text;
    QColor grid;
    unsigned revision = 0; // raised on every change, so that cached pictures are redrawn
};

DiagramStyle& GetDiagramStyle();

QColor HsvToRgb(float hue, float saturation, float value);

// Key flags passed to the point callbacks, independent of the toolkit's own values.
enum DiagramKeyFlag : std::uint32_t {
    K_CTRL = 0x20000,
    K_SHIFT = 0x40000,
    K_ALT = 0x80000,
    K_MOUSERIGHT = 0x400000,
    K_MOUSELEFT = 0x800000,
};

class CDiagram : public QWidget {
    Q_OBJECT

public:
    using VALUE = DiagramValue;
    using MARK = AxisMark;

    struct GRAPH {
        std::vector<VALUE> values;
        QColor pointcolor;
        QColor linecolor;
        int pointwidth = 0;
        int linewidth = 1;
        bool show = true;
        bool pickable = false;
        bool xmovable = true;
        bool ymovable = true;
        QString name;
        int response = -1; // filter diagrams only
        int type = 0;
        float q = 0;
    };

    struct CURSOR {
        float value = 0;
        QString name;
    };

    struct SCALE {
        float xlow = 0;
        float xhigh = 0;
        float ytop = 0;
        float ybottom = 0;
        bool operator==(const SCALE&) const = default;
    };

    enum Mode {
        DM_NONE = 0,
        DM_ZOOMDRAG = 1,
        DM_SCROLL = 2,
        DM_SELECT = 3,
        DM_ZOOMRECT = 4,
        DM_CURSOR_X1 = 6,
        DM_CURSOR_X2 = 7,
        DM_CURSOR_Y2 = 8,
        DM_CURSOR_Y1 = 9,
    };

    using PointCallback = std::function<void(int graph, int point, const VALUE&, std::uint32_t keyflags)>;

    explicit CDiagram(QWidget* parent = nullptr);
    ~CDiagram() override;

    // Graphs.
    int AddGraph(const float* values, int n, float xstep, QColor colour, int width, bool refresh, int id);
    int AddGraphPoints(const std::vector<VALUE>& points, QColor colour, int width, bool refresh, int id);
    int RemoveGraph(int id, bool refresh);
    int RemoveAllGraphs(bool refresh);
    int SetGraphName(int id, const QString& name);
    int SetGraphPointWidth(int id, int width);
    int SetGraphWidth(int id, int width, bool withpoints);
    void SetGraphMovable(int id, bool pickable, bool xmovable, bool ymovable);

    int GraphCount() const { return static_cast<int>(graphs.size()); }
    int GraphIndex(int id) const; // position in the graph list, -1 when absent
    int GraphIdAt(int index) const { return graphs[index].first; }
    GRAPH& GraphAt(int index) { return graphs[index].second; }
    const GRAPH& GraphAt(int index) const { return graphs[index].second; }
    GRAPH* FindGraph(int id);
    const GRAPH* FindGraph(int id) const;

    // Scale and axes.
    int SetScale(const SCALE& s, bool asdefault);
    int GetScale(float& xlow, float& xhigh, float& ybottom, float& ytop) const;
    const SCALE& GetScale() const { return scale; }
    const SCALE& GetDefaultScale() const { return defscale; }
    void SetXLog(bool on);
    void SetYLog(bool on);
    bool IsXLog() const { return xlog; }
    bool IsYLog() const { return ylog; }
    void SetXSteps(std::vector<float> steps);
    void SetYSteps(std::vector<float> steps);
    AxisMarkList GetXMarks() const;
    AxisMarkList GetYMarks() const;
    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }

    // Coordinates (plot rectangle <-> values).
    float PixelToX(float px) const;
    float PixelToY(float py) const;
    int XToPixel(float x) const;
    int YToPixel(float y) const;
    int ValueToPoint(const VALUE& v, QPoint& out, bool clamp) const;
    QRect PlotRect() const { return plot; }

    // Selection and cursors.
    const std::vector<std::pair<int, int>>& Selection() const { return selection; }
    const std::vector<CURSOR>& XCursors() const { return xcursors; }
    const std::vector<CURSOR>& YCursors() const { return ycursors; }
    int GetMode() const { return mode; }
    int GetRequest() const { return request; }

    // Interaction (mouse and keys arrive through the toolkit's events).
    bool PickPoint(const QPoint& at, std::uint32_t keyflags);
    void ZoomAt(const SCALE& base, float x, float y, float factor);
    void ShiftScale(const SCALE& base, float dx, float dy);
    void SetCursorAt(QPoint p);
    virtual void ContextMenu(const QPoint* at, std::uint32_t keyflags);

    // Dialogs and printing.
    void EditAxes();
    void EditGraphs();
    void Print(int);
    void PrintAt(int x, int y, int cx, int cy);
    // Draws the diagram (without cursors) stretched into the rectangle x, y, cx, cy given in
    // dots of 1/600 inch on the device, in print colours: a dark screen style prints dark on
    // light, a light one as it is.
    void PrintTo(QPaintDevice& device, int x, int y, int cx, int cy);
    QString PointLabel(const GRAPH& g, int index) const;
    // The texts the diagram shows at its size, where they are drawn: the axis labels, the titles
    // and the points' labels.
    std::vector<PlacedText> ShownTexts();

    void Invalidate() { valid = false; }
    void Refresh();

    std::function<void(int)> WhenMode;
    // The diagram's name, also its print job's; drawn at the top right unless showTitle is off
    // (a device page captions its diagrams itself).
    QString title;
    bool showTitle = true;
    QString yname;
    QString xname;
    int linesize = 1;
    QRect printrect{380, 800, 4000, 2000};
    PointCallback WhenAux;
    PointCallback WhenPointRelease;
    PointCallback WhenPointMove;
    std::function<void()> WhenCursor;
    bool dragpoints = false;
    bool zoom = true;
    bool cursors = false;
    bool print = true;
    bool editgraphs = false;
    int xres = 10;
    int yres = 10;
    SCALE limits;
    bool limited = false;
    bool minxspanon = true;
    float minxspan = 1e-6f;
    bool minyspanon = true;
    float minyspan = 1e-6f;

protected:
    struct Colours {
        QColor background;
        QColor text;
        QColor grid;
    };

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void hideEvent(QHideEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

    void LeftDown(QPoint p, std::uint32_t keyflags);
    void LeftUp(QPoint p, std::uint32_t keyflags);
    void RightDown(QPoint p, std::uint32_t keyflags);
    void RightUp(QPoint p, std::uint32_t keyflags);
    void MouseMove(QPoint p, std::uint32_t keyflags);
    bool Key(int key, Qt::KeyboardModifiers modifiers);
    void LostFocus();

    // Called before the graphs are painted or printed, for a subclass that works its graphs out
    // only when they are needed.
    virtual void PrepareGraphs() {}
    void CalcPlotRect(int width, int height);
    void PaintAxes(QPainter& painter, const Colours& colours, QSize size);
    void PaintCursors(QPainter& painter, const Colours& colours);
    void PaintGraphs(QPainter& painter, const Colours& colours);
    void RecomputeLogBounds();
    bool IsSelectionEntryValid(const std::pair<int, int>& entry) const;

    std::vector<std::pair<int, int>> selection;
    int hovergraph = -1;
    int grabbed = -1;
    int mode = DM_NONE;
    int request = DM_NONE;
    bool oneshot = false;
    bool valid = false;
    bool editable = true;

private:
    enum class Band { None, Select, Zoom };

    // The marks of one axis as a scale change asks for them; they are built when first read
    // (painted, measured or asked for), so that the many scale changes of a diagram set up
    // while hidden build nothing.
    struct MarkRequest {
        float min = 0;
        float max = 0;
        int resolution = 0;
        std::vector<float> steps;
        bool log = false;
    };
    void RequestXMarks();
    void RequestYMarks();
    void requestMarks(std::optional<MarkRequest>& pending, AxisMarkList& marks, MarkRequest request);
    void ensureMarksLocked() const;

    void Request(int newRequest);
    void TakeOverRequest();
    void EndRequest();
    void RecordPress(QPoint p);
    void StartBand(Band kind, QPoint at);
    bool FinishBand(QPoint at);
    bool SelectPointsIn(const QRect& band);
    void ZoomToBand(const QRect& band);
    void DragPoints(QPoint p, std::uint32_t keyflags);
    void ReleaseDrag(std::uint32_t keyflags);
    void PaintGraph(QPainter& painter, const Colours& colours, int index);
    void DrawMarker(QPainter& painter, const Colours& colours, const GRAPH& g, int gi, int pi, QPoint at);
    void DrawLabels(QPainter& painter, const Colours& colours, int gi);
    std::vector<PlacedText> AxisTextsLocked(const QFontMetrics& metrics, QSize size) const;
    std::vector<PlacedText> TitleTexts(const QFontMetrics& metrics) const;
    std::vector<PlacedText> PointTexts(const QFontMetrics& metrics, int gi) const;
    bool IsInside(const VALUE& v) const;
    bool IsSelected(int graph, int point) const;
    Colours ScreenColours() const;
    Colours PrintColours() const;

    DiagramStyle* style;
    QImage cache;
    unsigned cacheRevision = 0;
    QPoint presspos;
    VALUE pressvalue;
    QRect plot;
    bool xlog = false;
    bool ylog = false;
    SCALE scale{10, 20000, 20, -60};
    SCALE pressscale;
    SCALE defscale{10, 20000, 20, -60};
    float xlogmin = 0, xlogmax = 0, ylogtop = 0, ylogbottom = 0;
    std::vector<std::pair<int, GRAPH>> graphs;
    mutable AxisMarkList xmarks;
    mutable AxisMarkList ymarks;
    mutable std::optional<MarkRequest> pendingXMarks; // guarded by lock, like the lists
    mutable std::optional<MarkRequest> pendingYMarks;
    std::vector<CURSOR> xcursors;
    std::vector<CURSOR> ycursors;
    bool cursormoved = false;
    // The press has moved the grabbed point, which stood at dragStart before: its release
    // reports the drag once, measured from there.
    bool pointDragged = false;
    VALUE dragStart;
    std::vector<float> xsteps{1, 2, 5, 10};
    std::vector<float> ysteps{1, 2, 5, 10};
    mutable std::mutex lock;
    std::atomic<int> pressstate{0};
    bool tracking = false;
    Band band = Band::None;
    QPoint bandStart;
    QPoint bandEnd;
};

} // namespace widgets
