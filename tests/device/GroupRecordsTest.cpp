/*
 * Checks the records that describe device groups: the DUID identity, the table entry that packs
 * into 30 words, and the allocation table that hands out slots and bands per channel. SampleEntry
 * builds the entry that the coding tests encode, damage and decode again. The last test is one
 * running sequence on a single table, so its expectations hold only in the order written.
 */
#include "device/CGroupAllocation.h"
#include "device/DUID.h"
#include "device/GroupRecords.h"
#include "device/GroupTableEntry.h"

#include <gtest/gtest.h>

namespace device {
namespace {

using model::Obj;

TEST(GroupIdentity, TextFormAndEquality)
{
    // The four words print in upper-case hex without leading zeros, so 0x2A becomes 2A.
    EXPECT_EQ(DUID(0x100, 0x2A, 7, 0).ToString(), "100.2A.7.0");
    EXPECT_EQ(DUID().ToString(), "FFFFFFFF.0.0.0");
    EXPECT_TRUE(DUID().IsEmpty());
    EXPECT_EQ(DUID(1, 2, 3, 4), DUID(1, 2, 3, 4));
    EXPECT_FALSE(DUID(1, 2, 3, 4) == DUID(1, 2, 3, 5));
    DUID out;
    // A first word of 0 or -1 is refused, and so is a list of three words even though its first
    // word, 5, is acceptable.
    EXPECT_FALSE(DUID::FromDeviceWords({0, 1, 2, 3}, out));
    EXPECT_FALSE(DUID::FromDeviceWords({-1, 0, 0, 0}, out));
    EXPECT_FALSE(DUID::FromDeviceWords({5, 1, 2}, out));
    EXPECT_TRUE(DUID::FromDeviceWords({5, 1, 2, 3}, out));
    EXPECT_EQ(out, DUID(5, 1, 2, 3));
}

TEST(GroupIdentity, GroupInfoText)
{
    GroupInfo info{1102, 55, 3, "Group1CH", "Front", DUID()};
    EXPECT_EQ(info.ToString(), "TypeName: Group1CH\nUserName: Front\nType: 1102\ngroupid: 55\nActGroupid: 3\n");
}

GroupTableEntry SampleEntry(const std::string& name, int bands)
{
    GroupTableEntry entry;
    entry.duid = DUID(0x00010203, 0x11, 0x22, 0x33);
    entry.name = name;
    entry.SetWord(GroupTableEntry::kMaskWord, 5);
    // The band count sits above the low eight bits: six bands give 1 | 0x600, or 0x601, from which
    // GetBandCount reads 6.
    entry.SetWord(GroupTableEntry::kFlagsWord, 1 | (bands << 8));
    entry.SetWord(GroupTableEntry::kValueWord0, GroupTableEntry::MakeValueWord0(true, 2000000));
    entry.SetWord(GroupTableEntry::kValueWord1, GroupTableEntry::MakeValueWord1(-1200));
    entry.SetBand(0, GroupBand{3, 60000, -1000, 200000});
    // Bands 0 and 5 are the first and last of six, so the round trip reaches both ends of the band
    // words.
    entry.SetBand(5, GroupBand{31, 20, 1000, 1});
    return entry;
}

TEST(GroupTableEntryCoding, RoundTrip)
{
    const GroupTableEntry entry = SampleEntry("Left", 6);
    const auto words = entry.Encode();
    ASSERT_EQ(words.size(), 30u);
    GroupTableEntry back;
    ASSERT_EQ(back.Decode(words), 0);
    EXPECT_EQ(back.duid, entry.duid);
    EXPECT_EQ(back.name, "Left");
    EXPECT_EQ(back.GetChannelMask(), 5);
    EXPECT_EQ(back.GetBandCount(), 6);
    EXPECT_TRUE(GroupTableEntry::MuteOf(back.GetWord(GroupTableEntry::kValueWord0)));
    EXPECT_EQ(GroupTableEntry::DelayOf(back.GetWord(GroupTableEntry::kValueWord0)), 2000000);
    EXPECT_EQ(GroupTableEntry::GainOf(back.GetWord(GroupTableEntry::kValueWord1)), -1200);
    // The frequency field reads back signed: 60000 stored is -5536.
    const GroupBand b0 = back.GetBand(0);
    EXPECT_EQ(b0.type, 3);
    EXPECT_EQ(b0.frequency, int16_t(60000));
    EXPECT_EQ(b0.gain, -1000);
    EXPECT_EQ(b0.q, 200000);
    const GroupBand b5 = back.GetBand(5);
    EXPECT_EQ(b5.type, 31);
    EXPECT_EQ(b5.gain, 1000);
}

TEST(GroupTableEntryCoding, Rules)
{
    // Name cut to 16 characters, a short name comes back whole.
    EXPECT_EQ(
        [] {
            GroupTableEntry e;
            e.Decode(SampleEntry("ABCDEFGHIJKLMNOPQRST", 1).Encode());
            return e.name;
        }(),
        "ABCDEFGHIJKLMNOP");
    // No bands: the band words are zero whatever is in memory.
    const auto noBands = SampleEntry("x", 0).Encode();
    // SampleEntry did fill bands 0 and 5, so zeros here show that Encode goes by the count in the
    // flags word.
    for (int w = 17; w < 29; ++w)
        EXPECT_EQ(noBands[w], 0) << w;
    // Fewer than 30 words, a check word off by one in either direction.
    auto words = SampleEntry("x", 2).Encode();
    GroupTableEntry e;
    EXPECT_EQ(e.Decode(std::vector<int>(words.begin(), words.end() - 1)), -1);
    for (int delta : {1, -1}) {
        auto bad = words;
        bad[29] += delta;
        EXPECT_EQ(e.Decode(bad), -2);
    }
    // The check word wraps at 32 bits.
    GroupTableEntry big;
    // Added up, these four words come to 0x3FFFFFFC0, more than 32 bits can hold.
    big.duid = DUID(0xFFFFFFF0u, 0xFFFFFFF0u, 0xFFFFFFF0u, 0xFFFFFFF0u);
    EXPECT_EQ(e.Decode(big.Encode()), 0);
    // w0 = 0 reads back as the empty DUID.
    GroupTableEntry zero;
    zero.duid = DUID(0, 1, 2, 3);
    // Decoding still succeeds: an entry without a usable identity is not an error, it just names
    // no group.
    ASSERT_EQ(e.Decode(zero.Encode()), 0);
    EXPECT_TRUE(e.duid.IsEmpty());
    // A reset entry has neutral bands.
    GroupTableEntry reset;
    EXPECT_EQ(reset.GetBand(2).frequency, 1000);
    EXPECT_EQ(reset.GetBand(2).q, 1000);
}

TEST(GroupSlotTable, ObjectNumbering)
{
    struct Row {
        int channels;
        int lastSlotId;
        int lastBandId;
    };
    for (Row row : {Row{8, 107, 57}, Row{1, 100, 50}}) {
        CGroupAllocation table;
        table.Init(row.channels, 5, 10);
        const auto& last = table.Channel(row.channels - 1);
        // Ids grow with the channel and sub-ids with the slot or band. Channel 7 of 8 gives slot
        // id 100 + 7 and band id 50 + 7; slot 4 gives sub-ids 5, 15, 25 and 35; band 9 starts at
        // 30 + 4 * 9 = 66 and ends with its q at 69.
        EXPECT_EQ(last.groupSlots[4].duidKey, Obj(row.lastSlotId, 5).Key());
        EXPECT_EQ(last.groupSlots[4].gainKey, Obj(row.lastSlotId, 15).Key());
        EXPECT_EQ(last.groupSlots[4].muteKey, Obj(row.lastSlotId, 25).Key());
        EXPECT_EQ(last.groupSlots[4].delayKey, Obj(row.lastSlotId, 35).Key());
        EXPECT_EQ(last.bands[9].typeKey, Obj(row.lastBandId, 66).Key());
        EXPECT_EQ(last.bands[9].qKey, Obj(row.lastBandId, 69).Key());
    }
}

TEST(GroupSlotTable, AddAndCheck)
{
    CGroupAllocation table;
    EXPECT_EQ(table.AddGroup(0, DUID(1, 0, 0, 0), -1), -3);
    table.Init(2, 2, 3);
    const DUID a(1, 0, 0, 0), b(2, 0, 0, 0), c(3, 0, 0, 0);
    EXPECT_EQ(table.CheckSlot(2, a), -2);
    EXPECT_EQ(table.CheckSlot(0, a), CGroupAllocation::kFreeSlot);
    // A slot number of 0 or more asks for that slot, while -1 takes a free one. A group already in
    // the channel gives -2; a slot that is taken or out of range gives -3.
    EXPECT_EQ(table.AddGroup(0, a, 1), 1);
    EXPECT_EQ(table.AddGroup(0, a, -1), -2);
    EXPECT_EQ(table.AddGroup(0, b, 1), -3);
    EXPECT_EQ(table.AddGroup(0, b, 7), -3);
    EXPECT_EQ(table.AddGroup(0, b, -1), 0);
    EXPECT_EQ(table.CheckSlot(0, a), 1);
    EXPECT_EQ(table.CheckSlot(0, c), -1);
    // Both slots of channel 0 are now taken, so -1 means no room; a channel that does not exist
    // gives -1 as well.
    EXPECT_EQ(table.AddGroup(0, c, -1), -1);
    EXPECT_EQ(table.AddGroup(5, c, -1), -1);
    // Asking for more bands than the channel has yields what is there, 3 of 5. ClearAll must then
    // free them, or b would get none.
    EXPECT_EQ(table.Channel(1).TakeBands(a, 5).size(), 3u);
    table.ClearAll();
    EXPECT_EQ(table.Channel(1).TakeBands(b, 5).size(), 3u);
}

} // namespace
} // namespace device
