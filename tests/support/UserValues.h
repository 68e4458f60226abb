#pragma once

// What a user sets on a device's pages, for the tests that check that stored values come back:
// every object a system file's entry or a preset holds gets a value of its own, in its range and
// apart from its default; the limiter thresholds are set as on an amplifier whose levels stand
// apart from the thresholds' dBu values. And what the tests compare: copies of the stored
// objects, the objects that differ from them, values outside their ranges.

#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace uservalues {

using model::Obj;
using model::ObjectO;
using model::ObjectT;

inline constexpr Obj kLastPreset(60001, 20);

// Whether a system file's entry of the device holds the object: the system and preset
// parameters, and the last preset.
inline bool IsStored(const ObjectO& object)
{
    return object.HasAny(model::ObjectFlag::issysparam | model::ObjectFlag::preset) || object.Address() == kLastPreset;
}

// Whether a user sets the object on a page: stored and writable, neither virtual nor one the
// program executes.
inline bool IsUserValue(const ObjectO& object)
{
    return IsStored(object) && object.IsWriteable() && !object.HasAny(model::ObjectFlag::isvirtual) && object.id < 60000;
}

// A value in [min, max] other than def and now, chosen by salt among min, max and eight steps
// between them; now when the range holds no other.
template <typename T>
T OtherValue(T min, T max, T def, T now, int salt)
{
    if (!(min < max))
        return now;
    for (int step = 0; step < 10; ++step) {
        const double share = double((salt + step) % 10) / 9.0;
        const double at = double(min) + (double(max) - double(min)) * share;
        const T value = static_cast<T>(std::is_floating_point_v<T> ? at : std::floor(at));
        if (value != def && value != now && !(value < min) && !(max < value))
            return value;
    }
    return now;
}

// Gives every element of a value object another value; false when none changed.
template <typename T>
bool GiveOtherValuesAs(ObjectO& object, int salt)
{
    auto* typed = dynamic_cast<ObjectT<T>*>(&object);
    if (!typed)
        return false;
    bool changed = false;
    for (size_t i = 0; i < typed->data.size(); ++i) {
        const T value = OtherValue(typed->min, typed->max, typed->def, typed->data[i], salt + int(i));
        changed |= value != typed->data[i];
        typed->data[i] = value;
    }
    return changed;
}

inline bool GiveOtherValues(ObjectO& object, int salt)
{
    return GiveOtherValuesAs<int>(object, salt) || GiveOtherValuesAs<float>(object, salt)
           || GiveOtherValuesAs<char>(object, salt);
}

// Publishes the object's values as a page does: no flags, no sender.
inline void PublishAsUser(model::CDispatchBase& hub, int devid, const ObjectO& object)
{
    if (const auto* ints = dynamic_cast<const ObjectT<int>*>(&object))
        hub.PublishValue<int>(devid, object.Address(), ints->data, 0, nullptr);
    else if (const auto* floats = dynamic_cast<const ObjectT<float>*>(&object))
        hub.PublishValue<float>(devid, object.Address(), floats->data, 0, nullptr);
    else if (const auto* chars = dynamic_cast<const ObjectT<char>*>(&object))
        hub.PublishValue<char>(devid, object.Address(), chars->data, 0, nullptr);
}

// Every user value of a list (a library entry) changed in place.
inline void ChangeUserValues(model::ObjectList& list, int salt = 0)
{
    for (ObjectO& object : list)
        if (IsUserValue(object))
            GiveOtherValues(object, salt++);
}

template <typename T>
bool InRangeAs(const ObjectO& object, bool& inRange)
{
    const auto* typed = dynamic_cast<const ObjectT<T>*>(&object);
    if (!typed)
        return false;
    inRange = true;
    for (const T& value : typed->data)
        inRange &= !(value < typed->min) && !(typed->max < value);
    return true;
}

inline bool IsInRange(const ObjectO& object)
{
    bool inRange = true;
    return !(InRangeAs<int>(object, inRange) || InRangeAs<float>(object, inRange) || InRangeAs<char>(object, inRange))
           || inRange;
}

// Copies of the user values of the device that pass, with values of their own.
inline std::vector<std::unique_ptr<ObjectO>> OtherUserValues(model::CDispatchBase& hub, int devid, int& salt,
                                                             bool (*passes)(const ObjectO&))
{
    std::vector<std::unique_ptr<ObjectO>> changed;
    const auto list = hub.FindObjectList(devid);
    const auto lock = list->LockValues();
    for (const ObjectO& object : *list) {
        if (!IsUserValue(object) || !passes(object))
            continue;
        std::unique_ptr<ObjectO> copy = object.Clone();
        if (GiveOtherValues(*copy, salt++))
            changed.push_back(std::move(copy));
    }
    return changed;
}

// Every user value of the device changed through the hub, in list order. A range that a later
// value narrowed (the beam width by the array's elements) is met by a second value, as a user
// would correct it.
inline void PublishUserValues(model::CDispatchBase& hub, int devid, int salt = 0)
{
    for (const auto& object : OtherUserValues(hub, devid, salt, [](const ObjectO&) { return true; }))
        PublishAsUser(hub, devid, *object);
    for (const auto& object : OtherUserValues(hub, devid, salt, [](const ObjectO& o) { return !IsInRange(o); }))
        PublishAsUser(hub, devid, *object);
}

// The limiter thresholds of every output as on an amplifier: first their dBu values, then the
// output's level offset (8, 10c + 21), from which the device recomputes their device units, so
// that units and dBu value stand apart by the offset. Returns how many offsets were set.
inline int SetLimitersApartFromLevels(model::CDispatchBase& hub, int devid)
{
    constexpr int kThresholdDbu = -150;
    constexpr int kLevelOffset = 100;
    std::vector<Obj> thresholds;
    std::vector<Obj> offsets;
    {
        const auto list = hub.FindObjectList(devid);
        const auto lock = list->LockValues();
        std::set<int> channels;
        for (const ObjectO& object : *list) {
            const bool limiter = (object.id == 28 || object.id == 29) && object.sid >= 10 && object.sid % 10 == 9;
            const ObjectO* units = limiter ? list->FindObject(Obj(object.id, uint16_t(object.sid - 9)).Key()) : nullptr;
            if (!units || !IsUserValue(object) || !IsUserValue(*units) || !dynamic_cast<const ObjectT<int>*>(&object))
                continue;
            thresholds.push_back(object.Address());
            const int c = (object.sid - 10) / 10;
            channels.insert(object.sid >= 90 ? c - 8 : c);
        }
        for (int c8 : channels)
            if (list->FindObjectT<int>(Obj(8, uint16_t(10 * c8 + 21)).Key()))
                offsets.push_back(Obj(8, uint16_t(10 * c8 + 21)));
    }
    for (Obj key : thresholds)
        hub.PublishValue<int>(devid, key, {kThresholdDbu}, 0, nullptr);
    for (Obj key : offsets)
        hub.PublishValue<int>(devid, key, {kLevelOffset}, 0, nullptr);
    return int(offsets.size());
}

// The limiter thresholds of a stored list (a library entry) as a device holds them: their
// device units apart from what their dBu values give without level offsets.
inline void SetLimitersApart(model::ObjectList& list)
{
    constexpr int kThresholdUnits = -250;
    constexpr int kThresholdDbu = -150;
    for (ObjectO& object : list) {
        if ((object.id != 28 && object.id != 29) || object.sid < 10 || object.sid % 10 != 9)
            continue;
        auto* dbu = dynamic_cast<ObjectT<int>*>(&object);
        auto* units = list.FindObjectT<int>(Obj(object.id, uint16_t(object.sid - 9)).Key());
        if (!dbu || !units || !IsUserValue(object) || !IsUserValue(*units))
            continue;
        dbu->data.assign(dbu->data.size(), kThresholdDbu);
        units->data.assign(units->data.size(), kThresholdUnits);
    }
}

// Copies of the device's stored objects, in list order.
inline std::vector<std::unique_ptr<ObjectO>> StoredObjects(model::CDispatchBase& hub, int devid)
{
    const auto list = hub.FindObjectList(devid);
    const auto lock = list->LockValues();
    std::vector<std::unique_ptr<ObjectO>> out;
    for (const ObjectO& object : *list)
        if (IsStored(object))
            out.push_back(object.Clone());
    return out;
}

inline std::string Named(const ObjectO& object)
{
    return std::to_string(object.id) + "/" + std::to_string(object.sid) + " " + object.name;
}

template <typename T>
bool AppendValues(std::string& text, const ObjectO& object)
{
    const auto* typed = dynamic_cast<const ObjectT<T>*>(&object);
    if (!typed)
        return false;
    for (const T& value : typed->data)
        text += " " + std::to_string(value);
    return true;
}

// The object's values as text.
inline std::string ValuesOf(const ObjectO* object)
{
    std::string text;
    if (!object)
        return " none";
    if (!AppendValues<int>(text, *object) && !AppendValues<float>(text, *object))
        AppendValues<char>(text, *object);
    return text;
}

// The objects whose values the device does not hold as the copies do ("id/sid name").
inline std::vector<std::string> Differences(model::CDispatchBase& hub, int devid,
                                            const std::vector<std::unique_ptr<ObjectO>>& expected)
{
    const auto list = hub.FindObjectList(devid);
    const auto lock = list->LockValues();
    std::vector<std::string> differing;
    for (const auto& object : expected) {
        const ObjectO* now = list->FindObject(object->Key());
        if (!now || *now != *object)
            differing.push_back(Named(*object) + ":" + ValuesOf(object.get()) + ", now" + ValuesOf(now));
    }
    return differing;
}

// Objects whose values the device's own rules set after the user's (none when null).
using Derived = bool (*)(const ObjectO&);

// The stored objects of the device with a value outside their range.
inline std::vector<std::string> OutOfRange(model::CDispatchBase& hub, int devid, Derived derived = nullptr)
{
    const auto list = hub.FindObjectList(devid);
    const auto lock = list->LockValues();
    std::vector<std::string> outside;
    for (const ObjectO& object : *list)
        if (IsStored(object) && !IsInRange(object) && !(derived && derived(object)))
            outside.push_back(Named(object) + ":" + ValuesOf(&object));
    return outside;
}

// The user values of the device that still hold their defaults although their range holds
// another value.
inline std::vector<std::string> AtDefaults(model::CDispatchBase& hub, int devid, Derived derived = nullptr)
{
    const auto list = hub.FindObjectList(devid);
    const auto lock = list->LockValues();
    std::vector<std::string> unchanged;
    for (const ObjectO& object : *list) {
        if (!IsUserValue(object) || (derived && derived(object)))
            continue;
        std::unique_ptr<ObjectO> fresh = object.Clone();
        fresh->SetAllTo(model::ValueDef);
        if (*fresh == object && GiveOtherValues(*fresh, 0))
            unchanged.push_back(Named(object));
    }
    return unchanged;
}

} // namespace uservalues
