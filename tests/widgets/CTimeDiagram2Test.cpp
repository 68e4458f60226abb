/*
 * Checks a scrolling curve diagram and a variant of it that plots over the full height. Values go
 * in through AddValue and are either stored at once or, in the sampled time mode, picked up by a
 * timer tick. The history holds the newest value first, together with its height in pixels above
 * the base line. The tests read that history directly or grab the widget and probe pixels, with
 * the plot starting 2 pixels inside the widget. The curve count must be set before curves are
 * configured or fed.
 */
#include "widgets/CTimeDiagram2.h"
#include "widgets/CUIPMeter.h"

#include "ControlSnapshot.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Anti-aliased lines of width 1 cover two pixel columns at half strength.
bool IsBlue(const QColor& c)
{
    // Blue at half strength on white is about (128, 128, 255) and passes; white itself fails on
    // its red of 255.
    return c.blue() > 200 && c.red() < 180;
}

// A diagram of `width` x 104 pixels (plot 100 high) with one curve 0..100.
template <typename Diagram>
std::unique_ptr<Diagram> MakeDiagram(int width = 104, int curveMode = 0)
{
    // SetCurve refuses an index that does not exist yet, so the count comes first. Showing the
    // widget makes Qt deliver the resize event it holds back while a widget is hidden.
    auto diagram = std::make_unique<Diagram>();
    diagram->resize(width, 104);
    diagram->SetCurveCount(1);
    diagram->SetCurve(0, QColor(0, 0, 255), 1, 0, 100);
    diagram->SetMode(curveMode);
    diagram->show();
    return diagram;
}

TEST(CTimeDiagram2Test, RefusesBadCountsAndIndexes)
{
    CTimeDiagram2 diagram;
    // The two refusals of AddValue differ: -1 while there are no curves at all, -2 for an index
    // outside the existing ones.
    EXPECT_EQ(diagram.AddValue(0, 5), -1);
    EXPECT_EQ(diagram.SetCurveCount(0), -2);
    EXPECT_EQ(diagram.SetCurveCount(2), 0);
    // The count can be set once; a later call is refused and the two curves stay.
    EXPECT_EQ(diagram.SetCurveCount(3), -1);
    EXPECT_EQ(diagram.GetCurveCount(), 2);
    struct Row {
        int index;
        int add;
        int set;
        int range;
    };
    const Row rows[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, -2, -1, -1}, {-1, -2, -1, -1}, {INT_MIN, -2, -1, -1}};
    for (const Row& row : rows) {
        // 7 is a marker: a refused GetCurveRange must leave the caller's maximum as it was, while
        // an accepted one writes 10.
        int min = 7;
        int max = 7;
        EXPECT_EQ(diagram.AddValue(row.index, 1), row.add) << row.index;
        EXPECT_EQ(diagram.SetCurve(row.index, Qt::red, 1, 0, 10), row.set) << row.index;
        EXPECT_EQ(diagram.GetCurveRange(row.index, min, max), row.range) << row.index;
        EXPECT_EQ(max, row.range == 0 ? 10 : 7);
    }
}

TEST(CTimeDiagram2Test, TimerIntervalAndModes)
{
    CTimeDiagram2 diagram;
    EXPECT_EQ(diagram.GetTimerMs(), 1000);
    // The sign is dropped, so -500 means 500 ms. INT_MIN has no positive counterpart in an int and
    // must still be refused as too large. A refused interval leaves the former one in force.
    EXPECT_EQ(diagram.SetTimerMs(-500), 0);
    EXPECT_EQ(diagram.GetTimerMs(), 500);
    EXPECT_EQ(diagram.SetTimerMs(99), -1);
    EXPECT_EQ(diagram.SetTimerMs(10001), -2);
    EXPECT_EQ(diagram.SetTimerMs(INT_MIN), -2);
    EXPECT_EQ(diagram.GetTimerMs(), 500);
    EXPECT_EQ(diagram.SetTimeMode(2), -1);
    EXPECT_EQ(diagram.GetTimeMode(), 0);
    EXPECT_EQ(diagram.SetTimeMode(1), 0);
    EXPECT_TRUE(diagram.IsTimerRunning());
    EXPECT_EQ(diagram.SetTimeMode(0), 0);
    EXPECT_FALSE(diagram.IsTimerRunning());
}

TEST(CTimeDiagram2Test, SampledModeKeepsTheLastValueAndFallsBackToMin)
{
    auto diagram = MakeDiagram<CTimeDiagram2>();
    diagram->SetCurve(0, Qt::blue, 1, 10, 100);
    diagram->SetTimeMode(1);
    for (int v : {20, 30, 40})
        diagram->AddValue(0, v);
    // In this mode AddValue only replaces the pending value, so 20 and 30 are lost. The first tick
    // stores 40 and uses it up; the second finds nothing new and stores the minimum, 10. No event
    // loop runs here, so the ticks are exactly these two.
    EXPECT_TRUE(diagram->GetCurve(0).history.empty());
    diagram->Tick();
    diagram->Tick();
    const auto& history = diagram->GetCurve(0).history;
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].value, 40);
    EXPECT_EQ(history[0].value, 10);
}

TEST(CTimeDiagram2Test, TimerSamplesValuesOverTime)
{
    auto diagram = MakeDiagram<CTimeDiagram2>(204, 1);
    diagram->SetTimerMs(100);
    diagram->SetTimeMode(1);
    // Three samples at 100 ms need about 300 ms. The loop ends as soon as they are there and gives
    // up after 40 waits of 25 ms, so a stopped timer fails the test instead of hanging it.
    for (int i = 0; i < 40 && diagram->GetCurve(0).history.size() < 3; ++i) {
        diagram->AddValue(0, 20 * i);
        QTest::qWait(25);
    }
    EXPECT_GE(diagram->GetCurve(0).history.size(), 3u);
}

TEST(CTimeDiagram2Test, HistoryKeepsCapacityOrPlotWidth)
{
    // The limit is the larger of 1000 and the plot width, plus one entry. Width 304 has a plot of
    // 300 and keeps 1001; width 1504 has a plot of 1500 and keeps 1501. The 2000 values exceed
    // both.
    for (auto [width, kept] : {std::pair{304, 1001u}, std::pair{1504, 1501u}}) {
        auto diagram = MakeDiagram<CTimeDiagram2>(width);
        for (int i = 0; i < 2000; ++i)
            diagram->AddValue(0, i % 100);
        EXPECT_EQ(diagram->GetCurve(0).history.size(), kept) << width;
    }
}

TEST(CTimeDiagram2Test, NewestValueIsAtTheRightEdge)
{
    auto diagram = MakeDiagram<CTimeDiagram2>(104, 0);
    diagram->AddValue(0, 50);
    QImage image = diagram->grab().toImage();
    EXPECT_FALSE(IsBlue(image.pixelColor(101, 90))); // a single value draws nothing
    for (int v : {0, 0, 0, 80})
        diagram->AddValue(0, v);
    image = diagram->grab().toImage();
    SaveControlSnapshot(*diagram, "CTimeDiagram2_bars");
    // Entries are one pixel apart here, so the 50 lies four columns left of the 80. It reaches up
    // to y = 50, which makes y = 60 blue; column right - 6 is beyond the oldest entry.
    const int right = 2 + 100 - 1;
    EXPECT_TRUE(IsBlue(image.pixelColor(right, 2 + 30))); // 80 reaches up to y = 20
    EXPECT_FALSE(IsBlue(image.pixelColor(right, 2 + 10)));
    EXPECT_TRUE(IsBlue(image.pixelColor(right - 4, 2 + 60))); // 50, four entries older
    EXPECT_FALSE(IsBlue(image.pixelColor(right - 6, 2 + 60)));
}

TEST(CTimeDiagram2Test, PolylineEndsAtTheRightEdge)
{
    auto diagram = MakeDiagram<CUIPMeter>(104, 1);
    // The range equals this meter's plot height of 104, so one unit is one pixel and 52 needs no
    // rounding. Two values make a single one-pixel segment at the right edge, which is why two
    // columns further left is already background.
    diagram->SetCurve(0, QColor(0, 0, 255), 1, 0, 104);
    diagram->AddValue(0, 52);
    diagram->AddValue(0, 52);
    const QImage image = diagram->grab().toImage();
    SaveControlSnapshot(*diagram, "CUIPMeter_line");
    EXPECT_EQ(image.pixelColor(2 + 99, 2 + 52), QColor(0, 0, 255));
    EXPECT_NE(image.pixelColor(2 + 97, 2 + 52), QColor(0, 0, 255));
}

TEST(CTimeDiagram2Test, ResizeRescalesStoredValues)
{
    auto diagram = MakeDiagram<CTimeDiagram2>();
    diagram->AddValue(0, 50);
    EXPECT_EQ(diagram->GetCurve(0).history[0].y, 50);
    diagram->resize(104, 204);
    // Heights are stored in pixels, so a resize must recompute them: 50 of 100 is 50 in a plot 100
    // high and 100 in one 200 high.
    EXPECT_EQ(diagram->GetCurve(0).history[0].y, 100);
    diagram->SetCurve(0, Qt::blue, 1, 5, 5); // no span: drawn on the base line
    diagram->AddValue(0, 9);
    EXPECT_EQ(diagram->GetCurve(0).history[0].y, 0);
}

TEST(CTimeDiagram2Test, UipMeterPlotsOverTheFullHeight)
{
    auto meter = MakeDiagram<CUIPMeter>();
    meter->AddValue(0, 50);
    // Only the height gains the 4 border pixels; the width stays 104 - 4. Value 50 is thus stored
    // as 52, half of 104.
    EXPECT_EQ(meter->GetCurve(0).plotHeight, 104);
    EXPECT_EQ(meter->GetCurve(0).plotWidth, 100);
    EXPECT_EQ(meter->GetCurve(0).history[0].y, 52);
}

TEST(CTimeDiagram2Test, ShadingDarkensAwayFromTheLightSpot)
{
    auto diagram = MakeDiagram<CTimeDiagram2>(204, 2);
    // The values stay within 40..59, so the curve keeps to the middle of the plot and both probed
    // pixels show background only. The bright one is about a quarter in from the left and the top,
    // the dark one near the opposite corner.
    for (int i = 0; i < 200; ++i)
        diagram->AddValue(0, 50 + (i % 20) - 10);
    const QImage image = diagram->grab().toImage();
    SaveControlSnapshot(*diagram, "CTimeDiagram2_dots");
    EXPECT_GT(image.pixelColor(2 + 51, 2 + 26).red(), 245);
    EXPECT_LT(image.pixelColor(200, 100).red(), 200);
}

} // namespace
