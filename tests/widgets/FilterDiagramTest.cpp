/*
 * Checks the diagrams that draw filter and dynamics curves from a few handles. A stage holds the
 * handles, a response graph holds the curve computed from them on a grid, and a summation stage
 * adds the responses up. Tests change stages through setters, by calling OnPointMoved with an
 * edited point, or with real mouse events, then compare the curve and the list of reported
 * changes. Expected levels come from filter theory, such as -3.01 dB at a corner frequency.
 * Reports made during a drag carry the mouse flag, and the final ones carry 0.
 */
#include "DiagramTestSupport.h"

#include "maths/FilterResponse.h"
#include "widgets/IIRDiagram.h"
#include "widgets/LimExpAgcDiagram.h"
#include "widgets/XOverDiagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace widgets {
namespace {

using diagram_test::SendMouse;

// One report from the change callback. The defaulted comparison covers the drag flags too, so a
// report made during a drag does not equal the final one for the same value.
struct Change {
    int id;
    int what;
    std::uint32_t drag;
    bool operator==(const Change&) const = default;
};

// y of the response graph of stage id at the grid point nearest to f.
float ResponseAt(FilterDiagramBase& d, int id, float f)
{
    const CDiagram::GRAPH* r = d.GetResponseGraph(id);
    EXPECT_NE(r, nullptr);
    const CDiagram::VALUE* best = nullptr;
    // Nearest by plain difference, not by ratio, and the first of two equally near points is kept.
    // On a coarse log grid the point found can lie some way off f, so callers allow a tolerance.
    for (const CDiagram::VALUE& v : r->values) {
        if (!best || std::fabs(v.x - f) < std::fabs(best->x - f))
            best = &v;
    }
    // An empty response gives NaN, which fails any EXPECT_NEAR it is passed to.
    return best ? best->y : NAN;
}

// Covers stages, responses and sums alike, since they are all graphs of the diagram.
bool AllFinite(const CDiagram& d)
{
    for (int i = 0; i < d.GraphCount(); ++i) {
        for (const CDiagram::VALUE& v : d.GraphAt(i).values) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y))
                return false;
        }
    }
    return true;
}

int Count(const std::vector<Change>& changes, int what)
{
    return static_cast<int>(std::count_if(changes.begin(), changes.end(), [what](const Change& c) { return c.what == what; }));
}

class IIRDiagramWidget : public ::testing::Test {
protected:
    // The argument is the number of grid points in each response.
    IIRDiagramWidget() : diagram(256)
    {
        diagram.resize(800, 400);
        diagram.SetXLog(true);
        diagram.SetWhenChange([this](int id, int what, std::uint32_t drag) { changes.push_back({id, what, drag}); });
        // The summation stage is there before any band, so the tests can add bands and find them
        // summed. Adding stages records no change, even though the callback is already set.
        sum = diagram.AddFilter(FilterDiagramBase::STAGE_SUMMATION, 1000, 0, 10, Qt::black, Qt::black, true, -1, true);
    }

    int AddBand(int type, float f, float gain, float q)
    {
        return diagram.AddFilter(type, f, gain, q, Qt::red, Qt::darkRed, true, -1, true);
    }

    IIRDiagram diagram;
    int sum = -1;
    std::vector<Change> changes;
};

TEST_F(IIRDiagramWidget, BandResponseAndSum)
{
    const int peak = AddBand(maths::IIR_PEAKEQ, 1000, 6, 1);
    EXPECT_EQ(diagram.FindGraph(peak)->name, QStringLiteral("PEAKEQ"));
    EXPECT_EQ(diagram.FindGraph(sum)->name, QStringLiteral("SUMMATION"));
    EXPECT_NEAR(ResponseAt(diagram, peak, 1000), 6.0f, 0.02f);
    EXPECT_NEAR(ResponseAt(diagram, peak, 10), 0.0f, 0.01f);
    const int hp = AddBand(maths::IIR_HP2O, 100, 0, 1);
    // With no grid point exactly at 100, the level read can differ from the -3.01 dB at the
    // corner.
    EXPECT_NEAR(ResponseAt(diagram, hp, 100), -3.01f, 0.3f); // nearest grid point
    const CDiagram::GRAPH& sumGraph = *diagram.FindGraph(sum);
    const CDiagram::GRAPH& peakResponse = *diagram.GetResponseGraph(peak);
    const CDiagram::GRAPH& hpResponse = *diagram.GetResponseGraph(hp);
    // Responses in decibels add up where filters follow one another. Sum and responses share one
    // grid, so equal indices mean equal frequencies; every 17th point is compared.
    for (std::size_t i = 0; i < sumGraph.values.size(); i += 17)
        EXPECT_NEAR(sumGraph.values[i].y, peakResponse.values[i].y + hpResponse.values[i].y, 1e-4f) << i;

    // The third argument recomputes the response and the fourth sends the notification. Here the
    // curve has to follow without a report.
    diagram.SetGain(peak, -6, true, false);
    EXPECT_NEAR(ResponseAt(diagram, peak, 1000), -6.0f, 0.02f);
    EXPECT_TRUE(changes.empty()); // program calls without notification
}

TEST_F(IIRDiagramWidget, SettersClampAndNotifyOncePerChange)
{
    const int peak = AddBand(maths::IIR_PEAKEQ, 1000, 0, 1);
    diagram.SetFreq(peak, 100000, true, true);
    EXPECT_EQ(diagram.GetFreq(peak), 80000);
    // Clamped to 80000 like the call before, so the stored value does not change and the count of
    // reports stays at one.
    diagram.SetFreq(peak, 120000, true, true);
    EXPECT_EQ(Count(changes, FilterDiagramBase::CHANGE_X), 1);
    diagram.SetGain(peak, -40, false, true);
    EXPECT_EQ(diagram.GetGain(peak), -25);
    // The caller asked for 500 and got 100, so it is told the value that applies. A q that is
    // stored as given, like the 3 below, is not reported back.
    diagram.SetQ(peak, 500, false, true);
    EXPECT_EQ(diagram.GetQ(peak), 100);
    EXPECT_EQ(Count(changes, FilterDiagramBase::CHANGE_Q), 1);
    diagram.SetQ(peak, 3, false, true); // within range: nothing to report
    EXPECT_EQ(Count(changes, FilterDiagramBase::CHANGE_Q), 1);
    diagram.SetFreq(peak, NAN, true, true); // refused
    EXPECT_EQ(diagram.GetFreq(peak), 80000);

    // An unknown id is answered with a marker value for the gain and with 0 for the frequency.
    EXPECT_EQ(diagram.GetGain(12345), BandDiagram::kUnknownGain);
    EXPECT_EQ(diagram.GetFreq(12345), 0);
    const int hp = AddBand(maths::IIR_HP2O, 200, 7, 1);
    EXPECT_EQ(diagram.GetGain(hp), 7); // stored even though the response ignores it
    diagram.SetQ(hp, 500, false, false);
    EXPECT_EQ(diagram.GetQ(hp), 500); // types that ignore Alt keep q unclamped
}

TEST_F(IIRDiagramWidget, AltDragChangesQOnlyForTypesThatHonourIt)
{
    const int peak = AddBand(maths::IIR_PEAKEQ, 1000, 0, 1);
    const int index = diagram.GraphIndex(peak);
    CDiagram::GRAPH& stage = diagram.GraphAt(index);
    // OnPointMoved expects the point already moved and the value from before beside it, so the
    // copy is taken before x is changed.
    const CDiagram::VALUE old = stage.values[0];
    stage.values[0].x = 1100;
    diagram.OnPointMoved(index, stage, stage.values[0], old, K_ALT | K_MOUSELEFT, true);
    // The expected q is half of the frequency divided by the distance moved: 1000 / (2 * 100) = 5.
    // A wider movement gives a lower q. The frequency goes back to 1000, because the movement was
    // used for q.
    EXPECT_FLOAT_EQ(diagram.GetQ(peak), 5);
    EXPECT_EQ(diagram.GetFreq(peak), 1000);
    // The report keeps the mouse flag but not the Alt flag.
    EXPECT_EQ(changes.back(), (Change{peak, FilterDiagramBase::CHANGE_Q, K_MOUSELEFT}));

    const int hp = AddBand(maths::IIR_HP2O, 1000, 0, 1);
    const int hpIndex = diagram.GraphIndex(hp);
    CDiagram::GRAPH& hpStage = diagram.GraphAt(hpIndex);
    const CDiagram::VALUE hpOld = hpStage.values[0];
    hpStage.values[0].x = 1100;
    // The same movement with Alt on a type that ignores it is a plain move: the frequency becomes
    // 1100 and q stays 1.
    diagram.OnPointMoved(hpIndex, hpStage, hpStage.values[0], hpOld, K_ALT | K_MOUSELEFT, true);
    EXPECT_EQ(diagram.GetFreq(hp), 1100);
    EXPECT_EQ(diagram.GetQ(hp), 1);
}

TEST_F(IIRDiagramWidget, MouseDragMovesBandWithLiveUpdate)
{
    diagram.liveupdate = true;
    const int peak = AddBand(maths::IIR_PEAKEQ, 1000, 6, 1);
    int edited = -1;
    diagram.WhenStageEdit = [&](int id) { edited = id; };
    diagram.show();
    const QPoint from(diagram.XToPixel(1000), diagram.YToPixel(6));
    const QPoint to(diagram.XToPixel(3000), diagram.YToPixel(12));
    diagram_test::Drag(diagram, Qt::LeftButton, from, to);
    EXPECT_NEAR(diagram.GetFreq(peak), 3000, 100);
    EXPECT_NEAR(diagram.GetGain(peak), 12, 0.5);
    // At its centre a peak filter reaches its gain, so this shows that the response was computed
    // again for the dragged values.
    EXPECT_NEAR(ResponseAt(diagram, peak, diagram.GetFreq(peak)), diagram.GetGain(peak), 0.1f);
    EXPECT_GE(Count(changes, FilterDiagramBase::CHANGE_X), 1);
    EXPECT_GE(Count(changes, FilterDiagramBase::CHANGE_Y), 1);
    EXPECT_NE(std::find(changes.begin(), changes.end(), Change{peak, FilterDiagramBase::CHANGE_X, K_MOUSELEFT}),
              changes.end());
    EXPECT_EQ(edited, peak);

    // Press on the handle, then hold Alt while moving: q follows the distance.
    const QPoint handle(diagram.XToPixel(diagram.GetFreq(peak)), diagram.YToPixel(diagram.GetGain(peak)));
    const float freq = diagram.GetFreq(peak);
    // The press comes without Alt, which is added only for the move, so the key is looked at while
    // moving and not only at the start.
    SendMouse(diagram, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    SendMouse(diagram, QEvent::MouseMove, QPoint(diagram.XToPixel(freq * 1.25f), handle.y()), Qt::NoButton,
              Qt::LeftButton, Qt::AltModifier);
    SendMouse(diagram, QEvent::MouseButtonRelease, handle, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
    EXPECT_EQ(diagram.GetFreq(peak), freq);
    // A distance of a quarter of the frequency gives 1 / (2 * 0.25) = 2. The tolerance covers the
    // rounding to whole pixels, which weighs more the shorter the distance is.
    EXPECT_NEAR(diagram.GetQ(peak), 2, 0.25);
    // The release ends the q drag, so the next drag starts as an ordinary one.
    EXPECT_EQ(diagram.qdrag, 0);
    diagram_test::SavePicture(diagram, QStringLiteral("iir_drag"));
}

TEST_F(IIRDiagramWidget, DegenerateBandsNeverProduceNanPixels)
{
    const int atZero = diagram.AddStage(maths::IIR_PEAKEQ, Qt::red, Qt::darkRed, 1, -1, true);
    // Written straight into the handle, because this test wants a frequency of 0 without going
    // through the clamping in SetFreq. UpdateStage then has to cope with it.
    diagram.FindGraph(atZero)->values[0].x = 0; // f0 = 0: no response can be evaluated
    diagram.UpdateStage(atZero, 0, true, false);
    const int zeroQ = AddBand(maths::IIR_NOTCH, 1000, -10, 1);
    diagram.SetQ(zeroQ, 0, true, false);
    diagram.UpdateAll(false);
    EXPECT_TRUE(AllFinite(diagram));
    diagram.show();
    const QImage picture = diagram_test::SavePicture(diagram, QStringLiteral("iir_degenerate"));
    EXPECT_FALSE(picture.isNull());
}

TEST_F(IIRDiagramWidget, ThirtyBandPicture)
{
    for (int i = 0; i < 30; ++i) {
        const int type = i % 3 == 0 ? maths::IIR_PEAKEQ : i % 3 == 1 ? maths::IIR_NOTCH : maths::IIR_LOSHELV;
        // The frequencies rise by a quarter from band to band, from 30 to about 19400, with gains
        // from -2 to 2 and hues 12 degrees apart.
        diagram.AddFilter(type, 30 * std::pow(1.25f, static_cast<float>(i)), (i % 5) - 2.0f, 2, HsvToRgb(i * 12.0f, 1, 0.8f),
                          HsvToRgb(i * 12.0f, 0.5f, 1), true, -1, true);
    }
    diagram.show();
    const QImage picture = diagram_test::SavePicture(diagram, QStringLiteral("iir_30_bands"));
    EXPECT_EQ(picture.size(), QSize(800, 400));
    // Each band adds two graphs, its stage and its response. The other two come from the fixture's
    // summation stage.
    EXPECT_EQ(diagram.GraphCount(), 2 + 60);
}

TEST(XOverDiagram, CrossoverResponsesIgnoreGainAndQ)
{
    XOverDiagram d(256);
    const int lp = d.AddFilter(11, 1000, 0, 1, Qt::red, Qt::red, true, -1);
    const int lr = d.AddFilter(17, 1000, 0, 1, Qt::blue, Qt::blue, true, -1);
    EXPECT_EQ(d.FindGraph(lp)->name, QStringLiteral("BWTP12"));
    // At the corner the first filter lets through 1 / sqrt(2) of the amplitude, which is -3.01 dB,
    // and the second one half, which is -6.02 dB.
    EXPECT_NEAR(ResponseAt(d, lp, 1000), -3.01f, 0.15f);
    EXPECT_NEAR(ResponseAt(d, lr, 1000), -6.02f, 0.2f);
    const float before = ResponseAt(d, lp, 3000);
    d.SetGain(lp, 10, true, false);
    d.SetQ(lp, 500, true, false);
    EXPECT_EQ(d.GetGain(lp), 10);
    EXPECT_EQ(d.GetQ(lp), 500);
    // Compared exactly: gain and q are stored and can be read back, but they do not enter the
    // response.
    EXPECT_EQ(ResponseAt(d, lp, 3000), before);

    const int index = d.GraphIndex(lp);
    CDiagram::GRAPH& stage = d.GraphAt(index);
    const CDiagram::VALUE old = stage.values[0];
    stage.values[0].x = 1500;
    d.OnPointMoved(index, stage, stage.values[0], old, K_ALT | K_MOUSELEFT, false);
    EXPECT_EQ(d.GetFreq(lp), 1500); // Alt moves a crossover handle like a plain drag
    EXPECT_EQ(d.AddFilter(27, 1000, 0, 1, Qt::red, Qt::red, true, -1) >= 0, true);
    EXPECT_EQ(d.GetGain(999), BandDiagram::kUnknownGain);
}

// Threshold and ratio as given to AddCurve, then the values expected after clamping and the level
// at the curve's right end.
struct CurveRow {
    int type;
    float threshold, ratio;
    float expectedThreshold, expectedRatio, expectedEndY;
};

TEST(LimExpAgcDiagram, CurvesFollowThresholdAndRatio)
{
    // Above the threshold the slope is (1 - ratio) / (1 + ratio). Ratio 0 gives slope 1 and no
    // limiting, ratio 1 gives a flat line, and ratio 1/3 gives 0.5, so from -20 the end at x = 10
    // lies at -20 + 30 * 0.5 = -5. The later rows show thresholds held to -70 to 10 and ratios to
    // 0 to 1.
    const CurveRow rows[] = {
        {LimExpAgcDiagram::CURVE_DYNEQ, -20, 0, -20, 0, 10},
        {LimExpAgcDiagram::CURVE_DYNEQ, -20, 1, -20, 1, -20},
        {LimExpAgcDiagram::CURVE_DYNEQ, -20, 1.0f / 3, -20, 1.0f / 3, -5},
        {LimExpAgcDiagram::CURVE_DYNEQ, -80, 1, -70, 1, -70},
        {LimExpAgcDiagram::CURVE_DYNEQ, 20, 1, 10, 1, 10},
        {LimExpAgcDiagram::CURVE_DYNEQ, -30, -4, -30, 0, 10},
        {LimExpAgcDiagram::CURVE_RMSLIM, -10, 3, -10, 1, -10},
    };
    for (const CurveRow& r : rows) {
        LimExpAgcDiagram d(256);
        const int id = d.AddCurve(r.type, r.threshold, r.ratio, Qt::red, Qt::darkRed, true, -1);
        const CDiagram::GRAPH& g = *d.FindGraph(id);
        // The three handles are the start, the threshold and the end. The start stays at (-70,
        // -70) and the end at x = 10, so only the height of the end carries the ratio.
        ASSERT_EQ(g.values.size(), 3u);
        EXPECT_EQ(d.GetThreshold(id), r.expectedThreshold) << r.threshold << " " << r.ratio;
        EXPECT_NEAR(d.GetRatio(id), r.expectedRatio, 1e-6f) << r.threshold << " " << r.ratio;
        EXPECT_EQ(g.values[0].x, -70);
        EXPECT_EQ(g.values[0].y, -70);
        EXPECT_NEAR(g.values[2].y, r.expectedEndY, 1e-4f) << r.threshold << " " << r.ratio;
        EXPECT_EQ(g.values[2].x, 10);
        EXPECT_TRUE(g.values[0].flags & VF_FIXED);
        // The end of a CURVE_RMSLIM curve is fixed too, because its ratio is 1 whatever was passed
        // in.
        EXPECT_EQ((g.values[2].flags & VF_FIXED) != 0, r.type == LimExpAgcDiagram::CURVE_RMSLIM);
    }
}

// The ratio arrives from the device whether the curve is on or not; switching the curve on
// again shows the ratio set while it was off or bypassed.
TEST(LimExpAgcDiagram, RatioSetWhileOffIsKeptForSwitchingOn)
{
    LimExpAgcDiagram d(256);
    const int id = d.AddCurve(LimExpAgcDiagram::CURVE_DYNEQ, -20, 0.5f, Qt::red, Qt::darkRed, true, -1);
    d.SetType(id, FilterDiagramBase::STAGE_OFF);
    d.SetRatio(id, 1.0f / 3, true, false);
    // While the stage is off the getter hides the stored ratio. Code that reads it to save or
    // compare sees 0, not the 1/3 that returns with the type.
    EXPECT_EQ(d.GetRatio(id), 0.0f) << "an off curve reads as 0";
    d.SetType(id, LimExpAgcDiagram::CURVE_DYNEQ);
    EXPECT_FLOAT_EQ(d.GetRatio(id), 1.0f / 3);
}

TEST(LimExpAgcDiagram, DraggingTheEndPointSetsTheRatio)
{
    LimExpAgcDiagram d(256);
    std::vector<Change> changes;
    d.SetWhenChange([&](int id, int what, std::uint32_t drag) { changes.push_back({id, what, drag}); });
    const int id = d.AddCurve(LimExpAgcDiagram::CURVE_DYNEQ, -20, 0.5f, Qt::red, Qt::darkRed, true, -1);
    const int index = d.GraphIndex(id);
    // Stands in for the mouse: it moves the end handle and then reports the move with its old
    // value, as a drag would.
    auto dragEndTo = [&](float y) {
        CDiagram::GRAPH& g = d.GraphAt(index);
        const CDiagram::VALUE old = g.values[2];
        g.values[2].y = y;
        d.OnPointMoved(index, g, g.values[2], old, K_MOUSELEFT, true);
    };
    // At x = 10 a height of 10 continues the slope of 1 from the threshold, which is ratio 0. A
    // height of -20 makes the line flat, which is ratio 1.
    dragEndTo(10); // onto the unity line
    EXPECT_NEAR(d.GetRatio(id), 0, 1e-6f);
    dragEndTo(-20); // level with the threshold
    EXPECT_NEAR(d.GetRatio(id), 1, 1e-6f);
    EXPECT_EQ(changes.back(), (Change{id, FilterDiagramBase::CHANGE_Y, K_MOUSELEFT}));
    EXPECT_EQ(d.GetThreshold(999), LimExpAgcDiagram::kUnknownValue);
}

// The final reports (without the drag flag) of one user's action.
std::vector<Change> Finals(const std::vector<Change>& changes)
{
    std::vector<Change> finals;
    for (const Change& c : changes)
        if (c.drag == 0 && c.what != FilterDiagramBase::CHANGE_RESPONSE)
            finals.push_back(c);
    return finals;
}

// Every value a drag changes is reported final once, at the release: the ratio a curve's end
// point sets, and the handles of the other selected bands. A click on a handle reports nothing.
TEST(FilterDiagramRelease, EveryChangeOfADragIsReportedFinalOnce)
{
    std::vector<Change> changes;
    // Both diagrams below record into the same list. Their ids are separate and may be equal, so
    // the list is cleared before the second diagram is used.
    const auto record = [&](int id, int what, std::uint32_t drag) { changes.push_back({id, what, drag}); };
    const auto press = [](CDiagram& d, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SendMouse(d, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        SendMouse(d, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    };

    LimExpAgcDiagram dynamics(256);
    dynamics.resize(400, 400);
    dynamics.rmax = 1; // as a device page gives it
    // The scale reaches 12 while the curve ends at 10, which keeps the end handle off the plot's
    // edge.
    dynamics.SetScale({-70, 12, 12, -70}, true);
    dynamics.show();
    dynamics.SetWhenChange(record);
    const int curve = dynamics.AddCurve(LimExpAgcDiagram::CURVE_DYNEQ, -20, 0.5f, Qt::red, Qt::darkRed, true, -1);
    QPoint end;
    ASSERT_EQ(dynamics.ValueToPoint(dynamics.FindGraph(curve)->values[2], end, false), 0);
    // One pixel beside the handle's centre, so the click is not exactly on the value and must
    // still report nothing.
    end.rx() -= 1;
    press(dynamics, end);
    EXPECT_EQ(changes, std::vector<Change>{}) << "a click";
    diagram_test::Drag(dynamics, Qt::LeftButton, end, end + QPoint(0, 40));
    EXPECT_EQ(Finals(changes), (std::vector<Change>{{curve, FilterDiagramBase::CHANGE_Y, 0}})) << "the ratio";
    // This only says that the ratio lies between 0 and 1. The next line adds that it left its
    // starting value; how far depends on the pixel height of the plot.
    EXPECT_NEAR(dynamics.GetRatio(curve), 0.5f, 0.5f);
    EXPECT_NE(dynamics.GetRatio(curve), 0.5f);

    IIRDiagram eq(256);
    eq.resize(800, 400);
    eq.SetXLog(true);
    eq.show();
    const int low = eq.AddFilter(maths::IIR_PEAKEQ, 200, 3, 1, Qt::red, Qt::darkRed, true, -1, true);
    const int high = eq.AddFilter(maths::IIR_PEAKEQ, 2000, 3, 1, Qt::blue, Qt::darkBlue, true, -1, true);
    eq.SetWhenChange(record);
    const QPoint lowAt(eq.XToPixel(200), eq.YToPixel(3));
    const QPoint highAt(eq.XToPixel(2000), eq.YToPixel(3));
    changes.clear();
    // Shift adds each band to the selection. Only the second is dragged below, and the first has
    // to follow and be reported as well.
    press(eq, lowAt, Qt::ShiftModifier);
    press(eq, highAt, Qt::ShiftModifier);
    ASSERT_EQ(eq.Selection().size(), 2u);
    EXPECT_EQ(changes, std::vector<Change>{}) << "selecting";
    diagram_test::Drag(eq, Qt::LeftButton, highAt, highAt + QPoint(60, -30));
    std::vector<Change> finals = Finals(changes);
    // The order in which the bands are reported is not part of the rule, so the reports are sorted
    // by id and then by kind. The list below is written in that order and needs the lower id first
    // and CHANGE_X before CHANGE_Y.
    std::sort(finals.begin(), finals.end(), [](const Change& a, const Change& b) {
        return std::pair(a.id, a.what) < std::pair(b.id, b.what);
    });
    EXPECT_EQ(finals, (std::vector<Change>{{low, FilterDiagramBase::CHANGE_X, 0},
                                           {low, FilterDiagramBase::CHANGE_Y, 0},
                                           {high, FilterDiagramBase::CHANGE_X, 0},
                                           {high, FilterDiagramBase::CHANGE_Y, 0}}));
    EXPECT_GT(eq.GetFreq(low), 200);
}

TEST(LimExpAgcDiagram, ResponseIsTheCurveOnALinearGrid)
{
    LimExpAgcDiagram d(80);
    // The levels run from -70 to 10 and have no logarithm below 0, so the grid is spaced evenly.
    d.SetLogGrid(false);
    const int id = d.AddCurve(LimExpAgcDiagram::CURVE_DYNEQ, -20, 1.0f / 3, Qt::red, Qt::darkRed, true, -1);
    const CDiagram::GRAPH& r = *d.GetResponseGraph(id);
    ASSERT_EQ(r.values.size(), 80u);
    for (const CDiagram::VALUE& v : r.values) {
        // Up to the threshold the output equals the input; above it the ratio of 1/3 halves the
        // slope. An input of 0 gives -20 + 20 * 0.5 = -10.
        const float expected = v.x <= -20 ? v.x : -20 + (v.x + 20) * 0.5f;
        EXPECT_NEAR(v.y, expected, 1e-3f) << v.x;
    }
    EXPECT_TRUE(AllFinite(d));
    d.resize(400, 300);
    d.SetScale({-70, 10, 10, -70}, true);
    d.show();
    diagram_test::SavePicture(d, QStringLiteral("limexp_curve"));
}

TEST(FilterDiagramBase, GridsSumsAndInterpolation)
{
    FilterDiagramBase d(256);
    d.SetScale({10, 80000, 20, -60}, true);
    const int interp = d.AddStage(FilterDiagramBase::STAGE_LININTERP, Qt::red, Qt::red, 1, -1, true);
    const CDiagram::GRAPH* r = d.GetResponseGraph(interp);
    ASSERT_EQ(r->values.size(), 256u);
    EXPECT_FLOAT_EQ(r->values.front().x, 10);
    // The grid starts on the lower limit but stops short of the upper one.
    EXPECT_LT(r->values.back().x, 80000);
    d.SetScale({100, 1000, 20, -60}, true);
    EXPECT_FLOAT_EQ(d.GetResponseGraph(interp)->values.front().x, 10); // not moved until rebuilt

    CDiagram::GRAPH& stage = *d.FindGraph(interp);
    // With a single handle there is nothing to interpolate between, so its level holds across the
    // whole grid.
    stage.values = {CDiagram::VALUE(300, 4)};
    d.UpdateStage(interp, 0, true, false);
    for (const CDiagram::VALUE& v : d.GetResponseGraph(interp)->values)
        EXPECT_EQ(v.y, 4);

    const int first = d.AddStage(FilterDiagramBase::STAGE_SUMMATION, Qt::black, Qt::black, 0, -1, false);
    const int second = d.AddStage(FilterDiagramBase::STAGE_SUMMATION, Qt::black, Qt::black, 0, -1, false);
    // UpdateSum(0) fills the first summation stage only, although both could take the same
    // response; the second stays at 0.
    d.UpdateSum(0, false);
    EXPECT_EQ(d.FindGraph(first)->values[5].y, 4);
    EXPECT_EQ(d.FindGraph(second)->values[5].y, 0);

    std::vector<Change> changes;
    d.SetWhenChange([&](int id, int what, std::uint32_t drag) { changes.push_back({id, what, drag}); });
    // Setting the type a stage already has is no change and is not reported.
    d.ChangeType(interp, FilterDiagramBase::STAGE_LININTERP, true, true);
    EXPECT_TRUE(changes.empty());
    d.ChangeType(interp, FilterDiagramBase::STAGE_OFF, true, true);
    // The type is reported first; reports that follow from it may come after.
    EXPECT_EQ(changes.front(), (Change{interp, FilterDiagramBase::CHANGE_TYPE, 0}));
    EXPECT_EQ(d.FindGraph(interp)->name, QStringLiteral("off/byp"));

    // A resolution of 0 empties the response graphs but leaves the stages in place, so the type
    // can still be read below.
    d.SetResolution(0);
    for (int i = 0; i < d.GraphCount(); ++i) {
        if (d.GraphAt(i).type == FilterDiagramBase::STAGE_RESPONSE) {
            EXPECT_TRUE(d.GraphAt(i).values.empty());
        }
    }
    // An unknown type is refused and the stage keeps the one it had.
    EXPECT_EQ(d.SetType(interp, 4711), -1);
    EXPECT_EQ(d.GetType(interp), FilterDiagramBase::STAGE_OFF);
}

TEST(FilterDiagramBase, ReductionFollowsTheSum)
{
    FilterDiagramBase d(64);
    d.SetScale({10, 24000, 20, -60}, true);
    const int sum = d.AddStage(FilterDiagramBase::STAGE_SUMMATION, Qt::black, Qt::black, 0, -1, false);
    const int curve = d.AddStage(FilterDiagramBase::STAGE_LININTERP, Qt::red, Qt::red, 0, -1, true);
    // A flat -6 across the whole grid, so the sum is -6 wherever it is defined and the handles
    // below can be checked without interpolation.
    d.FindGraph(curve)->values = {CDiagram::VALUE(10, -6), CDiagram::VALUE(30000, -6)};
    d.UpdateStage(curve, 0, true, false);
    const int holder = d.AddResponseGraph(0, Qt::gray);
    const int reduct = d.AddStage(FilterDiagramBase::STAGE_LINREDUCT, Qt::blue, Qt::blue, holder, -1, true);
    // Eight handles over 20000 stand 2500 apart, so the one at index 3 is at 7500. The first is at
    // 1 instead of 0. On a stage that is not a reduction the call returns -2.
    EXPECT_EQ(d.SetReductionPoints(reduct, 20000, 8), 8);
    EXPECT_EQ(d.SetReductionPoints(sum, 20000, 8), -2);
    d.UpdateReduction(-1, -1);
    const CDiagram::GRAPH& r = *d.FindGraph(reduct);
    ASSERT_EQ(r.values.size(), 8u);
    EXPECT_EQ(r.values[3].x, 7500);
    for (const CDiagram::VALUE& v : r.values) // the first handle, at 1, lies below the sum's grid
        EXPECT_NEAR(v.y, v.x < 10 ? 0 : -6, 1e-4f) << v.x;
    EXPECT_FALSE(d.FindGraph(holder)->show);
}

TEST(FilterDiagramBase, LogGridOverNonPositiveRangeStaysFinite)
{
    FilterDiagramBase d(128);
    // A log grid cannot start at -70, because a negative number has no logarithm. Stage, response
    // and sum must still hold finite values, or the curves could not be placed in the plot.
    d.SetScale({-70, 10, 10, -70}, true);
    d.AddStage(FilterDiagramBase::STAGE_LININTERP, Qt::red, Qt::red, 1, -1, true);
    d.AddStage(FilterDiagramBase::STAGE_SUMMATION, Qt::black, Qt::black, 1, -1, false);
    d.UpdateAll(false);
    EXPECT_TRUE(AllFinite(d));
}

} // namespace
} // namespace widgets
