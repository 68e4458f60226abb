#pragma once

// The object address table of a device model: where each parameter of each DSP block lives in
// the device's parameter model (object id and sub-id), by effect, section, channel, block
// number, band and parameter index. The order of adding is the order blocks are copied.
// Built once by the model handler; read-only afterwards, so any thread may read it.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace device {

class OBJECT2 {
public:
    struct Entry {
        int32_t id = 0;
        int32_t sub = 0;
        int32_t effect = 0;
        int32_t section = 0;
        int32_t channel = 0;
        int32_t no = 0;
        int32_t band = 0;
        int32_t param = 0;

        uint32_t Key() const { return uint32_t(id & 0xFFFF) | (uint32_t(sub) << 16); }
        uint32_t Position() const;
    };
    // One row of AddTable: the address of parameter k of channel 0, band 0, and its steps.
    struct TableRecord {
        int32_t id = 0;
        int32_t sub = 0;
        int32_t stride = 0;
    };

    OBJECT2() = default;
    OBJECT2(const OBJECT2&) = default;
    OBJECT2& operator=(const OBJECT2&) = default;
    virtual ~OBJECT2() = default;

    // 0, or -1 (logged, nothing added) when the same key and position are already listed.
    int Add(int effect, int id, int sub, int section, int channel, int param, int band, int no);
    // The stride word packs the byte steps: id per channel, sub per channel, id per band, sub
    // per band (low byte first). These return the number of refused adds.
    int AddPerChannel(int effect, int id, int sub, int section, int stride, int no);
    int AddPerChannelBand(int effect, int id, int section, const std::vector<int>& subs, int stride,
                          int bands, int no);
    int AddTable(int effect, int section, const std::vector<TableRecord>& table, int bands, int no);
    void Assign(const OBJECT2& other) { *this = other; }

    // Indexes of the entries whose six fields equal the arguments, in table order.
    std::vector<int> FindAll(int effect, int section, int channel, int param, int band, int no) const;
    // The entries that flags, effects and channel select, into out. Returns 0.
    int MakeTemplateTable(OBJECT2& out, int flags, const std::vector<int>& effects, int channel) const;

    virtual std::string Dump() const;
    static std::string AddressToString(const Entry& entry);
    static std::string ObjToString(const Entry& entry);

    int GetCount() const { return int(entries_.size()); }
    bool IsEmpty() const { return entries_.empty(); }
    const Entry& operator[](int index) const { return entries_[size_t(index)]; }
    int ChannelCount(int section) const;

    int32_t inputs = 0;
    int32_t outputs = 0;
    int32_t buses = 0;

private:
    static uint64_t IndexKey(const Entry& entry)
    {
        return (uint64_t(entry.Key()) << 32) | entry.Position();
    }

    std::unordered_set<uint64_t> index_;
    std::vector<Entry> entries_;
};

// Whether an effect list takes a block of this code: it holds the code or E_UNUSED.
bool EffectListTakes(const std::vector<int>& effects, int effect);

} // namespace device
