// The numbers of the kinds' attribute readers from hostile description files: counts, ratios,
// heights and thickness stay within what a widget can take, and a step that is no number,
// infinite or a zero divisor leaves the value where it is.
#include "KindFixture.h"

#include "guiobj/EditKind.h"
#include "guiobj/KindAttributes.h"
#include "guiobj/TabKind.h"
#include "guiobj/TableKinds.h"

#include <climits>
#include <cmath>
#include <limits>

namespace guitest {
namespace {

using guiobj::CInit;

TEST(KindAttributesTest, CountsRatiosHeightsAndThicknessStayBounded)
{
    // The two row counts add up to more than an int holds, so the sum has to be limited while
    // adding. The -4 counts as nothing and does not lower the limited sum. For the columns, "x"
    // counts as 0: 3 + 0 + 2 = 5.
    const CInit counts = WithParams({{"Rows", "2000000000"}, {"Rows", "2000000000"}, {"Rows", "-4"}, {"Cols", "3"},
                                     {"Cols", "x"}, {"Cols", "2"}});
    EXPECT_EQ(guiobj::SumOfCounts(counts, "Rows", guiobj::kMaxArrayRows), guiobj::kMaxArrayRows);
    EXPECT_EQ(guiobj::SumOfCounts(counts, "Cols", guiobj::kMaxArrayColumns), 5);

    // Negative and unreadable entries become 0 instead of being dropped, so later ratios stay with
    // their columns: the 7 is still the fifth.
    EXPECT_EQ(guiobj::ReadRatios("1 2147483647 -3 x 7"), (std::vector<int>{1, guiobj::kMaxColumnRatio, 0, 0, 7}));
    std::string manyRatios;
    // Twice as many ratios as there can be columns; those beyond the limit are cut off.
    for (int i = 0; i < 2 * guiobj::kMaxArrayColumns; ++i)
        manyRatios += "1 ";
    EXPECT_EQ(guiobj::ReadRatios(manyRatios).size(), static_cast<size_t>(guiobj::kMaxArrayColumns));

    EXPECT_EQ(guiobj::ReadRowHeight("24"), 24);
    EXPECT_EQ(guiobj::ReadRowHeight("2147483647"), guiobj::kMaxRowHeight);
    // Zero and plain text give no height at all, which the caller can tell apart from a height
    // that was set.
    EXPECT_EQ(guiobj::ReadRowHeight("0"), std::nullopt);
    EXPECT_EQ(guiobj::ReadRowHeight("none"), std::nullopt);

    // The bar is a little thicker than the given number, 22 for 20, and at least 3. INT_MAX checks
    // that the extra is not added in a way that overflows before the limit is applied.
    const std::pair<int, int> thickness[] = {{20, 22}, {0, 3}, {-5, 3}, {INT_MIN, 3},
                                             {INT_MAX, guiobj::kMaxTabThickness}};
    for (const auto& [n, bar] : thickness)
        EXPECT_EQ(guiobj::TabBarThickness(n), bar) << n;
}

// Checks one table for two element types. `factor` selects multiplying or dividing over adding or
// subtracting, and `up` selects the direction. The value is raw but the step is in shown units: a
// step of 2 takes an int from 5 to 7, and a gain, held in tenths, from 5 to 5 + 20 = 25.
TEST(KindAttributesTest, StepsThatAreNoNumberLeaveTheValue)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* what;
        int value;
        float step;
        bool factor, up;
        int plain, gain;
    };
    // Minus infinity stands for a step without digits. Zero is refused as a divisor but is valid
    // as a factor, where it gives 0. A finite step that is too large, 1e30, stops at the end of
    // the type's range instead of leaving the value alone.
    const Row rows[] = {
        {"a step", 5, 2.0f, false, true, 7, 25},
        {"no digits in the step", 5, -inf, false, true, 5, 5},
        {"an infinite step", 5, inf, false, false, 5, 5},
        {"a zero divisor", 5, 0.0f, true, false, 5, 5},
        {"zero as factor", 5, 0.0f, true, true, 0, 0},
        {"beyond the type", INT_MAX - 1, 1e30f, false, true, INT_MAX, INT_MAX},
        {"below the type", INT_MIN + 1, 1e30f, false, false, INT_MIN, INT_MIN},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(guiobj::StepResult<int>(row.value, row.step, row.factor, row.up), row.plain) << row.what;
        EXPECT_EQ(guiobj::StepResult<spec_dataobj::gain>(row.value, row.step, row.factor, row.up), row.gain)
            << row.what;
    }
    // Adding 1 to 127 must not wrap round to -128.
    EXPECT_EQ(guiobj::StepResult<char>(127, 1.0f, false, true), 127);
    EXPECT_EQ(guiobj::StepResult<char>(-128, -inf, false, true), -128);
    // A float could hold infinity, yet the value stays where it is, as with the integer types.
    EXPECT_EQ(guiobj::StepResult<float>(1.5f, inf, false, true), 1.5f);
    EXPECT_EQ(guiobj::StepResult<float>(1.5f, 0.0f, true, false), 1.5f);
    EXPECT_EQ(guiobj::StepResult<float>(1.5f, 0.5f, false, true), 2.0f);
}

class HostileAttributesTest : public ::testing::Test, public KindFixture {};

TEST_F(HostileAttributesTest, KindsTakeHugeNumbersWithinBounds)
{
    // The numbers go through the complete initialisation here, not just through the reader
    // functions. Two columns of 2147483647 would overflow if they were added without a limit.
    auto table = Make<guiobj::CArrayCtrlObj<int, int>>(
        1, WithParams({{"Rows", "2000000000"}, {"Cols", "2147483647"}, {"Cols", "2147483647"},
                       {"ColWidths", "2147483647 2147483647"}, {"RowDefaultHeight", "2147483647"}}));
    EXPECT_EQ(table->Grid().rowCount(), guiobj::kMaxArrayRows);
    EXPECT_EQ(table->Grid().columnCount(), guiobj::kMaxArrayColumns);
    table->resize(400, 300);
    table->SetCellText(INT_MAX, 0, "x"); // a row beyond the bound is not made
    EXPECT_EQ(table->Grid().rowCount(), guiobj::kMaxArrayRows);

    // Initialised without a dispatcher: reading the attributes needs no hub.
    guiobj::CTabControlObj<int, int> tabs;
    tabs.Init(0, WithParams({{"Thickness", "2147483647"}}));
    EXPECT_EQ(tabs.Thickness(), guiobj::kMaxTabThickness);

    // A step without digits or a zero divisor changes nothing when the user steps.
    for (const auto& params : {std::vector<std::pair<std::string, std::string>>{{"SetIncDec", "abc"}},
                               {{"SetIncDec", "0"}, {"IsFactor", ""}}}) {
        // Sets 5 anew for each set of attributes, so the second round does not build on the first.
        // Decrementing subtracts a step without digits in one round and divides by 0 in the other.
        Publish<int>(1, {5});
        auto edit = Make<guiobj::CEditObj<int, int>>(1, WithParams(params));
        edit->Decrement();
        EXPECT_EQ(Stored<int>(1).data[0], 5) << params.front().second;
    }
}

} // namespace
} // namespace guitest
