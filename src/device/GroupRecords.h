#pragma once

// The records of the group code: the feature word of a group, the description of a group
// handler (GroupInfo), the group record passed between the main window, the group handlers and
// the rack designer (_GroupInfoGui), the state of a channel towards a group and the kinds of
// group values. Plain values.

#include "device/DUID.h"

#include <cstdint>
#include <string>

namespace device {

// Bits of the feature word carried with every group.
namespace GroupFeature {
inline constexpr int KindMask = 0x0F;
inline constexpr int KindChannelGroup = 1;
inline constexpr int Joinable = 0x70;      // bits 4, 5 and 6: channels can join
inline constexpr int HasBands = 0x180;     // bits 7 and 8
inline constexpr int BandCountShift = 11;  // bits 11-14
inline constexpr int BandCountMask = 0xF;
// The word of a group rebuilt from a device table.
inline constexpr int FromDevice = KindChannelGroup | Joinable;
inline constexpr int MaxDeviceBands = 6;

inline int BandCount(int features) { return (features >> BandCountShift) & BandCountMask; }
inline int WithBands(int features, int bands)
{
    return features | HasBands | ((bands & BandCountMask) << BandCountShift);
}
} // namespace GroupFeature

// Group type ids.
inline constexpr int kGroupType4Ch = 1101;
inline constexpr int kGroupType1Ch = 1102;
inline constexpr int kGroupTypeFromDevice = 1103;
inline constexpr const char* kGroupTypeTextFromDevice = "Group1CH";

// What one group handler is.
struct GroupInfo {
    int32_t Type = 0;
    int32_t groupid = 0;
    int32_t ActGroupid = 0;
    std::string TypeName;
    std::string UserName;
    DUID duid;

    // Five lines, each ended by "\n": TypeName, UserName, Type, groupid, ActGroupid.
    std::string ToString() const;
};

// A group as the grouping calls pass it on.
struct _GroupInfoGui {
    std::string typeText;
    std::string name;
    bool flag = false;
    int features = 0;
    DUID id;
    int typeId = 0;
};

// State of one channel of a device towards one group.
enum _GROUPSTATE : int {
    GroupSlotsFull = 0,  // every slot holds another group
    GroupSlotFree = 1,   // not on the channel, a free slot exists
    GroupOnChannel = 2,  // the group already occupies a slot
};

enum GroupValueKind : int {
    GroupGain = 1,
    GroupMute = 2,
    GroupDelay = 3,
    GroupBandType = 5,
    GroupBandGain = 6,
    GroupBandQ = 7,
    GroupBandFrequency = 8,
};

} // namespace device
