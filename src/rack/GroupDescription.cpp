/*
 * Turns a group description into a mode word, a record and XML, reads the XML children back one by
 * one, and packs group values into device words. Writing and reading mirror each other: the mode
 * passes through Summary and Parse, the uid through signed decimals and ReadUid, and packed words
 * through the Unpack functions. A mode, uid or type id that cannot be read leaves its field as it
 * was.
 */
#include "rack/GroupDescription.h"

#include "base/NumberText.h"
#include "base/XmlReading.h"
#include "base/XmlWriter.h"
#include "rack/ElementXml.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

namespace rack {

namespace GroupMode {

// The old count is cleared first, since OR alone would mix the bits of both. Mode 0x71 with count
// 3 gives 3 << 11 = 0x1800, plus 0x180 for the two EQ bits: 0x19F1.
int WithBandCount(int mode, int count)
{
    mode &= ~(BandMask << BandShift);
    mode |= (count & BandMask) << BandShift;
    if (count > 0)
        return (mode | EqLinked | EqShown) & ~Spare;
    return mode & ~(EqLinked | EqShown | Spare);
}

int FromEntryKind(int mode, int kindWord)
{
    mode &= ~Spare;
    mode |= EqShown;
    // The entry's count moves from bits 8-11 to bits 11-14: kind word 0x0501 holds 5 bands, which
    // become 0x2800.
    mode = (mode & ~(BandMask << BandShift)) | ((kindWord >> 8) & BandMask) << BandShift;
    mode |= MuteLinked | GainLinked | DelayLinked | EqLinked;
    return (mode & ~0xE) | 1;
}

std::string Summary(int mode)
{
    const auto bit = [mode](int b) { return std::to_string((mode & b) ? 1 : 0); };
    return "Count=" + std::to_string(mode & CountMask) + " Mute=" + bit(MuteLinked) + " Gain=" + bit(GainLinked) +
           " Delay=" + bit(DelayLinked) + " EQ=" + bit(EqLinked);
}

// A plain number replaces the whole word, band count included; the Summary form changes just the
// channel count and the four link bits.
bool Parse(std::string_view text, int& mode)
{
    int number = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars takes no leading blanks, so they are skipped here; ptr == end then refuses a
    // number with anything after it.
    while (begin < end && static_cast<unsigned char>(*begin) <= ' ')
        ++begin;
    if (const auto [ptr, ec] = std::from_chars(begin, end, number); ec == std::errc() && ptr == end) {
        mode = number;
        return true;
    }
    struct Field {
        const char* name;
        int bit;
    };
    const Field fields[] = {{"Mute", MuteLinked}, {"Gain", GainLinked}, {"Delay", DelayLinked}, {"EQ", EqLinked}};
    int result = mode;
    bool any = false;
    std::istringstream words{std::string(text)};
    std::string word;
    while (words >> word) {
        const auto equals = word.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string key = word.substr(0, equals);
        const int value = base::ScanInt(word.substr(equals + 1));
        if (base::IsNull(value))
            return false;
        if (key == "Count") {
            result = (result & ~CountMask) | (value & CountMask);
        } else {
            const auto field = std::find_if(std::begin(fields), std::end(fields),
                                            [&key](const Field& f) { return key == f.name; });
            if (field == std::end(fields))
                return false;
            result = value ? (result | field->bit) : (result & ~field->bit);
        }
        any = true;
    }
    if (!any)
        return false;
    mode = result;
    return true;
}

} // namespace GroupMode

device::_GroupInfoGui ToGroupInfoGui(const GroupDescription& group)
{
    device::_GroupInfoGui info;
    info.typeText = group.typeName;
    info.name = group.name;
    info.flag = group.enable;
    info.features = group.mode;
    info.id = group.uid;
    info.typeId = group.typeId;
    return info;
}

std::string GroupDescriptionXml(const GroupDescription& group)
{
    std::string uid = "[";
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            uid += ", ";
        // Signed output: a word of 0xFFFFFFFF is written as -1, and the cast in ReadUid brings the
        // same bits back.
        uid += std::to_string(static_cast<std::int32_t>(group.uid.w[i]));
    }
    uid += "]";
    const std::vector<std::string> parts = {
        base::XmlTag("TypeName").Text(group.typeName),
        base::XmlTag("Name").Text(group.name),
        base::XmlTag("Enable").Text(group.enable ? "true" : "false"),
        base::XmlTag("Mode").Text(GroupMode::Summary(group.mode)),
        base::XmlTag("uid").Text(uid),
        base::XmlTag("TypeId").Text(std::to_string(group.typeId)),
    };
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty())
            out += '\n';
        out += part;
    }
    return out;
}

std::string GroupCtrlXml(const GroupDescription& group, const ElementState& state)
{
    // The common fields as the element writes them, in the opposite order.
    std::vector<std::string> base;
    std::istringstream lines(BaseXml(kGroupType, state));
    std::string line;
    // Inserting at the front reverses the order line by line, so this relies on BaseXml giving one
    // field per line.
    while (std::getline(lines, line))
        base.insert(base.begin(), line);
    std::string content = GroupDescriptionXml(group) + "\n";
    for (const std::string& part : base)
        content += "\n" + part;
    return base::XmlTag(kGroupType).Nested(content);
}

namespace {

bool ReadUid(std::string_view text, device::DUID& uid)
{
    if (!text.empty() && text.front() == '[')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == ']')
        text.remove_suffix(1);
    std::vector<std::string> parts;
    std::istringstream stream{std::string(text)};
    std::string part;
    while (std::getline(stream, part, ','))
        parts.push_back(part);
    if (parts.size() != 4)
        return false;
    // Filled apart from uid, so a bad third word cannot leave half of a new id in place.
    device::DUID read;
    for (int i = 0; i < 4; ++i) {
        const int value = base::ScanInt(parts[static_cast<size_t>(i)]);
        if (base::IsNull(value))
            return false;
        read.w[i] = static_cast<std::uint32_t>(value);
    }
    uid = read;
    return true;
}

} // namespace

// True tells that the name was known, not that the value was good: a Mode or uid that fails to
// parse still counts as taken. Enable text other than the three spellings tested reads as false.
bool LoadGroupChild(pugi::xml_node child, GroupDescription& group)
{
    const char* name = child.name();
    const std::string_view text = base::XmlText(child);
    if (base::NameIs(name, "TypeName"))
        group.typeName = std::string(text);
    else if (base::NameIs(name, "Name"))
        group.name = std::string(text);
    else if (base::NameIs(name, "Enable"))
        group.enable = text == "true" || text == "TRUE" || text == "1";
    else if (base::NameIs(name, "Mode"))
        GroupMode::Parse(text, group.mode);
    else if (base::NameIs(name, "uid"))
        ReadUid(text, group.uid);
    else if (base::NameIs(name, "TypeId")) {
        if (const int value = base::ScanInt(text); !base::IsNull(value))
            group.typeId = value;
    } else
        return false;
    return true;
}

std::array<int, 2> PackValues(const GroupValues& values)
{
    // A negative delay becomes a huge unsigned value and so ends at the 2000000 limit, which fits
    // the 22 bits above bit 9.
    std::uint32_t delay = static_cast<std::uint32_t>(values.delay);
    delay = std::min<std::uint32_t>(delay, 2000000u);
    // The range fits 12-bit two's complement: -60 is stored as 0xFC4.
    const int gain = std::clamp(values.gain, -1200, 200);
    return {static_cast<int>(delay << 10 | (static_cast<std::uint32_t>(values.mute) & 1u)),
            static_cast<int>(static_cast<std::uint32_t>(gain) & 0xFFFu)};
}

// Frequency takes bits 0-15, type 16-20 and gain 21-31 as 11 signed bits: 1000, type 1 and gain
// -30 give 0xFC4103E8. first is rebuilt whole, but second is also read, so it must hold a value on
// entry.
void PackBand(const GroupBandValues& band, int& first, int& second)
{
    const std::uint32_t frequency = std::min<std::uint32_t>(static_cast<std::uint32_t>(band.frequency), 60000u);
    const int gain = std::clamp(band.gain, -1000, 1000);
    first = static_cast<int>(frequency | (static_cast<std::uint32_t>(band.type) & 31u) << 16 |
                             static_cast<std::uint32_t>(gain) << 21);
    second = static_cast<int>((static_cast<std::uint32_t>(second) & ~0x3FFFFu) |
                              (static_cast<std::uint32_t>(band.q) & 0x3FFFFu));
}

GroupValues UnpackValues(int word0, int word1)
{
    GroupValues values;
    values.mute = word0 & 1;
    // Shifted as unsigned, so a delay with its top bit set does not come out negative.
    values.delay = static_cast<int>(static_cast<std::uint32_t>(word0) >> 10);
    const int low = word1 & 0xFFF;
    // Bit 11 is the sign: 0xFC4 is 4036, and 4036 - 4096 = -60.
    values.gain = low & 0x800 ? low - 0x1000 : low;
    return values;
}

GroupBandValues UnpackBand(int first, int second)
{
    GroupBandValues band;
    band.type = (first >> 16) & 31;
    band.frequency = first & 0xFFFF;
    // The signed shift keeps the gain's sign.
    band.gain = first >> 21;
    band.q = second & 0x3FFFF;
    return band;
}

} // namespace rack
