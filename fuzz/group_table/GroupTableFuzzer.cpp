// Feeds arbitrary device words to the group table readers: one table entry decoded and encoded
// again, and a whole device (table count, entries, slot DUIDs) imported by the group engine.
// Whatever decodes must encode to the same words; the import must keep its entries consistent.

#include "device/DGroupRegistry.h"
#include "device/GroupEngine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

using model::Obj;

// A device whose objects are read from the input, round robin.
class WordDevice : public device::GroupDeviceAccess {
public:
    WordDevice(const uint8_t* data, size_t size) : data(data), size(size) {}

    int GetGroupDeviceKey() const override { return 1; }
    int PublishGroupInts(int, Obj, const std::vector<int>&, int) override { return 0; }
    bool ReadGroupInts(Obj key, std::vector<int>& out) const override
    {
        if (size < 4)
            return false;
        const uint32_t k = key.Key();
        const size_t count = key.id == 16 && key.sid >= 10 ? 30 : key.id == 16 ? 1 : (k % 3 == 0 ? 4 : 1 + k % 5);
        out.resize(count);
        for (size_t i = 0; i < count; ++i) {
            int32_t word = 0;
            std::memcpy(&word, data + ((k * 7 + i * 4) % (size - 3)), 4);
            out[i] = word;
        }
        return true;
    }
    int GetGroupIntMax(Obj) const override { return 1000; }

private:
    const uint8_t* data;
    size_t size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<int> words(size / 4);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 4);
    device::GroupTableEntry entry;
    if (entry.Decode(words) == 0) {
        std::vector<int> again = entry.Encode();
        device::GroupTableEntry back;
        if (back.Decode(again) != 0 || back.Encode() != again)
            std::abort();
    }

    WordDevice device(data, size);
    device::DGroupRegistry registry;
    device::GroupEngine engine(device, registry);
    engine.InitGroupSlots(4, 5, 10, 10);
    device::GroupImportMap map;
    engine.ImportVerifyInfoTable(map);
    for (const auto& info : engine.GetEntries()) {
        if (!info.IsInUse() && !info.channels.empty())
            std::abort();
        for (int channel : info.channels)
            if (engine.GetAllocation().Channel(channel).FindSlot(info.duid) < 0)
                std::abort();
    }
    engine.HasGroupEntries();
    engine.GStoreGroupTable();
    return 0;
}
