#pragma once

// The `object` element of the description files: reading one element into a parameter object,
// writing an object as its element, and the scalar value texts of every kind (plain char, int
// and float, and the fixed-point kinds gain, quali, temp and voltage stored as scaled ints).
// Pure functions over the object and the document; no shared state.

#include "model/ObjectT.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace model {

// Guards against absurd counts in outside files: one object may hold at most this many values,
// and one reading (a list or a library) at most kMaxValuesPerReading in all.
inline constexpr int kMaxObjectValueCount = 1 << 20;
inline constexpr std::int64_t kMaxValuesPerReading = std::int64_t{1} << 24;
inline constexpr std::int64_t kMaxObjectsPerReading = std::int64_t{1} << 20;

// Reading scales of the kinds: 1 for the plain kinds.
inline constexpr int kGainScale = 10;
inline constexpr int kQualiScale = 1000;
inline constexpr int kTempScale = 10;
inline constexpr int kVoltageScale = 100;
// The reading scale of an int object by its dtype (1 for plain and text kinds).
int ScaleOfDtype(uint16_t dtype);
// A fixed-point raw value from a decimal number in shown units: value × scale in double
// precision, the nearest integer when the product lies within rounding error of it, else cut
// toward zero; the int null beyond 32 bits.
int ScaleToInt(double value, int scale);

// What one reading of a document has used so far.
struct XmlReadBudget {
    std::int64_t valuesLeft = kMaxValuesPerReading;
    std::int64_t objectsLeft = kMaxObjectsPerReading;
};

// Reads one scalar value element (`int`, `float` or `char`) into destination, converted to its
// kind; scale > 1 reads a fixed-point value. An element without text leaves destination as it
// was. Returns 0, or -1 when the element is no scalar value element (nothing read).
int ReadObjectValue(pugi::xml_node element, char& destination);
int ReadObjectValue(pugi::xml_node element, int& destination, int scale = 1);
int ReadObjectValue(pugi::xml_node element, float& destination);

// The attributes of an `object` (or `copy`) element: the key cut to 16 bits (0 when absent),
// and the name and dtype texts (null when absent).
struct ObjectAttributes {
    uint16_t id = 0;
    uint16_t sid = 0;
    bool hasId = false;
    bool hasSid = false;
    const char* name = nullptr;
    const char* dtype = nullptr;

    uint32_t Key() const { return id | (uint32_t{sid} << 16); }
};
ObjectAttributes ReadObjectAttributes(pugi::xml_node element);

// Reads an `object` element into object: key, name, flags, count, range and values. scale > 1
// reads an int object as fixed point. Returns 0, or -1 for a count that is no number, negative
// or above the limits (the object may then be partly read; callers drop or restore it).
template <typename T>
int ParseXML(ObjectT<T>& object, pugi::xml_node element, int scale = 1, XmlReadBudget* budget = nullptr);
// The same with the element's attributes already read.
template <typename T>
int ParseXML(ObjectT<T>& object, pugi::xml_node element, const ObjectAttributes& attributes, int scale,
             XmlReadBudget* budget);

// Fills the value array from an `initial` element; returns the position after the last value
// given (which may exceed the array's length).
template <typename T>
int ParseValues(ObjectT<T>& object, pugi::xml_node initial, int scale = 1);

// The character as written in a `char` element: itself, a named escape ("\n") or "\xhh".
std::string EscapeChar(char c);
// The scalar value element of one value: `char`, `int` or `float` by kind.
std::string ObjectValueToText(char value);
std::string ObjectValueToText(int value, uint16_t dtype = DtypePlain);
std::string ObjectValueToText(float value);

// Fixed-point texts: "%.1f" of raw / 10, "%.3f" of raw / 1000, "%.2f" of raw / 100.
std::string GainToString(int raw);
std::string QualiToString(int raw);
std::string VoltageToString(int raw);

// The `initial` element of the values, or "" for a text object without values.
template <typename T>
std::string ValuesToXML(const ObjectT<T>& object);

// The `object` element of an ObjectT of any element type ("" for a bare header). full adds
// flags, channel, increments, function and range; base_keys writes the channel-0 key.
std::string ToXML(const ObjectO& object, bool full, bool base_keys);

// The dtype attribute text of an object ("char", "string", "int", "gain", ... "float").
std::string DtypeName(const ObjectO& object);

} // namespace model
