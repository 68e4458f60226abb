/*
 * Turns the bytes of a coefficient file into floats and maps a bank and channel to the device
 * objects that take them. ReadFirCoefficients picks the reader by format: one template for both
 * binary widths, a word scanner for text and FirJsonPreset for JSON. The readers write the
 * caller's vector only on success, so a refused file leaves it unchanged. The object and tap limit
 * helpers do not depend on the reading; LoadFirFilter combines the two.
 */
#include "libraries/FirFile.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "libraries/FirJson.h"
#include "libraries/LibraryFileKind.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace libraries {

namespace {
constexpr FirFormatInfo kInfos[] = {
    {"FIR coeffs 64bit", "*.fir"},
    {"FIR coeffs 32bit", "*.f32"},
    {"FIR coeffs text", "*.fit"},
    {"JSON", "*.json"},
};
constexpr size_t kMinDoubles = 4;
constexpr size_t kMinFloats = 4;
constexpr uint16_t kFirstBankId = 40;
constexpr uint16_t kSecondBankId = 70;
constexpr uint16_t kCoefficientSid = 100;
constexpr uint16_t kNameId = 9;
constexpr uint16_t kFirstBankNameSid = 200;
constexpr uint16_t kSecondBankNameSid = 210;

// The limit is needed besides isfinite: a finite double such as 1e300 lies outside the float
// range, and casting it would be undefined.
bool FitsFloat(double value) { return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max(); }

// Builds the value from its lowest byte upwards, so the result depends neither on the machine's
// byte order nor on the alignment of the bytes. memcpy then carries the bit pattern over, which a
// pointer cast may not do. The caller must provide sizeof(T) readable bytes; the size check in
// ReadBinary ensures that.
template <typename T>
T LittleEndian(const char* bytes)
{
    using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
    U bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= U(static_cast<unsigned char>(bytes[i])) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <typename T>
bool ReadBinary(std::string_view bytes, size_t minimum, std::vector<float>& out, std::string& error)
{
    // Read as doubles, 36 bytes leave a remainder of 4 and 24 bytes are only 3 values, so both are
    // refused; 32 bytes pass.
    if (bytes.size() % sizeof(T) != 0 || bytes.size() < minimum * sizeof(T)) {
        error = "size " + std::to_string(bytes.size()) + " is no whole number of at least " + std::to_string(minimum) +
                " values";
        return false;
    }
    std::vector<float> values;
    values.reserve(bytes.size() / sizeof(T));
    for (size_t at = 0; at < bytes.size(); at += sizeof(T)) {
        const double value = LittleEndian<T>(bytes.data() + at);
        if (!FitsFloat(value)) {
            error = "value " + std::to_string(at / sizeof(T)) + " is no finite number";
            return false;
        }
        values.push_back(static_cast<float>(value));
    }
    out = std::move(values);
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Lists written as "0.5, 0.25" or "0.5; 0.25": the separator that ends a word is no part of its
// number; a word that is only separators stands for no value.
std::string_view WithoutListSeparators(std::string_view word)
{
    while (!word.empty() && (word.back() == ',' || word.back() == ';'))
        word.remove_suffix(1);
    return word;
}

// Unlike the binary formats, text has no minimum count: input without any number word succeeds
// with an empty list, which LoadFirFilter then refuses.
bool ReadText(std::string_view text, std::vector<float>& out, std::string& error)
{
    std::vector<float> values;
    size_t at = 0;
    while (at < text.size()) {
        if (IsBlank(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end]) && end - at < kFirTextWordLength)
            ++end;
        const std::string_view word = WithoutListSeparators(text.substr(at, end - at));
        at = end;
        // In "0.5 ; 0.25" the lone ";" ends up empty here and is skipped, so the text gives two
        // values.
        if (word.empty())
            continue;
        size_t used = 0;
        const double value = base::ScanDouble(word, &used);
        base::WriteLogLine(base::LogText("READ", static_cast<int>(values.size()), " :", word, "=",
                                         base::IsNull(value) ? std::string("-") : base::FormatDouble(value)));
        // The scan must have used the whole word; otherwise a number followed by other characters
        // would be taken by its leading part.
        if (base::IsNull(value) || used != word.size() || !FitsFloat(value)) {
            error = "word " + std::to_string(values.size()) + " is no number";
            return false;
        }
        values.push_back(static_cast<float>(value));
    }
    out = std::move(values);
    return true;
}

bool ReadJson(std::string_view text, std::vector<float>& out, std::string& error)
{
    FirJsonPreset preset;
    if (!preset.ParseJson(text)) {
        error = "no JSON document";
        return false;
    }
    FirCoefSet set;
    // A document without an enabled set is not an error at this level; the empty list tells the
    // caller that there is nothing to load.
    if (!preset.GetFirstEnabledCoefs(set)) {
        out.clear();
        return true;
    }
    if (!set.numbersValid) {
        error = "a coefficient is no finite number";
        return false;
    }
    out = std::move(set.coefs);
    return true;
}
} // namespace

// The enumerator is the index, so kInfos must keep the order of FirFormat.
const FirFormatInfo& InfoOf(FirFormat format) { return kInfos[static_cast<int>(format)]; }

bool ReadFirCoefficients(FirFormat format, std::string_view bytes, std::vector<float>& out, std::string& error)
{
    switch (format) {
    case FirFormat::Binary64: return ReadBinary<double>(bytes, kMinDoubles, out, error);
    case FirFormat::Binary32: return ReadBinary<float>(bytes, kMinFloats, out, error);
    case FirFormat::Text: return ReadText(bytes, out, error);
    case FirFormat::Json: return ReadJson(bytes, out, error);
    }
    error = "unknown format";
    return false;
}

// The channel is added unchecked and must be 0 to 7. Channel 3 of the second bank gives id 73, but
// channel 30 of the first would give 70, an id of the second bank. LoadFirFilter checks the range
// before it calls this.
model::Obj FirCoefficientObject(bool firstBank, int channel)
{
    return model::Obj(static_cast<uint16_t>((firstBank ? kFirstBankId : kSecondBankId) + channel), kCoefficientSid);
}

model::Obj FirNameObject(bool firstBank, int channel)
{
    return model::Obj(kNameId, static_cast<uint16_t>((firstBank ? kFirstBankNameSid : kSecondBankNameSid) + channel));
}

int FirTapLimit(const model::ObjectList* deviceList, bool firstBank, int channel)
{
    const int fallback = firstBank ? kFirstBankTapLimit : kSecondBankTapLimit;
    std::vector<float> values;
    if (!deviceList || !deviceList->ReadValues(FirCoefficientObject(firstBank, channel).Key(), values))
        return fallback;
    return static_cast<int>(values.size());
}

std::string FirFilterName(std::string_view path)
{
    std::string name = BaseName(path);
    // The first dot counts, not the last. When it is at position 0 the name is kept whole, so
    // ".a.fit" stays ".a.fit".
    const size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

} // namespace libraries
