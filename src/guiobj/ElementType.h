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

template <typename T>
struct ValueTraits;

template <>
struct ValueTraits<char> {
    using Raw = char;
    using U = char;
    static constexpr ElementType kType = ElementType::Char;
    static constexpr int kScale = 1;
};
template <>
struct ValueTraits<int> {
    using Raw = int;
    using U = int;
    static constexpr ElementType kType = ElementType::Int;
    static constexpr int kScale = 1;
};
template <>
struct ValueTraits<float> {
    using Raw = float;
    using U = float;
    static constexpr ElementType kType = ElementType::Float;
    static constexpr int kScale = 1;
};
template <>
struct ValueTraits<spec_dataobj::gain> {
    using Raw = int;
    using U = int;
    static constexpr ElementType kType = ElementType::Gain;
    static constexpr int kScale = 10;
};
template <>
struct ValueTraits<spec_dataobj::quali> {
    using Raw = int;
    using U = int;
    static constexpr ElementType kType = ElementType::Quali;
    static constexpr int kScale = 1000;
};
template <>
struct ValueTraits<spec_dataobj::temp> {
    using Raw = int;
    using U = int;
    static constexpr ElementType kType = ElementType::Temp;
    static constexpr int kScale = 10;
};
template <>
struct ValueTraits<spec_dataobj::voltage> {
    using Raw = int;
    using U = int;
    static constexpr ElementType kType = ElementType::Voltage;
    static constexpr int kScale = 100;
};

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
