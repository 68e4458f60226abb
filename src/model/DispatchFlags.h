#pragma once

// Bits of the 32-bit flag word passed through every notification of the dispatch hub, and the
// reserved device keys. The hub acts on the first group and passes every bit on unchanged.

#include <cstdint>

namespace model {

namespace DispatchFlag {
inline constexpr int OwnSetOnly = 0x10000;     // skip the device-wide and global sets
inline constexpr int NoStore = 0x20000;        // publishing leaves the device's object unchanged
inline constexpr int SenderOnly = 0x40000;     // tell only the sender instead of all but it
inline constexpr int Force = 0x100000;         // store or notify regardless of the object's flags
inline constexpr int SkipObjectSet = 0x200000; // tell only the device-wide and global sets
inline constexpr int Temporary = 0x1000000;    // the device has no such object: a temporary
inline constexpr int Fit = 0x2000000;          // fit the values to a fixed count

// Bits the hub only passes on.
inline constexpr int FromDevice = 0x100;    // from the device or its handler: not written back
inline constexpr int Computed = 0x400;      // computed by the program from other values
inline constexpr int DeviceData = 0x800;    // arrived as device data
inline constexpr int ErrorMark = 0x80000;   // error mark of the object
inline constexpr int FullUpdate = 0x400000; // full update, range included
inline constexpr int BitField = int(0x80000000u); // a drop list wrote its bit field of the element
} // namespace DispatchFlag

// The list of the program's virtual objects.
inline constexpr int32_t kVirtualDevice = 0;
// With the object key of every object: every device.
inline constexpr int32_t kAllDevices = -1;

} // namespace model
