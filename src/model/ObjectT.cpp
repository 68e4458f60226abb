/*
 * Holds a parameter's range, default, initial value and value array for char, int or float
 * elements, and offers compare, copy, fill and text dump on them. Values come in through SetAt,
 * SetData, CopyValues or SetAllTo, none of which checks them against min and max. SetMax and
 * SetMin only report whether the stored values fit a new bound. Whether the array may change its
 * length depends on maxdatacount, which SetData consults.
 */
#include "model/ObjectT.h"

#include "base/Log.h"
#include "base/NumberText.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace model {

namespace {

template <typename T>
struct Defaults;
template <>
struct Defaults<char> {
    static constexpr char min = 0, max = 127;
    static constexpr const char* name = "char";
};
template <>
struct Defaults<int> {
    static constexpr int min = 0, max = 0x7FFFFFFF;
    static constexpr const char* name = "int";
};
template <>
struct Defaults<float> {
    static constexpr float min = 0.0f, max = 1.0f;
    static constexpr const char* name = "float";
};

std::string valueText(char value) { return std::string(1, value); }
std::string valueText(int value) { return base::FormatInt(value); }
std::string valueText(float value) { return base::FormatDouble(value); }

// Signed comparisons for char and int; a float that is not a number never counts as beyond.
template <typename T>
bool isAbove(T value, T bound)
{
    // Plain char is unsigned on some platforms, so both sides are forced to signed: a stored byte
    // 200 counts as -56, which is below a minimum of 0 and not above a maximum of 127.
    if constexpr (std::is_same_v<T, char>)
        return static_cast<signed char>(value) > static_cast<signed char>(bound);
    else
        return value > bound;
}

} // namespace

// A new object holds exactly one value. data copies init, which relies on init being declared
// before data in the class.
template <typename T>
ObjectT<T>::ObjectT(uint16_t id_, uint16_t sid_)
    : ObjectO(id_, sid_)
    , min(Defaults<T>::min)
    , max(Defaults<T>::max)
    , def(T())
    , init(T())
    , data(1, init)
{
}

template <typename T>
std::unique_ptr<ObjectO> ObjectT<T>::Clone() const
{
    return std::make_unique<ObjectT<T>>(*this);
}

template <typename T>
bool ObjectT<T>::operator==(const ObjectO& other) const
{
    // The exact type is tested before the cast below. Only key and values decide equality, so two
    // objects with different ranges or defaults can be equal, while a float NaN makes an object
    // unequal even to its own copy.
    if (Key() != other.Key() || typeid(other) != typeid(*this))
        return false;
    return data == static_cast<const ObjectT<T>&>(other).data;
}

template <typename T>
std::string ObjectT<T>::GetTypeName() const
{
    return Defaults<T>::name;
}

template <typename T>
bool ObjectT<T>::SetAt(const T& value, int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    data[index] = value;
    return true;
}

template <typename T>
bool ObjectT<T>::SetData(const std::vector<T>& values, bool fit)
{
    const size_t count = values.size();
    if (count == data.size()) {
        std::copy(values.begin(), values.end(), data.begin());
        return true;
    }
    // A negative maxdatacount means a fixed count. With fit, 3 values given to an object of 5 fill
    // the first 3 places and def fills the other 2; 7 values lose their last 2.
    if (maxdatacount < 0) {
        if (!fit)
            return false;
        const size_t taken = std::min(count, data.size());
        std::copy(values.begin(), values.begin() + taken, data.begin());
        std::fill(data.begin() + taken, data.end(), def);
        return true;
    }
    // The cast is valid because negative limits were handled above. On false the old values stay
    // untouched.
    if (count > static_cast<size_t>(maxdatacount))
        return false;
    data.assign(values.begin(), values.end());
    return true;
}

template <typename T>
bool ObjectT<T>::CopyValues(const ObjectO& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    return SetData(static_cast<const ObjectT<T>&>(other).data, false);
}

template <typename T>
const T& ObjectT<T>::ValueOf(int kind) const
{
    switch (kind) {
    case ValueMin:
        return min;
    case ValueMax:
        return max;
    case ValueInit:
        return init;
    default:
        return def;
    }
}

template <typename T>
bool ObjectT<T>::SetAllTo(int kind)
{
    // ValueOf returns a reference to a bound or default member, not into data, so the fill can't
    // alter its own source. Kinds it doesn't list give def.
    if (kind != ValueKeep)
        std::fill(data.begin(), data.end(), ValueOf(kind));
    return true;
}

template <typename T>
ObjectO ObjectT<T>::HeaderOf(const ObjectO& other) const
{
    // Copies just the ObjectO part, so values and range of other are left behind.
    return ObjectO(other);
}

template <typename T>
bool ObjectT<T>::SetMax(const T& value)
{
    // The bound is stored before the test, so it stays in force even when the result is false;
    // values beyond it are not clamped.
    max = value;
    return std::none_of(data.begin(), data.end(), [&](T v) { return isAbove(v, value); });
}

template <typename T>
bool ObjectT<T>::SetMin(const T& value)
{
    min = value;
    return std::none_of(data.begin(), data.end(), [&](T v) { return isAbove(value, v); });
}

template <typename T>
std::string ObjectT<T>::Dump() const
{
    std::string out = ObjectO::Dump();
    out += base::LogText("+++ typeid: ", GetTypeName(), "\n", "min ", valueText(min), "\n",
                         "max ", valueText(max), "\n", "def ", valueText(def), "\n", "init ",
                         valueText(init), "\n", "maxdatacount ", maxdatacount, "\n",
                         "data[] = ", data.size(), "\n");
    for (size_t i = 0; i < data.size(); ++i) {
        if (i % 10 == 0)
            out += base::LogText("\n [", i, "]=");
        out += valueText(data[i]);
        out += ',';
    }
    return out;
}

template <typename T>
std::string ObjectT<T>::ShortDump() const
{
    if (data.size() == 1)
        return ObjectO::ShortDump() + "Value=" + valueText(data[0]) + "\n";
    return ObjectO::ShortDump() + base::LogText("Count=", data.size(), "\n");
}

// The member templates are defined in this source file, so each element type in use needs its
// instantiation here to link.
template class ObjectT<char>;
template class ObjectT<int>;
template class ObjectT<float>;

} // namespace model
