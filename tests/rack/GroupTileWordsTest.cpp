// The words of group and device tiles: the mode word and its summary, the group values packed
// for a device's group table and unpacked again, the description's text form, the GUI
// parameter words, rack units, channel options and the common channel states.

#include "base/XmlReading.h"
#include "rack/ElementXml.h"
#include "rack/GroupDescription.h"
#include "rack/TileLayout.h"

#include <gtest/gtest.h>

namespace {

namespace GroupMode = rack::GroupMode;

TEST(GroupTileTest, ModeWordBandCountAndSummary)
{
    EXPECT_EQ(GroupMode::Summary(GroupMode::Default), "Count=1 Mute=1 Gain=1 Delay=1 EQ=0");
    // Starting from a word with its low eleven bits set shows that a smaller count clears old bits
    // as well as setting new ones.
    const int bands3 = GroupMode::WithBandCount(0x7FF, 3);
    EXPECT_EQ(bands3 & 0x780, 0x180); // bits 7, 8 set; 9, 10 cleared
    EXPECT_EQ(GroupMode::BandCount(bands3), 3);
    EXPECT_EQ(GroupMode::WithBandCount(bands3, 0) & 0x780, 0);
    const int fromDevice = GroupMode::FromEntryKind(0x0E | 0x600, 1 | 5 << 8);
    EXPECT_EQ(fromDevice & 0xFF, 0xF1);
    EXPECT_EQ(GroupMode::BandCount(fromDevice), 5);
    EXPECT_EQ(fromDevice & 0x700, 0x100);

    // Every mode written as its summary reads back as written; the band count stays.
    for (int mode : {GroupMode::Default, GroupMode::Template, 0x1F1, GroupMode::WithBandCount(0xF4, 6), 0}) {
        // The low byte is wiped, so Parse has to rebuild it from the text, while the higher bits
        // must come through from what read already holds. For 0x1F1 it starts at 0x100.
        int read = mode & ~0xFF;
        ASSERT_TRUE(GroupMode::Parse(GroupMode::Summary(mode), read)) << mode;
        EXPECT_EQ(read, mode);
    }
    // A bare decimal is taken as the mode value itself, and 0x74 is 116, so a Parse that wrote
    // nothing would not pass as 113.
    int mode = 0x74;
    EXPECT_TRUE(GroupMode::Parse("113", mode));
    EXPECT_EQ(mode, 113);
    // A refused text must leave the mode alone. The same variable goes through the whole loop, so
    // a half-applied summary would show up as something other than 113.
    for (const char* bad : {"", "Count", "Volume=1", "Mute=x"}) {
        EXPECT_FALSE(GroupMode::Parse(bad, mode)) << bad;
        EXPECT_EQ(mode, 113);
    }
}

TEST(GroupTileTest, ValuesPackIntoTheTableWordsAndBack)
{
    // The first word holds the delay from bit 10 up with mute in bit 0, the second the gain in
    // twelve bits of two's complement: -1200 is stored as 2896 and needs its sign extended on the
    // way back. The largest delay, 2000000, is below 2^21, so it ends under the sign bit. A gain
    // of -2000 is raised to -1200, and a delay of -1 becomes the upper limit, not 0.
    const struct {
        rack::GroupValues in;
        int word0, word1;
        rack::GroupValues out;
    } cases[] = {
        {{1, -2000, 3000000}, int(2000000u << 10 | 1), -1200 & 0xFFF, {1, -1200, 2000000}},
        {{0, 0, -1}, int(2000000u << 10), 0, {0, 0, 2000000}},
        {{1, 200, 48000}, int(48000u << 10 | 1), 200, {1, 200, 48000}},
        {{0, -60, 0}, 0, -60 & 0xFFF, {0, -60, 0}},
    };
    for (const auto& c : cases) {
        const auto words = rack::PackValues(c.in);
        EXPECT_EQ(words[0], c.word0);
        EXPECT_EQ(words[1], c.word1);
        const rack::GroupValues back = rack::UnpackValues(words[0], words[1]);
        EXPECT_EQ(back.mute, c.out.mute);
        EXPECT_EQ(back.gain, c.out.gain);
        EXPECT_EQ(back.delay, c.out.delay);
    }
    // Values beyond the range are held at its end: type 40 becomes 8, gain 1500 becomes 1000 and q
    // keeps at most eighteen bits. A negative frequency goes to the top, 60000, as a negative
    // delay does.
    const struct {
        rack::GroupBandValues in;
        rack::GroupBandValues out;
    } bands[] = {
        {{40, 70000, 1500, 0x7FFFF}, {8, 60000, 1000, 0x3FFFF}},
        {{3, 1000, -250, 707}, {3, 1000, -250, 707}},
        {{1, -5, -1000, 1000}, {1, 60000, -1000, 1000}},
    };
    for (const auto& b : bands) {
        // The second word starts with both ones and zeros in its upper fourteen bits, so a pack
        // that set or cleared any of the bits it should keep would be noticed.
        int first = 0, second = int(0xABC00000u);
        rack::PackBand(b.in, first, second);
        EXPECT_EQ(unsigned(second) & 0xFFFC0000u, 0xABC00000u); // the upper bits stay
        const rack::GroupBandValues back = rack::UnpackBand(first, second);
        EXPECT_EQ(back.type, b.out.type);
        EXPECT_EQ(back.frequency, b.out.frequency);
        EXPECT_EQ(back.gain, b.out.gain);
        EXPECT_EQ(back.q, b.out.q);
    }
}

TEST(GroupTileTest, DescriptionTextReadsBackWithItsMode)
{
    rack::GroupDescription group;
    group.typeName = "Group1CH";
    group.name = "Front <fills> & subs";
    group.mode = GroupMode::WithBandCount(GroupMode::Template, 2);
    // The second part is above the signed range, and the text shows it as -2; reading has to turn
    // that back into the same unsigned value.
    group.uid = device::DUID(1, uint32_t(-2), 3, 4);
    group.typeId = rack::kDefaultGroup;
    rack::ElementState state;
    state.rect = {1.5f, 1.9f, 2.0f, 2.6f};
    state.locked = true;
    const std::string text = rack::GroupCtrlXml(group, state);
    EXPECT_NE(text.find("<uid>[1, -2, 3, 4]</uid>"), std::string::npos);
    EXPECT_LT(text.find("<Locked>"), text.find("<TypeName>GroupCtrl</TypeName>"));
    pugi::xml_document xml;
    ASSERT_TRUE(base::LoadXml(xml, text));
    rack::GroupDescription read;
    read.mode = group.mode & ~0xFF; // the band count comes from the group's objects
    rack::ElementState readState;
    // As an element reads it: its common fields first (both "TypeName"s among them), the rest
    // is the description's.
    for (pugi::xml_node child : xml.child("GroupCtrl").children()) {
        // LoadBaseChild returns false for a child that is not a common field, and only those go on
        // to LoadGroupChild, which must know each one.
        if (!rack::LoadBaseChild(child, readState)) {
            EXPECT_TRUE(rack::LoadGroupChild(child, read)) << child.name();
        }
    }
    EXPECT_EQ(read.name, group.name);
    EXPECT_EQ(read.mode, group.mode);
    EXPECT_EQ(read.uid, group.uid);
    EXPECT_EQ(readState.rect, state.rect);
    EXPECT_TRUE(readState.locked);

    // Too few numbers, too many, or no numbers at all: read still holds the good uid from above,
    // and a malformed one must not overwrite any part of it.
    for (const char* uid : {"1,2,3", "[1, 2, 3, 4, 5]", "[a, b, c, d]"}) {
        pugi::xml_document bad;
        ASSERT_TRUE(base::LoadXml(bad, std::string("<uid>") + uid + "</uid>"));
        rack::LoadGroupChild(bad.first_child(), read);
        EXPECT_EQ(read.uid, group.uid) << uid;
    }
}

TEST(DeviceTileTest, GuiParameterWordsKeepThePlace)
{
    // The first word is the top edge in millimetres in the upper half and the left edge in the
    // lower, here 500 and 250. The two flags are bits 0 and 1 of the second word. Right and bottom
    // are not stored.
    const auto words = rack::TileWords({0.25f, 0.75f, 0.5f, 0.6f}, true, true);
    EXPECT_EQ(words, (std::vector<int>{500 << 16 | 250, 3, 0, 0}));
    // Each half is held between 0 and 65000, so a place off the sheet cannot spill into the other
    // half.
    EXPECT_EQ(rack::TileWords({70.0f, 71.0f, -0.5f, 1.0f}, false, false)[0], 65000);
    EXPECT_EQ(rack::TileWords({-0.5f, 0.0f, 70.0f, 71.0f}, false, true), (std::vector<int>{65000 << 16, 2, 0, 0}));
    // A place read from its words writes the same words again, to the millimetre.
    for (unsigned mm = 0; mm <= 65000; mm += 7) {
        const auto at = rack::TileWordsPosition({int(mm << 16 | mm), 0, 0, 0});
        ASSERT_TRUE(at);
        const float x = at->first, y = at->second;
        // Compared as unsigned because a top edge from 32768 mm on sets the sign bit of the word.
        // Metres such as 0.007 have no exact float, so cutting instead of rounding could land a
        // millimetre low.
        EXPECT_EQ(unsigned(rack::TileWords({x, x + 1, y, y + 1}, false, false)[0]), mm << 16 | mm) << mm;
    }
    EXPECT_FALSE(rack::TileWordsPosition({1, 2, 3}));
    EXPECT_FALSE(rack::TileWordsPosition({1, 2, 3, 4, 5}));
    EXPECT_EQ(rack::TileWordsPosition({500 << 16 | 250, 0, 0, 0}), (std::pair{0.25f, 0.5f}));
}

TEST(DeviceTileTest, RackUnitsAndChannelOptions)
{
    EXPECT_EQ(rack::RackUnitsOf(0.0889), 2);
    EXPECT_EQ(rack::RackUnitsOf(0.13335), 3);
    // One and a half units count as one.
    EXPECT_EQ(rack::RackUnitsOf(0.066675), 1);
    // Four squares as high as the strip take 0.36 m of 0.48 m, which leaves 0.06 m on either side.
    const auto row = rack::ChannelOptionRects(0.48f, 0.09f, 4, true);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_FLOAT_EQ(row[0].left, 0.06f);
    EXPECT_FLOAT_EQ(row[0].Width(), 0.09f);
    EXPECT_FLOAT_EQ(row[3].right, 0.42f);
    const auto ampColumn = rack::ChannelOptionRects(0.1f, 1.0f, 4, true);
    EXPECT_FLOAT_EQ(ampColumn[0].top, 0.0f);
    EXPECT_FLOAT_EQ(ampColumn[0].Width(), 0.1f);
    // With the last argument false the column is centred, (1.2 - 2 * 0.1) / 2 = 0.5, where the one
    // above starts at the top.
    const auto boxColumn = rack::ChannelOptionRects(0.12f, 1.2f, 2, false);
    EXPECT_FLOAT_EQ(boxColumn[0].Width(), 0.1f); // held at 0.1 m
    EXPECT_FLOAT_EQ(boxColumn[0].top, 0.5f);
    EXPECT_TRUE(rack::ChannelOptionRects(1, 1, 0, true).empty());
    EXPECT_EQ(rack::OptionStyleOf(9), 1); // more channels than looks: the looks repeat
}

TEST(DeviceTileTest, ArrangesASelectionEdgeToEdge)
{
    // Listed out of order on purpose: positions come back under the index of the input, while the
    // row is laid out by left edge. It starts at the leftmost element and takes its top, 3.0; each
    // next one begins where the last ends, so the first entry moves from 2.0 to 1.5.
    const std::vector<rack::MetreRect> rects = {{2.0f, 2.5f, 1, 2}, {0.5f, 1.0f, 3, 4}, {1.0f, 1.5f, 5, 6}};
    const auto horizontal = rack::ArrangedPositions(rects, 1);
    EXPECT_EQ(horizontal[1], (std::pair{0.5f, 3.0f}));
    EXPECT_EQ(horizontal[2], (std::pair{1.0f, 3.0f}));
    EXPECT_EQ(horizontal[0], (std::pair{1.5f, 3.0f}));
    const auto vertical = rack::ArrangedPositions(rects, 2);
    EXPECT_EQ(vertical[1], (std::pair{2.0f, 2.0f}));
    EXPECT_TRUE(rack::ArrangedPositions({rects[0]}, 1).empty());
    EXPECT_TRUE(rack::ArrangedPositions(rects, 3).empty());
}

TEST(DeviceTileTest, CommonChannelStatesOfSeveralDevices)
{
    // A state all devices share is kept, and a differing one becomes 0, as in channel 1. That
    // channel still counts as common; channel 3 does not, as the third device has only three.
    const auto common = rack::CommonGroupStates({{1, 2, 2, 0}, {1, 1, 2, 2}, {1, 2, 2}});
    EXPECT_EQ(common.states, (std::vector<int>{1, 0, 2, 0}));
    EXPECT_EQ(common.channels, (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(rack::CommonGroupStates({}).channels.empty());
}

} // namespace
