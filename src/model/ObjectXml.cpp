/*
 * Translates between `object` elements and parameter objects in both directions. Reading goes from
 * ParseXML, which walks the children in document order, to ParseValues for the value list; each
 * scalar text becomes a ScalarValue first and is then converted to the object's element type.
 * Writing goes from ToXML through WriteObject to ValuesToXML, which packs repeated values.
 * Fixed-point kinds are held as ints multiplied by a scale, and the caller of ParseXML supplies
 * that scale. Child order matters, because the value list may refer to range and default fields
 * that must have been read by then.
 */
#include "model/ObjectXml.h"

#include "base/NumberText.h"
#include "base/XmlReading.h"
#include "base/XmlWriter.h"
#include "model/FuncNameMap.h"
#include "model/XmlIntText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace model {
namespace {

enum class Child {
    Readable, Writeable, Virtual, Sysparam, Autosave, Preset, Storable, Mark, In, Out, Ch, Spk, Fn,
    Count, Maxcount, Min, Max, Def, Init, Initial, Other,
};

// Element names of an object's children, by first letter to keep the hot loop short.
Child ClassifyChild(const char* name)
{
    auto is = [name](const auto& candidate) { return base::NameIs(name, candidate); };
    // For a node without a name pugixml returns an empty string, so name[0] is its terminator and
    // the default branch is taken.
    switch (name[0]) {
    case 'r': return is("readable") ? Child::Readable : Child::Other;
    case 'w': return is("writeable") ? Child::Writeable : Child::Other;
    case 'v': return is("virtual") ? Child::Virtual : Child::Other;
    case 's': return is("sysparam") ? Child::Sysparam : is("storable") ? Child::Storable : is("spk") ? Child::Spk : Child::Other;
    case 'a': return is("autosave") ? Child::Autosave : Child::Other;
    case 'p': return is("preset") ? Child::Preset : Child::Other;
    case 'm': return is("mark") ? Child::Mark : is("maxcount") ? Child::Maxcount : is("min") ? Child::Min : is("max") ? Child::Max : Child::Other;
    case 'i': return is("in") ? Child::In : is("initial") ? Child::Initial : is("init") ? Child::Init : Child::Other;
    case 'o': return is("out") ? Child::Out : Child::Other;
    case 'c': return is("ch") ? Child::Ch : is("count") ? Child::Count : Child::Other;
    case 'f': return is("fn") ? Child::Fn : Child::Other;
    case 'd': return is("def") ? Child::Def : Child::Other;
    default: return Child::Other;
    }
}

// The form in which a value is written, which may differ from the element type of the object
// receiving it. None marks an element that is no scalar.
enum class Scalar { None, Int, Float, Char };

// `temp` and `voltage` elements are read as reals, so that files which wrote those kinds under
// their own names load too.
Scalar ClassifyScalar(const char* name)
{
    auto is = [name](const auto& candidate) { return base::NameIs(name, candidate); };
    switch (name[0]) {
    case 'i': return is("int") ? Scalar::Int : Scalar::None;
    case 'f': return is("float") ? Scalar::Float : Scalar::None;
    case 't': return is("temp") ? Scalar::Float : Scalar::None;
    case 'v': return is("voltage") ? Scalar::Float : Scalar::None;
    case 'c': return is("char") ? Scalar::Char : Scalar::None;
    default: return Scalar::None;
    }
}

// Masks in unsigned arithmetic, so negative input is well defined: -1 with mask 0xFF gives 255.
int LowBits(int value, unsigned mask) { return static_cast<int>(static_cast<unsigned>(value) & mask); }

// pugixml gives an empty string for an absent attribute, so a missing one is scanned like an empty
// one.
int AttributeInt(pugi::xml_node node, const char* name) { return ScanXmlInt(node.attribute(name).value()); }

// Reads hex digits up to the first other character, so "1g" gives 1. No digit at all, or a value
// over 32 bits, gives the integer null; "ffffffff" still fits and becomes -1.
int ScanHex(std::string_view digits)
{
    std::uint64_t value = 0;
    std::size_t used = 0;
    for (char c : digits) {
        const int digit = base::HexDigitValue(c);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
        // Tested after each digit, so the 64-bit accumulator can't overflow however long the text
        // is.
        if (value > UINT32_MAX)
            return base::kIntNull;
        ++used;
    }
    return used == 0 ? base::kIntNull : static_cast<int>(static_cast<std::uint32_t>(value));
}

// Tries the forms from most to least specific: one character, named escape, hex, then decimal
// number. The order matters for digits: "5" is the character with code 53, while "65" is read as a
// number.
signed char ParseCharText(std::string_view text)
{
    static constexpr std::string_view kNamedEscapes = "abtnvfr";
    int value;
    if (text.size() == 1) {
        value = static_cast<unsigned char>(text[0]);
    } else if (text.size() == 2 && text[0] == '\\' && kNamedEscapes.find(text[1]) != std::string_view::npos) {
        // The names stand in code order starting at 7, so 'n' at index 3 gives 10, the line feed.
        // EscapeChar uses the same order for writing.
        value = 7 + static_cast<int>(kNamedEscapes.find(text[1]));
    } else if (text.size() > 2 && (text[0] == '0' || text[0] == '\\') && (text[1] == 'x' || text[1] == 'X')) {
        // Skips the two-character prefix: "0x41" and "\x41" both give 65.
        value = ScanHex(text.substr(2));
    } else {
        value = ScanXmlInt(text);
    }
    // Only the low byte is kept, so 200 becomes -56.
    return static_cast<signed char>(LowBits(value, 0xFF));
}

// Truncation toward zero; NaN and values outside 32 bits give the integer null.
int TruncateToInt(float value)
{
    // Converting a float outside the int range is undefined, hence the test first. The upper bound
    // is 2^31 with >=, because 2147483647 has no exact float representation.
    if (std::isnan(value) || value >= 2147483648.0f || value < -2147483648.0f)
        return base::kIntNull;
    return static_cast<int>(value);
}

// Multiplies as unsigned, since signed overflow would be undefined; an oversized product wraps
// modulo 2^32 instead of giving the null.
int WrappingMultiply(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// One scalar element's text as read, before conversion to the destination.
struct ScalarValue {
    // Only the field that matches kind is filled by ReadScalarText; the others stay zero.
    Scalar kind = Scalar::None;
    int integer = 0;
    double real = 0;
    signed char character = 0;
};

ScalarValue ReadScalarText(Scalar kind, std::string_view text)
{
    ScalarValue value;
    value.kind = kind;
    switch (kind) {
    case Scalar::Int: value.integer = ScanXmlInt(text); break;
    case Scalar::Float: value.real = base::ScanDouble(text); break;
    case Scalar::Char: value.character = ParseCharText(text); break;
    case Scalar::None: break;
    }
    return value;
}

// Turns any scalar form into the stored int. At scale 10 an `int` text 3 gives 30 and a `float`
// text 2.5 gives 25. At scale 1 a real is first narrowed to float and then cut, so 2.9 gives 2.
int ToInt(const ScalarValue& v, int scale)
{
    switch (v.kind) {
    case Scalar::Int: return scale == 1 ? v.integer : WrappingMultiply(v.integer, scale);
    case Scalar::Float: return scale == 1 ? TruncateToInt(static_cast<float>(v.real)) : ScaleToInt(v.real, scale);
    case Scalar::Char: return WrappingMultiply(v.character, scale);
    case Scalar::None: break;
    }
    return 0;
}

// The unnamed scale parameter lets ReadScalar call every overload in the same way. A value that is
// not a `char` goes through ToInt and keeps its low byte, so 300 becomes 44.
void Convert(const ScalarValue& v, char& destination, int)
{
    destination = v.kind == Scalar::Char ? static_cast<char>(v.character) : static_cast<char>(LowBits(ToInt(v, 1), 0xFF));
}

void Convert(const ScalarValue& v, int& destination, int scale) { destination = ToInt(v, scale); }

void Convert(const ScalarValue& v, float& destination, int)
{
    switch (v.kind) {
    case Scalar::Int: destination = static_cast<float>(v.integer); break;
    case Scalar::Float:
        // A real that is not a number is stored as minus infinity, so no NaN enters a float object
        // by this path.
        destination = std::isnan(v.real) ? -std::numeric_limits<float>::infinity() : static_cast<float>(v.real);
        break;
    case Scalar::Char: destination = static_cast<float>(v.character); break;
    case Scalar::None: break;
    }
}

// Reads a scalar element with text into destination; false (nothing changed) when the element
// is no scalar or its text is blank.
template <typename T>
bool ReadScalar(pugi::xml_node element, T& destination, int scale)
{
    const Scalar kind = ClassifyScalar(element.name());
    const char* text = kind == Scalar::None ? nullptr : base::NonBlankText(element);
    if (!text)
        return false;
    Convert(ReadScalarText(kind, text), destination, scale);
    return true;
}

// A scalar element inside a value list: an element without text repeats the value last read
// in the same form (plain kinds) or stores 0 (fixed point).
template <typename T>
T ReadListValue(pugi::xml_node element, int scale, T& lastRead)
{
    // lastRead is updated only by an element that had text. Callers start it at zero, so a blank
    // element at the head of a list gives 0 in either form.
    T value{};
    if (ReadScalar(element, value, scale)) {
        lastRead = value;
        return value;
    }
    return scale == 1 ? lastRead : T{};
}

// Maps a marker such as `def` or `max` inside a value list to the object's own field, or null for
// other names. The pointer refers to the live field, so the marker yields what the field holds at
// that moment.
template <typename T>
const T* MarkerValue(const ObjectT<T>& object, const char* name)
{
    switch (ClassifyChild(name)) {
    case Child::Def: return &object.def;
    case Child::Min: return &object.min;
    case Child::Max: return &object.max;
    case Child::Init: return &object.init;
    default: return nullptr;
    }
}

template <typename T>
T FromTextByte(char c)
{
    // Goes through signed char so that the result doesn't depend on the platform's char: byte 0xC3
    // becomes -61 in an int or float object.
    return static_cast<T>(static_cast<signed char>(c));
}

// Expands one `multiple` element from position onward and advances position, stopping at the end
// of the array. The first child that is a marker, a scalar or a string supplies the content; later
// children are ignored. With count 3, a string "ab" and 4 free places the result is "abab".
template <typename T>
void FillMultiple(ObjectT<T>& object, pugi::xml_node multiple, int& position, int scale, T& lastRead)
{
    const int count = AttributeInt(multiple, "count");
    // A count that is missing, unreadable, zero or negative writes nothing and leaves position
    // where it was.
    if (base::IsNull(count) || count <= 0)
        return;
    const int size = object.GetCount();
    for (pugi::xml_node child = multiple.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (const T* marker = MarkerValue(object, child.name())) {
            for (int i = 0; i < count && position < size; ++i)
                object.data[position++] = *marker;
            return;
        }
        if (ClassifyScalar(child.name()) != Scalar::None) {
            const T value = ReadListValue(child, scale, lastRead);
            for (int i = 0; i < count && position < size; ++i)
                object.data[position++] = value;
            return;
        }
        if (base::NameIs(child.name(), "string")) {
            const std::string_view text = base::XmlText(child);
            // An empty string ends the loop at once; without that test position would never
            // advance and the loop would spin through the whole count.
            for (int i = 0; i < count && position < size && !text.empty(); ++i)
                for (std::size_t k = 0; k < text.size() && position < size; ++k)
                    object.data[position++] = FromTextByte<T>(text[k]);
            return;
        }
    }
}

// The index of a name is the flag bit it stands for, because FlagChildren tests 1u << index.
// Reordering this list would write the wrong flags.
constexpr std::string_view kFlagElements[] = {"readable", "writeable", "virtual", "sysparam",
                                              "autosave", "preset",    "storable"};

// The quotient in double precision: it is exact at these decimals for every 32-bit value, so
// large values such as an unset maximum (2147483647) read back unchanged.
std::string FixedText(int raw, int scale, int decimals)
{
    // Ample room: the longest 32-bit value needs a sign, ten digits, the point and at most three
    // decimals. For example, raw 235 with scale 100 and 2 decimals gives "2.35".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(raw) / scale,
                                      std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

std::string IntText(int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FloatElement(std::string_view text) { return base::XmlTag("float").Text(text); }

template <typename T>
std::string ValueElement(const ObjectT<T>& object, const T& value)
{
    // Only int objects need the dtype, as it picks between a plain integer and the fixed-point
    // texts.
    if constexpr (std::is_same_v<T, int>)
        return ObjectValueToText(value, object.dtype);
    else
        return ObjectValueToText(value);
}

template <typename T>
bool SameValue(const T& a, const T& b)
{
    return a == b; // NaN never equals, 0.0 equals -0.0
}

template <typename T>
bool IsTextKind(const ObjectT<T>& object)
{
    return std::is_same_v<T, char> && object.dtype == DtypeString;
}

// Writes the children that ParseXML turns back into flags, mark, direction, channel and
// increments. A mark of 0 is left out, while direction, channel and increments are written in
// every case.
std::string FlagChildren(const ObjectO& object)
{
    std::string out;
    for (int bit = 0; bit < 7; ++bit) {
        if (object.HasAny(1u << bit)) {
            out += base::XmlTag(kFlagElements[bit]).Empty();
            out += '\n';
        }
    }
    if (object.GetMark() != 0)
        out += base::XmlTag("mark").Attr("m", object.GetMark()).Empty() + '\n';
    out += base::XmlTag(object.IsInput() ? "in" : "out").Empty() + '\n';
    out += base::XmlTag("ch").Attr("c", object.GetChannel()).Empty() + '\n';
    out += base::XmlTag("spk").Attr("inc_id", object.inc_id).Attr("inc_sid", object.inc_sid).Empty() + '\n';
    // A function code that the map has no name for is dropped from the output.
    if (const auto name = GetFuncNameMap().NameOfCode(object.GetFunc()))
        out += base::XmlTag("fn").Text(*name) + '\n';
    return out;
}

// Builds the content first and wraps it last. The count stands ahead of the values, as ParseXML
// must size the array before filling it, and `init` stands ahead of `initial`, as the reader would
// otherwise use def for it.
template <typename T>
std::string WriteObject(const ObjectT<T>& object, bool full, bool baseKeys)
{
    std::string content;
    if (full)
        content += FlagChildren(object);
    content += base::XmlTag("count").Text(IntText(object.GetCount()));
    content += '\n';
    if (full) {
        // A text object's range is not written, so reading it back leaves min and max as the
        // receiving object has them.
        if (!IsTextKind(object)) {
            content += base::XmlTag("min").Nested(ValueElement(object, object.min)) + '\n';
            content += base::XmlTag("max").Nested(ValueElement(object, object.max)) + '\n';
        }
        content += base::XmlTag("def").Nested(ValueElement(object, object.def)) + '\n';
        content += base::XmlTag("init").Nested(ValueElement(object, object.init)) + '\n';
    }
    content += ValuesToXML(object);
    // The key is worked out in a wide signed type, because subtracting the channel's share can go
    // below zero. With base_keys, id 105 on channel 5 with inc_id 1 is written as 100.
    long long id = object.id;
    long long sid = object.sid;
    if (baseKeys && object.inc_id != 0)
        id -= static_cast<long long>(object.GetChannel()) * object.inc_id;
    if (baseKeys && object.inc_sid != 0)
        sid -= static_cast<long long>(object.GetChannel()) * object.inc_sid;
    return base::XmlTag("object")
        .Attr("name", object.name)
        .Attr("id", id)
        .Attr("sid", sid)
        .Attr("dtype", DtypeName(object))
        .Nested(content);
}

} // namespace

int ScaleToInt(double value, int scale)
{
    const double product = value * scale;
    // Checked while still a double, where both 32-bit limits are exact, because an int conversion
    // out of range is undefined.
    if (std::isnan(product) || product >= 2147483648.0 || product < -2147483648.0)
        return base::kIntNull;
    // A product within rounding error of an integer is that integer: "0.251" is 251, "2.3" V is
    // 230; other fractions are cut toward zero.
    const double nearest = std::nearbyint(product);
    // Relative to the product's size, with 1e-9 as the smallest tolerance, so products near zero
    // aren't held to an impossibly tight limit.
    constexpr double kRelativeTolerance = 1e-9;
    if (std::fabs(product - nearest) <= kRelativeTolerance * std::max(1.0, std::fabs(product)))
        return static_cast<int>(nearest);
    // For example, -1.239 at scale 100 is -123.9, which is 0.1 from the nearest integer, so it is
    // cut to -123.
    return static_cast<int>(std::trunc(product));
}

int ScaleOfDtype(uint16_t dtype)
{
    switch (dtype) {
    case DtypeGain: return kGainScale;
    case DtypeQuali: return kQualiScale;
    case DtypeTemp: return kTempScale;
    case DtypeVoltage: return kVoltageScale;
    default: return 1;
    }
}

// The result tells whether the element is a scalar, not whether it held a value: ReadScalar's
// answer is dropped, so a blank `char` returns 0 and leaves destination alone.
int ReadObjectValue(pugi::xml_node element, char& destination)
{
    if (ClassifyScalar(element.name()) == Scalar::None)
        return -1;
    ReadScalar(element, destination, 1);
    return 0;
}

// A scale other than 1 multiplies `int` and `char` texts too, not just reals.
int ReadObjectValue(pugi::xml_node element, int& destination, int scale)
{
    if (ClassifyScalar(element.name()) == Scalar::None)
        return -1;
    ReadScalar(element, destination, scale);
    return 0;
}

int ReadObjectValue(pugi::xml_node element, float& destination)
{
    if (ClassifyScalar(element.name()) == Scalar::None)
        return -1;
    ReadScalar(element, destination, 1);
    return 0;
}

// Walks the list once and overwrites the array from index 0; its length is never changed here.
// Places after the returned position keep their old content, which ParseXML then replaces by def.
template <typename T>
int ParseValues(ObjectT<T>& object, pugi::xml_node initial, int scale)
{
    const int size = object.GetCount();
    int position = 0;
    // Blank elements directly in the list and those inside a `multiple` have separate memories, so
    // neither repeats a value read by the other. At scale 1 a 7 followed by a blank `int` gives 7,
    // 7; at scale 10 it gives 70, 0.
    T lastSingle{};
    T lastMultiple{};
    for (pugi::xml_node child = initial.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        if (ClassifyScalar(name) != Scalar::None) {
            const T value = ReadListValue(child, scale, lastSingle);
            if (position < size)
                object.data[position] = value;
            // Advances even past the end, so three `int` elements for an array of 2 return 3.
            // Strings and `multiple` elements stop at the end instead.
            ++position;
        } else if (const T* marker = MarkerValue(object, name)) {
            if (position < size)
                object.data[position] = *marker;
            ++position;
        } else if (base::NameIs(name, "string")) {
            for (char c : base::XmlText(child)) {
                if (position >= size)
                    break;
                object.data[position++] = FromTextByte<T>(c);
            }
        } else if (base::NameIs(name, "multiple")) {
            FillMultiple(object, child, position, scale, lastMultiple);
        }
    }
    return position;
}

// Collects everything in one pass over the attributes. The name and dtype pointers refer to text
// owned by the pugixml document, so the result must not outlive it.
ObjectAttributes ReadObjectAttributes(pugi::xml_node element)
{
    ObjectAttributes attributes;
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const char* name = attribute.name();
        // The first attribute of a name counts, as with a lookup by name.
        if (!attributes.hasId && base::NameIs(name, "id")) {
            // Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535.
            attributes.id = static_cast<uint16_t>(LowBits(ScanXmlInt(attribute.value()), 0xFFFF));
            attributes.hasId = true;
        } else if (!attributes.hasSid && base::NameIs(name, "sid")) {
            attributes.sid = static_cast<uint16_t>(LowBits(ScanXmlInt(attribute.value()), 0xFFFF));
            attributes.hasSid = true;
        } else if (!attributes.name && base::NameIs(name, "name")) {
            attributes.name = attribute.value();
        } else if (!attributes.dtype && base::NameIs(name, "dtype")) {
            attributes.dtype = attribute.value();
        }
    }
    return attributes;
}

template <typename T>
int ParseXML(ObjectT<T>& object, pugi::xml_node element, int scale, XmlReadBudget* budget)
{
    return ParseXML(object, element, ReadObjectAttributes(element), scale, budget);
}

// Flags found here are added to those the object already has, and range fields without an element
// keep their earlier values, so the state of the object passed in matters. The dtype attribute is
// not applied; the caller has to set dtype and choose the matching scale.
template <typename T>
int ParseXML(ObjectT<T>& object, pugi::xml_node element, const ObjectAttributes& attributes, int scale,
             XmlReadBudget* budget)
{
    object.id = attributes.id;
    object.sid = attributes.sid;
    object.name = attributes.name ? attributes.name : "";
    bool initRead = false;
    int position = 0;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const Child kind = ClassifyChild(child.name());
        switch (kind) {
        case Child::Readable: object.flags |= ObjectFlag::readable; break;
        case Child::Writeable: object.flags |= ObjectFlag::writeable; break;
        case Child::Virtual: object.flags |= ObjectFlag::isvirtual; break;
        case Child::Sysparam: object.flags |= ObjectFlag::issysparam; break;
        case Child::Autosave: object.flags |= ObjectFlag::autosave; break;
        case Child::Preset: object.flags |= ObjectFlag::preset; break;
        case Child::Storable: object.flags |= ObjectFlag::storable; break;
        case Child::Mark: object.SetMark(static_cast<uint8_t>(LowBits(AttributeInt(child, "m"), 0xFF))); break;
        case Child::In: object.SetInput(true); break;
        case Child::Out: object.SetInput(false); break;
        // Seven bits remain, so a channel of 130 becomes 2.
        case Child::Ch: object.SetChannel(LowBits(AttributeInt(child, "c"), 0x7F)); break;
        case Child::Spk:
            // The low byte is reinterpreted as signed, so both -1 and 255 give an increment of -1.
            object.inc_id = static_cast<int8_t>(LowBits(AttributeInt(child, "inc_id"), 0xFF));
            object.inc_sid = static_cast<int8_t>(LowBits(AttributeInt(child, "inc_sid"), 0xFF));
            break;
        case Child::Fn:
            if (const char* text = base::NonBlankText(child)) {
                const auto& map = GetFuncNameMap();
                const int row = map.Find(text);
                // An unknown function name gives a negative row and is skipped; a known one has
                // its code merged into the flags.
                if (row >= 0)
                    object.flags |= static_cast<uint32_t>(map.GetValue(row));
            }
            break;
        case Child::Count:
            if (const char* text = base::NonBlankText(child)) {
                const int count = ScanXmlInt(text);
                // Tested before the budget and the resize, so a bad count neither uses up budget
                // nor allocates anything.
                if (base::IsNull(count) || count < 0 || count > kMaxObjectValueCount)
                    return -1;
                // The budget is charged only when the count changes the array's length, and then
                // by the full count: with 10 values left, a count of 16 takes it to -6 and the
                // reading fails before memory is allocated.
                if (budget && count != object.GetCount() && (budget->valuesLeft -= count) < 0)
                    return -1;
                // New places get the def known so far. If `def` comes later, the closing loop
                // still gives its value to each place the list didn't fill.
                object.data.resize(static_cast<std::size_t>(count), object.def);
            }
            break;
        case Child::Maxcount:
            if (const char* text = base::NonBlankText(child))
                object.maxdatacount = ScanXmlInt(text);
            break;
        case Child::Min:
        case Child::Max:
        case Child::Def:
        case Child::Init: {
            T& field = kind == Child::Min ? object.min : kind == Child::Max ? object.max : kind == Child::Def ? object.def : object.init;
            // Just the first child node is considered. If it is not an element, as with a bare
            // number as text, the field keeps its value.
            const pugi::xml_node value = child.first_child();
            if (value.type() == pugi::node_element) {
                if constexpr (std::is_same_v<T, int>)
                    ReadObjectValue(value, field, scale);
                else
                    ReadObjectValue(value, field);
            }
            // The presence of `init` counts, even if no value could be read from it; init then
            // keeps what it held instead of taking def.
            initRead = initRead || kind == Child::Init;
            break;
        }
        case Child::Initial:
            // Done before the list is read, because an `init` marker in it takes the field's
            // current value.
            if (!initRead)
                object.init = object.def;
            position = ParseValues(object, child, scale);
            break;
        case Child::Other: break;
        }
    }
    // Covers objects without an `initial` element, and also a `def` that follows it.
    if (!initRead)
        object.init = object.def;
    // With a count of 5 and 2 values given, places 2 to 4 get def; without a value list every
    // place does. A position beyond the array skips the loop.
    for (int i = std::max(position, 0); i < object.GetCount(); ++i)
        object.data[i] = object.def;
    return 0;
}

std::string EscapeChar(char c)
{
    static constexpr char kNamed[] = "abtnvfr";
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto u = static_cast<unsigned char>(c);
    // Codes 7 to 13 have named escapes: 10 gives index 3, hence "\n".
    if (u >= 7 && u <= 13)
        return std::string{'\\', kNamed[u - 7]};
    // Blanks would read back as no value and bytes above 127 are no UTF-8: both as hex.
    if (u <= 32 || u >= 128)
        return std::string{'\\', 'x', kDigits[u >> 4], kDigits[u & 15]};
    // A lone backslash needs no escape, since ParseCharText takes any one-character text
    // literally.
    return std::string(1, c);
}

std::string ObjectValueToText(char value) { return base::XmlTag("char").Text(EscapeChar(value)); }

// Fixed-point kinds are written as `float` elements in shown units, so a temp of 235 becomes 23.5.
// Reading that back needs the same kind's scale to restore 235.
std::string ObjectValueToText(int value, uint16_t dtype)
{
    switch (dtype) {
    case DtypeGain: return FloatElement(GainToString(value));
    case DtypeQuali: return FloatElement(QualiToString(value));
    case DtypeTemp: return FloatElement(FixedText(value, kTempScale, 1));
    case DtypeVoltage: return FloatElement(VoltageToString(value));
    default: return base::XmlTag("int").Text(IntText(value));
    }
}

std::string ObjectValueToText(float value) { return FloatElement(base::FormatDouble(value)); }

std::string GainToString(int raw) { return FixedText(raw, kGainScale, 1); }
std::string QualiToString(int raw) { return FixedText(raw, kQualiScale, 3); }
std::string VoltageToString(int raw) { return FixedText(raw, kVoltageScale, 2); }

// Splits the array into runs of equal values. The values 5 5 5 7 7 give one `multiple` with count
// 3, then two single elements; a run of two is not packed.
template <typename T>
std::string ValuesToXML(const ObjectT<T>& object)
{
    if (IsTextKind(object)) {
        if (object.data.empty())
            return {};
        // This branch is compiled for int and float objects as well, though IsTextKind is false
        // for them, so the values are copied into a char vector to fit BytesToString.
        const std::string text = BytesToString(std::vector<char>(object.data.begin(), object.data.end()));
        return base::XmlTag("initial").Nested(base::XmlTag("string").Text(text));
    }
    std::string content;
    const auto& data = object.data;
    for (std::size_t start = 0; start < data.size();) {
        std::size_t end = start + 1;
        // Compares with the run's first value. A NaN equals nothing and so stands alone, and -0.0
        // after 0.0 joins the run and is written as the first value.
        while (end < data.size() && SameValue(data[end], data[start]))
            ++end;
        const std::string element = ValueElement(object, data[start]);
        const std::size_t run = end - start;
        if (run >= 3) {
            content += base::XmlTag("multiple").Attr("count", static_cast<long long>(run)).Nested(element);
            content += '\n';
        } else {
            for (std::size_t i = 0; i < run; ++i) {
                content += element;
                content += '\n';
            }
        }
        // end is at least start + 1, so each round makes progress.
        start = end;
    }
    return base::XmlTag("initial").Nested(content);
}

// The class decides first and dtype only refines it, so a gain code on a float object still gives
// "float". A bare header, being none of the three classes, gives "void".
std::string DtypeName(const ObjectO& object)
{
    if (dynamic_cast<const ObjectT<char>*>(&object))
        return object.dtype == DtypeString ? "string" : "char";
    if (dynamic_cast<const ObjectT<float>*>(&object))
        return "float";
    if (dynamic_cast<const ObjectT<int>*>(&object)) {
        switch (object.dtype) {
        case DtypeGain: return "gain";
        case DtypeQuali: return "quali";
        case DtypeTemp: return "temp";
        case DtypeVoltage: return "voltage";
        default: return "int";
        }
    }
    return "void";
}

// Finds the element type at run time and hands over to the matching WriteObject.
std::string ToXML(const ObjectO& object, bool full, bool base_keys)
{
    if (const auto* c = dynamic_cast<const ObjectT<char>*>(&object))
        return WriteObject(*c, full, base_keys);
    if (const auto* i = dynamic_cast<const ObjectT<int>*>(&object))
        return WriteObject(*i, full, base_keys);
    if (const auto* f = dynamic_cast<const ObjectT<float>*>(&object))
        return WriteObject(*f, full, base_keys);
    return {};
}

// The templates are defined in this source file, so callers elsewhere link against these
// instantiations; another element type would need its own set.
template int ParseXML(ObjectT<char>&, pugi::xml_node, int, XmlReadBudget*);
template int ParseXML(ObjectT<int>&, pugi::xml_node, int, XmlReadBudget*);
template int ParseXML(ObjectT<float>&, pugi::xml_node, int, XmlReadBudget*);
template int ParseXML(ObjectT<char>&, pugi::xml_node, const ObjectAttributes&, int, XmlReadBudget*);
template int ParseXML(ObjectT<int>&, pugi::xml_node, const ObjectAttributes&, int, XmlReadBudget*);
template int ParseXML(ObjectT<float>&, pugi::xml_node, const ObjectAttributes&, int, XmlReadBudget*);
template int ParseValues(ObjectT<char>&, pugi::xml_node, int);
template int ParseValues(ObjectT<int>&, pugi::xml_node, int);
template int ParseValues(ObjectT<float>&, pugi::xml_node, int);
template std::string ValuesToXML(const ObjectT<char>&);
template std::string ValuesToXML(const ObjectT<int>&);
template std::string ValuesToXML(const ObjectT<float>&);

} // namespace model
