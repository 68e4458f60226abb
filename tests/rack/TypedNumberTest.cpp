// A number typed into a field with a range: taken as typed, or refused as outside the range or as no
// number; and what typing on may still make a number.

#include "rack/TypedNumber.h"

#include <gtest/gtest.h>

namespace {

using Verdict = rack::TypedNumber::Verdict;

// Each row goes through JudgeTyped with the range of its kind: 0.01 to 9 for a fractional field, 0
// to 10 for a whole one.
TEST(TypedNumberTest, TakesWhatIsTypedWithinTheRangeAndNothingElse)
{
    const struct {
        const char* typed;
        bool whole;
        Verdict verdict;
        // Compared exactly, so a number outside the range must come back as typed, -5 as -5.0 and
        // not pulled to 0.01. For NoNumber rows the 0.0 only fills the column.
        double value; // as typed
    } cases[] = {
        {"2.25", false, Verdict::Taken, 2.25},
        {" 1,75 ", false, Verdict::Taken, 1.75},
        {"+3", false, Verdict::Taken, 3.0},
        {"1.23456", false, Verdict::Taken, 1.23456},
        {"5e-1", false, Verdict::Taken, 0.5},
        {"9", false, Verdict::Taken, 9.0},
        {"0.01", false, Verdict::Taken, 0.01},
        {"-5", false, Verdict::OutOfRange, -5.0},
        {"1000", false, Verdict::OutOfRange, 1000.0},
        {"1e9", false, Verdict::OutOfRange, 1e9},
        {"0.009", false, Verdict::OutOfRange, 0.009},
        {"", false, Verdict::NoNumber, 0.0},
        {"-", false, Verdict::NoNumber, 0.0},
        {"1e", false, Verdict::NoNumber, 0.0},
        {".", false, Verdict::NoNumber, 0.0},
        {"1.2.3", false, Verdict::NoNumber, 0.0},
        {"1e400", false, Verdict::NoNumber, 0.0},
        {"7", true, Verdict::Taken, 7.0},
        {"15", true, Verdict::OutOfRange, 15.0},
        {"1.5", true, Verdict::NoNumber, 0.0},
        {"1e1", true, Verdict::NoNumber, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both ends belong to the range: "0.01" and "9" are taken, "0.009" is not. In a whole
        // field "1e1" is no number at all, although its value 10 would fit.
        const rack::TypedNumber number = rack::JudgeTyped(c.typed, c.whole ? 0.0 : 0.01, c.whole ? 10.0 : 9.0, c.whole);
        EXPECT_EQ(number.verdict, c.verdict);
        if (c.verdict != Verdict::NoNumber) {
            EXPECT_EQ(number.value, c.value);
        }
    }
}

TEST(TypedNumberTest, TypingOnMayStillMakeANumber)
{
    // These are states on the way to a number: "1e-" can still become "1e-5". JudgeTyped gives
    // NoNumber for "-" and "1e", so the two functions must not be swapped for one another.
    for (const char* text : {"", "-", "+", "1", "1.", ",5", "1e", "1e-", "-1.5e+3", " 2 "})
        EXPECT_TRUE(rack::MayBecomeNumber(text, false)) << text;
    // Nothing typed after these can mend them.
    for (const char* text : {"a", "1a", "1..", "1e1.", "--1", "1-", "1 2"})
        EXPECT_FALSE(rack::MayBecomeNumber(text, false)) << text;
    for (const char* text : {"", "-", "12"})
        EXPECT_TRUE(rack::MayBecomeNumber(text, true)) << text;
    // A whole field refuses the point, the comma and the exponent as soon as they appear.
    for (const char* text : {"1.", "1e", "1,5"})
        EXPECT_FALSE(rack::MayBecomeNumber(text, true)) << text;
}

} // namespace
