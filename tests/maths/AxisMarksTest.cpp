/*
 * Checks which marks BuildMarks places on linear and logarithmic axes, and how HSV colours turn
 * into RGB bytes. Each axis test hands over a range, a resolution, a step table and a log flag,
 * then reads back the values and labels left in the list. One list is reused from call to call, so
 * the tests also pin down when a call replaces its contents and when it leaves them alone.
 */
#include "maths/AxisMarks.h"
#include "maths/HsvColor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace maths {
namespace {

const std::vector<float> kSteps{1, 2, 5, 10};

std::vector<float> Values(const AxisMarkList& marks)
{
    std::vector<float> v;
    for (const AxisMark& m : marks)
        v.push_back(m.value);
    return v;
}

std::vector<std::string> Labels(const AxisMarkList& marks)
{
    std::vector<std::string> v;
    for (const AxisMark& m : marks)
        v.push_back(m.label);
    return v;
}

TEST(AxisMarks, LinearMarks)
{
    AxisMarkList marks;
    BuildMarks(0, 100, 10, kSteps, false, marks);
    EXPECT_EQ(Values(marks), (std::vector<float>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(marks[3].label, "30");

    // The start is cut toward zero to a multiple of the step: 15 / 10 gives 1, so the first mark
    // is 10, below the range. The end stays inside, at 90.
    BuildMarks(15, 95, 10, kSteps, false, marks);
    EXPECT_EQ(Values(marks), (std::vector<float>{10, 20, 30, 40, 50, 60, 70, 80, 90}));

    BuildMarks(-60, 20, 10, kSteps, false, marks);
    EXPECT_EQ(Values(marks), (std::vector<float>{-60, -50, -40, -30, -20, -10, 0, 10, 20}));

    // Labels are compared instead of values because multiples of 0.1 are not exact in float. The
    // middle mark must still print as plain "0".
    BuildMarks(-0.3f, 0.3f, 6, kSteps, false, marks);
    EXPECT_EQ(Labels(marks), (std::vector<std::string>{"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}));
}

TEST(AxisMarks, StepTableChoosesFactor)
{
    AxisMarkList marks;
    // A span of 50 at resolution 10 asks for a step of 5; the next factor in this table is 6. The
    // start is -25 / 6 cut to -4, hence -24.
    BuildMarks(-25, 25, 10, {1, 3, 6, 10}, false, marks);
    EXPECT_EQ(Values(marks), (std::vector<float>{-24, -18, -12, -6, 0, 6, 12, 18, 24}));
}

TEST(AxisMarks, LogMarksOverSeveralDecades)
{
    AxisMarkList marks;
    BuildMarks(10, 20000, 10, kSteps, true, marks);
    std::vector<float> expected;
    for (float decade : {10.0f, 100.0f, 1000.0f}) {
        for (int k = 1; k <= 9; ++k)
            expected.push_back(decade * k);
    }
    // The last decade is only partly covered, so it steps by 2000 and stops at 18000, without a
    // mark at the end value.
    for (float v : {10000.0f, 12000.0f, 14000.0f, 16000.0f, 18000.0f})
        expected.push_back(v);
    ASSERT_EQ(Values(marks).size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(marks[i].value, expected[i], expected[i] * 1e-6f) << i;
    for (const AxisMark& m : marks) {
        // The comparison is exact on purpose: a labelled decade mark that is off by one rounding
        // fails here, although the tolerance above would accept it.
        const bool decade = m.value == 10 || m.value == 100 || m.value == 1000 || m.value == 10000;
        EXPECT_EQ(m.label.empty(), !decade) << m.value;
    }
    EXPECT_EQ(marks[0].label, "10");
    // Three full decades of nine marks come first, so 10000 has index 27.
    EXPECT_EQ(marks[27].label, "10000");
}

TEST(AxisMarks, LogMarksWithinOneDecade)
{
    AxisMarkList marks;
    BuildMarks(100, 500, 10, kSteps, true, marks);
    EXPECT_EQ(Values(marks), (std::vector<float>{100, 150, 200, 250, 300, 350, 400, 450}));
    EXPECT_EQ(Labels(marks), (std::vector<std::string>{"100", "", "200", "", "300", "", "400", ""}));
}

TEST(AxisMarks, DegenerateRequestsKeepOrBoundTheList)
{
    // The value 42 cannot come from these calls, so finding it again shows that the list was not
    // touched.
    AxisMarkList marks{{42, "42"}};
    BuildMarks(0, 20000, 10, kSteps, true, marks); // log axis from 0: unchanged
    EXPECT_EQ(Values(marks), std::vector<float>{42});
    BuildMarks(5, 5, 10, kSteps, false, marks); // no range: unchanged
    EXPECT_EQ(Values(marks), std::vector<float>{42});
    BuildMarks(NAN, 5, 10, kSteps, false, marks);
    EXPECT_EQ(Values(marks), std::vector<float>{42});

    BuildMarks(0, 100, 10, {}, false, marks); // empty step table: no marks, no endless loop
    EXPECT_TRUE(marks.empty());
    BuildMarks(0, 100, 1000000000, kSteps, false, marks);
    EXPECT_LE(marks.size(), static_cast<std::size_t>(kMaxAxisMarks));
    // Float steps far below the value's precision used to stall the walk.
    BuildMarks(1e7f, 1e7f + 1, 10, kSteps, true, marks);
    // Near 1e7 neighbouring floats lie 1 apart, so adding a much smaller step gives the same value
    // again.
    EXPECT_LE(marks.size(), static_cast<std::size_t>(kMaxAxisMarks));
    BuildMarks(0, 100, 0, kSteps, false, marks); // resolution 0 counts as 10
    EXPECT_EQ(marks.size(), 11u);
}

TEST(HsvColor, Conversions)
{
    struct Row {
        float h, s, v;
        Rgb expected;
    };
    // Channels are cut, not rounded: 0.5 * 255 = 127.5 becomes 127. Hue 360 gives the same red as
    // 0, while -1, 400 and NaN give equal channels.
    const Row rows[] = {
        {0, 0, 1, {255, 255, 255}},  {120, 1, 1, {0, 255, 0}},  {0, 1, 1, {255, 0, 0}},
        {240, 1, 1, {0, 0, 255}},    {360, 1, 1, {255, 0, 0}},  {-1, 0.5f, 0.5f, {127, 127, 127}},
        {60, 1, 0.5f, {127, 127, 0}}, {400, 0.5f, 1, {127, 127, 127}}, {NAN, 1, 1, {255, 255, 255}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(HsvToRgbValues(r.h, r.s, r.v), r.expected) << r.h << " " << r.s << " " << r.v;
}

} // namespace
} // namespace maths
