#pragma once

// The element types of value-bearing GUI objects and what each means: the raw value that
// crosses the value interface, the hub and the parameter model (the fixed-point types are raw
// integers in tenths, thousandths or hundredths), the dispatch type U of its channel, and the
// scale between raw and shown values.

#include "model/ObjectT.h"

#include <cstdint>

namespace model {
class ObjectO;
}

namespace guiobj {

enum class ElementType : uint8_t { Char, Int, Float, Gain, Quali, Temp, Voltage };
inline constexpr int kElementTypeCount = 7;

template <typename RawType, typename DispatchType, ElementType type, int scale>
struct ValueTraitsOf {
    using Raw = RawType;
    using U = DispatchType;
    static constexpr ElementType kType = type;
    static constexpr int kScale = scale;
};

template <typename T>
struct ValueTraits;
template <>
struct ValueTraits<char> : ValueTraitsOf<char, char, ElementType::Char, 1> {};
template <>
struct ValueTraits<int> : ValueTraitsOf<int, int, ElementType::Int, 1> {};
template <>
struct ValueTraits<float> : ValueTraitsOf<float, float, ElementType::Float, 1> {};
template <>
struct ValueTraits<spec_dataobj::gain> : ValueTraitsOf<int, int, ElementType::Gain, 10> {};
template <>
struct ValueTraits<spec_dataobj::quali> : ValueTraitsOf<int, int, ElementType::Quali, 1000> {};
template <>
struct ValueTraits<spec_dataobj::temp> : ValueTraitsOf<int, int, ElementType::Temp, 10> {};
template <>
struct ValueTraits<spec_dataobj::voltage> : ValueTraitsOf<int, int, ElementType::Voltage, 100> {};

template <typename T>
using RawOf = typename ValueTraits<T>::Raw;
template <typename T>
using DispatchOf = typename ValueTraits<T>::U;

// The element type for a control bound to parameter (null: not in the list), and the reader's
// code for when no object of that type can be made.
struct ElementChoice {
    ElementType type = ElementType::Int;
    int failCode = 0;
    bool creatable = true; // false for an int parameter of an unknown fixed-point marker
};
ElementChoice ChooseElementType(const model::ObjectO* parameter);

} // namespace guiobj
