#pragma once

// The rows of the object-list editor's table: every parameter object of a device with its
// address, name, element type, size, flags, values and the roles it plays (presets, speakers,
// system files, device settings, merging, library updates), as texts and marks.
// Pure functions over a list; the caller holds the list's value lock or owns a copy.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace model {
class ObjectList;
class ObjectO;
} // namespace model

namespace shell {

struct ObjectTableColumn {
    std::string_view title;
    int relativeWidth;
};

inline constexpr int kObjectTableColumns = 13;
inline constexpr int kObjectColumn = 1;
inline constexpr int kTypeColumn = 3;
inline constexpr int kValueColumn = 6;
inline constexpr int kFirstRoleColumn = 7;
// The columns in table order with their shares of the table's width.
const std::array<ObjectTableColumn, kObjectTableColumns>& ObjectTableColumns();

// The role columns, in column order.
enum class ObjectRole { Preset, Speaker, System, Setting, Merging, LibUpdatePreset0 };
inline constexpr int kObjectRoles = 6;

struct RoleColour {
    std::uint8_t red, green, blue;
};
// The colour of a role's "X".
RoleColour RoleMarkColour(ObjectRole role);

struct ObjectTableRow {
    std::string index;
    std::string object; // "Obj(id,sid)"
    std::string name;
    std::string type; // "INT", "CHAR" or "FLOAT"
    std::string size;
    std::string flags;
    std::string value;
    std::array<bool, kObjectRoles> roles{};

    bool HasRole(ObjectRole role) const { return roles[static_cast<int>(role)]; }
};

// "Obj(" id "," sid ")".
std::string ObjectAddressText(const model::ObjectO& object);
// "INT", "CHAR" or "FLOAT" by the object's class (the fixed-point kinds are INT); empty for a
// header without values.
std::string ObjectTypeText(const model::ObjectO& object);
// Direction, R, W, V, P or S, G, then the channel number: "ORW-P-2".
std::string ObjectFlagsText(const model::ObjectO& object);
// INT and FLOAT: every value followed by ","; CHAR: the text up to the first zero byte.
std::string ObjectValueText(const model::ObjectO& object);
// The device's preset number: the first value of (5, 10) when that object is an INT object with
// a value at a position other than the first, else 0.
int DevicePresetNumber(const model::ObjectList& list);
// The roles of one object; none for a virtual object.
std::array<bool, kObjectRoles> ObjectRoles(const model::ObjectO& object, int presetNumber, bool mergeSpecialParameters);

std::vector<ObjectTableRow> BuildObjectTable(const model::ObjectList& list, bool mergeSpecialParameters);

} // namespace shell
