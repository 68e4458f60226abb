/*
 * Runs the number scanners and formatters over tables of texts and values, then scans formatted
 * text again to see which values survive the round trip. A null number stands for text without a
 * usable number, and is itself written as empty text.
 */
#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NumberTextTest, ScanInt)
{
    struct Case {
        const char* text;
        int value;
    };
    // Scanning stops at the first character that does not fit, so "0x1F" gives 0, and a number out
    // of range gives null instead of a clamped value. The last literal is split because "\x015"
    // would be read as a single hex escape.
    const Case cases[] = {
        {"12abc", 12},       {"1.9", 1},           {"0x1F", 0},         {" \t\n-42", -42},
        {"+7", 7},           {"", base::kIntNull}, {"abc", base::kIntNull},
        {"-", base::kIntNull}, {"2147483647", 2147483647}, {"-2147483647", -2147483647},
        {"2147483648", base::kIntNull}, {"-2147483649", base::kIntNull},
        {"99999999999999999999", base::kIntNull}, {"\x01" "5", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::ScanInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberTextTest, ScanDouble)
{
    struct Case {
        const char* text;
        double value;
    };
    // A comma works as the decimal point too. An exponent without digits is left unread, so "2e"
    // gives 2, and 1e-400 underflows to 0.
    const Case cases[] = {
        {"1,5", 1.5},       {"1.5", 1.5},      {" -2.25x", -2.25}, {"+3", 3},
        {"1e3", 1000},      {"1.5E-2", 0.015}, {"2e", 2},          {"2e+", 2},
        {".5", 0.5},        {"5.", 5},         {"1e-400", 0},      {"0.1", 0.1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::ScanDouble(c.text), c.value) << '"' << c.text << '"';
    // Overflow gives null, not infinity, and the words for infinity and not-a-number are not
    // accepted as numbers.
    for (const char* text : {"", "abc", "inf", "nan", "-inf", "1e400", "-1e400", ",", "-."})
        EXPECT_TRUE(base::IsNull(base::ScanDouble(text))) << '"' << text << '"';
}

TEST(NumberTextTest, FormatDouble)
{
    struct Case {
        double value;
        const char* text;
    };
    // Without a digit count, fifteen significant digits are kept and trailing zeros dropped.
    // Rounding comes before the choice of notation: 999999999999999.9 rounds up to 1e15 and is
    // then written with an exponent, while 1e14 is written out.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {double(0.1f), "0.100000001490116"},
        {1e15, "1e15"},
        {1e14, "100000000000000"},
        {123456789012345678.0, "1.23456789012346e17"},
        {1.25e-10, "1.25e-10"},
        {1e-6, "0.000001"},
        {1.5e-7, "1.5e-7"},
        {-2.5e20, "-2.5e20"},
        {1.0 / 3.0, "0.333333333333333"},
        {999999999999999.9, "1e15"},
        {12.5, "12.5"},
        {base::kDoubleNull, ""},
        {1.0 / 0.0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::FormatDouble(c.value), c.text) << c.text;
}

TEST(NumberTextTest, FormatDoubleWithSeventeenDigitsReadsBackExactly)
{
    struct Case {
        double value;
        const char* text;
    };
    // 1e15 keeps its exponent although seventeen digits could write it out, so a larger digit
    // count does not move that switch.
    const Case cases[] = {
        {double(0.4826f), "0.48260000348091125"},
        {double(0.1f), "0.10000000149011612"},
        {1.0 / 3.0, "0.33333333333333331"},
        {double(1e-7f), "1.0000000116860974e-7"},
        {3.25, "3.25"},
        {-0.0, "0"},
        {1e15, "1e15"},
        {base::kDoubleNull, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::FormatDouble(c.value, 17), c.text) << c.text;
    // Fifteen digits lose the last bits of some values; seventeen never do.
    for (double value : {double(0.4826f), 1.0 / 3.0, 0.1 + 0.2, 6.02214076e23, 1e-300, double(999.999f)})
        EXPECT_EQ(base::ScanDouble(base::FormatDouble(value, 17)), value) << value;
    // The sum is 0.30000000000000004, which fifteen digits shorten to 0.3, a different double.
    EXPECT_NE(base::ScanDouble(base::FormatDouble(0.1 + 0.2)), 0.1 + 0.2);
}

TEST(NumberTextTest, FormatIntAndRoundTrip)
{
    EXPECT_EQ(base::FormatInt(-35), "-35");
    EXPECT_EQ(base::FormatInt(base::kIntNull), "");
    for (double value : {0.5, -123.25, 1e-5, 6.02e23, 0.1})
        EXPECT_EQ(base::ScanDouble(base::FormatDouble(value)), value);
}

} // namespace
