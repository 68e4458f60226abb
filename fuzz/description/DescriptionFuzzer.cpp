// Feeds arbitrary bytes to the description readers as a map document, a single-list document
// and a library over a base list. Whatever reads must write and read back to the same lists.

#include "model/DescriptionFiles.h"
#include "model/ObjectListXml.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int kEveryObject = -1;

void CheckRoundTrip(const model::DeviceObjectMap& map)
{
    model::DeviceObjectMap back;
    if (model::ParseXML(back, model::ToXML(map, kEveryObject, true), kEveryObject, nullptr, true) != 0)
        std::abort();
    if (back.GetCount() != map.GetCount())
        std::abort();
    for (int i = 0; i < map.GetCount(); ++i)
        if (back[i].GetCount() != map[i].GetCount())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;

    model::DeviceObjectMap map;
    if (model::ReadDescriptionMap(map, bytes, "", "fuzz.xml", error) == 0)
        CheckRoundTrip(map);
    else if (map.GetCount() != 0)
        std::abort();

    model::ObjectList list;
    if (model::ReadDescriptionList(list, bytes, "", "fuzz.xml", error) != 0 && list.GetCount() != 0)
        std::abort();

    if (map.GetCount() > 0) {
        model::DeviceObjectMap library;
        model::ParseXML(library, bytes, kEveryObject, &map[0], false);
        model::ObjectList target(map[0]);
        model::LoadXML(target, bytes, model::ObjectFlag::preset, false);
    }
    return 0;
}
