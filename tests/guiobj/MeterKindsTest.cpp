// The bar meter kinds over every element type: values from the device, the user's changes,
// the other elements as marks, the readers' steps, colours and labels.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/DoubleText.h"
#include "guiobj/MeterKinds.h"

#include <QTest>

namespace guitest {
namespace {

using guiobj::CInit;

// Typed tests run the same meter checks once for each type in ElementTypes, on a fixture made with
// the limits -50 and 50; the tests after them build their own objects on a plain fixture. The
// pattern is shared: a kind is made from a parameter id and, where needed, a CInit with reader
// params, values are published to the parameter, and then the widget and the stored data are
// compared. A second object on the same parameter serves as a spy that counts what was published.
// The last test needs no meter and checks number texts alone.
template <typename T>
class MeterKindsTest : public TypedKindTest<T> {
protected:
    MeterKindsTest() : TypedKindTest<T>(-50, 50) {}
};
TYPED_TEST_SUITE(MeterKindsTest, ElementTypes);

TYPED_TEST(MeterKindsTest, ShowsDeviceValuesAndPublishesTheUsersChange)
{
    using U = typename TestFixture::U;
    using Raw = typename TestFixture::Raw;
    // Stored values are shown values times the scale. With a scale of 10, for example, the limits
    // are stored as -500 and 500, and a shown -7 is stored as -70.
    const int scale = this->kScale;
    auto meter = this->template Make<guiobj::CMeterObj<TypeParam, U>>(this->kId);
    auto still = this->template Make<guiobj::CStaticMeterObj<TypeParam, U>>(this->kId);
    // The spy listens to the same parameter as both meters, so its update count tells a published
    // change from one that stayed inside a widget.
    auto spy = this->template Make<TestValueObj<TypeParam, U>>(this->kId);
    EXPECT_EQ(meter->GetMin(), static_cast<Raw>(-50 * scale));
    EXPECT_EQ(still->GetMax(), static_cast<Raw>(50 * scale));

    this->template Publish<U>(this->kId, {static_cast<U>(-7 * scale)});
    // The qualified call reads the base widget's value in shown units, while the kind's own
    // GetValue returns the stored, scaled one.
    EXPECT_DOUBLE_EQ(meter->CMeter::GetValue(), -7.0);
    EXPECT_DOUBLE_EQ(still->CMeter::GetValue(), -7.0);
    EXPECT_EQ(meter->GetValue(), static_cast<Raw>(-7 * scale));
    // Taken after the device's publish, so that the difference counted below comes from the key
    // press alone.
    const int heard = spy->updates;

    meter->setFocus();
    QTest::keyClick(meter.get(), Qt::Key_Down);
    // The size of a key step is left open. What counts is that the value left -7 and that meter,
    // parameter and spy agree on the new one, after exactly one update.
    const Raw moved = meter->GetValue();
    EXPECT_NE(moved, static_cast<Raw>(-7 * scale));
    EXPECT_EQ(this->template Stored<U>(this->kId).data[0], static_cast<U>(moved));
    EXPECT_EQ(spy->GetValue(), moved);
    EXPECT_EQ(spy->updates, heard + 1);

    // The static meter takes no input; limits set in code publish nothing.
    QTest::keyClick(still.get(), Qt::Key_Down);
    still->SetMax(static_cast<Raw>(10 * scale));
    EXPECT_EQ(spy->updates, heard + 1);
    // Ignoring the key is not a matter of being disabled: the static meter still reports itself
    // enabled.
    EXPECT_TRUE(still->IsEnabled());
}

class MeterKindsOwnTest : public ::testing::Test, public KindFixture {};

TEST_F(MeterKindsOwnTest, OtherElementsBecomeColouredMarks)
{
    CInit init;
    // elem counts from 0, so this meter's bar shows the second value.
    init.params = {{"elem", "1"}};
    auto meter = Make<guiobj::CMeterObj<float, float>>(4, init);
    // Marks are there as soon as the meter is made, before anything is published.
    EXPECT_TRUE(meter->GetMarks().empty() == false);
    Publish<float>(4, {10.0f, 20.0f, 30.0f});
    // The meter's own element is left out and the others keep their order: of 10, 20, 30 the bar
    // takes 20, mark 0 is 10 and mark 1 is 30. Colours go by the mark's position, not by the
    // element's index.
    ASSERT_EQ(meter->GetMarks().size(), 2u);
    EXPECT_EQ(meter->GetMarks()[0].color, QColor(255, 0, 0));
    EXPECT_EQ(meter->GetMarks()[1].color, QColor(255, 191, 0));
    EXPECT_DOUBLE_EQ(meter->GetMarks()[0].value, 10.0);
    EXPECT_DOUBLE_EQ(meter->GetMarks()[1].value, 30.0);
    EXPECT_DOUBLE_EQ(meter->CMeter::GetValue(), 20.0);
    SaveGuiObjSnapshot(*meter, QStringLiteral("meter-kind"));

    // A one-element parameter leaves the marks alone; nine other elements repeat red.
    auto single = Make<guiobj::CMeterObj<int, int>>(1);
    Publish<int>(1, {5});
    EXPECT_TRUE(single->GetMarks().empty());
    // The stored vector is grown to ten values before ten are published; less the meter's own
    // element, that leaves marks 0 to 8.
    Stored<float>(4).data.resize(10);
    Publish<float>(4, std::vector<float>(10, 1.0f));
    ASSERT_EQ(meter->GetMarks().size(), 9u);
    EXPECT_EQ(meter->GetMarks()[8].color, QColor(255, 0, 0));

    // An element beyond the parameter's values shows nothing.
    init.params = {{"elem", "3"}};
    auto beyond = Make<guiobj::CMeterObj<int, int>>(1, init);
    // Called directly to see the return code: index 3 lies past the single value of parameter 1,
    // and the answer is -1.
    EXPECT_EQ(beyond->OnGuiDispatch(device, Stored<int>(1), 0), -1);
}

TEST_F(MeterKindsOwnTest, MeterReaderStepsAndRange)
{
    struct Case {
        std::vector<CInit::Param> params;
        bool vertical, useSteps;
        std::vector<double> steps; // empty: as constructed
    };
    // Steps may be listed in falling order and come out rising. The texts "," and "" hold no
    // number but still switch the step flags on; only leaving Steps out keeps them off. Horizontal
    // turns the meter even when its value is "0".
    const std::vector<Case> cases = {
        {{{"SetMax", "0"}, {"SetMin", "-40"}, {"Steps", "0,-10,-20,-40"}}, true, true, {-40, -20, -10, 0}},
        {{{"Steps", ","}, {"Horizontal", "0"}}, false, true, {}},
        {{{"Steps", ""}}, true, true, {}},
        {{}, true, false, {}},
    };
    for (const Case& c : cases) {
        CInit init;
        init.params = c.params;
        auto meter = Make<guiobj::CMeterObj<int, int>>(99, init);
        EXPECT_EQ(meter->HasFlag(CMeter::kVertical), c.vertical);
        EXPECT_EQ(meter->HasFlag(CMeter::kUseSteps), c.useSteps);
        EXPECT_EQ(meter->HasFlag(CMeter::kEvenSteps), c.useSteps);
        EXPECT_TRUE(meter->GetMarks().empty());
        if (!c.steps.empty()) {
            EXPECT_EQ(meter->GetSteps(), c.steps);
        }
    }
    CInit init;
    init.params = cases[0].params;
    auto meter = Make<guiobj::CMeterObj<int, int>>(99, init);
    EXPECT_EQ(meter->GetMin(), -40);
    EXPECT_EQ(meter->GetMax(), 0);
    // -15 lies midway between the steps -20 and -10 and lands on the lower one.
    meter->SetValue(-15);
    EXPECT_EQ(meter->GetValue(), -20);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so the limit arrives
    // rounded to 16777216.
    meter->SetMax(16777217);
    EXPECT_DOUBLE_EQ(meter->CMeter::GetMax(), 16777216.0);
}

TEST_F(MeterKindsOwnTest, StaticMeterReaderColoursAndMode)
{
    struct Case {
        std::vector<CInit::Param> params;
        QColor first, second;
        int mode;
        bool vertical;
    };
    const QColor green(0, 255, 0);
    // "0,128,255" and "0x0080FF" name the same colour (0x80 is 128). An unreadable colour keeps
    // the default green, but an unreadable Mode does not keep the default 2: it becomes INT_MIN.
    const std::vector<Case> cases = {
        {{}, green, green, 2, true},
        {{{"Horizontal", "0"}, {"color1", "0,128,255"}}, QColor(0, 128, 255), green, 2, false},
        {{{"color1", "0x0080FF"}, {"color2", "nocolour"}, {"Mode", "1"}}, QColor(0, 128, 255), green, 1, true},
        {{{"Mode", "x"}}, green, green, INT_MIN, true},
    };
    for (const Case& c : cases) {
        CInit init;
        init.params = c.params;
        auto meter = Make<guiobj::CStaticMeterObj<int, int>>(1, init);
        EXPECT_EQ(meter->GetStyle().colorA, c.first);
        EXPECT_EQ(meter->GetStyle().colorB, c.second);
        EXPECT_EQ(meter->GetMode(), c.mode);
        EXPECT_EQ(meter->HasFlag(CMeter::kVertical), c.vertical);
        // With this attribute Qt passes mouse events to whatever lies beneath; it must hold for
        // every row, whatever the params.
        EXPECT_TRUE(meter->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST_F(MeterKindsOwnTest, MeterBridgeShowsSixElementsUnderItsScale)
{
    CInit init;
    init.params = {{"Steps", "6,0,-6,-12"}, {"SetFontHeight", "14"}};
    // Set before the bridge is made, which takes its range from them: gain stores tenths, so -120
    // and 60 become -12.0 and 6.0.
    Stored<int>(2).min = -120;
    Stored<int>(2).max = 60;
    auto bridge = Make<guiobj::CMeterBridgeObj<spec_dataobj::gain, int>>(2, init);
    // Meter 0 is the scale with the numbers; the bars start at 1, so bar n shows element n - 1.
    CMeter& scale = *bridge->Meter(0);
    EXPECT_EQ(scale.GetSteps(), (std::vector<double>{-12, -6, 0, 6}));
    EXPECT_EQ(bridge->Meter(3)->GetSteps(), scale.GetSteps());
    // Marks keep the order of the Steps text, "6" first, although the steps themselves are sorted
    // upwards.
    ASSERT_EQ(scale.GetMarks().size(), 4u);
    EXPECT_EQ(scale.GetMarks()[0].text, "6");
    // The text "6" is placed at 3.0, midway between 6 and the next step 0, not at 6 itself.
    EXPECT_DOUBLE_EQ(scale.GetMarks()[0].value, 3.0);
    EXPECT_EQ(scale.GetMarks()[3].text, "-12");
    // The bars carry blank texts, so the numbers appear on the scale only.
    EXPECT_EQ(bridge->Meter(1)->GetMarks()[0].text, " ");
    EXPECT_EQ(scale.GetFont().pixelSize(), 14);
    EXPECT_DOUBLE_EQ(scale.GetMin(), -12.0);
    EXPECT_DOUBLE_EQ(bridge->Meter(6)->GetMax(), 6.0);

    // Float parameter of three values: bars 1 to 3 show them, the others keep theirs.
    auto floats = Make<guiobj::CMeterBridgeObj<float, float>>(4);
    const double kept = floats->Meter(5)->GetValue();
    Publish<float>(4, {10.0f, 20.0f, 30.0f});
    EXPECT_DOUBLE_EQ(floats->Meter(1)->GetValue(), 10.0);
    EXPECT_DOUBLE_EQ(floats->Meter(3)->GetValue(), 30.0);
    EXPECT_DOUBLE_EQ(floats->Meter(5)->GetValue(), kept);

    auto spy = Make<TestValueObj<float, float>>(4);
    Stored<float>(4).data.resize(6);
    floats->SetValue(7.0f);
    // One SetValue on the bridge fills every element, here the six the vector was just grown to.
    EXPECT_EQ(Stored<float>(4).data, std::vector<float>(6, 7.0f));
    EXPECT_EQ(spy->GetValue(), 7.0f);
    // The bridge has no single value of its own: GetValue gives 0 even after 7 was set, so read
    // the parameter instead.
    EXPECT_EQ(floats->GetValue(), 0.0f);
    EXPECT_EQ(floats->SetLabel("x"), 1);
}

TEST(DoubleTextTest, SeventeenDigitsWithExponentOnlyAtTheEnds)
{
    // Seventeen significant digits let a double be read back exactly, and trailing zeros are
    // dropped, so 6.0 gives "6". They also bring out rounding: -0.1f widened to double is not
    // -0.1. 1e-5 is still written in full, while 1e15 and 1.25e-16 take an exponent.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0"},
        {6.0, "6"},
        {-12.0, "-12"},
        {static_cast<double>(-0.1f), "-0.10000000149011612"},
        {1e-5, "0.000010000000000000001"},
        {0.000123, "0.00012300000000000001"},
        {1e15, "1e15"},
        {123456789012345.0, "123456789012345"},
        {1.25e-16, "1.2500000000000001e-16"},
        {-2147483648.0 / 10, "-214748364.80000001"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(guiobj::FormatDouble17(value), text) << value;
}

} // namespace
} // namespace guitest
