/*
 * Decides whether data stored under one device type may be read as another. Equal types match at
 * once; otherwise only the unknown type can match, and only if both description lists exist and
 * agree object by object.
 */
#include "device/StoredDeviceType.h"

#include "model/DeviceObjectMap.h"

#include <cstdint>

namespace device {

namespace {

// The same objects in the same order: keys, element types, flags and value forms.
bool HoldSameObjects(const model::ObjectList& a, const model::ObjectList& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    // Compares by index, so the same objects in another order do not match; equal counts keep b[i]
    // in range.
    for (int i = 0; i < a.GetCount(); ++i) {
        const model::ObjectO& x = a[i];
        const model::ObjectO& y = b[i];
        if (a.GetKey(i) != b.GetKey(i) || x.GetTypeName() != y.GetTypeName() || x.flags != y.flags
            || x.dtype != y.dtype || x.maxdatacount != y.maxdatacount)
            return false;
    }
    return true;
}

} // namespace

bool IsStoredAsType(int storedType, int type, const model::DeviceObjectMap& typeLists)
{
    if (storedType == type)
        return true;
    if (storedType != kUnknownDeviceType)
        return false;
    const model::ObjectList* stored = typeLists.FindList(static_cast<std::uint32_t>(storedType));
    const model::ObjectList* own = typeLists.FindList(static_cast<std::uint32_t>(type));
    return stored && own && HoldSameObjects(*stored, *own);
}

} // namespace device
