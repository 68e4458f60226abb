/*
 * Checks a meter that doubles as a fader: what it shows for a value, and how keys, wheel and mouse
 * change it. SetValue clamps to the range and, with steps in use, snaps to the step table; the
 * fraction, the filled part and the text follow from the result. User input ends in the WhenAction
 * callback, which the test meter counts. Most input tests start from a plain vertical fader of 200
 * pixels for 0..100, so that two pixels are one unit.
 */
#include "widgets/CMeter.h"

#include "ControlSnapshot.h"
#include "WheelInput.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Counts the actions and makes LeftRepeat public, so that a held button can be tested without
// waiting for a timer.
class TestMeter : public CMeter {
public:
    TestMeter() : CMeter(0, 1, false, false)
    {
        WhenAction = [this] { ++actions; };
    }
    using CMeter::LeftRepeat;
    int actions = 0;
};

// A vertical fader 0..100 at 50, 20 x 200 pixels, without marks or text.
std::unique_ptr<TestMeter> MakeFader(double value = 50)
{
    auto meter = std::make_unique<TestMeter>();
    meter->resize(20, 200);
    // The range must be set before the value: SetValue clamps, and the initial range of 0..1 would
    // turn 50 into 1.
    meter->SetRange(0, 100);
    meter->SetVertical(true);
    meter->ShowText(false);
    meter->SetMarks({});
    meter->SetValue(value);
    return meter;
}

TEST(CMeterTest, ShowsHalfTheSpanAndFillsByShare)
{
    TestMeter meter;
    EXPECT_DOUBLE_EQ(meter.GetValue(), 0.5);
    meter.resize(30, 300);
    meter.SetVertical(true);
    meter.SetRange(-60, 0);
    meter.SetValue(-20);
    // -20 is 40 above the lower end of a span of 60, so 40/60 of the 300 pixels are filled: 200.
    EXPECT_DOUBLE_EQ(meter.GetFraction(), 40.0 / 60.0);
    EXPECT_EQ(meter.GetFilled().height(), 200);
    meter.SetValue(5);
    EXPECT_DOUBLE_EQ(meter.GetValue(), 0);
    meter.SetValue(-99);
    EXPECT_DOUBLE_EQ(meter.GetValue(), -60);
    SaveControlSnapshot(meter, "CMeter_range");
}

// A meter counting its repaints.
class PaintedMeter : public CMeter {
public:
    PaintedMeter() : CMeter(0, 100, true, false) {}
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Counts first, then lets the meter paint as usual.
        ++paints;
        CMeter::paintEvent(event);
    }
};

// The level meters show no text: their live values are neither formatted nor measured, and a
// value that did not move by a pixel repaints nothing. A meter with text shows the value it holds.
TEST(CMeterTest, TextOnlyWhileShownAndAnUnmovedValueRepaintsNothing)
{
    PaintedMeter meter;
    meter.resize(20, 200);
    meter.ShowText(false);
    meter.SetValue(42);
    EXPECT_TRUE(meter.GetText().isEmpty());
    meter.show();
    // Nothing is painted before the window is exposed. Handling the remaining events then gets the
    // first paints out of the way of the counts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    QApplication::processEvents();
    // Sets a value and returns the number of repaints it caused. The events are handled before the
    // count is read because a repaint request is only queued.
    const auto paintsAfter = [&](double value) {
        const int before = meter.paints;
        meter.SetValue(value);
        QApplication::processEvents();
        return meter.paints - before;
    };
    EXPECT_EQ(paintsAfter(42), 0);
    EXPECT_EQ(paintsAfter(43), 1);
    // At two pixels per unit, 43 fills 86 pixels and 43.2 would fill 86.4, which is the same
    // pixel; 44 fills 88.
    EXPECT_EQ(paintsAfter(43.2), 0) << "less than a pixel of 200 for 100";
    EXPECT_EQ(paintsAfter(44), 1);
    EXPECT_EQ(paintsAfter(430), 1) << "clamped to 100";
    EXPECT_EQ(paintsAfter(100), 0) << "still 100";

    meter.ShowText(true);
    // Switching the text on must produce it from the held value, although no text was made while
    // it was hidden.
    EXPECT_EQ(meter.GetText(), "100");
    meter.SetValue(25);
    EXPECT_EQ(meter.GetText(), "25");
    meter.ShowText(false);
    EXPECT_TRUE(meter.GetText().isEmpty());
}

TEST(CMeterTest, EqualEndsShowAnEmptyBarInsteadOfDividingByZero)
{
    TestMeter meter;
    meter.resize(20, 100);
    meter.SetRange(3, 3);
    meter.SetValue(7);
    EXPECT_DOUBLE_EQ(meter.GetValue(), 3);
    EXPECT_DOUBLE_EQ(meter.GetFraction(), 0);
    // With no span every position has to map to a finite value, since the next line feeds it back
    // into SetValue.
    EXPECT_TRUE(std::isfinite(meter.PosToValue(QPoint(10, 10))));
    meter.SetValue(meter.PosToValue(QPoint(10, 10)));
    EXPECT_DOUBLE_EQ(meter.GetValue(), 3);
}

TEST(CMeterTest, SnapsToTheStepTable)
{
    TestMeter meter;
    meter.SetRange(-60, 0);
    meter.SetSteps({0, -10, -20, -40}, true);
    // The table is kept in ascending order however it was passed, and the step index counts in
    // that order.
    EXPECT_EQ(meter.GetSteps(), (std::vector<double>{-40, -20, -10, 0}));
    meter.UseSteps(true);
    meter.SetValue(-15);
    // -15 lies exactly between -20 and -10 and goes to the lower step.
    EXPECT_DOUBLE_EQ(meter.GetValue(), -20);
    EXPECT_DOUBLE_EQ(meter.GetFraction(), 40.0 / 60.0);
    meter.EvenSteps(true);
    // With even steps the fill follows the index and not the value: -20 is the second of four
    // steps, so 2/4 instead of 40/60.
    EXPECT_DOUBLE_EQ(meter.GetFraction(), 2.0 / 4.0);
    meter.SetValue(-50);
    // -50 is below the lowest step, so the value drops to the end of the range. No step belongs to
    // it, hence index -1 and an empty bar.
    EXPECT_DOUBLE_EQ(meter.GetValue(), -60);
    EXPECT_EQ(meter.GetStepIndex(), -1);
    EXPECT_DOUBLE_EQ(meter.GetFraction(), 0);
    meter.SetSteps({}, false);
    // An empty list does not leave the table empty: a single step at 0 takes its place.
    EXPECT_EQ(meter.GetSteps(), (std::vector<double>{0}));
}

TEST(CMeterTest, KeysMoveTowardsTheirEnd)
{
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double expected;
    };
    // The key step is a float 0.1 widened to double, about 1.5e-9 more than 0.1. Expected values
    // built from a plain 0.1 would miss the tolerance of 1e-9.
    const double unit = static_cast<double>(0.1f);
    // Up, Right and keypad plus lower the value; their opposites raise it. Shift makes a step ten
    // times as large, and so does a page key; both together give a hundred units.
    const Row rows[] = {
        {Qt::Key_Up, Qt::NoModifier, 50 - unit},
        {Qt::Key_Right, Qt::NoModifier, 50 - unit},
        {Qt::Key_Down, Qt::NoModifier, 50 + unit},
        {Qt::Key_Left, Qt::NoModifier, 50 + unit},
        {Qt::Key_Plus, Qt::KeypadModifier, 50 - unit},
        {Qt::Key_Minus, Qt::KeypadModifier, 50 + unit},
        {Qt::Key_Up, Qt::ShiftModifier, 50 - 10 * unit},
        {Qt::Key_PageUp, Qt::NoModifier, 50 - 10 * unit},
        {Qt::Key_PageDown, Qt::ShiftModifier, 50 + 100 * unit},
        {Qt::Key_A, Qt::NoModifier, 50},
    };
    for (const Row& row : rows) {
        // A new fader for each row, so that steps do not add up and the action count starts at 0.
        auto meter = MakeFader();
        QTest::keyClick(meter.get(), row.key, row.modifiers);
        EXPECT_NEAR(meter->GetValue(), row.expected, 1e-9) << row.key;
        EXPECT_EQ(meter->actions, row.expected == 50 ? 0 : 1) << row.key;
    }
}

TEST(CMeterTest, KeyStepsInEvenStepModeMoveByIndex)
{
    auto meter = MakeFader();
    meter->SetSteps({0, 25, 50, 75, 100}, false);
    meter->UseSteps(true);
    meter->EvenSteps(true);
    EXPECT_EQ(meter->GetStepIndex(), 2);
    // In this mode a key moves by whole steps: an arrow by one and a page key by two, so 3 becomes
    // 1. The next page key stops at index 0 instead of going below it.
    QTest::keyClick(meter.get(), Qt::Key_Down);
    EXPECT_EQ(meter->GetStepIndex(), 3);
    QTest::keyClick(meter.get(), Qt::Key_PageUp);
    EXPECT_EQ(meter->GetStepIndex(), 1);
    QTest::keyClick(meter.get(), Qt::Key_PageUp);
    EXPECT_EQ(meter->GetStepIndex(), 0);
    EXPECT_DOUBLE_EQ(meter->GetValue(), 0);
}

TEST(CMeterTest, AKeyStepStoppedAtTheEndKeepsFurtherKeysWorking)
{
    // 0.05 is less than one key step, so the step is cut off at 0. The press count must return to
    // 0 even then, or later keys would find a press still open.
    auto meter = MakeFader(0.05);
    QTest::keyClick(meter.get(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(meter->GetValue(), 0);
    EXPECT_EQ(meter->GetPressCount(), 0);
    QTest::keyClick(meter.get(), Qt::Key_Down);
    EXPECT_NEAR(meter->GetValue(), static_cast<double>(0.1f), 1e-12);
    // One notch back takes 0.1 to 0 and one notch forward restores it, so the wheel also still
    // works after the stop.
    SendWheel(*meter, -120);
    SendWheel(*meter, 120);
    EXPECT_NEAR(meter->GetValue(), static_cast<double>(0.1f), 1e-12);
}

TEST(CMeterTest, WheelForwardMovesTowardsMax)
{
    auto meter = MakeFader();
    // A wheel notch is 120, so this one event carries two steps. With Shift a notch counts ten: 50
    // + 0.2 - 1.0 = 49.2. Each event is one action, however many steps it holds.
    SendWheel(*meter, 240);
    EXPECT_NEAR(meter->GetValue(), 50 + 2 * static_cast<double>(0.1f), 1e-9);
    SendWheel(*meter, -120, Qt::ShiftModifier);
    EXPECT_NEAR(meter->GetValue(), 50 + 2 * static_cast<double>(0.1f) - static_cast<double>(0.1f) * 10, 1e-9);
    EXPECT_EQ(meter->actions, 2);
}

TEST(CMeterTest, ClicksStepOrJumpTowardsThePointer)
{
    auto meter = MakeFader();
    const QPoint nearTop(10, 20); // value 90 on a 200 high fader
    // Pressing alone changes nothing; the step comes with the release. It goes one tenth towards
    // the pointer, while a click with Ctrl jumps to the pointer's value.
    QTest::mousePress(meter.get(), Qt::LeftButton, Qt::NoModifier, nearTop);
    EXPECT_DOUBLE_EQ(meter->GetValue(), 50);
    QTest::mouseRelease(meter.get(), Qt::LeftButton, Qt::NoModifier, nearTop);
    EXPECT_DOUBLE_EQ(meter->GetValue(), 50.1);
    EXPECT_EQ(meter->actions, 1);
    EXPECT_EQ(meter->GetPressCount(), 0);
    QTest::mouseClick(meter.get(), Qt::LeftButton, Qt::ControlModifier, nearTop);
    EXPECT_DOUBLE_EQ(meter->GetValue(), 90);
    EXPECT_EQ(meter->actions, 2);
    SaveControlSnapshot(*meter, "CMeter_fader");
}

TEST(CMeterTest, HeldButtonAcceleratesAfterTenAndTwentyRepeats)
{
    auto meter = MakeFader(0);
    // The pointer is at the very top, value 100. The 22 moves add up to 1 + 11 + 8.4 = 20.4, so
    // neither the pointer nor the end of the range cuts one short.
    const QPoint top(10, 0);
    std::vector<double> moves;
    double last = meter->GetValue();
    for (int i = 0; i < 22; ++i) {
        meter->LeftRepeat(top);
        moves.push_back(meter->GetValue() - last);
        last = meter->GetValue();
    }
    EXPECT_NEAR(moves[0], 0.1, 1e-9);
    EXPECT_NEAR(moves[9], 0.1, 1e-9);
    // Repeats 0 to 9 move by 0.1, 10 to 19 by 1.1, and from 20 on by 4.2.
    EXPECT_NEAR(moves[10], 1.1, 1e-9);
    EXPECT_NEAR(moves[19], 1.1, 1e-9);
    EXPECT_NEAR(moves[20], 4.2, 1e-9);
    EXPECT_EQ(meter->actions, 22);
}

TEST(CMeterTest, ReadOnlyMeterIgnoresMouseWheelAndKeys)
{
    auto meter = MakeFader();
    meter->SetEditable(false);
    // On an editable fader this click would jump to 90, so a value still at 50 shows that it was
    // ignored.
    QTest::mouseClick(meter.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(10, 20));
    QTest::keyClick(meter.get(), Qt::Key_Up);
    SendWheel(*meter, 120);
    EXPECT_DOUBLE_EQ(meter->GetValue(), 50);
    EXPECT_EQ(meter->actions, 0);
}

TEST(CMeterTest, MarksReserveAStripAcrossTheBar)
{
    TestMeter meter;
    meter.resize(100, 40);
    // The marks present from the start take 3 pixels: above a horizontal bar, left of a vertical
    // one. Without marks the bar begins at the corner.
    EXPECT_EQ(meter.GetBarOrigin(), QPoint(0, 3));
    meter.SetVertical(true);
    EXPECT_EQ(meter.GetBarOrigin(), QPoint(3, 0));
    meter.SetMarks({});
    EXPECT_EQ(meter.GetBarOrigin(), QPoint(0, 0));
}

TEST(CMeterTest, GradientModesPlaceTheColours)
{
    auto meter = MakeFader(50);
    CMeter::Style style = CMeter::StyleDefault();
    style.colorA = QColor(0, 0, 255);
    style.colorB = QColor(255, 0, 0);
    meter->SetStyle(style);
    meter->SetMode(2);
    const QImage fixedPlace = meter->grab().toImage();
    SaveControlSnapshot(*meter, "CMeter_mode2");
    meter->SetMode(3);
    const QImage fullRange = meter->grab().toImage();
    SaveControlSnapshot(*meter, "CMeter_mode3");
    // At 50 the fill covers rows 100 to 199. In mode 2 the colours are spread over the whole
    // fader, so just below the fill's top edge they are half mixed, with red near 128.
    const QColor middle = fixedPlace.pixelColor(10, 102);
    EXPECT_NEAR(middle.red(), 128, 8);
    EXPECT_NEAR(fixedPlace.pixelColor(10, 198).blue(), 255, 8);
    // Mode 3 spreads the colours over the filled part only, so the same pixel is already nearly
    // full red. Row 50 lies above the fill and shows the plain face.
    EXPECT_GT(fullRange.pixelColor(10, 102).red(), 240);
    EXPECT_EQ(fullRange.pixelColor(10, 50), CMeter::StyleDefault().face);
}

} // namespace
