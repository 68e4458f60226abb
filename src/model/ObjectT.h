#pragma once

// One device parameter with values of element type T (char, int or float): range, default,
// initial value and the value array. Fixed-point and text parameters are ObjectT<int> and
// ObjectT<char> told apart by dtype.
// No lock: the owner of the object's list says which threads may touch it.

#include "model/ObjectO.h"

#include <string>
#include <vector>

namespace spec_dataobj {
// Element-type markers of the GUI object templates; in the parameter model these kinds are
// dtype codes of ObjectT<int>.
struct gain {};
struct quali {};
struct voltage {};
struct temp {};
} // namespace spec_dataobj

namespace model {

template <typename T>
class ObjectT : public ObjectO {
public:
    ObjectT(uint16_t id, uint16_t sid);
    ObjectT(const ObjectT&) = default;
    ObjectT& operator=(const ObjectT&) = default;

    std::unique_ptr<ObjectO> Clone() const override;
    bool operator==(const ObjectO& other) const override;
    std::string GetTypeName() const override;

    using ObjectO::SetAt;
    using ObjectO::SetData;
    // Sets one value; false for an index outside the values. No range check.
    bool SetAt(const T& value, int index) override;
    // Takes values of the same count; otherwise, for a fixed count, fits them (with fit) by
    // cutting or padding with def; for a variable count, takes up to maxdatacount values.
    bool SetData(const std::vector<T>& values, bool fit) override;
    // The values of an object of exactly this class, as SetData without fit.
    bool CopyValues(const ObjectO& other) override;
    bool SetAllTo(int kind) override;

    std::string Dump() const override;
    std::string ShortDump() const override;

    // A plain header carrying other's header fields.
    ObjectO HeaderOf(const ObjectO& other) const;
    // Store the new bound; true when no value lies beyond it.
    bool SetMax(const T& value);
    bool SetMin(const T& value);

    int GetCount() const { return static_cast<int>(data.size()); }
    const T& ValueOf(int kind) const;

    T min;
    T max;
    T def;
    T init;
    std::vector<T> data;
};

extern template class ObjectT<char>;
extern template class ObjectT<int>;
extern template class ObjectT<float>;

// Exists only as a type: no parameter object has this class.
template <>
class ObjectT<spec_dataobj::gain> : public ObjectO {
    ObjectT() = delete;
};

} // namespace model
