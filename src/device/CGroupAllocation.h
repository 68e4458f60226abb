#pragma once

// The group slot table of one device: per channel a fixed number of group slots (each with its
// DUID, gain, mute and delay objects) and of EQ band slots. A slot is free when its DUID is
// empty. No lock: the device handler's group operations run on their caller's thread.

#include "device/DUID.h"
#include "model/ObjectO.h"

#include <array>
#include <cstdint>
#include <vector>

namespace device {

struct GroupSlot {
    DUID duid;
    uint32_t duidKey = 0;
    uint32_t gainKey = 0;
    uint32_t muteKey = 0;
    uint32_t delayKey = 0;
};

struct GroupBandSlot {
    DUID duid;
    int band = 0;
    uint32_t typeKey = 0;
    uint32_t frequencyKey = 0;
    uint32_t gainKey = 0;
    uint32_t qKey = 0;
};

// Object ids of the group machinery on a device.
namespace GroupObject {
inline constexpr int kSlotIdBase = 100;     // (100 + c, s + 1 / 11 / 21 / 31)
inline constexpr int kBandIdBase = 50;      // (50 + c, 4j + 30 .. 33)
inline constexpr int kBandSidBase = 30;
inline constexpr int kGainSid = 10;         // (100 + c, 10): first term of the gain sum
inline constexpr int kMuteSid = 20;
inline constexpr int kDelaySid = 30;
inline constexpr int kTermsPerSum = 6;
inline constexpr int kTableId = 16;         // (16, 2) entry count, (16, 10 + i) entries
inline constexpr int kTableCountSid = 2;
inline constexpr int kTableEntrySid = 10;
inline constexpr int kMaxTableEntries = 100;
inline constexpr int kSlotCountId = 100;    // (100, 0): slots per channel the device reports
inline constexpr int kEffectiveGainId = 20; // (20, 4c + 10)
inline constexpr int kEffectiveMuteId = 22; // (22, c + 10)
inline constexpr int kEffectiveDelayId = 24;
inline constexpr int kGainMin = -1200;
inline constexpr int kGainMax = 150;
// Neutral values of a band slot.
inline constexpr int kNeutralFrequency = 1000;
inline constexpr int kNeutralQ = 1000;
} // namespace GroupObject

class ChannelGroupSlots {
public:
    // Appends free slots and band slots numbered for channel.
    void Init(int channel, int slotCount, int bands);
    int FindSlot(const DUID& duid) const;
    int FindFreeSlot() const;
    // Gives up to n free band slots to the group, in order; copies of the slots given.
    std::vector<GroupBandSlot> TakeBands(const DUID& duid, int n);
    // Frees the slots held by duid (group and band slots).
    void Release(const DUID& duid);
    void FreeAll();

    std::vector<GroupSlot> groupSlots;
    std::vector<GroupBandSlot> bands;
};

class CGroupAllocation {
public:
    void Init(int channels, int slotsPerChannel, int bandsPerChannel);
    // -2 channel out of range; the slot holding duid; kFreeSlot when one is free; -1 all taken.
    int CheckSlot(int channel, const DUID& duid) const;
    // The slot taken; -3 no channels, slot out of range or taken; -1 channel out of range or
    // full; -2 the channel already holds duid.
    int AddGroup(int channel, const DUID& duid, int slot);
    // DUID, gain, mute and delay keys of the slot; false when channel or slot is out of range.
    bool GetSlotKeys(int channel, int slot, std::array<uint32_t, 4>& keys) const;
    void ClearAll();
    // Takes over the channel count, slot count and every channel record of other.
    void Assign(const CGroupAllocation& other);

    int GetChannelCount() const { return channelCount; }
    int GetSlotsPerChannel() const { return slotsPerChannel; }
    ChannelGroupSlots& Channel(int c) { return channels[c]; }
    const ChannelGroupSlots& Channel(int c) const { return channels[c]; }

    static constexpr int kFreeSlot = 1024;

private:
    int channelCount = 0;
    int slotsPerChannel = 0;
    std::vector<ChannelGroupSlots> channels;
};

} // namespace device
