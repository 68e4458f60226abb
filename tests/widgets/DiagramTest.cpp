/*
 * Drives CDiagram the way a program and a user would and checks what it stores, paints and
 * reports. The first tests build a bare diagram and read back its scale, marks, graphs and labels.
 * The later ones use a fixture with a shown widget of fixed size, whose callbacks record point
 * moves and releases. Input goes in as mouse, key, wheel and focus events at pixels computed from
 * diagram values. Menus and dialogs block their caller, so the answer to one is queued before the
 * action that opens it. Two tests alter the style that diagrams share and put it back at their
 * end.
 */
#include "DiagramTestSupport.h"

#include "widgets/CDiagram.h"
#include "widgets/DiagramDialogs.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace widgets {
namespace {

using diagram_test::Drag;
using diagram_test::SendMouse;

// One recorded callback call. The members stand in the order of the callback's parameters, because
// the fixture fills them by position.
struct PointEvent {
    int graph;
    int point;
    CDiagram::VALUE value;
    std::uint32_t keyflags;
};

// The callbacks write into the two vectors below, so a test reads there what the widget reported.
// gtest builds a new fixture for each test, so the lists start empty.
class CDiagramWidget : public ::testing::Test {
protected:
    CDiagramWidget()
    {
        diagram.resize(400, 300);
        // A scale is given as xlow, xhigh, ytop, ybottom, so y runs from 100 at the top down to 0.
        // Both axes span 100 units, which lets the tests read coordinates as percentages. The
        // second argument also makes this the default scale that "Zoom DEFAULT" returns to.
        diagram.SetScale({0, 100, 100, 0}, true);
        diagram.show();
        diagram.WhenPointMove = [this](int g, int p, const CDiagram::VALUE& v, std::uint32_t k) {
            moves.push_back({g, p, v, k});
        };
        diagram.WhenPointRelease = [this](int g, int p, const CDiagram::VALUE& v, std::uint32_t k) {
            releases.push_back({g, p, v, k});
        };
    }

    // Pixel of a diagram value under the scale in force at the time of the call. After a pan or
    // zoom the same value gives another pixel, so compute positions again rather than keep them.
    QPoint At(float x, float y) const { return {diagram.XToPixel(x), diagram.YToPixel(y)}; }

    // Adds a graph whose points the mouse can pick and move in both directions. The id -1 asks for
    // a free one, and the id in use is returned. Without the SetGraphMovable call a drag leaves
    // the points where they are, which the test of unpickable points relies on.
    int AddPickable(std::vector<CDiagram::VALUE> points)
    {
        const int id = diagram.AddGraphPoints(points, Qt::red, 1, true, -1);
        diagram.SetGraphMovable(id, true, true, true);
        diagram.SetGraphPointWidth(id, 8);
        return id;
    }

    CDiagram diagram;
    std::vector<PointEvent> moves;
    std::vector<PointEvent> releases;
};

TEST(CDiagram, ScaleRules)
{
    CDiagram d;
    // Three refusals: no width in x, no height in y, and a limit that is not a number. Each
    // returns -1 and leaves the starting scale in place, and no marks are built for a scale that
    // was refused.
    EXPECT_EQ(d.SetScale({10, 10, 20, -60}, false), -1);
    EXPECT_EQ(d.SetScale({10, 100, 5, 5}, false), -1);
    EXPECT_EQ(d.SetScale({NAN, 100, 5, 0}, false), -1);
    EXPECT_EQ(d.GetScale(), (CDiagram::SCALE{10, 20000, 20, -60}));
    EXPECT_TRUE(d.GetXMarks().empty());
    // Limits given the wrong way round are accepted and sorted: 100 to 10 becomes 10 to 100, and
    // the larger y becomes the top.
    ASSERT_EQ(d.SetScale({100, 10, -60, 20}, false), 0);
    EXPECT_EQ(d.GetScale(), (CDiagram::SCALE{10, 100, 20, -60}));
    float xl, xh, yb, yt;
    // This overload hands out the bottom before the top, unlike SCALE, which holds ytop before
    // ybottom. Swapping the last two arguments would still compile.
    EXPECT_EQ(d.GetScale(xl, xh, yb, yt), 1);
    EXPECT_EQ(std::vector<float>({xl, xh, yb, yt}), std::vector<float>({10, 100, -60, 20}));
    // The scale was set with false as second argument, so the default scale keeps its starting
    // value.
    EXPECT_EQ(d.GetDefaultScale(), (CDiagram::SCALE{10, 20000, 20, -60}));
    EXPECT_EQ(d.GetXMarks().front().value, 10);
    d.SetXLog(true);
    EXPECT_EQ(d.GetXMarks().size(), 9u); // 10, 20, ..., 90
    // Zero has no logarithm, so a log axis cannot build marks for this range. It keeps the nine it
    // had instead of ending up with none.
    d.SetScale({0, 100, 20, -60}, false);
    EXPECT_EQ(d.GetXMarks().size(), 9u); // a log axis from 0 keeps its marks
}

// Marks are built when first read, from the settings each scale change had: the same as if each
// change had built them at once.
TEST(CDiagram, MarksAreThoseOfTheScaleChanges)
{
    CDiagram d;
    ASSERT_EQ(d.SetScale({0, 100, 20, -60}, false), 0);
    d.xres = 5; // a later resolution waits for the next scale change
    d.SetXLog(true); // from 0: keeps the linear marks of the change before
    // The first read happens only here, after xres and the log setting have changed. Eleven marks,
    // 0 to 100 in steps of 10, show that the marks still come from the settings at the time of
    // SetScale; resolution 5 would have given six.
    const auto x = d.GetXMarks();
    ASSERT_EQ(x.size(), 11u);
    EXPECT_EQ(x[10].value, 100);
    EXPECT_EQ(x[10].label, "100");
    EXPECT_EQ(d.GetYMarks().size(), 9u); // -60, -50, ..., 20

    // Two decades with nine marks each make the 18 expected below; 1000 itself gets none. The log
    // axis is then switched off and on with no read in between, so the two pending changes have to
    // come out as if each had been built.
    d.SetScale({10, 1000, 20, -60}, false); // log: 10, 20, ..., 90, 100, 200, ..., 900
    d.SetXLog(false);
    d.SetXLog(true);
    EXPECT_EQ(d.GetXMarks().size(), 18u);
    // Switching the axis counts as a scale change, so the resolution set earlier takes effect now:
    // 1000 / 5 gives steps of 200 and six marks.
    d.SetXLog(false); // linear at resolution 5: 0, 200, ..., 1000
    EXPECT_EQ(d.GetXMarks().size(), 6u);
}

TEST(CDiagram, GraphIdsNamesAndWidths)
{
    CDiagram d;
    const float values[] = {1, 2, 3};
    // A requested id is used if it is free. The third call asks for 3 again; 3 and 4 are taken, so
    // it gets 5. A negative count and a line width of 11 are refused with -1 and use up no id.
    EXPECT_EQ(d.AddGraph(values, 3, 1, Qt::red, 1, false, 3), 3);
    EXPECT_EQ(d.AddGraph(values, 3, 1, Qt::red, 1, false, 4), 4);
    EXPECT_EQ(d.AddGraph(values, 3, 1, Qt::red, 1, false, 3), 5);
    EXPECT_EQ(d.AddGraph(values, -1, 1, Qt::red, 1, false, -1), -1);
    EXPECT_EQ(d.AddGraph(values, 3, 1, Qt::red, 11, false, -1), -1);
    EXPECT_EQ(d.AddGraphPoints({}, Qt::blue, -10, false, -1), 6); // search starts at the count, 3
    // A graph added through AddGraphPoints is named after its id, while one added through AddGraph
    // starts without a name.
    EXPECT_EQ(d.FindGraph(6)->name, QStringLiteral("6"));
    EXPECT_TRUE(d.FindGraph(3)->name.isEmpty());
    // AddGraph takes only y values and makes x from the position: the third value, 3, becomes the
    // point (2, 3).
    EXPECT_EQ(d.FindGraph(4)->values[2], CDiagram::VALUE(2, 3));
    EXPECT_EQ(d.SetGraphWidth(5, 2, true), 0);
    EXPECT_EQ(d.FindGraph(5)->linewidth, 2);
    EXPECT_EQ(d.FindGraph(5)->pointwidth, 10);
    EXPECT_EQ(d.SetGraphWidth(77, 2, true), -1);
    // RemoveGraph returns the id it removed, or -1 when there is no such graph. Ids of the other
    // graphs stay as they are but their indices move up: 3, 4, 5, 6 becomes 3, 5, 6, so index 1
    // now holds 5.
    EXPECT_EQ(d.RemoveGraph(4, false), 4);
    EXPECT_EQ(d.RemoveGraph(4, false), -1);
    EXPECT_EQ(d.GraphIdAt(1), 5); // removal closes the gap
}

TEST(CDiagram, PointLabels)
{
    CDiagram d;
    CDiagram::VALUE v(1000, -3);
    v.flags |= VF_LABEL_X | VF_LABEL_Y;
    CDiagram::VALUE named(1000, -3);
    named.flags |= VF_LABEL_NAME | VF_LABEL_X;
    CDiagram::VALUE indexed(0.5f, 2);
    indexed.flags |= VF_LABEL_INDEX | VF_LABEL_Y;
    // The flags choose the parts of each label and a comma joins them. The graph gets id 7 and so
    // the name "7", which gives "7,1000" for the second point. The last point shows its index 3 in
    // front of its y value 2. A point without label flags has an empty label.
    const int id = d.AddGraphPoints({v, named, CDiagram::VALUE(1, 1), indexed}, Qt::red, 1, false, 7);
    const CDiagram::GRAPH& g = *d.FindGraph(id);
    EXPECT_EQ(d.PointLabel(g, 0), QStringLiteral("1000,-3"));
    EXPECT_EQ(d.PointLabel(g, 1), QStringLiteral("7,1000"));
    EXPECT_EQ(d.PointLabel(g, 2), QString());
    EXPECT_EQ(d.PointLabel(g, 3), QStringLiteral("3,2"));
}

// The axis labels a diagram shows, by axis: x labels lie under the plot, y labels left of it.
std::vector<QString> ShownLabels(CDiagram& d, bool xAxis)
{
    std::vector<QString> labels;
    // A text inside the plot, such as a point's label, passes neither test and is left out. The
    // order of ShownTexts is kept, so the result can be compared with a list from low to high.
    for (const PlacedText& t : d.ShownTexts()) {
        const bool under = t.box.top() >= d.PlotRect().bottom();
        const bool left = t.box.right() < d.PlotRect().left();
        if (xAxis ? under : left)
            labels.push_back(t.text);
    }
    return labels;
}

// Where the labels fit, every one stands where the usual rule puts it; where they would run
// together, every second (third, ...) one shows, counted from the mark at 0.
TEST(CDiagram, AxisLabelsStandApartAtEverySize)
{
    struct Row {
        QSize size;
        std::vector<QString> x;
        std::vector<QString> y;
    };
    // At 150 by 100 every third label is left. Counting from 0 in steps of three marks gives -30
    // and -60 on one side; on the other the next would be 30, beyond the scale's end at 20.
    const Row rows[] = {
        {{800, 600}, {"-60", "-50", "-40", "-30", "-20", "-10", "0", "10", "20"},
         {"-60", "-50", "-40", "-30", "-20", "-10", "0", "10", "20"}},
        {{150, 100}, {"-60", "-30", "0"}, {"-60", "-30", "0"}},
    };
    for (const Row& row : rows) {
        CDiagram d;
        d.resize(row.size);
        d.SetScale({-60, 20, 20, -60}, true);
        EXPECT_EQ(ShownLabels(d, true), row.x) << row.size.width();
        EXPECT_EQ(ShownLabels(d, false), row.y) << row.size.width();
    }
    // At the large size the labels keep their places: the first x label starts at its mark, the
    // last ends there, the lowest y label sits above its line, the highest below it.
    CDiagram d;
    d.resize(800, 600);
    d.SetScale({-60, 20, 20, -60}, true);
    // The nine x labels come first, at 0 to 8, then the nine y labels from the lowest, at 9 to 17.
    // The indices below depend on that order and on no label being dropped at this size.
    const std::vector<PlacedText> texts = d.ShownTexts();
    const QRect plot = d.PlotRect();
    EXPECT_EQ(texts.front().box.left(), d.XToPixel(-60));
    // QRect::right() and bottom() name the last pixel inside the box, so adding 1 gives the edge
    // that has to meet the mark.
    EXPECT_EQ(texts[8].box.right() + 1, d.XToPixel(20));
    EXPECT_EQ(texts[9].box.bottom() + 1, d.YToPixel(-60));
    EXPECT_EQ(texts[17].box.top(), d.YToPixel(20));
    // One free pixel column remains between the y label and the plot.
    EXPECT_EQ(texts[17].box.right() + 1, plot.left() - 1);
}

// A point's label sits at the top left of its marker; below it where it would leave the plot
// or cover the y title.
TEST(CDiagram, PointLabelMovesBelowItsMarkerAtTheTop)
{
    CDiagram d;
    d.resize(300, 200);
    d.SetScale({0, 100, 100, 0}, true);
    d.yname = "Gain [dB]";
    // The first point has room above it. The second lies on the top edge, where a label above the
    // marker would leave the plot.
    std::vector<CDiagram::VALUE> points{CDiagram::VALUE(50, 50), CDiagram::VALUE(10, 100)};
    for (CDiagram::VALUE& v : points)
        v.flags |= VF_LABEL_NAME;
    const int id = d.AddGraphPoints(points, Qt::red, 0, false, -1);
    d.SetGraphName(id, "Band");
    d.SetGraphPointWidth(id, 12);
    std::vector<PlacedText> labels;
    for (const PlacedText& t : d.ShownTexts())
        if (t.text == "Band")
            labels.push_back(t);
    ASSERT_EQ(labels.size(), 2u);
    // The label's box ends just above the marker: its top is the point's pixel less the point
    // width of 12 and less the text height. The second label starts 12 pixels below its point
    // instead.
    EXPECT_EQ(labels[0].box.topLeft(), QPoint(d.XToPixel(50) - 12, d.YToPixel(50) - 12 - labels[0].box.height()));
    EXPECT_EQ(labels[1].box.top(), d.YToPixel(100) + 12);
    EXPECT_TRUE(d.PlotRect().contains(labels[1].box));
}

TEST_F(CDiagramWidget, ValuesMapToPixelsAndBack)
{
    const QRect plot = diagram.PlotRect();
    EXPECT_EQ(diagram.XToPixel(0), plot.left());
    EXPECT_EQ(diagram.YToPixel(100), plot.top());
    // The plot is narrower than 400 pixels for 100 units, so one pixel covers more than a quarter
    // of a unit. Going to a pixel and back therefore cannot return 50 exactly.
    EXPECT_NEAR(diagram.PixelToX(diagram.XToPixel(50)), 50, 0.5);
    QPoint p;
    // ValueToPoint returns 0 for a value inside the scale, -1 for one outside, 1 when the last
    // argument asks for clipping and the point was moved to the edge, and -2 when the value has no
    // position at all. Clipping does not help a NaN or infinite value.
    EXPECT_EQ(diagram.ValueToPoint({50, 50}, p, false), 0);
    EXPECT_EQ(diagram.ValueToPoint({150, 50}, p, false), -1);
    EXPECT_EQ(diagram.ValueToPoint({150, 50}, p, true), 1);
    EXPECT_EQ(p.x(), diagram.XToPixel(100));
    EXPECT_EQ(diagram.ValueToPoint({NAN, 50}, p, true), -2);
    EXPECT_EQ(diagram.ValueToPoint({50, INFINITY}, p, true), -2);
    diagram.SetScale({10, 10000, 100, 1}, false);
    diagram.SetXLog(true);
    // Three decades share the width, so near 1000 one pixel is worth at least 17 units; the
    // tolerance of 20 allows for that.
    EXPECT_NEAR(diagram.PixelToX(diagram.XToPixel(1000)), 1000, 20);
    // On a log axis equal factors take equal distances, so 100 lies halfway between 10 and 1000.
    EXPECT_EQ(diagram.XToPixel(100), (diagram.XToPixel(10) + diagram.XToPixel(1000)) / 2);
    diagram.SetYLog(true);
    // A y of 0 has no logarithm, so on a log axis it counts as having no position, not as lying
    // outside the scale.
    EXPECT_EQ(diagram.ValueToPoint({100, 0}, p, false), -2);
}

TEST_F(CDiagramWidget, PaintsLinesWithOutsideRunsAndSkipsNonFinitePoints)
{
    // A run of three points above the scale: the segment into the first is drawn, none back.
    std::vector<CDiagram::VALUE> line{{0, 20}, {20, 20}, {30, 150}, {40, 160}, {50, 170}, {60, 20}, {80, 20}};
    const int id = diagram.AddGraphPoints(line, Qt::red, 1, true, -1);
    std::vector<CDiagram::VALUE> broken{{0, 60}, {25, 60}, {50, NAN}, {75, 60}, {100, 60}};
    diagram.AddGraphPoints(broken, Qt::blue, 1, true, -1);
    std::vector<CDiagram::VALUE> markers{{50, 40}, {INFINITY, 40}};
    // Line width 0 leaves only the markers, and the infinite second point must not keep the first
    // from being painted.
    const int m = diagram.AddGraphPoints(markers, Qt::darkGreen, 0, true, -1);
    diagram.SetGraphPointWidth(m, 8);
    const QImage picture = diagram_test::SavePicture(diagram, QStringLiteral("diagram_lines"));

    auto pixel = [&](float x, float y) { return picture.pixelColor(At(x, y)); };
    EXPECT_EQ(pixel(10, 20), QColor(Qt::red));
    // The line goes on between (60, 20) and (80, 20), so a run outside the scale does not end the
    // graph.
    EXPECT_EQ(pixel(70, 20), QColor(Qt::red));
    EXPECT_NE(pixel(58, 40), QColor(Qt::red)); // no segment from the run back to (60, 20)
    EXPECT_EQ(pixel(12, 60), QColor(Qt::blue));
    EXPECT_NE(pixel(40, 60), QColor(Qt::blue)); // the line breaks at the NaN point
    EXPECT_EQ(pixel(90, 60), QColor(Qt::blue));
    EXPECT_EQ(pixel(50, 40), QColor(Qt::darkGreen));
    // Painting leaves out what it cannot show but takes no points from the graph.
    EXPECT_EQ(diagram.FindGraph(id)->values.size(), line.size());
}

TEST_F(CDiagramWidget, DragMovesPickedPointAndReportsRelease)
{
    diagram.dragpoints = true;
    const int id = AddPickable({{20, 20}, {50, 50}});
    Drag(diagram, Qt::LeftButton, At(50, 50), At(70, 30));
    // An assertion that ends the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front().point, 1);
    EXPECT_TRUE(moves.front().keyflags & K_MOUSELEFT);
    const CDiagram::VALUE& moved = diagram.FindGraph(id)->values[1];
    EXPECT_NEAR(moved.x, 70, 1);
    EXPECT_NEAR(moved.y, 30, 1);
    // Compared exactly: the point that was not picked must not pick up even a rounding error.
    EXPECT_EQ(diagram.FindGraph(id)->values[0], CDiagram::VALUE(20, 20));
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_NEAR(releases[0].value.x, 50, 1); // the value where the drag started
    diagram_test::SavePicture(diagram, QStringLiteral("diagram_drag"));
}

TEST_F(CDiagramWidget, DragOfSelectionAndAxisLocks)
{
    diagram.dragpoints = true;
    const int a = AddPickable({{20, 20}});
    const int b = AddPickable({{60, 60}});
    diagram.SetGraphMovable(b, true, false, true); // b only moves in y
    // Shift with a click adds the point to the selection. Press and release are at the same place,
    // because Shift with a movement would pan the diagram.
    SendMouse(diagram, QEvent::MouseButtonPress, At(60, 60), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(diagram, QEvent::MouseButtonRelease, At(60, 60), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    ASSERT_EQ(diagram.Selection().size(), 1u);
    SendMouse(diagram, QEvent::MouseButtonPress, At(20, 20), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(diagram, QEvent::MouseButtonRelease, At(20, 20), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    ASSERT_EQ(diagram.Selection().size(), 2u);
    // Dragging one selected point without Shift moves the whole selection by the same distance,
    // here 10 units each way. Point a goes from (20, 20) to (30, 30), while b follows only in y,
    // from 60 to 70.
    Drag(diagram, Qt::LeftButton, At(20, 20), At(30, 30));
    EXPECT_NEAR(diagram.FindGraph(a)->values[0].x, 30, 1);
    // A far tighter tolerance than for the dragged coordinates: a locked axis must keep its value,
    // not be read back from a pixel.
    EXPECT_NEAR(diagram.FindGraph(b)->values[0].x, 60, 0.001);
    EXPECT_NEAR(diagram.FindGraph(b)->values[0].y, 70, 1);
    // Shift+click on a selected point removes it.
    SendMouse(diagram, QEvent::MouseButtonPress, At(30, 30), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(diagram, QEvent::MouseButtonRelease, At(30, 30), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(diagram.Selection().size(), 1u);
}

TEST_F(CDiagramWidget, FixedReadOnlyAndUnpickablePointsDoNotMove)
{
    diagram.dragpoints = true;
    CDiagram::VALUE fixed(50, 50);
    fixed.flags |= VF_FIXED;
    const int f = AddPickable({fixed});
    // Added without SetGraphMovable, so it cannot be picked.
    const int u = diagram.AddGraphPoints({{20, 20}}, Qt::red, 1, true, -1);
    Drag(diagram, Qt::LeftButton, At(50, 50), At(70, 70));
    Drag(diagram, Qt::LeftButton, At(20, 20), At(30, 30));
    EXPECT_EQ(diagram.FindGraph(f)->values[0], fixed);
    EXPECT_EQ(diagram.FindGraph(u)->values[0], CDiagram::VALUE(20, 20));
    const int p = AddPickable({{80, 80}});
    // Switched off only after the first two drags, so those were stopped by the fixed flag and by
    // the missing pick setting, not by a read-only widget. This third drag is at a point that
    // could otherwise be moved.
    diagram.SetEditable(false);
    Drag(diagram, Qt::LeftButton, At(80, 80), At(90, 90));
    EXPECT_EQ(diagram.FindGraph(p)->values[0], CDiagram::VALUE(80, 80));
    EXPECT_TRUE(moves.empty());
}

TEST_F(CDiagramWidget, WheelDoesNothing)
{
    const CDiagram::SCALE before = diagram.GetScale();
    // An angle delta of 120 is one notch of an ordinary wheel.
    QWheelEvent wheel(QPointF(At(50, 50)), diagram.mapToGlobal(QPointF(At(50, 50))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&diagram, &wheel);
    // An accepted wheel event is not passed on to the parent, so turning the wheel over a diagram
    // does not scroll a page around it.
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_EQ(diagram.GetScale(), before);
}

TEST_F(CDiagramWidget, CtrlArrowKeysPlaceCursorsOnlyWhenEnabled)
{
    std::vector<int> modes;
    // These lambdas refer to locals of the test while the diagram belongs to the fixture and
    // outlives them, so nothing may trigger them after the test body.
    diagram.WhenMode = [&](int m) { modes.push_back(m); };
    int cursorCalls = 0;
    diagram.WhenCursor = [&] { ++cursorCalls; };
    QTest::keyClick(&diagram, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(diagram.GetRequest(), CDiagram::DM_CURSOR_X1);
    QTest::mouseClick(&diagram, Qt::LeftButton, {}, At(40, 50));
    EXPECT_EQ(diagram.XCursors()[0].value, 0); // cursors off: an ordinary click
    diagram.cursors = true;
    QTest::keyClick(&diagram, Qt::Key_Right, Qt::ControlModifier);
    // The cursor ends where the button is released. Drag sends several moves on the way, yet
    // WhenCursor is called once for the whole placement.
    Drag(diagram, Qt::LeftButton, At(30, 50), At(60, 50));
    EXPECT_NEAR(diagram.XCursors()[1].value, 60, 1);
    EXPECT_EQ(cursorCalls, 1);
    QTest::keyClick(&diagram, Qt::Key_Up, Qt::ControlModifier);
    QTest::mouseClick(&diagram, Qt::LeftButton, {}, At(50, 25));
    EXPECT_NEAR(diagram.YCursors()[0].value, 25, 1);
    EXPECT_EQ(diagram.GetRequest(), CDiagram::DM_NONE);
    // Every request is reported and then ended with a 0, also the first one, which came while
    // cursors were off and placed nothing.
    EXPECT_EQ(modes, (std::vector<int>{CDiagram::DM_CURSOR_X1, 0, CDiagram::DM_CURSOR_X2, 0, CDiagram::DM_CURSOR_Y1, 0}));
    diagram_test::SavePicture(diagram, QStringLiteral("diagram_cursors"));
}

TEST_F(CDiagramWidget, ShiftDragPansWithTheMouse)
{
    // Panning is measured against the width of the widget, not of the plot: a quarter of 400
    // pixels shifts the scale by a quarter of its 100 units. Moving right brings lower values into
    // view, hence -25 to 75.
    Drag(diagram, Qt::LeftButton, At(50, 50), At(50, 50) + QPoint(diagram.width() / 4, 0), Qt::ShiftModifier);
    EXPECT_NEAR(diagram.GetScale().xlow, -25, 0.01);
    EXPECT_NEAR(diagram.GetScale().xhigh, 75, 0.01);
    EXPECT_EQ(diagram.GetMode(), CDiagram::DM_NONE);
}

TEST_F(CDiagramWidget, LimitsStopPanAndZoomOut)
{
    diagram.limits = {0, 150, 100, 0};
    diagram.limited = true;
    // A shift of 0.3 would move x to -30 to 70. The limit at 0 pushes the range back as a whole
    // instead of cutting it to 0 to 70.
    diagram.ShiftScale(diagram.GetScale(), 0.3f, 0);
    EXPECT_EQ(diagram.GetScale(), (CDiagram::SCALE{0, 100, 100, 0})); // width kept at the limit
    // A factor below 1 zooms out. Half would double both ranges, beyond the limits, and the scale
    // stays as it was.
    diagram.ZoomAt(diagram.GetScale(), 50, 50, 0.5f);
    EXPECT_EQ(diagram.GetScale(), (CDiagram::SCALE{0, 100, 100, 0}));
    diagram.limited = false;
    // The given point keeps its place and the distances to the edges are halved, even when it lies
    // outside the scale. About y = -20 the top goes from 100 to -20 + 120 / 2 = 40 and the bottom
    // from 0 to -20 + 20 / 2 = -10.
    diagram.ZoomAt(diagram.GetScale(), 50, -20, 2);
    EXPECT_EQ(diagram.GetScale(), (CDiagram::SCALE{25, 75, 40, -10}));
}

TEST_F(CDiagramWidget, CtrlDragZoomsToTheBand)
{
    Drag(diagram, Qt::LeftButton, At(20, 80), At(60, 40), Qt::ControlModifier);
    const CDiagram::SCALE s = diagram.GetScale();
    EXPECT_NEAR(s.xlow, 20, 1);
    EXPECT_NEAR(s.xhigh, 60, 1);
    EXPECT_NEAR(s.ytop, 80, 1);
    EXPECT_NEAR(s.ybottom, 40, 1);
    diagram.minxspan = 1000;
    // The band covers only 10 units in x, so the minimum span decides and the result is 1000 wide.
    // The positions come from the scale the first zoom left.
    Drag(diagram, Qt::LeftButton, At(30, 70), At(40, 50), Qt::ControlModifier);
    EXPECT_FLOAT_EQ(diagram.GetScale().xhigh - diagram.GetScale().xlow, 1000);
}

TEST_F(CDiagramWidget, RightDragSelectsRightClickOpensMenu)
{
    AddPickable({{20, 20}, {30, 30}, {80, 80}});
    QStringList entries;
    // The helper fills the list only if a popup menu is open when its timer fires. The list
    // staying empty is how the test sees that a right drag opens no menu.
    diagram_test::ChooseFromNextMenu(QString(), &entries);
    // The rectangle covers (20, 20) and (30, 30) but not (80, 80).
    Drag(diagram, Qt::RightButton, At(10, 40), At(40, 10));
    EXPECT_EQ(diagram.Selection().size(), 2u);
    EXPECT_TRUE(entries.isEmpty());

    diagram_test::ChooseFromNextMenu(QString(), &entries);
    QTest::mouseClick(&diagram, Qt::RightButton, {}, At(60, 60));
    // The other tests pick entries by their exact text, including the two blanks in "Zoom  IN", so
    // a changed caption has to be changed there too.
    EXPECT_EQ(entries, (QStringList{"Zoom  IN x2.0", "Zoom OUT x2.0", "Zoom DEFAULT", "Use as default Scale",
                                    "Axes Settings", "Print Graphs"}));
    EXPECT_TRUE(diagram.Selection().empty());
}

TEST_F(CDiagramWidget, ContextMenuZoomsAboutThePoint)
{
    diagram_test::ChooseFromNextMenu(QStringLiteral("Zoom  IN x2.0"));
    QTest::mouseClick(&diagram, Qt::RightButton, {}, At(50, 50));
    // The centre comes from the clicked pixel, so the edges may be off by a fraction of a unit.
    // The span does not depend on the pixel and is checked more closely.
    EXPECT_NEAR(diagram.GetScale().xlow, 25, 0.5);
    EXPECT_NEAR(diagram.GetScale().xhigh, 75, 0.5);
    EXPECT_NEAR(diagram.GetScale().ytop - diagram.GetScale().ybottom, 50, 0.01);
    diagram_test::ChooseFromNextMenu(QStringLiteral("Zoom DEFAULT"));
    QTest::mouseClick(&diagram, Qt::RightButton, {}, At(50, 50));
    EXPECT_EQ(diagram.GetScale(), (CDiagram::SCALE{0, 100, 100, 0}));
}

TEST_F(CDiagramWidget, CtrlRightDragZoomsThenOpensTheMenu)
{
    QStringList entries;
    diagram_test::ChooseFromNextMenu(QString(), &entries);
    const QPoint from = At(40, 50);
    // The value under the press stays in place while the span shrinks from 100 to 10: its distance
    // from the left edge falls from 40 to 4, so xlow becomes 36.
    Drag(diagram, Qt::RightButton, from, from + QPoint(diagram.width() / 3, 0), Qt::ControlModifier);
    const CDiagram::SCALE s = diagram.GetScale();
    EXPECT_NEAR(s.xhigh - s.xlow, 10, 0.2); // a third of the width zooms in tenfold
    EXPECT_NEAR(s.xlow, 40 - 4, 0.2);
    EXPECT_FALSE(entries.isEmpty());

    int cursorCalls = 0;
    diagram.WhenCursor = [&] { ++cursorCalls; };
    diagram_test::ChooseFromNextMenu(QStringLiteral("Use as default Scale"));
    QTest::mouseClick(&diagram, Qt::RightButton, {}, At(40, 50));
    EXPECT_EQ(diagram.GetDefaultScale(), s);
    // Making the scale the default also moves the cursors to its edges, with one report for them
    // together. The checks take the first x cursor at the left edge and the second y cursor at the
    // top.
    EXPECT_EQ(diagram.XCursors()[0].value, s.xlow);
    EXPECT_EQ(diagram.YCursors()[1].value, s.ytop);
    EXPECT_EQ(cursorCalls, 1);
}

TEST_F(CDiagramWidget, LosingFocusWhileDraggingReportsRelease)
{
    diagram.dragpoints = true;
    AddPickable({{50, 50}});
    SendMouse(diagram, QEvent::MouseButtonPress, At(50, 50), Qt::LeftButton, Qt::LeftButton);
    SendMouse(diagram, QEvent::MouseMove, At(55, 55), Qt::NoButton, Qt::LeftButton);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&diagram, &focusOut);
    ASSERT_EQ(releases.size(), 1u);
    // The report carries no key flags, although the button is still held when the focus goes.
    EXPECT_EQ(releases[0].keyflags, 0u);
    EXPECT_TRUE(diagram.Selection().empty());
    SendMouse(diagram, QEvent::MouseButtonRelease, At(55, 55), Qt::LeftButton, Qt::NoButton);
}

// A press that moves nothing is no drag; a drag is released once, by the button or by the focus
// leaving during it, with the point's value from before the drag; the focus leaving afterwards
// releases nothing.
TEST_F(CDiagramWidget, OnlyADragIsReleasedAndOnlyOnce)
{
    diagram.dragpoints = true;
    AddPickable({{52, 48}});
    const auto press = [&](QPoint at) { SendMouse(diagram, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); };
    const auto move = [&](QPoint to) { SendMouse(diagram, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton); };
    const auto release = [&](QPoint at) { SendMouse(diagram, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); };
    const auto leave = [&] {
        QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(&diagram, &focusOut);
    };
    struct Case {
        const char* what;
        std::function<void()> user;
        size_t releases;
    };
    // The cases build on each other: the second leaves the point at (60, 40), which is where the
    // third presses. Changing their order would make a press miss.
    const Case cases[] = {
        {"a click", [&] { press(At(50, 50)); release(At(50, 50)); leave(); }, 0},
        {"a drag, then the focus leaves", [&] { press(At(52, 48)); move(At(60, 40)); release(At(60, 40)); leave(); }, 1},
        {"the focus leaves during a drag", [&] { press(At(60, 40)); move(At(52, 48)); leave(); release(At(52, 48)); }, 1},
    };
    for (const Case& c : cases) {
        // Read again for each case, since the case before may have moved the point. The recorded
        // releases are cleared for the same reason, so the count covers one case only.
        const CDiagram::VALUE before = diagram.GraphAt(0).values[0];
        releases.clear();
        c.user();
        ASSERT_EQ(releases.size(), c.releases) << c.what;
        if (c.releases) {
            EXPECT_EQ(releases[0].value, before) << c.what;
        }
    }
}

TEST_F(CDiagramWidget, AxesDialogAppliesScaleAndDefault)
{
    // The style is one object for all diagrams, reached by reference. It is copied here and
    // written back at the end, or later tests would paint with the dialog's colours.
    const DiagramStyle saved = GetDiagramStyle();
    CDiagram other;
    other.resize(200, 100);
    other.SetScale({0, 1, 1, 0}, false);
    const QColor before = other.grab().toImage().pixelColor(150, 50);
    // EditAxes does not return until the dialog closes, so the answer has to be queued first. YMax
    // is left alone, which is why the top stays 100.
    diagram_test::AnswerNextModal<DiagramAxesDialog>([](DiagramAxesDialog& d) {
        d.findChildren<ColourButton*>().front()->SetColour(QColor(10, 20, 30)); // background
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Axes Properties"));
        d.findChild<QLineEdit*>(QStringLiteral("XMin"))->setText(QStringLiteral("10"));
        d.findChild<QLineEdit*>(QStringLiteral("XMax"))->setText(QStringLiteral("20"));
        d.findChild<QLineEdit*>(QStringLiteral("YMin"))->setText(QStringLiteral("-5"));
        d.accept();
    });
    diagram.EditAxes();
    EXPECT_EQ(diagram.GetScale(), (CDiagram::SCALE{10, 20, 100, -5}));
    EXPECT_EQ(diagram.GetDefaultScale(), diagram.GetScale());
    // Makes sure the other diagram did not have the new colour already, as the next check would
    // then show nothing.
    EXPECT_NE(before, QColor(10, 20, 30));
    EXPECT_EQ(other.grab().toImage().pixelColor(150, 50), QColor(10, 20, 30)); // shared colours

    diagram_test::AnswerNextModal<DiagramAxesDialog>([](DiagramAxesDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("XMin"))->setText(QStringLiteral("15"));
        d.findChild<QLineEdit*>(QStringLiteral("XMax"))->setText(QStringLiteral("15")); // degenerate: refused
        d.accept();
    });
    diagram.EditAxes();
    EXPECT_EQ(diagram.GetScale(), (CDiagram::SCALE{10, 20, 100, -5}));

    diagram_test::AnswerNextModal<DiagramAxesDialog>([](DiagramAxesDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("XMax"))->setText(QStringLiteral("50"));
        d.findChild<QCheckBox*>(QStringLiteral("sizedef"))->setChecked(false);
        // Cancelling drops the edits, so xhigh is still 20 and not 50.
        d.reject();
    });
    diagram.EditAxes();
    EXPECT_EQ(diagram.GetScale().xhigh, 20);
    GetDiagramStyle() = saved;
}

TEST_F(CDiagramWidget, GraphSettingsRemoveTickedRows)
{
    for (int i = 0; i < 4; ++i)
        diagram.AddGraphPoints({{10.0f * i, 10}}, Qt::red, 1, false, 10 + i);
    diagram.print = false;
    diagram_test::AnswerNextModal<DiagramGraphsDialog>([](DiagramGraphsDialog& d) {
        EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("print"))->isVisible());
        QTableWidget* table = d.Table();
        // Two neighbouring rows are ticked on purpose. Removing by row number from the front would
        // shift the rest after the first removal and take ids 11 and 13 instead of 11 and 12.
        table->item(1, DiagramGraphsDialog::Remove)->setCheckState(Qt::Checked);
        table->item(2, DiagramGraphsDialog::Remove)->setCheckState(Qt::Checked);
        table->item(0, DiagramGraphsDialog::Name)->setText(QStringLiteral("first"));
        d.accept();
    });
    diagram.EditGraphs();
    ASSERT_EQ(diagram.GraphCount(), 2);
    EXPECT_EQ(diagram.GraphIdAt(0), 10);
    EXPECT_EQ(diagram.GraphIdAt(1), 13);
    EXPECT_EQ(diagram.FindGraph(10)->name, QStringLiteral("first"));
}

TEST_F(CDiagramWidget, PrintsDarkOnLightWhateverTheScreenStyle)
{
    const DiagramStyle saved = GetDiagramStyle();
    diagram.AddGraphPoints({{0, 50}, {100, 50}}, Qt::red, 2, true, -1);
    auto printed = [&](QColor background, QColor text) {
        GetDiagramStyle() = {background, text, Qt::gray};
        QTemporaryDir dir;
        // Declared after the temporary directory and so destroyed before it: the PDF is closed by
        // the time its directory is deleted.
        QPdfWriter pdf(dir.filePath(QStringLiteral("diagram.pdf")));
        diagram.PrintTo(pdf, 380, 800, 4000, 2000);
        // A letter page at 100 dots per inch, with the resolution set below in dots per metre, as
        // QImage expects.
        QImage page(850, 1100, QImage::Format_RGB32);
        page.fill(Qt::white);
        page.setDotsPerMeterX(static_cast<int>(100 / 0.0254));
        page.setDotsPerMeterY(static_cast<int>(100 / 0.0254));
        diagram.PrintTo(page, 380, 800, 4000, 2000);
        // Inside the printed plot, between grid lines: 380 and 800 dots are 63 and 133 pixels.
        const QPoint inside = At(55, 75);
        // The print position is in units of 600 per inch: 4000 by 2000 become 667 by 333 pixels at
        // 100 per inch. The widget pixel is stretched by that size over the widget's own and then
        // moved by the print's corner.
        return page.pixelColor(63 + inside.x() * 667 / diagram.width(), 133 + inside.y() * 333 / diagram.height());
    };
    EXPECT_EQ(printed(Qt::white, Qt::black), QColor(Qt::white));
    EXPECT_EQ(printed(Qt::black, Qt::white), QColor(Qt::white));
    GetDiagramStyle() = saved;
}

} // namespace
} // namespace widgets
