// The time-plot kinds: every value adds a point in whole shown units; the reader's keys.
#include "KindFixture.h"

#include "guiobj/TimePlotKinds.h"

namespace guitest {
namespace {

using guiobj::CInit;
using guiobj::RawOf;

template <typename T>
class TimePlotKindsTest : public ::testing::Test, public KindFixture {};
TYPED_TEST_SUITE(TimePlotKindsTest, ElementTypes);

// Both plot kinds and a plain value object listen to the same parameter. Published values, a full
// refresh and SetValue each put a new point at the front of the curve's history, and the value
// object shows what was sent on to the other subscribers.
TYPED_TEST(TimePlotKindsTest, EveryValueAddsAPointInWholeShownUnits)
{
    using U = guiobj::DispatchOf<TypeParam>;
    using Raw = RawOf<TypeParam>;
    const int scale = guiobj::ValueTraits<TypeParam>::kScale;
    const uint16_t id = KindParam<TypeParam>::id;
    auto diagram = this->template Make<guiobj::CTimeDiagramObj<TypeParam, U>>(id);
    auto uip = this->template Make<guiobj::CUIPMeterObj<TypeParam, U>>(id);
    auto spy = this->template Make<TestValueObj<TypeParam, U>>(id);
    EXPECT_EQ(diagram->GetCurve(0).max, 1000); // the reader's range

    // This is -3.5 in shown units. With scale 10 the raw value is -35, with scale 1 integer
    // division already makes it -3, and since division drops the fraction towards zero, the
    // expected point is -3 for every scale.
    this->template Publish<U>(id, {static_cast<U>(-35 * scale / 10)});
    for (CTimeDiagram2* plot : {static_cast<CTimeDiagram2*>(diagram.get()), static_cast<CTimeDiagram2*>(uip.get())})
        EXPECT_EQ(plot->GetCurve(0).history.front().value, scale == 1 ? -3 : (-35 * scale / 10) / scale);

    diagram->Refresh(); // a full update takes the parameter's range and adds a point
    // The limit is cut to whole shown units as well: a raw 100 stays 100 at scale 10, but at scale
    // 1000 it becomes 100 / 1000 * 1000 = 0.
    EXPECT_EQ(diagram->GetMax(), static_cast<Raw>(100 / scale * scale));
    EXPECT_EQ(diagram->GetCurve(0).color, QColor(128, 0, 0));
    const int heard = spy->updates;
    diagram->SetValue(static_cast<Raw>(2 * scale));
    EXPECT_EQ(diagram->GetCurve(0).history.front().value, 2);
    EXPECT_EQ(spy->GetValue(), static_cast<Raw>(2 * scale));
    EXPECT_EQ(spy->updates, heard + 1);
    // A plot keeps its values as points in the history, so GetValue stays at zero even after
    // SetValue(2 * scale).
    EXPECT_EQ(diagram->GetValue(), Raw{});
}

class TimePlotKindsOwnTest : public ::testing::Test, public KindFixture {};

TEST_F(TimePlotKindsOwnTest, ReaderKeys)
{
    struct Case {
        std::vector<CInit::Param> params;
        QColor color;
        int timeMode, timerMs;
        bool enabled;
    };
    // A TimerMs of -250 loses its sign and becomes 250, while 50 is refused and leaves 1000
    // instead of being raised to a limit. TimeMode 2 falls back to 0, SetMax does not move the
    // maximum of 1000, and Readonly disables the plot by its mere presence, even with an empty
    // value.
    const std::vector<Case> cases = {
        {{}, QColor(128, 0, 0), 0, 1000, true},
        {{{"TimeMode", "1"}, {"TimerMs", "-250"}, {"color", "0,0,255"}}, QColor(0, 0, 255), 1, 250, true},
        {{{"TimeMode", "1"}, {"TimerMs", "50"}, {"color", "nocolour"}}, QColor(128, 0, 0), 1, 1000, true},
        {{{"TimeMode", "2"}, {"SetMax", "50"}, {"Readonly", ""}}, QColor(128, 0, 0), 0, 1000, false},
    };
    for (const Case& c : cases) {
        CInit init;
        init.params = c.params;
        auto plot = Make<guiobj::CTimeDiagramObj<int, int>>(99, init);
        EXPECT_EQ(plot->GetCurve(0).color, c.color);
        EXPECT_EQ(plot->GetCurve(0).min, 0);
        EXPECT_EQ(plot->GetCurve(0).max, 1000);
        EXPECT_EQ(plot->GetTimeMode(), c.timeMode);
        EXPECT_EQ(plot->GetTimerMs(), c.timerMs);
        // The timer runs in time mode 1 alone. In mode 0 the interval is still kept at 1000, but
        // nothing ticks.
        EXPECT_EQ(plot->IsTimerRunning(), c.timeMode == 1);
        EXPECT_EQ(plot->isEnabled(), c.enabled);
    }
}

} // namespace
} // namespace guitest
