/*
 * Keeps packed int objects and the single selector values inside them in step, in both directions.
 * OnPackedChange splits a packed value and publishes its fields flagged FromDevice;
 * OnSelectorChange does the reverse, merging one field into the current packed value, or runs a
 * command that resets, saves or writes back the packed objects. The saved values live in a
 * PackedSnapshot, one shared instance per group, guarded by a mutex. Nothing is written back until
 * a snapshot has been taken.
 */
#include "models/PackedSelectors.h"

#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"

#include <cstdint>

namespace models {

using model::Obj;

namespace {

constexpr int kFirstPackedSid = 70;
constexpr int kBytes1Sid = 70;
constexpr int kBytes2Sid = 71;
constexpr int kFields6Sid = 72;
constexpr int kBytes1FirstSelector = 14;
constexpr int kBytes2FirstSelector = 18;
constexpr int kFields6FirstSelector = 22;
constexpr int kLastSelector = 26;
constexpr int kByteFields = 4;
constexpr int kSixBitFields = 5;

Obj Selector(int sid) { return Obj(uint16_t(PackedSelectors::kSelectorId), uint16_t(sid)); }
Obj Packed(int sid) { return Obj(uint16_t(PackedSelectors::kPackedId), uint16_t(sid)); }

// The field layout of a packed object: field width and the display sub-id of its lowest field.
struct Fields {
    int width;
    int count;
    int firstSelector;
    int packedSid;
};

std::optional<Fields> FieldsOfPacked(int packedSid)
{
    switch (packedSid) {
    case kBytes1Sid:
        return Fields{8, kByteFields, kBytes1FirstSelector, kBytes1Sid};
    case kBytes2Sid:
        return Fields{8, kByteFields, kBytes2FirstSelector, kBytes2Sid};
    case kFields6Sid:
        return Fields{6, kSixBitFields, kFields6FirstSelector, kFields6Sid};
    default:
        return std::nullopt;
    }
}

// The ranges follow on from each other: 14 to 17 lie in packed object 70, 18 to 21 in 71 and 22 to
// 26 in 72.
std::optional<Fields> FieldsOfSelector(int sid)
{
    if (sid >= kBytes1FirstSelector && sid < kBytes2FirstSelector)
        return FieldsOfPacked(kBytes1Sid);
    if (sid >= kBytes2FirstSelector && sid < kFields6FirstSelector)
        return FieldsOfPacked(kBytes2Sid);
    if (sid >= kFields6FirstSelector && sid <= kLastSelector)
        return FieldsOfPacked(kFields6Sid);
    return std::nullopt;
}

// Width must stay below 32, as a shift by the full width of the type is undefined; 6 gives 63 and
// 8 gives 255.
uint32_t Mask(int width) { return (1u << width) - 1u; }

} // namespace

// PackedSnapshot -------------------------------------------------------------------------------

PackedSnapshot& PackedSnapshot::KeloGroup()
{
    // Created on the first call and kept until the program ends; each caller gets the same object,
    // so a snapshot taken through one handler can be written back through another.
    static PackedSnapshot snapshot(4);
    return snapshot;
}

PackedSnapshot& PackedSnapshot::Kelo88Group()
{
    static PackedSnapshot snapshot(5);
    return snapshot;
}

PackedSnapshot::PackedSnapshot(int objectCount) : objectCount_(objectCount < kMaxObjects ? objectCount : kMaxObjects)
{
}

std::vector<Obj> PackedSnapshot::Objects() const
{
    std::vector<Obj> objects;
    for (int k = 0; k < objectCount_; ++k)
        objects.push_back(Packed(kFirstPackedSid + k));
    return objects;
}

void PackedSnapshot::Take(const std::vector<std::optional<int>>& values)
{
    std::lock_guard lock(mutex_);
    // An empty entry keeps the value from an earlier snapshot, and entries past objectCount_ are
    // ignored.
    for (size_t k = 0; k < values.size() && k < size_t(objectCount_); ++k)
        if (values[k])
            values_[k] = *values[k];
    taken_ = true;
}

std::optional<std::vector<int>> PackedSnapshot::Values() const
{
    std::lock_guard lock(mutex_);
    if (!taken_)
        return std::nullopt;
    return std::vector<int>(values_.begin(), values_.begin() + objectCount_);
}

// Translations ---------------------------------------------------------------------------------

std::vector<PackedValue> UnpackSelectors(int packedSid, int value)
{
    const std::optional<Fields> fields = FieldsOfPacked(packedSid);
    if (!fields)
        return {};
    std::vector<PackedValue> out;
    // Field k starts at bit width * k: 0x04030201 in object 70 gives 1, 2, 3, 4 for selectors 14
    // to 17. The six-bit layout uses bits 0 to 29 only.
    for (int k = 0; k < fields->count; ++k)
        out.push_back({Selector(fields->firstSelector + k),
                       int((uint32_t(value) >> (fields->width * k)) & Mask(fields->width))});
    return out;
}

std::optional<Obj> PackedObjectOf(int sid)
{
    const std::optional<Fields> fields = FieldsOfSelector(sid);
    if (!fields)
        return std::nullopt;
    return Packed(fields->packedSid);
}

std::optional<PackedValue> PackSelector(int sid, int w, int current)
{
    const std::optional<Fields> fields = FieldsOfSelector(sid);
    if (!fields)
        return std::nullopt;
    const int shift = fields->width * (sid - fields->firstSelector);
    const uint32_t mask = Mask(fields->width) << shift;
    // Clears the field, then inserts w cut to its width, leaving the other bits alone. With sid
    // 15, w 5 and current 0x04030201, the shift is 8, the mask 0xFF00 and the result 0x04030501.
    const uint32_t packed = (uint32_t(current) & ~mask) | ((uint32_t(w) << shift) & mask);
    return PackedValue{Packed(fields->packedSid), int(packed)};
}

// PackedSelectors ------------------------------------------------------------------------------

PackedSelectors::PackedSelectors(device::CDeviceHandler& handler, model::CDispatchBase* hub,
                                 PackedSnapshot& snapshot, bool packs)
    : handler_(handler), hub_(hub), snapshot_(snapshot), packs_(packs)
{
}

void PackedSelectors::OnPackedChange(int sid, int value) const
{
    if (!packs_)
        return;
    // The handler is the sender: the fields are display values, not changes to pack again.
    for (const PackedValue& field : UnpackSelectors(sid, value))
        handler_.NotifyI32(field.key, field.value, device::HandlerFlag::FromDevice, true);
}

void PackedSelectors::OnSelectorChange(int sid, int value) const
{
    // Commands are handled before the packs_ test, so they also work for a handler that does not
    // pack.
    switch (sid) {
    case kResetCommand:
        ResetPacked();
        return;
    case kTakeCommand:
        TakeSnapshot();
        return;
    case kWriteBackCommand:
        WriteSnapshot();
        return;
    default:
        break;
    }
    if (!packs_)
        return;
    const std::optional<Obj> packed = PackedObjectOf(sid);
    if (!packed)
        return;
    int current = 0;
    // The current value is read first because the neighbouring fields in the same packed object
    // have to survive the change.
    handler_.GetObjValueI32(handler_.GetDeviceKey(), packed->id, packed->sid, current);
    if (const std::optional<PackedValue> result = PackSelector(sid, value, current))
        handler_.NotifyI32(result->key, result->value, model::DispatchFlag::Force, false);
}

void PackedSelectors::ResetPacked() const
{
    if (!hub_)
        return;
    for (const Obj key : snapshot_.Objects())
        hub_->NotifyObject(handler_.GetDeviceKey(), key, model::ValueDef, 0, nullptr);
}

void PackedSelectors::TakeSnapshot() const
{
    std::vector<std::optional<int>> values;
    for (const Obj key : snapshot_.Objects()) {
        int value = 0;
        const bool found = handler_.GetObjValueI32(handler_.GetDeviceKey(), key.id, key.sid, value) == 0;
        // A value that cannot be read still takes its place in the list, since Take matches
        // entries to objects by position.
        values.push_back(found ? std::optional<int>(value) : std::nullopt);
    }
    snapshot_.Take(values);
}

void PackedSelectors::WriteSnapshot() const
{
    const std::optional<std::vector<int>> values = snapshot_.Values();
    if (!values)
        return;
    const std::vector<Obj> objects = snapshot_.Objects();
    // Position k is object 70 + k in both lists, so the values return to the objects they were
    // read from.
    for (size_t k = 0; k < objects.size() && k < values->size(); ++k)
        handler_.NotifyI32(objects[k], (*values)[k], model::DispatchFlag::Force, false);
}

} // namespace models
