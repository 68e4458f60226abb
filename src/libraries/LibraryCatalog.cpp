/*
 * Answers lookups over two tables, the products and the types' description lists. Products are
 * searched in table order and the first match wins, so that order decides between entries with the
 * same name. Stored types are translated through both tables, while the template lookups all go
 * through FindTypeList and pass on a missing type as null, an empty name or -1.
 */
#include "libraries/LibraryCatalog.h"

#include "device/StoredDeviceType.h"
#include "model/ObjectT.h"

namespace libraries {

// Keeps a reference to the description lists but its own vector of products; the product pointers
// it returns point into that vector and end with the catalog.
LibraryCatalog::LibraryCatalog(const model::DeviceObjectMap& typeLists, std::vector<ProductEntry> products)
    : typeLists_(typeLists), products_(std::move(products))
{
}

const ProductEntry* LibraryCatalog::FindProduct(const std::string& productName) const
{
    for (const ProductEntry& product : products_)
        if (product.ProductName == productName)
            return &product;
    return nullptr;
}

const ProductEntry* LibraryCatalog::FindProduct(const std::string& productName, int32_t type) const
{
    for (const ProductEntry& product : products_)
        if (product.ProductName == productName && product.Type == type)
            return &product;
    return nullptr;
}

int32_t LibraryCatalog::TypeOfStoredList(const std::string& productName, int32_t storedType) const
{
    for (const ProductEntry& product : products_)
        if (product.ProductName == productName && device::IsStoredAsType(storedType, product.Type, typeLists_))
            return product.Type;
    return storedType;
}

// Changes the lists in place. A list whose name matches no product keeps its type.
void LibraryCatalog::TakeStoredTypes(model::DeviceObjectMap& lists) const
{
    for (int i = 0; i < lists.GetCount(); ++i)
        lists[i].type = TypeOfStoredList(lists[i].name, lists[i].type);
}

const model::ObjectList* LibraryCatalog::FindTypeList(int32_t type) const
{
    return typeLists_.FindList(static_cast<uint32_t>(type));
}

std::string LibraryCatalog::GetNameById(int32_t type) const
{
    const model::ObjectList* list = FindTypeList(type);
    return list ? list->name : std::string();
}

// Gives -1 for an empty object too, so a result is never 0, and out is written only when there are
// values.
int LibraryCatalog::TemplateValues(int32_t type, uint16_t id, uint16_t sid, std::vector<int>& out) const
{
    const model::ObjectList* list = FindTypeList(type);
    const auto* object = list ? dynamic_cast<const model::ObjectT<int>*>(list->FindObject(model::Obj(id, sid).Key()))
                              : nullptr;
    if (!object || object->data.empty())
        return -1;
    out = object->data;
    return static_cast<int>(out.size());
}

int LibraryCatalog::FirstValueOr(int32_t type, uint16_t id, uint16_t sid, int fallback) const
{
    std::vector<int> values;
    // The test for a positive count also guards front(), which is undefined on an empty vector.
    return TemplateValues(type, id, sid, values) > 0 ? values.front() : fallback;
}

} // namespace libraries
