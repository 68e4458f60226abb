/*
 * Turns each object of a list into one row of texts and role marks. BuildObjectTable finds the
 * device's preset number once and hands it to ObjectRoles for each object, since the merging mark
 * depends on it. Types and values follow from the object's runtime class, flags and roles from its
 * flag and mark bits. Objects are read by reference in the list, so their values must not change
 * while the rows are built.
 */
#include "shell/ObjectTable.h"

#include "model/ObjectList.h"
#include "model/StringHelpers.h"
#include "shell/ObjectValueText.h"

#include <span>

namespace shell {

namespace {

namespace Flag = model::ObjectFlag;

// Bits of an object's mark number.
constexpr std::uint8_t kMarkNoSetting = 1;
// These are single bits, so one mark number can combine them: 6 is special and speaker together.
constexpr std::uint8_t kMarkSpecial = 2;
constexpr std::uint8_t kMarkSpeaker = 4;
constexpr std::uint8_t kMarkGrouping = 32;

// DevicePresetNumber reads this object, and isMergeMarked singles it out when the preset number is
// not 0.
constexpr model::Obj kPresetNumber{5, 10};

bool hasMark(const model::ObjectO& object, std::uint8_t bit) { return (object.GetMark() & bit) != 0; }

// The system flag is tested first and settles the matter whatever the preset number is. Other
// objects depend on that number: at 0, presets without the speaker mark are merged; at any other
// value, only the preset number object itself.
bool isMergeMarked(const model::ObjectO& object, int presetNumber, bool mergeSpecialParameters)
{
    if (object.HasAny(Flag::issysparam))
        return !hasMark(object, kMarkSpecial) || mergeSpecialParameters;
    if (presetNumber == 0)
        return object.HasAny(Flag::preset) && !hasMark(object, kMarkSpeaker);
    return object.Address() == kPresetNumber;
}

} // namespace

const std::array<ObjectTableColumn, kObjectTableColumns>& ObjectTableColumns()
{
    // The order must agree with the column constants in the header and, from kFirstRoleColumn on,
    // with ObjectRole. The widths are shares of their sum, 108, so Value gets 25/108 of the table.
    static const std::array<ObjectTableColumn, kObjectTableColumns> columns = {{
        {"Index", 1}, {"Object", 7}, {"Name", 50}, {"Type", 3}, {"Size", 1}, {"Flags", 8}, {"Value", 25},
        {"Preset", 2}, {"Speaker", 2}, {"System", 2}, {"Setting", 2}, {"Merging", 2}, {"LibUpdate Preset0", 3},
    }};
    return columns;
}

RoleColour RoleMarkColour(ObjectRole role)
{
    switch (role) {
    case ObjectRole::Preset: return {0, 128, 0};
    case ObjectRole::Speaker: return {128, 0, 0};
    case ObjectRole::System: return {0, 0, 128};
    case ObjectRole::Setting: return {255, 165, 0};
    case ObjectRole::Merging: return {128, 0, 255};
    case ObjectRole::LibUpdatePreset0: return {0, 0, 255};
    }
    // Reached only for a value outside the enumeration.
    return {0, 0, 0};
}

std::string ObjectAddressText(const model::ObjectO& object)
{
    return "Obj(" + std::to_string(object.id) + "," + std::to_string(object.sid) + ")";
}

std::string ObjectTypeText(const model::ObjectO& object)
{
    // dynamic_cast also accepts classes derived from these, so an object kind built on
    // ObjectT<int> shows as INT.
    if (dynamic_cast<const model::ObjectT<int>*>(&object))
        return "INT";
    if (dynamic_cast<const model::ObjectT<char>*>(&object))
        return "CHAR";
    if (dynamic_cast<const model::ObjectT<float>*>(&object))
        return "FLOAT";
    return {};
}

std::string ObjectFlagsText(const model::ObjectO& object)
{
    // Six fixed positions, then the channel. "ORW-P-2" is an output, readable and writeable, not
    // virtual, a preset, without grouping, on channel 2. P wins when an object has both the preset
    // and the system flag.
    std::string text;
    text += object.IsInput() ? 'I' : 'O';
    text += object.HasAny(Flag::readable) ? 'R' : '-';
    text += object.HasAny(Flag::writeable) ? 'W' : '-';
    text += object.HasAny(Flag::isvirtual) ? 'V' : '-';
    text += object.HasAny(Flag::preset) ? 'P' : object.HasAny(Flag::issysparam) ? 'S' : '-';
    text += hasMark(object, kMarkGrouping) ? 'G' : '-';
    return text + std::to_string(object.GetChannel());
}

std::string ObjectValueText(const model::ObjectO& object)
{
    if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object))
        return model::IntsToText(ints->data);
    if (const auto* floats = dynamic_cast<const model::ObjectT<float>*>(&object))
        return model::FloatsToText(floats->data);
    if (const auto* chars = dynamic_cast<const model::ObjectT<char>*>(&object)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(chars->data.data());
        return model::BufferToString(std::span(bytes, chars->data.size()), true);
    }
    return {};
}

int DevicePresetNumber(const model::ObjectList& list)
{
    const int position = list.Find(kPresetNumber.Key());
    if (position <= 0)
        return 0;
    // An object of another class or without values gives 0; front() on an empty vector would be
    // undefined, hence the test before it.
    const auto* object = dynamic_cast<const model::ObjectT<int>*>(&list[position]);
    return object && !object->data.empty() ? object->data.front() : 0;
}

// A system object with mark 2 and no preset flag, with mergeSpecialParameters false, gets System,
// Setting and LibUpdatePreset0 but not Merging. Setting mergeSpecialParameters adds Merging.
std::array<bool, kObjectRoles> ObjectRoles(const model::ObjectO& object, int presetNumber, bool mergeSpecialParameters)
{
    std::array<bool, kObjectRoles> roles{};
    if (object.HasAny(Flag::isvirtual))
        return roles;
    const bool preset = object.HasAny(Flag::preset);
    const bool system = object.HasAny(Flag::issysparam);
    // The enumerator's value is the array index, so ObjectRole has to stay numbered from 0 without
    // gaps.
    const auto set = [&roles](ObjectRole role, bool on) { roles[static_cast<int>(role)] = on; };
    set(ObjectRole::Preset, preset);
    set(ObjectRole::Speaker, hasMark(object, kMarkSpeaker));
    set(ObjectRole::System, preset || system);
    set(ObjectRole::Setting, system && !hasMark(object, kMarkNoSetting));
    set(ObjectRole::Merging, isMergeMarked(object, presetNumber, mergeSpecialParameters));
    set(ObjectRole::LibUpdatePreset0, system && hasMark(object, kMarkSpecial) && !hasMark(object, kMarkNoSetting));
    return roles;
}

std::vector<ObjectTableRow> BuildObjectTable(const model::ObjectList& list, bool mergeSpecialParameters)
{
    const int presetNumber = DevicePresetNumber(list);
    std::vector<ObjectTableRow> rows;
    rows.reserve(static_cast<std::size_t>(list.GetCount()));
    for (int position = 0; position < list.GetCount(); ++position) {
        const model::ObjectO& object = list[position];
        ObjectTableRow row;
        row.index = std::to_string(position);
        row.object = ObjectAddressText(object);
        row.name = object.name;
        row.type = ObjectTypeText(object);
        row.size = std::to_string(ObjectShapeOf(object).count);
        row.flags = ObjectFlagsText(object);
        row.value = ObjectValueText(object);
        row.roles = ObjectRoles(object, presetNumber, mergeSpecialParameters);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace shell
