// The analog meter kind: the range in whole shown units, the dial's settings from the
// reader, and a needle whose movement never holds up the caller.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/AnalogMeterKind.h"

#include <QTest>
#include <QTimer>

#include <functional>

namespace guitest {
namespace {

using guiobj::CInit;

// Lets `steps` periods of the needle's animation pass, counted by a timer of the same period
// (a dial whose movement still ran would have taken a step in each), and looks after each.
void ForAnimationSteps(int steps, const std::function<void()>& look)
{
    QTimer period;
    period.setTimerType(Qt::PreciseTimer);
    period.setInterval(DialMeter::kAnimationMs);
    int passed = 0;
    QObject::connect(&period, &QTimer::timeout, [&] {
        ++passed;
        look();
    });
    period.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return passed >= steps; }, 10000));
}

template <typename T>
class AnalogMeterKindTest : public ::testing::Test, public KindFixture {};
TYPED_TEST_SUITE(AnalogMeterKindTest, ElementTypes);

TYPED_TEST(AnalogMeterKindTest, ShowsTheElementOnTheDialAndPublishesSetValues)
{
    using U = guiobj::DispatchOf<TypeParam>;
    using Raw = guiobj::RawOf<TypeParam>;
    const int scale = guiobj::ValueTraits<TypeParam>::kScale;
    const uint16_t id = KindParam<TypeParam>::id;
    this->template Stored<U>(id).min = static_cast<U>(-50 * scale);
    this->template Stored<U>(id).max = static_cast<U>(50 * scale);
    auto dial = this->template Make<guiobj::CAnalogMeterObj<TypeParam, U>>(id);
    auto spy = this->template Make<TestValueObj<TypeParam, U>>(id);
    this->template Publish<U>(id, {static_cast<U>(-7 * scale)});
    EXPECT_DOUBLE_EQ(dial->GetData().toDouble(), -7.0);
    EXPECT_EQ(dial->GetValue(), static_cast<Raw>(-7 * scale));
    dial->SetValue(static_cast<Raw>(3 * scale));
    EXPECT_EQ(spy->GetValue(), static_cast<Raw>(3 * scale));
}

class AnalogMeterKindOwnTest : public ::testing::Test, public KindFixture {};

TEST_F(AnalogMeterKindOwnTest, RangeInWholeUnitsAndTheReadersDialSettings)
{
    auto gain = Make<guiobj::CAnalogMeterObj<spec_dataobj::gain, int>>(99);
    gain->SetMax(125);
    gain->SetMin(-125);
    EXPECT_EQ(gain->GetMax(), 120);
    EXPECT_EQ(gain->GetMin(), -120);
    EXPECT_DOUBLE_EQ(gain->DialMeter::GetMin(), -12.5);
    EXPECT_DOUBLE_EQ(gain->DialMeter::GetMax(), 12.0);
    EXPECT_DOUBLE_EQ(gain->GetData().toDouble(), -12.5);
    auto floats = Make<guiobj::CAnalogMeterObj<float, float>>(99);
    floats->SetMax(9.9f);
    EXPECT_EQ(floats->GetMax(), 9.0f);

    struct Case {
        std::vector<CInit::Param> params;
        double step, peak, begin, end;
        int colorType;
    };
    const std::vector<Case> cases = {
        {{}, 20, 80, 120, 40, 0},
        {{{"Steps", "5"}, {"Angle_begin", " -30"}, {"Angle_end", "+210"}, {"colortype", "2"}, {"colortype", "1"}},
         5, 80, -30, 210, 2},
        {{{"Peak", "abc"}, {"Steps", "12.5"}}, 12, -2147483648.0, 120, 40, 0},
    };
    for (const Case& c : cases) {
        CInit init;
        init.name = "Level";
        init.params = c.params;
        auto dial = Make<guiobj::CAnalogMeterObj<int, int>>(1, init);
        EXPECT_EQ(dial->GetStep(), c.step);
        EXPECT_EQ(dial->GetPeak(), c.peak);
        EXPECT_EQ(dial->GetAngleBegin(), c.begin);
        EXPECT_EQ(dial->GetAngleEnd(), c.end);
        EXPECT_EQ(dial->GetColorType(), c.colorType);
        EXPECT_EQ(dial->GetCaption(), "Level");
        EXPECT_EQ(dial->GetMoveSteps(), 1);
    }
}

TEST_F(AnalogMeterKindOwnTest, TheNeedleMovesWithoutHoldingUpTheCaller)
{
    DialMeter dial;
    dial.SetMoveSteps(30);
    dial.SetData(QVariant(80.0));
    dial.SetData(QVariant(60.0)); // a second value while the first movement runs
    // Returned before the movement took a step: the needle still stands where it stood.
    EXPECT_TRUE(dial.IsMoving());
    EXPECT_DOUBLE_EQ(dial.GetNeedleValue(), 0.0);
    EXPECT_DOUBLE_EQ(dial.GetData().toDouble(), 60.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dial.IsMoving(); }, 10000));
    EXPECT_DOUBLE_EQ(dial.GetNeedleValue(), 60.0);
    dial.SetCaption("Level");
    dial.resize(160, 120);
    SaveGuiObjSnapshot(dial, QStringLiteral("analog-meter-kind"));
}

// A range change in the middle of a movement puts the needle on the clamped value and ends the
// movement: the steps left from the old range must not carry it outside the new one.
TEST_F(AnalogMeterKindOwnTest, ARangeChangeEndsTheNeedleMovement)
{
    struct Case {
        const char* name;
        double from, to, newMin, newMax, settled;
    };
    const Case cases[] = {
        {"max lowered below the moving needle", 0, 100, 0, 40, 40},
        {"min raised above the moving needle", 100, 0, 60, 100, 60},
        {"range moved past the target", 0, 50, 70, 90, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialMeter dial;
        dial.SetData(QVariant(c.from));
        dial.SetMoveSteps(40);
        dial.SetData(QVariant(c.to));
        ASSERT_TRUE(dial.IsMoving());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dial.GetNeedleValue() != c.from; }, 10000)) << "never moved";
        ASSERT_TRUE(dial.IsMoving());
        dial.SetMin(c.newMin);
        dial.SetMax(c.newMax);
        EXPECT_FALSE(dial.IsMoving());
        EXPECT_DOUBLE_EQ(dial.GetNeedleValue(), c.settled);
        ForAnimationSteps(5, [&] { EXPECT_DOUBLE_EQ(dial.GetNeedleValue(), c.settled); });
        EXPECT_DOUBLE_EQ(dial.GetData().toDouble(), c.settled);
    }
}

} // namespace
} // namespace guitest
