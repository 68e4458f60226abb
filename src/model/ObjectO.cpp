/*
 * Implements the header part of a device parameter and the defaults that a class with values
 * overrides. The field setters clear their own bits in the shared flag word and then OR in the new
 * ones, so the neighbouring fields survive. The value operations refuse by returning false, since
 * a bare header holds no values. Both dumps print the address through ObjectKeyToString, and the
 * last two functions convert between text and character vectors.
 */
#include "model/ObjectO.h"

#include "base/Log.h"

namespace model {

ObjectO::ObjectO(uint16_t id_, uint16_t sid_)
    : id(id_)
    , sid(sid_)
{
}

ObjectO::~ObjectO() = default;

void ObjectO::SetFlag(uint32_t bits, bool on)
{
    flags = on ? (flags | bits) : (flags & ~bits);
}

void ObjectO::SetMark(uint8_t mark)
{
    // The old mark is cleared first because OR alone would keep its bits: flags 0x0520 with mark
    // 0x04 become 0x0420, not 0x0520.
    flags = (flags & ~(0xFFu << ObjectFlag::markShift)) | (uint32_t(mark) << ObjectFlag::markShift);
}

void ObjectO::SetFunc(uint8_t func)
{
    flags = (flags & ~(0xFFu << ObjectFlag::funcShift)) | (uint32_t(func) << ObjectFlag::funcShift);
}

void ObjectO::SetChannel(int ch)
{
    // Masking to seven bits keeps a large or negative channel out of bit 31, the input bit: 130 is
    // stored as 2, -1 as 127.
    flags = (flags & ~(0x7Fu << ObjectFlag::chShift)) | (uint32_t(ch & 0x7F) << ObjectFlag::chShift);
}

// Copies the ObjectO part alone, so a subclass with its own state must override this.
std::unique_ptr<ObjectO> ObjectO::Clone() const { return std::make_unique<ObjectO>(*this); }

ObjectO ObjectO::MakeDefault(const ObjectO& other) const { return ObjectO(other.id, 1); }

bool ObjectO::operator==(const ObjectO& other) const { return Key() == other.Key(); }

std::string ObjectO::GetTypeName() const { return "void"; }

bool ObjectO::SetAt(const char&, int) { return false; }
bool ObjectO::SetAt(const float&, int) { return false; }
bool ObjectO::SetAt(const int&, int) { return false; }
bool ObjectO::SetData(const std::vector<char>&, bool) { return false; }
bool ObjectO::SetData(const std::vector<float>&, bool) { return false; }
bool ObjectO::SetData(const std::vector<int>&, bool) { return false; }
bool ObjectO::CopyValues(const ObjectO&) { return false; }
bool ObjectO::SetAllTo(int) { return false; }

std::string ObjectO::Dump() const
{
    static constexpr struct {
        uint32_t bit;
        const char* label;
    } properties[] = {
        {ObjectFlag::readable, " readable"},   {ObjectFlag::writeable, " writeable"},
        {ObjectFlag::isvirtual, " isvirtual"}, {ObjectFlag::issysparam, " issysparam"},
        {ObjectFlag::autosave, " autosave"},   {ObjectFlag::preset, " preset"},
        {ObjectFlag::storable, " storable"},   {ObjectFlag::dirty, " dirty"},
    };
    std::string out = base::LogText(ObjectKeyToString(Address()), ", name \"", name,
                                    "\", dtype ", dtype, "\n");
    for (const auto& property : properties)
        if (HasAny(property.bit))
            out += base::LogText(property.label, "\n");
    out += IsInput() ? "IN" : " OUT";
    out += base::LogText(" ch: ", GetChannel(), " func: ", int(GetFunc()), " inc_id: ", int(inc_id),
                         " inc_sid: ", int(inc_sid), "\n");
    return out;
}

std::string ObjectO::ShortDump() const
{
    return base::LogText(ObjectKeyToString(Address()), ", name \"", name, "\", dtype ", dtype, " ");
}

std::string ObjectKeyToString(Obj address)
{
    return base::LogText("Obj [", address.id, "/", address.sid, "]($", address.Key(), ")");
}

std::vector<char> StringToFixedBytes(const std::string& text, int n)
{
    std::vector<char> bytes(text.begin(), text.end());
    // For "abc", n = 2 leaves "ab" with no closing NUL, and n = 5 adds two NULs.
    if (n >= 0)
        bytes.resize(n, '\0');
    return bytes;
}

std::string BytesToString(const std::vector<char>& values)
{
    std::string text(values.begin(), values.end());
    // Without a NUL, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

} // namespace model
