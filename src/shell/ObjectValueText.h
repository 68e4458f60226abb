#pragma once

// The values a user types for one parameter object in the object-list editor: the object
// text "Obj(id,sid)" and the value text, read by the object's element type. INT (the
// fixed-point kinds too, in their raw units as the table shows them) and FLOAT take a
// comma-separated list whose empty parts are dropped; CHAR takes the text's bytes, commas
// included, zero-padded to the object's size. A part that is no number, a number outside the
// object's minimum and maximum, or more values than the object holds, is refused with the
// reason. Pure functions; any thread.

#include "model/ObjectO.h"

#include <optional>
#include <string>
#include <vector>

namespace shell {

enum class ElementKind { None, Int, Char, Float };

// What the parsing needs to know of an object.
struct ObjectShape {
    ElementKind kind = ElementKind::None;
    int count = 0;         // the values it holds now
    int maxCount = -1;     // -1: the count is fixed; else the largest count it takes
    // The values it takes (INT in raw units, FLOAT); a CHAR object holds text and has none.
    double minimum = 0;
    double maximum = 0;
    bool hasRange = false;
};

ObjectShape ObjectShapeOf(const model::ObjectO& object);
// The element kind named by the type column's text ("INT", "CHAR", "FLOAT").
ElementKind ElementKindOf(const std::string& typeText);

// "Obj(" id "," sid ")": the numbers are read after the first four characters and after the
// first comma; none when either is missing or beyond 16 bits.
std::optional<model::Obj> ParseObjectAddress(const std::string& text);

struct TypedValues {
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<char> chars;
    std::string error; // empty when the text was taken

    bool Accepted() const { return error.empty(); }
};

TypedValues ParseObjectValueText(const std::string& text, const ObjectShape& shape);

} // namespace shell
