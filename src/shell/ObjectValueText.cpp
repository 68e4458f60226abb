/*
 * Reads the text cells of an object row back into an address, an element kind and typed values.
 * ObjectShapeOf describes what an object can take, and ParseObjectValueText picks the parser for
 * that kind. The number parsers stop at the first part they refuse, then check the count. Values
 * read before an error stay in the result, so they count only when no error is set.
 */
#include "shell/ObjectValueText.h"

#include "base/NumberText.h"
#include "model/ObjectT.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace shell {

namespace {

constexpr std::string_view kAddressPrefix = "Obj(";

// Covers the space and all control characters. The cast keeps bytes from 0x80 up from turning
// negative where char is signed, which would make them blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The non-empty comma-separated parts, blanks around them removed.
std::vector<std::string_view> listParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t comma = text.find(',');
        // When no comma is left, comma is npos and substr takes the rest, so the last part is
        // handled before the loop returns. "1, ,2," gives "1" and "2"; a trailing comma adds
        // nothing.
        const std::string_view part = trimmed(text.substr(0, comma));
        if (!part.empty())
            parts.push_back(part);
        if (comma == std::string_view::npos)
            return parts;
        text.remove_prefix(comma + 1);
    }
}

// A whole decimal number of the leading digits of text; none for no digits or beyond 16 bits.
std::optional<std::uint16_t> leadingUnsigned16(std::string_view text)
{
    std::size_t used = 0;
    std::uint32_t value = 0;
    // Stopping once value passes 0xFFFF keeps it at 655359 or less, so 32 bits cannot overflow
    // however many digits follow. 65535 is accepted, 65536 is not.
    while (used < text.size() && text[used] >= '0' && text[used] <= '9' && value <= 0xFFFF)
        value = value * 10 + static_cast<std::uint32_t>(text[used++] - '0');
    if (used == 0 || value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::string quoted(std::string_view part) { return "\"" + std::string(part) + "\""; }

// A negative maxCount marks an object with a fixed number of values, here and in the checks below.
std::string countError(std::size_t typed, const ObjectShape& shape)
{
    if (shape.maxCount < 0)
        return "The object holds " + std::to_string(shape.count) + " values; " + std::to_string(typed) +
               " were typed";
    return "The object takes at most " + std::to_string(shape.maxCount) + " values; " + std::to_string(typed) +
           " were typed";
}

// Fixed count: exactly as many values as the object holds, so that none is left to chance.
// Variable count: one up to the largest count.
std::string checkCount(std::size_t typed, const ObjectShape& shape)
{
    // A fixed count of 3 takes exactly three values, a largest count of 4 takes one to four.
    // maxCount is converted to unsigned only after it is known not to be negative.
    const bool fits = shape.maxCount < 0 ? typed == static_cast<std::size_t>(shape.count)
                                         : typed >= 1 && typed <= static_cast<std::size_t>(shape.maxCount);
    return fits ? std::string() : countError(typed, shape);
}

// Empty when the value lies within the object's minimum and maximum.
std::string rangeError(std::string_view part, double value, const ObjectShape& shape)
{
    // Both bounds belong to the range, and a shape without a range accepts every value.
    if (!shape.hasRange || (value >= shape.minimum && value <= shape.maximum))
        return {};
    return quoted(part) + " lies outside the object's range of " + base::FormatDouble(shape.minimum) + " to " +
           base::FormatDouble(shape.maximum);
}

void parseInts(std::string_view text, const ObjectShape& shape, TypedValues& out)
{
    for (std::string_view part : listParts(text)) {
        std::size_t used = 0;
        const int value = base::ScanInt(part, &used);
        // The scan must use up the whole part, so characters left after the number refuse it; a
        // result equal to kIntNull is refused too.
        if (used != part.size() || value == base::kIntNull) {
            out.error = quoted(part) + " is not a whole number";
            return;
        }
        out.error = rangeError(part, value, shape);
        if (!out.error.empty())
            return;
        out.ints.push_back(value);
    }
    // Checked last, so a faulty part is reported before a wrong number of parts.
    out.error = checkCount(out.ints.size(), shape);
}

void parseFloats(std::string_view text, const ObjectShape& shape, TypedValues& out)
{
    for (std::string_view part : listParts(text)) {
        std::size_t used = 0;
        const double value = base::ScanDouble(part, &used);
        // The limit must be tested before the cast below, since converting a double beyond float's
        // range is undefined. Infinity is caught by it too.
        if (used != part.size() || std::isnan(value) || std::fabs(value) > FLT_MAX) {
            out.error = quoted(part) + " is not a number";
            return;
        }
        // The value as the object stores it is the one that must fit.
        const float stored = static_cast<float>(value);
        // With a float minimum of 0.1, the typed double 0.1 would lie just below it, as the float
        // is about 0.1000000015; after the cast both are equal and the value is accepted.
        out.error = rangeError(part, stored, shape);
        if (!out.error.empty())
            return;
        out.floats.push_back(stored);
    }
    out.error = checkCount(out.floats.size(), shape);
}

// Fixed size: the text zero-padded to the size. Variable size: the text and its terminator
// when there is room for it.
void parseChars(std::string_view text, const ObjectShape& shape, TypedValues& out)
{
    // Commas and blanks are ordinary characters here; the text is neither split nor trimmed.
    const int limit = shape.maxCount < 0 ? shape.count : shape.maxCount;
    if (static_cast<int>(text.size()) > limit) {
        out.error = "The object takes at most " + std::to_string(limit) + " characters";
        return;
    }
    out.chars.assign(text.begin(), text.end());
    // A fixed size of 8 turns "abc" into three characters and five zero bytes. With a largest
    // count of 4, "abc" gets one terminator, while "abcd" fills all four places and has none.
    const std::size_t padded = shape.maxCount < 0 ? static_cast<std::size_t>(shape.count)
                                                  : std::min<std::size_t>(text.size() + 1, limit);
    out.chars.resize(padded, '\0');
}

// The range of a number object; bounds given the wrong way round still enclose it.
template <typename T>
void takeRange(const model::ObjectT<T>& object, ObjectShape& shape)
{
    shape.minimum = std::min<double>(object.min, object.max);
    shape.maximum = std::max<double>(object.min, object.max);
    shape.hasRange = true;
}

} // namespace

// maxCount is taken from any object, the kind and count only from the three classes with values. A
// CHAR object gets no range, as takeRange runs for numbers alone.
ObjectShape ObjectShapeOf(const model::ObjectO& object)
{
    ObjectShape shape;
    shape.maxCount = object.maxdatacount;
    if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object)) {
        shape.kind = ElementKind::Int;
        shape.count = ints->GetCount();
        takeRange(*ints, shape);
    } else if (const auto* chars = dynamic_cast<const model::ObjectT<char>*>(&object)) {
        shape.kind = ElementKind::Char;
        shape.count = chars->GetCount();
    } else if (const auto* floats = dynamic_cast<const model::ObjectT<float>*>(&object)) {
        shape.kind = ElementKind::Float;
        shape.count = floats->GetCount();
        takeRange(*floats, shape);
    }
    return shape;
}

// The reverse of ObjectTypeText; the comparison is exact, so lower case gives None.
ElementKind ElementKindOf(const std::string& typeText)
{
    if (typeText == "INT")
        return ElementKind::Int;
    if (typeText == "CHAR")
        return ElementKind::Char;
    if (typeText == "FLOAT")
        return ElementKind::Float;
    return ElementKind::None;
}

std::optional<model::Obj> ParseObjectAddress(const std::string& text)
{
    const std::string_view view(text);
    const std::size_t comma = view.find(',');
    if (!view.starts_with(kAddressPrefix) || comma == std::string_view::npos)
        return std::nullopt;
    // The digits must follow the bracket and the comma directly: "Obj(5,10)" gives 5 and 10, while
    // a blank after the comma is refused. Reading stops at the first character that is no digit,
    // such as the closing bracket.
    const auto id = leadingUnsigned16(view.substr(kAddressPrefix.size()));
    const auto sid = leadingUnsigned16(view.substr(comma + 1));
    if (!id || !sid)
        return std::nullopt;
    return model::Obj(*id, *sid);
}

TypedValues ParseObjectValueText(const std::string& text, const ObjectShape& shape)
{
    TypedValues out;
    switch (shape.kind) {
    case ElementKind::Int: parseInts(text, shape, out); break;
    case ElementKind::Float: parseFloats(text, shape, out); break;
    case ElementKind::Char: parseChars(text, shape, out); break;
    case ElementKind::None: out.error = "The object holds no values"; break;
    }
    return out;
}

} // namespace shell
