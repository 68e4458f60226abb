#pragma once

// A number as a user types it into a field that takes a range: taken as typed, or refused as
// outside the range or as no number at all; never turned into another number. Pure functions.

#include <string_view>

namespace rack {

struct TypedNumber {
    enum class Verdict { Taken, OutOfRange, NoNumber };
    Verdict verdict = Verdict::NoNumber;
    double value = 0; // the number typed (Taken, OutOfRange)
};

// The text typed into a field that takes low to high (whole: integers only); blanks around it
// are no part of it, "," is a decimal point as ".".
TypedNumber JudgeTyped(std::string_view text, double low, double high, bool whole);

// Whether typing on may still make the text a number: a sign, digits, one decimal point and an
// exponent (whole: a sign and digits), each so far as it goes.
bool MayBecomeNumber(std::string_view text, bool whole);

} // namespace rack
