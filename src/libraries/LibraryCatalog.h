#pragma once

// What the library files are checked against: the device types' description lists (the
// parameter templates, with the preset and speaker counts) and the product table (product name
// and type number of every product, in table order).
// Read-only views; the lists and products must outlive the catalog and stay unchanged while it
// is used (they are filled once at start-up).

#include "model/DeviceObjectMap.h"
#include "model/ObjectList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace libraries {

struct ProductEntry {
    std::string ProductName;
    int32_t Type = 0;
};

inline constexpr uint16_t kCountId = 5;
inline constexpr uint16_t kPresetCountSid = 4;
inline constexpr uint16_t kSpeakerCountSid = 5;

class LibraryCatalog {
public:
    LibraryCatalog(const model::DeviceObjectMap& typeLists, std::vector<ProductEntry> products);

    const std::vector<ProductEntry>& Products() const { return products_; }
    // The first product of that name, or null.
    const ProductEntry* FindProduct(const std::string& productName) const;
    // The first product of that name and type, or null.
    const ProductEntry* FindProduct(const std::string& productName, int32_t type) const;
    // The type a list of the product stored under storedType is read as: the type of the first
    // product of that name that the stored type belongs to (device::IsStoredAsType), else the
    // stored type.
    int32_t TypeOfStoredList(const std::string& productName, int32_t storedType) const;
    // Gives every list of a library file the type it is read as.
    void TakeStoredTypes(model::DeviceObjectMap& lists) const;

    // The description list of a device type, or null.
    const model::ObjectList* FindTypeList(int32_t type) const;
    // The "deviceinfo" "name" of the type's description; empty when the type is unknown.
    std::string GetNameById(int32_t type) const;
    // The values of the int object (id, sid) of the type's description: their number, or -1
    // when the type has no description or the object is missing, not an int object or empty.
    int TemplateValues(int32_t type, uint16_t id, uint16_t sid, std::vector<int>& out) const;
    // The first value of that object, or fallback when TemplateValues finds none.
    int FirstValueOr(int32_t type, uint16_t id, uint16_t sid, int fallback) const;

private:
    const model::DeviceObjectMap& typeLists_;
    std::vector<ProductEntry> products_;
};

} // namespace libraries
