#pragma once

// The header of one device parameter: its address (object id and sub-id), name, flag word and
// element kind. ObjectT<T> adds range, default and values.
// No lock: the owner of the object's list says which threads may touch it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace model {

// The address of a parameter object on its device; its 32-bit form is the object key.
struct Obj {
    uint16_t id = 0;
    uint16_t sid = 0;

    constexpr Obj() = default;
    constexpr Obj(uint16_t id_, uint16_t sid_) : id(id_), sid(sid_) {}

    constexpr uint32_t Key() const { return id | (uint32_t(sid) << 16); }
    static constexpr Obj FromKey(uint32_t key) { return Obj(key & 0xFFFF, key >> 16); }
    friend constexpr bool operator==(Obj, Obj) = default;
};

// Every object of a device (and, with device key -1, of every device).
inline constexpr Obj kAllObjects{0xFFFF, 0xFFFF};
inline constexpr uint32_t kAllObjectsKey = 0xFFFFFFFFu;

// Bits of the 32-bit flag word. Bits 0-7 form the ObjectFlags byte; mark, func, ch and in are
// fields of the word. Selections test a mask against the whole word.
namespace ObjectFlag {
inline constexpr uint32_t readable = 0x01;
inline constexpr uint32_t writeable = 0x02;
inline constexpr uint32_t isvirtual = 0x04;
inline constexpr uint32_t issysparam = 0x08;
inline constexpr uint32_t autosave = 0x10;
inline constexpr uint32_t preset = 0x20;
inline constexpr uint32_t storable = 0x40;
inline constexpr uint32_t dirty = 0x80;
// Class marks (bits of mark, as masks of the word).
inline constexpr uint32_t DSPPROC = 0x100;
inline constexpr uint32_t SPKLIB = 0x400;
inline constexpr uint32_t GROUPING = 0x2000;
inline constexpr int markShift = 8;
inline constexpr int funcShift = 16;
inline constexpr int chShift = 24;
inline constexpr uint32_t in = 0x80000000u;
} // namespace ObjectFlag

// How the integers or characters of an object are to be read (dtype).
enum ObjectDataType : uint16_t {
    DtypePlain = 0,
    DtypeGain = 1,    // tenths
    DtypeQuali = 2,   // thousandths
    DtypeTemp = 3,    // tenths
    DtypeVoltage = 4, // hundredths
    DtypeString = 10, // characters of a text up to the first NUL
};

// Which reference value an operation uses; any other number reads as ValueDef.
enum ObjectValueKind : int {
    ValueMin = 0,
    ValueMax = 1,
    ValueDef = 2,
    ValueInit = 3,
    ValueKeep = 4,
};

class ObjectO {
public:
    ObjectO() = default;
    ObjectO(uint16_t id, uint16_t sid);
    ObjectO(const ObjectO&) = default;
    ObjectO& operator=(const ObjectO&) = default;
    virtual ~ObjectO();

    uint32_t Key() const { return Address().Key(); }
    Obj Address() const { return Obj(id, sid); }

    bool HasAny(uint32_t mask) const { return (flags & mask) != 0; }
    void SetFlag(uint32_t bits, bool on);
    bool IsReadable() const { return HasAny(ObjectFlag::readable); }
    bool IsWriteable() const { return HasAny(ObjectFlag::writeable); }
    bool IsDirty() const { return HasAny(ObjectFlag::dirty); }
    uint8_t GetObjectFlags() const { return flags & 0xFF; }
    uint8_t GetMark() const { return (flags >> ObjectFlag::markShift) & 0xFF; }
    void SetMark(uint8_t mark);
    uint8_t GetFunc() const { return (flags >> ObjectFlag::funcShift) & 0xFF; }
    void SetFunc(uint8_t func);
    int GetChannel() const { return (flags >> ObjectFlag::chShift) & 0x7F; }
    void SetChannel(int ch);
    bool IsInput() const { return HasAny(ObjectFlag::in); }
    void SetInput(bool input) { SetFlag(ObjectFlag::in, input); }

    // A deep copy of the same dynamic class.
    virtual std::unique_ptr<ObjectO> Clone() const;
    // A fresh header with other's id and sub-id 1.
    ObjectO MakeDefault(const ObjectO& other) const;
    // Base: same key. ObjectT: same key, same class and the same values.
    virtual bool operator==(const ObjectO& other) const;
    bool operator!=(const ObjectO& other) const { return !(*this == other); }
    virtual std::string GetTypeName() const;

    // Each ObjectT overrides the pair of its own element type; the others refuse.
    virtual bool SetAt(const char& value, int index);
    virtual bool SetAt(const float& value, int index);
    virtual bool SetAt(const int& value, int index);
    virtual bool SetData(const std::vector<char>& values, bool fit);
    virtual bool SetData(const std::vector<float>& values, bool fit);
    virtual bool SetData(const std::vector<int>& values, bool fit);
    virtual bool CopyValues(const ObjectO& other);
    virtual bool SetAllTo(int kind);

    virtual std::string Dump() const;
    virtual std::string ShortDump() const;

    uint16_t id = 0;
    uint16_t sid = 0;
    uint32_t flags = 0;
    int8_t inc_id = 0;
    int8_t inc_sid = 0;
    uint16_t dtype = DtypePlain;
    int32_t maxdatacount = -1; // -1: fixed value count; else the largest count allowed
    std::string name;
};

// "Obj [id/sid]($key)" with the three numbers unsigned.
std::string ObjectKeyToString(Obj address);

// The characters of text as the values of a text object of n characters: cut to n, or padded
// with NULs to n; n < 0 keeps the text's own length.
std::vector<char> StringToFixedBytes(const std::string& text, int n);

// The characters of values up to the first NUL (all of them when there is none).
std::string BytesToString(const std::vector<char>& values);

} // namespace model
