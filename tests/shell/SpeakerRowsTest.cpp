// The speaker manager's rows as data: slots and channels of a device, the entry texts, the
// checks before a store or load, and what a confirmed store changes.

#include "shell/SpeakerRows.h"

#include <gtest/gtest.h>

namespace {

using shell::SpeakerRowColour;
using shell::SpeakerRows;

// A device with 24 presets, 4 outputs and 8 speaker slots (numbers 25 to 32); slot 1 is named,
// the others are empty; channel 0 uses speaker 26, channel 1 speaker 3 (a preset number, no
// slot), channel 2 speaker 26; channel 3 carries a speaker-changed mark.
SpeakerRows FourOutputs()
{
    // Slot i holds number 25 + i. Slot 1's name is six bytes with zeros after "Top", the others
    // are sixteen zero bytes, so both the cut at a zero byte and the empty name are covered.
    std::vector<shell::SpeakerSlot> slots;
    for (int i = 0; i < 8; ++i)
        slots.push_back({25 + i, i == 1 ? std::string("Top\0\0\0", 6) : std::string(16, '\0')});
    SpeakerRows rows;
    // The pairs give a channel and its speaker number, the last list one mark per channel. 40 lies
    // above the last slot number, 32, as 3 lies below the first.
    rows.Fill(4, 24, slots, {{0, 26}, {1, 3}, {2, 26}, {3, 40}}, {0, 0, 0, 5});
    return rows;
}

TEST(SpeakerManagerTest, RowsAndSlotsOfADevice)
{
    const SpeakerRows rows = FourOutputs();
    ASSERT_EQ(rows.Rows().size(), 4u);
    ASSERT_EQ(rows.Slots().size(), 8u);
    EXPECT_EQ(rows.EntryText(0), "25: ---------") << "an empty slot";
    EXPECT_EQ(rows.EntryText(1), "26: Top") << "names end at their first zero byte";
    std::vector<int> actual;
    for (const auto& row : rows.Rows())
        actual.push_back(row.actualSlot);
    // The slot index is the number less 25: 26 gives 1, while 3 and 40 fall outside 0 to 7 and
    // give -1.
    EXPECT_EQ(actual, (std::vector<int>{1, -1, 1, -1})) << "numbers outside the slots have no entry";
    EXPECT_EQ(rows.Rows()[3].mark, 5);
    EXPECT_EQ(rows.Rows()[3].colour, SpeakerRowColour::Changed);
    EXPECT_EQ(rows.Rows()[0].colour, SpeakerRowColour::Plain);
    // 24 is the last preset and 33 the first number after the slots, so these two lines test both
    // edges of the range.
    EXPECT_EQ(rows.SlotOf(24), -1);
    EXPECT_EQ(rows.SlotOf(33), -1);
    EXPECT_EQ(rows.NumberOf(rows.SlotOf(30)), 30);
}

TEST(SpeakerManagerTest, EntryTextsGiveTheirNames)
{
    // The name starts after the first ": ", so a later colon stays in it. The explicit length 12
    // keeps the zero byte and "junk" in the string; without it the literal would end at "Mid".
    const std::pair<std::string, std::string> cases[] = {
        {"26: Top", "Top"}, {"26: A: B", "A: B"}, {std::string("27: Mid\0junk", 12), "Mid"}, {"no colon", "no colon"}};
    for (const auto& [entry, name] : cases)
        EXPECT_EQ(SpeakerRows::NameOfEntry(entry), name) << entry;
}

TEST(SpeakerManagerTest, StoreChecksThenAConfirmedStoreRenamesTheSlot)
{
    SpeakerRows rows = FourOutputs();
    EXPECT_EQ(rows.CheckStore(0), shell::StoreCheck::NoChoice);
    rows.Choose(0, 1);
    EXPECT_EQ(rows.Rows()[0].setName, "Top") << "choosing fills the name";
    EXPECT_EQ(rows.CheckStore(0), shell::StoreCheck::ReplacesSpeaker);
    // Slot 1 still holds "Top", so this also shows that the empty name is reported ahead of the
    // replacing.
    rows.SetName(0, "");
    EXPECT_EQ(rows.CheckStore(0), shell::StoreCheck::EmptyName);
    rows.Choose(3, 4);
    EXPECT_EQ(rows.Rows()[3].setName, "---------");
    rows.SetName(3, "Sub 18");
    EXPECT_EQ(rows.CheckStore(3), shell::StoreCheck::Ready) << "an empty slot asks nothing";

    rows.Choose(1, 1);
    rows.SetName(1, "Wedge");
    // Channels 0 and 2 use slot 1 and take the new colour. Row 1 merely chose the slot, its actual
    // slot is still -1, so it stays plain, and row 3 keeps its changed mark.
    rows.Stored(1);
    EXPECT_EQ(rows.EntryText(1), "26: Wedge");
    std::vector<SpeakerRowColour> colours;
    for (const auto& row : rows.Rows())
        colours.push_back(row.colour);
    EXPECT_EQ(colours, (std::vector<SpeakerRowColour>{SpeakerRowColour::UsesStoredSlot, SpeakerRowColour::Plain,
                                                      SpeakerRowColour::UsesStoredSlot, SpeakerRowColour::Changed}));
}

TEST(SpeakerManagerTest, LoadNeedsAChosenSpeakerThatExists)
{
    SpeakerRows rows = FourOutputs();
    EXPECT_EQ(rows.CheckLoad(1), shell::LoadCheck::NoChoice);
    // Slot 5 is number 30, which has no name.
    rows.Choose(1, 5);
    EXPECT_EQ(rows.CheckLoad(1), shell::LoadCheck::EmptySlot);
    rows.Choose(1, 1);
    EXPECT_EQ(rows.CheckLoad(1), shell::LoadCheck::Ready);
    rows.Loaded(1);
    EXPECT_EQ(rows.Rows()[1].actualSlot, 1);
    EXPECT_EQ(rows.Rows()[1].colour, SpeakerRowColour::Loaded);
}

} // namespace
