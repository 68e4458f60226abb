/*
 * Sends clicks, keys and wheel turns to a button that steps through a ring of states, and checks
 * which state it lands on and whether the user's action is reported. A shared helper supplies a
 * three-state button with a counter on WhenAction. The last test checks the number of meters in a
 * bridge and their setup.
 */
#include "widgets/MeterBridge.h"
#include "widgets/NStateButton.h"

#include "ControlSnapshot.h"
#include "WheelInput.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Indexes 0, 1 and 2 carry the values 10, 20 and 30, so a mix-up of index and value shows at once.
// The callback holds this, so a Counted must stay where it was built.
struct Counted {
    MyNStateButton button;
    int actions = 0;

    Counted()
    {
        button.resize(80, 30);
        button.Add(10, QStringLiteral("Off"));
        button.Add(20, QStringLiteral("On"));
        button.Add(30, QStringLiteral("Auto"));
        button.WhenAction = [this] { ++actions; };
    }
};

TEST(NStateButtonTest, EmptyButtonShowsNothing)
{
    NStateButton button;
    EXPECT_EQ(button.GetIndex(), -1);
    EXPECT_FALSE(button.GetData().isValid());
    // With no states there is nothing to select: the call is ignored and the index stays -1.
    button.SetIndex(3);
    EXPECT_EQ(button.GetIndex(), -1);
    EXPECT_EQ(button.GetLabelText(), QString());
}

// Forward steps wrap from 2 to 0 and backward steps from 0 to 2. Only the click raises WhenAction;
// keys and the wheel change the state silently. Shift or the keypad modifier does not stop a key
// from working.
TEST(NStateButtonTest, ClickKeysAndWheelStepThroughStates)
{
    struct Row {
        const char* what;
        std::function<void(NStateButton&)> input;
        int from;
        int to;
        int actions;
    };
    const Row rows[] = {
        {"click", [](NStateButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }, 2, 0, 1},
        {"up", [](NStateButton& b) { QTest::keyClick(&b, Qt::Key_Up); }, 2, 0, 0},
        {"right", [](NStateButton& b) { QTest::keyClick(&b, Qt::Key_Right, Qt::ShiftModifier); }, 1, 2, 0},
        {"keypad plus", [](NStateButton& b) { QTest::keyClick(&b, Qt::Key_Plus, Qt::KeypadModifier); }, 0, 1, 0},
        {"down", [](NStateButton& b) { QTest::keyClick(&b, Qt::Key_Down); }, 0, 2, 0},
        {"left", [](NStateButton& b) { QTest::keyClick(&b, Qt::Key_Left); }, 1, 0, 0},
        {"wheel forward", [](NStateButton& b) { SendWheel(b, 120); }, 2, 0, 0},
        {"wheel back", [](NStateButton& b) { SendWheel(b, -120); }, 0, 2, 0},
    };
    for (const Row& row : rows) {
        Counted c;
        // Setting the index from code raises no action either, or the rows that expect 0 would
        // fail.
        c.button.SetIndex(row.from);
        row.input(c.button);
        EXPECT_EQ(c.button.GetIndex(), row.to) << row.what;
        EXPECT_EQ(c.actions, row.actions) << row.what;
    }
}

TEST(NStateButtonTest, ReadOnlyButtonSwallowsArrowsWithoutStepping)
{
    Counted c;
    c.button.SetIndex(1);
    c.button.SetEditable(false);
    // The event is built here so that its accepted flag can be read afterwards. An ignored key
    // would go on to the parent widget, where an arrow might move something else.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&c.button, &key);
    EXPECT_TRUE(key.isAccepted());
    QTest::mouseClick(&c.button, Qt::LeftButton);
    SendWheel(c.button, 120);
    EXPECT_EQ(c.button.GetIndex(), 1);
    EXPECT_EQ(c.actions, 0);
}

TEST(NStateButtonTest, DataFindsTheFirstEqualValue)
{
    Counted c;
    // The values are now 10, 20, 30, 20. The search runs from the front, so 20 selects index 1 and
    // not 3.
    c.button.Add(20, QStringLiteral("On again"));
    c.button.SetData(20);
    EXPECT_EQ(c.button.GetIndex(), 1);
    EXPECT_EQ(c.button.GetLabelText(), QStringLiteral("On"));
    // A value that no state has leaves the selection alone.
    c.button.SetData(99);
    EXPECT_EQ(c.button.GetIndex(), 1);
    EXPECT_EQ(c.button.GetData(), QVariant(20));
    SaveControlSnapshot(c.button, "NStateButton_on");
    c.button.ClearVals();
    EXPECT_FALSE(c.button.GetData().isValid());
    c.button.Updated();
    EXPECT_EQ(c.button.GetIndex(), -1);
}

TEST(MeterBridgeTest, SevenMetersFirstWithoutMarkStrip)
{
    MeterBridge bridge;
    bridge.resize(210, 200);
    bridge.show();
    EXPECT_EQ(bridge.count(), 7);
    EXPECT_EQ(bridge.MeterCount(), 7);
    // Valid indexes are 0 to 6; one step outside at either end gives null.
    EXPECT_EQ(bridge.Meter(7), nullptr);
    EXPECT_EQ(bridge.Meter(-1), nullptr);
    for (int i = 0; i < 7; ++i) {
        CMeter& meter = *bridge.Meter(i);
        EXPECT_TRUE(meter.HasFlag(CMeter::kVertical));
        EXPECT_FALSE(meter.HasFlag(CMeter::kShowText));
        EXPECT_EQ(meter.GetStyle().colorA, QColor(0, 255, 0));
        // The first meter's bar starts at its left edge, the six others 3 pixels in.
        EXPECT_EQ(meter.GetBarOrigin().x(), i == 0 ? 0 : 3) << i;
        meter.SetMode(3);
        // The levels rise from 0.2 to 0.8, so each meter in the snapshot looks different.
        meter.SetValue(0.1 * (i + 2));
    }
    SaveControlSnapshot(bridge, "MeterBridge_levels");
}

} // namespace
