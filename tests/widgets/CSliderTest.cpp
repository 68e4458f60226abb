/*
 * Checks two slider widgets and the stepping arithmetic behind their keys. The first test calls
 * the step functions directly; the others feed keys, mouse events or setters to a widget, then
 * read back its value, its positions, its pixels or the counts kept by its callbacks. Positions
 * run from the top, where the maximum lies, so a smaller y means a value nearer the maximum. The
 * image slider starts with no value at all, and the tests rely on that in its keyboard and thread
 * cases.
 */
#include "widgets/CSlider.h"
#include "widgets/CSliderCtrl.h"
#include "widgets/SliderStepping.h"

#include "base/Log.h"

#include "ControlSnapshot.h"

#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

namespace {

using widgets::SliderRange;

// With rounding on, a step goes to the next multiple in its direction: 7 with step 5 gives 10 or
// 5, not 12 or 2. Negative values round by direction and not toward zero, so -7 goes down to -10.
// Results are held in the range: 98 + 5 would be 103 and becomes 100. A missing value enters from
// the far end, at 100 going down and at 0 going up.
TEST(CSliderTest, StepsRoundToMultiplesWithinTheRange)
{
    struct Row {
        std::optional<int> value;
        int direction;
        SliderRange range;
        int expected;
    };
    const Row rows[] = {
        {7, +1, {0, 100, 5, true}, 10},
        {7, -1, {0, 100, 5, true}, 5},
        {10, -1, {0, 100, 5, true}, 5},
        {7, +1, {0, 100, 5, false}, 12},
        {98, +1, {0, 100, 5, false}, 100},
        {2, -1, {0, 100, 5, true}, 0},
        {0, -1, {0, 100, 5, true}, 0},
        {-7, -1, {-100, 0, 5, true}, -10},
        {std::nullopt, -1, {0, 100, 1, true}, 100},
        {std::nullopt, +1, {0, 100, 1, true}, 0},
    };
    for (const Row& row : rows) {
        const int next = row.direction < 0 ? widgets::SliderStepDown(row.value, row.range)
                                           : widgets::SliderStepUp(row.value, row.range);
        // -999 only labels a missing value in the failure text; it is never passed to the step
        // functions.
        EXPECT_EQ(next, row.expected) << row.value.value_or(-999) << " dir " << row.direction;
    }
}

TEST(CSliderTest, KeysStepBothSlidersAndReadOnlyDiffers)
{
    CSlider bar;
    bar.resize(40, 200);
    bar.SetData(50);
    int slideDone = 0;
    int actions = 0;
    bar.WhenSlideDone = [&] { ++slideDone; };
    bar.WhenAction = [&] { ++actions; };
    QTest::keyClick(&bar, Qt::Key_Up);
    QTest::keyClick(&bar, Qt::Key_Right);
    QTest::keyClick(&bar, Qt::Key_Minus, Qt::KeypadModifier);
    // Two steps up and one down: 50 + 1 + 1 - 1. The callbacks count key presses, not the net
    // change, so both reach 3.
    EXPECT_EQ(bar.GetValue(), 51);
    EXPECT_EQ(slideDone, 3);
    EXPECT_EQ(actions, 3);

    CSliderCtrl image;
    image.resize(30, 200);
    QTest::keyClick(&image, Qt::Key_Down);
    EXPECT_EQ(image.GetValue(), 100); // a missing value steps down from hi

    bar.SetEditable(false);
    image.SetEditable(false);
    // The events are built by hand because the accepted flag must be read after delivery, which
    // keyClick does not allow. When read-only, the bar swallows even a letter, while the image
    // slider leaves even an arrow key for others to handle.
    QKeyEvent barKey(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&bar, &barKey);
    EXPECT_TRUE(barKey.isAccepted());
    QKeyEvent imageKey(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&image, &imageKey);
    EXPECT_FALSE(imageKey.isAccepted());
    EXPECT_EQ(image.GetValue(), 100);
}

TEST(CSliderTest, ReversedEndsKeepValuesInside)
{
    CSlider bar;
    bar.resize(40, 200);
    // The first argument is the minimum and belongs to the bottom end even when it is the larger
    // number. Stepping must still stop at 100: from 99 the first Up reaches it and the second
    // changes nothing.
    bar.MinMax(100, 0);
    bar.SetData(99);
    QTest::keyClick(&bar, Qt::Key_Up);
    QTest::keyClick(&bar, Qt::Key_Up);
    EXPECT_EQ(bar.GetValue(), 100);
    for (int y : {0, 100, 199})
        EXPECT_GE(bar.PosToValue(y), 0);
    EXPECT_EQ(bar.PosToValue(0), 0); // max (0) at the top
}

TEST(CSliderTest, BarSliderGeometryAndFill)
{
    CSlider bar;
    bar.resize(60, 200);
    bar.AddMark(0, Qt::red);
    bar.AddMark(50, Qt::yellow);
    bar.AddMark(100, Qt::red);
    // The travel leaves 10 pixels free at both ends, so 0..100 is spread over y = 190 up to y =
    // 10.
    EXPECT_EQ(bar.ValueToPos(100), 10);
    EXPECT_EQ(bar.ValueToPos(0), 190);
    bar.SetData(50);
    const QImage image = bar.grab().toImage();
    SaveControlSnapshot(bar, "CSlider_bar");
    // Value 50 lies at y = 100, so y = 150 is in the filled part below it and y = 50 in the empty
    // part above.
    EXPECT_EQ(image.pixelColor(40, 150), QColor(0, 128, 0));
    EXPECT_NE(image.pixelColor(40, 50), QColor(0, 128, 0));
}

TEST(CSliderTest, BarSliderMouseSendsOnMoveAndDoneOnRelease)
{
    CSlider bar;
    bar.resize(60, 200);
    int actions = 0;
    int done = 0;
    bar.WhenAction = [&] { ++actions; };
    bar.WhenSlideDone = [&] { ++done; };
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(30, 100));
    // A press already sets the value, (190 - 100) / 180 = 50 %, but does not call WhenAction; the
    // move does that.
    EXPECT_EQ(bar.GetValue(), 50);
    EXPECT_EQ(actions, 0);
    // A drag move has no changed button and the left one still held. At y = 28 it gives (190 - 28)
    // / 180 = 90 %.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 28), bar.mapToGlobal(QPointF(30, 28)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    EXPECT_EQ(bar.GetValue(), 90);
    EXPECT_EQ(actions, 1);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(30, 28));
    EXPECT_EQ(done, 1);
}

TEST(CSliderTest, MinMaxWithEqualEnds)
{
    CSlider bar;
    // An empty range is handled differently by the two sliders: the bar reports 0..100, while the
    // image slider keeps 5..5 and clamps to it, so 9 becomes 5.
    bar.MinMax(5, 5);
    EXPECT_EQ(bar.GetMin(), 0);
    EXPECT_EQ(bar.GetMax(), 100);
    bar.resize(20, 10); // twice the end margin long: no travel
    // Without travel a position cannot be turned into a value, so the current value comes back
    // unchanged.
    EXPECT_EQ(bar.PosToValue(3), bar.GetValue());

    CSliderCtrl image;
    image.resize(30, 200);
    image.MinMax(5, 5);
    image.SetData(9);
    EXPECT_EQ(image.GetValue(), 5);
    EXPECT_EQ(image.ValueToPos(5), 0);
    EXPECT_EQ(image.PosToValue(150), 5);
}

QImage Filled(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

TEST(CSliderTest, ImageSliderClickStepsOrJumps)
{
    CSliderCtrl slider;
    EXPECT_EQ(slider.SetBackImages({}), -1);
    // An accepted background also sets the widget's size, so the slider needs no resize of its
    // own.
    EXPECT_EQ(slider.SetBackImages(Filled({30, 210}, Qt::darkGray)), 0);
    EXPECT_EQ(slider.size(), QSize(30, 210));
    slider.SetKnobImages(Filled({20, 10}, Qt::cyan));
    slider.SetData(50);
    // The knob's top edge travels 210 - 10 = 200 pixels, so 50 puts it at 100 and the knob covers
    // y = 100 to 109.
    EXPECT_EQ(slider.ValueToPos(50), 100);
    slider.SetStep(5, true);
    int actions = 0;
    slider.WhenAction = [&] { ++actions; };
    // y = 20 is above the knob, so without jumping the click moves one step of 5 toward the
    // maximum, however far away it is.
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(15, 20));
    EXPECT_EQ(slider.GetValue(), 55);
    EXPECT_EQ(actions, 1);
    SaveControlSnapshot(slider, "CSliderCtrl_image");
    slider.SetJump(true);
    // Jumping centres the knob on the click: its top goes to 25 - 5 = 20, and (200 - 20) / 200
    // gives 90.
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(15, 25));
    EXPECT_EQ(slider.GetValue(), 90);
}

TEST(CSliderTest, ImageSliderDragsTheKnob)
{
    CSliderCtrl slider;
    slider.SetBackImages(Filled({30, 210}, Qt::darkGray));
    slider.SetKnobImages(Filled({20, 10}, Qt::cyan));
    slider.SetData(50);
    int done = 0;
    slider.WhenSlideDone = [&] { ++done; };
    // The press takes the knob at its middle, 5 pixels below its top. Moving to y = 5 therefore
    // puts the top at 0, which is value 100.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(15, 105));
    QMouseEvent move(QEvent::MouseMove, QPointF(15, 5), slider.mapToGlobal(QPointF(15, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    EXPECT_EQ(slider.GetValue(), 100);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(15, 5));
    EXPECT_EQ(done, 1);
}

TEST(CSliderTest, ImageSliderDataFromAnotherThreadIsLoggedAndPosted)
{
    std::vector<std::string> lines;
    base::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    CSliderCtrl slider;
    slider.resize(30, 200);
    slider.show();
    std::thread worker([&] { slider.SetData(42); });
    // After the join the call has returned, yet the value is still missing: it waits in the main
    // thread's event queue until processEvents runs.
    worker.join();
    EXPECT_FALSE(slider.GetValue().has_value());
    QCoreApplication::processEvents();
    EXPECT_EQ(slider.GetValue(), 42);
    // The sink refers to the local vector, so it is removed before the ASSERT, which may leave the
    // test early and would otherwise keep a dangling reference.
    base::SetLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CSliderCtrl::SetData: CheckForMainThread: No Main THread\r\n");
    slider.SetData(QVariant());
    EXPECT_FALSE(slider.GetData().isValid());
}

} // namespace
