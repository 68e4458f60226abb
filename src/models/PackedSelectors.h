#pragma once

// Packed selector objects: a row of small per-channel settings that the device keeps packed in
// (7, 70) .. (7, 72) and the device pages show as separate objects (61008, 14) .. (61008, 26),
// translated both ways; and the snapshot of the packed objects that one device takes and any
// device of the same snapshot group writes back.
// Threading: the translations run on the thread that delivers the change; the snapshot is one
// per group for the whole program and guarded, since devices deliver on different threads.

#include "models/ObjectValue.h"

#include <array>
#include <mutex>
#include <optional>
#include <vector>

namespace device {
class CDeviceHandler;
}
namespace model {
class CDispatchBase;
}

namespace models {

// The program-wide snapshot of one group of models.
class PackedSnapshot {
public:
    // Kelo44, Kelo24 and KELO3 share one snapshot of (7, 70) .. (7, 73).
    static PackedSnapshot& KeloGroup();
    // KELO88's own snapshot of (7, 70) .. (7, 74).
    static PackedSnapshot& Kelo88Group();

    explicit PackedSnapshot(int objectCount);

    // The packed objects of the snapshot, in ascending sub-id order.
    std::vector<model::Obj> Objects() const;
    // Stores the value of object index (a missing value leaves the old one) and marks it taken.
    void Take(const std::vector<std::optional<int>>& values);
    // The values when a snapshot was taken.
    std::optional<std::vector<int>> Values() const;

private:
    static constexpr int kMaxObjects = 5;

    const int objectCount_;
    mutable std::mutex mutex_;
    std::array<int, kMaxObjects> values_{};
    bool taken_ = false;
};

using PackedValue = ObjectValue;

// The display objects a packed object's value unpacks into; none for another sub-id.
std::vector<PackedValue> UnpackSelectors(int packedSid, int value);
// The packed object and its new value after display object (61008, sid) became w, with current
// the packed object's present value; none for a sub-id outside 14 .. 26.
std::optional<PackedValue> PackSelector(int sid, int w, int current);
// The packed object that display object (61008, sid) lives in; none outside 14 .. 26.
std::optional<model::Obj> PackedObjectOf(int sid);

// The packed-selector duty of one handler's object callback.
class PackedSelectors {
public:
    static constexpr int kPackedId = 7;
    static constexpr int kSelectorId = 61008;
    static constexpr int kResetCommand = 100;
    static constexpr int kTakeCommand = 101;
    static constexpr int kWriteBackCommand = 102;

    // packs: whether the handler translates the fields (KELO88 has only the snapshot commands).
    PackedSelectors(device::CDeviceHandler& handler, model::CDispatchBase* hub, PackedSnapshot& snapshot,
                    bool packs);

    // A change of (7, sid) of the device: publishes its fields as display values.
    void OnPackedChange(int sid, int value) const;
    // A change of (61008, sid): packs a field into its packed object, or runs a command.
    void OnSelectorChange(int sid, int value) const;

private:
    void ResetPacked() const;
    void TakeSnapshot() const;
    void WriteSnapshot() const;

    device::CDeviceHandler& handler_;
    model::CDispatchBase* hub_;
    PackedSnapshot& snapshot_;
    bool packs_;
};

} // namespace models
