#pragma once

// What a group tile knows of its group: the description (type text, name, enable, mode word,
// group id with the host word, type id, group handler id), the mode word's fields and its
// readable summary, the description's text form in a system file ("GroupCtrl"), and the packing
// of the group's values (mute, gain, delay, EQ bands) into the words a device's group table
// holds. Plain values and pure functions.

#include "device/DUID.h"
#include "device/GroupRecords.h"
#include "rack/ElementData.h"

#include <pugixml.hpp>

#include <array>
#include <string>
#include <string_view>

namespace rack {

// Bits of the mode word.
namespace GroupMode {
inline constexpr int CountMask = 0xF;    // channels per device (1 or 4)
inline constexpr int MuteLinked = 0x10;
inline constexpr int GainLinked = 0x20;
inline constexpr int DelayLinked = 0x40;
inline constexpr int EqLinked = 0x80;
inline constexpr int EqShown = 0x100;    // set with EqLinked while there are bands
inline constexpr int Spare = 0x600;      // cleared whenever the band count is set
inline constexpr int BandShift = 11;     // bits 11-14: the EQ band count
inline constexpr int BandMask = 0xF;
inline constexpr int MaxBands = 7;
// A new group: one channel, mute, gain and delay linked.
inline constexpr int Default = 1 | MuteLinked | GainLinked | DelayLinked;
// The low 15 bits of the program's group template at start: four channels, mute, gain, delay.
inline constexpr int Template = 4 | MuteLinked | GainLinked | DelayLinked;

inline int BandCount(int mode) { return (mode >> BandShift) & BandMask; }
// The mode with count bands (0 .. 7): bits 7 and 8 set while there are bands, 9 and 10 cleared.
int WithBandCount(int mode, int count);
// The mode of a group read from a device entry whose kind word has low byte 1: one channel,
// everything linked, the entry's band count.
int FromEntryKind(int mode, int kindWord);
// "Count=1 Mute=1 Gain=1 Delay=1 EQ=0".
std::string Summary(int mode);
// Reads a Summary (fields it lacks keep mode's) or a decimal number; false, mode unchanged,
// for anything else.
bool Parse(std::string_view text, int& mode);
} // namespace GroupMode

// Group type ids of the designer.
inline constexpr int kFourChannelGroup = device::kGroupType4Ch;
inline constexpr int kOneChannelGroup = device::kGroupType1Ch;
inline constexpr int kDefaultGroup = device::kGroupTypeFromDevice;
inline constexpr const char* kGroupTypeText = device::kGroupTypeTextFromDevice;

struct GroupDescription {
    std::string typeName;
    std::string name;
    bool enable = true;
    int mode = GroupMode::Default;
    device::DUID uid;
    int hostWord = 0;
    int typeId = kDefaultGroup;
    int groupId = -1;
};

// The record the group commands of the main window take.
device::_GroupInfoGui ToGroupInfoGui(const GroupDescription& group);

// The description's children of a "GroupCtrl" element: TypeName, Name, Enable, Mode (its
// summary), uid ("[w0, w1, w2, w3]", signed decimal) and TypeId, joined by "\n".
std::string GroupDescriptionXml(const GroupDescription& group);
// The whole "GroupCtrl" element a group handler keeps in a system file: the description, then
// the tile's common fields from Locked back to TypeName.
std::string GroupCtrlXml(const GroupDescription& group, const ElementState& state);
// One child of a stored "GroupCtrl": true when it was a description field. "uid" takes exactly
// four comma-separated words between optional brackets, else it stays.
bool LoadGroupChild(pugi::xml_node child, GroupDescription& group);

// The group's values as a device's group table holds them.
struct GroupValues {
    int mute = 0;
    int gain = 0;
    int delay = 0;
};
struct GroupBandValues {
    int type = 0;
    int frequency = 1000;
    int gain = 0;
    int q = 1000;
};
// Word 0: mute bit 0, delay (unsigned, at most 2000000) in bits 10-31; word 1: gain held in
// -1200 .. 200 in its low 12 bits.
std::array<int, 2> PackValues(const GroupValues& values);
// The band's two words; bits 18-31 of the second stay as they were.
void PackBand(const GroupBandValues& band, int& first, int& second);
GroupValues UnpackValues(int word0, int word1);
GroupBandValues UnpackBand(int first, int second);

} // namespace rack
