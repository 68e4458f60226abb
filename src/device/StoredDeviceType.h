#pragma once

// The device type a file names a device by. A product that the product table does not know has
// the unknown type; a file stored then (a system file, a library) may be read once the table
// gives the product a type of its own. Such a file belongs to the product's type when the
// descriptions of the two types hold the same objects (one model family), so that nothing it
// holds lands on another object.
// Threading: any thread, while the type lists stay unchanged.

namespace model {
class DeviceObjectMap;
}

namespace device {

// The type of the devices whose product the product table does not know.
inline constexpr int kUnknownDeviceType = 99;

// Whether a device or list stored under storedType belongs to a device of type; typeLists holds
// the description lists of the device types.
bool IsStoredAsType(int storedType, int type, const model::DeviceObjectMap& typeLists);

} // namespace device
