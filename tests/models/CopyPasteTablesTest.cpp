/*
 * Checks the clipboard tables that translate an effect address (effect, section, channel, band,
 * parameter) into the device object behind it. The tables are built per model family from its
 * channel counts, then probed in three ways: single addresses against expected objects, entry
 * totals against per-channel sums, and ownership, where an object must not belong to two channels.
 * The ownership idea is carried over to the output resets, whose keys are looked up in the same
 * tables. The last test covers the bit rows that select RWB effects.
 */
#include "device/EffectCodes.h"
#include "models/CopyPasteTables.h"
#include "models/OutputResetHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace copy_paste_tables {

using namespace device;
using namespace models;

namespace {

// The type name can change the channel counts and with them the table: RWB as "RWB200" has 24
// inputs, 12 outputs and 8 buses, with an empty name 12, 6 and 4.
OBJECT2 TableOf(ModelFamily family, std::string_view typeName = {})
{
    return BuildClipboardTable(family, ClipboardChannelsOf(family, typeName));
}

// The one object at an address; fails the test when there is none or more than one.
std::pair<int, int> ObjectAt(const OBJECT2& table, int effect, int section, int channel, int band, int param)
{
    // FindAll takes param before band, the reverse of this function's own order; swapping them
    // would still compile, as both are ints.
    const std::vector<int> found = table.FindAll(effect, section, channel, param, band, 0);
    EXPECT_EQ(found.size(), 1u) << EffectName(effect) << " " << section << "/" << channel << "/" << band << "/"
                                << param;
    // EXPECT_EQ does not stop the test, so an empty result must not reach found[0]. The pair
    // returned instead matches no expected object, so the caller's comparison fails as well.
    if (found.size() != 1)
        return {-1, -1};
    return {table[found[0]].id, table[found[0]].sub};
}

// The rows below fill this by position, and everything from effect on is an int, so a reordered
// field would compile and silently shift the meaning of the rows. The last two fields are the
// expected object, the others the address.
struct AddressCase {
    ModelFamily family;
    std::string_view typeName;
    int effect;
    int section;
    int channel;
    int band;
    int param;
    int id;
    int sub;
};

} // namespace

TEST(CopyPasteTablesTest, AddressesMapToTheFamilysObjects)
{
    // Sub-ids can be recomputed by hand. An IIR band takes four: band 14, parameter 3 gives 10 +
    // 14 * 4 + 3 = 69. DYNEQ skips sub-id 8, so parameter 6 is at 7 but parameter 7 at 9. RWB200's
    // names run on from 200: input 23 is 223, output 0 is 224, and after 12 outputs bus 0 is 236.
    const AddressCase cases[] = {
        // Standard layout.
        {ModelFamily::Kelo12, {}, E_IIR, S_IN, 0, 0, 0, 50, 10},
        {ModelFamily::Kelo12, {}, E_IIR, S_IN, 0, 14, 3, 50, 69},
        {ModelFamily::Kelo12, {}, E_GAIN, S_OUT, 0, 0, 0, 26, 10},
        {ModelFamily::Kelo12, {}, E_GAIN, S_OUT, 1, 0, 0, 26, 20},
        {ModelFamily::KELO88, {}, E_RMSLIM, S_OUT, 1, 0, 0, 29, 29},
        {ModelFamily::KELO88, {}, E_RMSLIM, S_OUT, 1, 0, 3, 29, 24},
        {ModelFamily::Z6, {}, E_RMSLIM, S_OUT, 1, 0, 0, 28, 29},
        {ModelFamily::Z6, {}, E_PEAKLIM, S_OUT, 1, 0, 0, 28, 109},
        {ModelFamily::Z6, {}, E_PEAKLIM, S_OUT, 1, 0, 2, 28, 103},
        {ModelFamily::Kelo44, {}, E_XOVER, S_OUT, 0, 0, 0, 60, 10},
        {ModelFamily::Kelo44, {}, E_XOVER, S_OUT, 0, 0, 1, 60, 11},
        {ModelFamily::Kelo44, {}, E_XOVER, S_OUT, 0, 1, 0, 60, 14},
        {ModelFamily::Kelo44, {}, E_XOVER, S_OUT, 0, 1, 1, 60, 15},
        {ModelFamily::KELO3, {}, E_DYNEQ, S_OUT, 2, 0, 0, 92, 1},
        {ModelFamily::KELO3, {}, E_DYNEQ, S_OUT, 2, 0, 6, 92, 7},
        {ModelFamily::KELO3, {}, E_DYNEQ, S_OUT, 2, 0, 7, 92, 9},
        {ModelFamily::KELO3, {}, E_DYNEQ, S_OUT, 2, 0, 15, 92, 17},
        {ModelFamily::Kelo24, {}, E_FIR, S_IN, 1, 0, 0, 71, 100},
        {ModelFamily::Kelo24, {}, E_FIR, S_IN, 1, 0, 1, 9, 211},
        {ModelFamily::Kelo24, {}, E_FIR, S_OUT, 3, 0, 1, 9, 203},
        {ModelFamily::Kelo2S, {}, E_IIR, S_OUT, 3, 9, 3, 83, 49},
        {ModelFamily::Kelo2S, {}, E_OUTSUM, S_OUT, 2, 0, 0, 34, 12},
        {ModelFamily::Kelo2S, {}, E_MUTE, S_IN, 1, 0, 0, 101, 20},
        {ModelFamily::VORQ, {}, E_BEAM, S_OUT, 1, 0, 1, 15, 11},
        {ModelFamily::Morra, {}, E_BEAM, S_OUT, 0, 0, 0, 16, 10},
        {ModelFamily::Morra, {}, E_MUTE, S_OUT, 15, 0, 0, 22, 29},
        // RWB's own layout; names of inputs, outputs and buses in one block of object 9.
        {ModelFamily::RWB, "RWB200", E_MICGAIN, S_IN, 2, 0, 0, 20, 18},
        {ModelFamily::RWB, "RWB200", E_48V, S_IN, 0, 0, 0, 6, 8},
        {ModelFamily::RWB, "RWB200", E_48V, S_IN, 23, 0, 0, 6, 8},
        {ModelFamily::RWB, "RWB200", E_COMP, S_IN, 1, 0, 8, 29, 18},
        {ModelFamily::RWB, "RWB200", E_IIR, S_BUS, 7, 9, 3, 82, 49},
        {ModelFamily::RWB, "RWB200", E_NAME, S_IN, 23, 0, 0, 9, 223},
        {ModelFamily::RWB, "RWB200", E_NAME, S_OUT, 0, 0, 0, 9, 224},
        {ModelFamily::RWB, "RWB200", E_NAME, S_BUS, 0, 0, 0, 9, 236},
        {ModelFamily::RWB, "RWB100", E_IIR, S_OUT, 5, 3, 3, 90, 25},
        {ModelFamily::RWB, "RWB100", E_COMP, S_OUT, 5, 0, 7, 37, 57},
    };
    for (const AddressCase& c : cases) {
        // Rows share one loop, so a failure inside ObjectAt needs the family named to be traced to
        // its row.
        SCOPED_TRACE(std::string(ClassName(c.family)));
        EXPECT_EQ(ObjectAt(TableOf(c.family, c.typeName), c.effect, c.section, c.channel, c.band, c.param),
                  std::make_pair(c.id, c.sub));
    }
}

TEST(CopyPasteTablesTest, ChannelCountsAndTableSizes)
{
    // Entries per channel of the standard layout: inputs 1+1+1+60+2, outputs 3+8+1+4+40+2+1+16
    // (+2 beam entries on the beam families).
    struct SizeCase {
        ModelFamily family;
        std::string_view typeName;
        ClipboardChannels channels;
        int entries;
    };
    // The sums are left unevaluated so that each term can be matched to an effect block. Kelo12
    // has 65 + 2 * 75 = 215 entries; Morra has 130 + 112 + 64 + 620 = 926, fewer than 16 full
    // outputs would give, because its blocks run out of room at 8 or 10 channels.
    const SizeCase cases[] = {
        {ModelFamily::Kelo12, {}, {1, 2, 0}, 65 + 2 * 75},
        {ModelFamily::KELO3JUV, {}, {2, 8, 0}, 2 * 65 + 8 * 77},
        {ModelFamily::KELO88, {}, {8, 8, 0}, 8 * 65 + 8 * 75},
        // Sixteen outputs: the limiters have room for 8 channels, the id-stepped blocks for 10.
        {ModelFamily::Morra, {}, {2, 16, 0}, 2 * 65 + 16 * (3 + 1 + 1 + 2) + 8 * 8 + 10 * (4 + 40 + 2 + 16)},
        {ModelFamily::RWB, "RWB200", {24, 12, 8}, 24 * (1 + 1 + 1 + 1 + 16 + 1 + 1 + 1 + 9) + 8 * (1 + 40 + 1)
                                                      + 12 * (1 + 1 + 9 + 16 + 1 + 1)},
        {ModelFamily::RWB, "", {12, 6, 4}, 12 * 32 + 4 * 42 + 6 * 29},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::string(ClassName(c.family)));
        const ClipboardChannels channels = ClipboardChannelsOf(c.family, c.typeName);
        EXPECT_EQ(std::tie(channels.inputs, channels.outputs, channels.buses),
                  std::tie(c.channels.inputs, c.channels.outputs, c.channels.buses));
        const OBJECT2 table = BuildClipboardTable(c.family, channels);
        EXPECT_EQ(table.GetCount(), c.entries);
        // The table must carry the counts it was built with, since its users take the number of
        // outputs from it, as the reset test below does.
        EXPECT_EQ(std::tie(table.inputs, table.outputs, table.buses),
                  std::tie(channels.inputs, channels.outputs, channels.buses));
    }
}

// Copying one channel and pasting it onto another must never carry values into a third block:
// no object serves two channels or two sections (the beam entries are never copied, and RWB's
// one phantom-power mask is shared by its inputs on purpose).
TEST(CopyPasteTablesTest, NoObjectServesTwoChannels)
{
    for (ModelFamily family : kAllFamilies) {
        for (std::string_view name : {std::string_view{}, std::string_view{"RWB200"}}) {
            const OBJECT2 table = TableOf(family, name);
            std::map<uint32_t, std::pair<int, int>> owner;
            for (int i = 0; i < table.GetCount(); ++i) {
                const OBJECT2::Entry& e = table[i];
                if (e.effect == E_BEAM || e.effect == E_48V)
                    continue;
                // The first entry of an object records its section and channel; emplace leaves
                // that record alone when the object comes up again. A repeat within the same
                // channel therefore passes, and one from another channel or section fails.
                const auto [it, added] = owner.emplace(e.Key(), std::make_pair(e.section, e.channel));
                EXPECT_TRUE(added || it->second == std::make_pair(e.section, e.channel))
                    << ClassName(family) << " " << OBJECT2::AddressToString(e);
            }
        }
    }
}

// Resetting an output channel touches only objects that the family's table gives to that very
// output (or to no block at all).
TEST(CopyPasteTablesTest, OutputResetsStayInsideTheirChannel)
{
    for (ModelFamily family : kAllFamilies) {
        const std::string_view name = family == ModelFamily::RWB ? "RWB200" : "";
        const OBJECT2 table = TableOf(family, name);
        // A multimap, because the phantom-power entries are not left out here: all 24 inputs of
        // RWB200 own the same object, and a reset that touched it would have to fail.
        std::multimap<uint32_t, std::pair<int, int>> owners;
        for (int i = 0; i < table.GetCount(); ++i)
            if (table[i].effect != E_BEAM)
                owners.emplace(table[i].Key(), std::make_pair(table[i].section, table[i].channel));
        const ChannelResets resets(family, table.outputs);
        for (int c = 0; c < table.outputs; ++c) {
            for (int kind : {2, 4, 9, 10}) {
                // A kind without keys for this family or channel yields no list; it is treated as
                // empty and checks nothing.
                const KeyList keys = resets.KeysFor(kind, c).value_or(KeyList{});
                for (const model::Obj key : keys) {
                    // A key that no table entry owns gives an empty range, so the loop is skipped
                    // and the reset of that object is accepted.
                    const auto [first, last] = owners.equal_range(key.Key());
                    for (auto it = first; it != last; ++it)
                        EXPECT_EQ(it->second, std::make_pair(int(S_OUT), c))
                            << ClassName(family) << " kind " << kind << " output " << c << " touches ("
                            << key.id << "," << key.sid << ")";
                }
            }
        }
    }
}

TEST(CopyPasteTablesTest, RwbSelectionMapsBitsToBlocks)
{
    const std::vector<RwbSelectionRow>& rows = RwbEffectSelection();
    // ASSERT rather than EXPECT, because the checks below index rows up to 20 directly.
    ASSERT_EQ(rows.size(), 21u);
    std::set<uint32_t> bits;
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].bit, 1u << k); // entered in bit order, one row per bit
        bits.insert(rows[k].bit);
    }
    EXPECT_EQ(rows[5].Section(), S_IN);
    EXPECT_EQ(rows[5].Effect(), E_BUS);
    EXPECT_EQ(rows[8].Effect(), E_MICGAIN);
    // Compared in packed form, the section shifted up by 16 bits plus the effect code, so one
    // check covers both parts.
    EXPECT_EQ(rows[15].sectionEffect, (S_OUT << 16) + E_BUS);
    EXPECT_EQ(rows[20].sectionEffect, (S_BUS << 16) + E_NAME);
    // The output bus selects nothing: RWB's table has no such block.
    const OBJECT2 table = TableOf(ModelFamily::RWB, "RWB200");
    // This keeps row 15 without effect: if the table gained an output bus block, that selection
    // bit would start to match entries.
    for (int i = 0; i < table.GetCount(); ++i)
        EXPECT_FALSE(table[i].section == S_OUT && table[i].effect == E_BUS);
}

} // namespace copy_paste_tables
