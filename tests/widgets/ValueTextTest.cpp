/*
 * Checks FormatValueText against exact texts: at most 15 significant digits, no sign on zero,
 * empty text for NaN and infinity.
 */
#include "widgets/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ValueTextTest, NumbersAsTheMetersShowThem)
{
    struct Row {
        double value;
        const char* text;
    };
    // 0.1f widens to about 0.10000000149011612, which rounds at 15 digits to 0.100000001490116.
    const Row rows[] = {
        {0.5, "0.5"},
        {-20, "-20"},
        {-0.0, "0"},
        {1e15, "1e15"},
        {1.25e-10, "1.25e-10"},
        {123456789012345.0, "123456789012345"},
        {0.000001, "0.000001"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {-59.999999999999999, "-60"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
    };
    // A mismatch doesn't stop the loop; the streamed value tells which row failed.
    for (const Row& row : rows)
        EXPECT_EQ(widgets::FormatValueText(row.value).toStdString(), row.text) << row.value;
}

} // namespace
