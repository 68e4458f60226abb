/*
 * Tests the untyped object header: the flag word that packs several fields, the key made of id and
 * sid, the text helpers and the dump formats. The operations on values must be refused here, since
 * the header holds none.
 */
#include "model/ObjectT.h"

#include <gtest/gtest.h>

#include <string>

using namespace model;

namespace {

TEST(ObjectOTest, FlagWordFieldsShareOneWord)
{
    ObjectO object(3, 2);
    object.SetFlag(ObjectFlag::readable | ObjectFlag::preset, true);
    object.SetMark(0x21);
    object.SetFunc(0x81);
    object.SetChannel(127);
    object.SetInput(true);
    // From the top: input bit 0x80 plus channel 127 gives 0xFF, then function 0x81, mark 0x21 and
    // object flags 0x21.
    EXPECT_EQ(object.flags, 0xFF812121u);
    EXPECT_EQ(object.GetObjectFlags(), 0x21);
    EXPECT_TRUE(object.HasAny(ObjectFlag::GROUPING));
    EXPECT_FALSE(object.HasAny(ObjectFlag::SPKLIB));
    object.SetChannel(5);
    object.SetMark(0);
    object.SetFlag(ObjectFlag::readable, false);
    // Each setter must replace its own field only: input plus channel 5 gives 0x85, the mark falls
    // to 0, and preset, 0x20, stays when readable is cleared.
    EXPECT_EQ(object.flags, 0x85810020u);
    EXPECT_EQ(object.GetChannel(), 5);
    EXPECT_EQ(object.GetFunc(), 0x81);
}

TEST(ObjectOTest, KeyAndKeyText)
{
    struct Case {
        uint16_t id, sid;
        uint32_t key;
        const char* text;
    };
    // The key is sid * 65536 + id: 2 * 65536 + 3 = 131075.
    const Case cases[] = {
        {3, 2, 131075u, "Obj [3/2]($131075)"},
        {0xFFFF, 0xFFFF, 0xFFFFFFFFu, "Obj [65535/65535]($4294967295)"},
        {0, 0, 0, "Obj [0/0]($0)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Obj(c.id, c.sid).Key(), c.key);
        EXPECT_EQ(Obj::FromKey(c.key), Obj(c.id, c.sid));
        EXPECT_EQ(ObjectKeyToString(Obj(c.id, c.sid)), c.text);
    }
}

TEST(ObjectOTest, FixedBytesOfText)
{
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    // Text that is too long is cut and then has no closing zero byte, so readers must go by the
    // size as well.
    EXPECT_EQ(StringToFixedBytes(twenty, 16), std::vector<char>(twenty.begin(), twenty.begin() + 16));
    std::vector<char> padded = StringToFixedBytes("Amp", 16);
    ASSERT_EQ(padded.size(), 16u);
    EXPECT_EQ(std::string(padded.begin(), padded.begin() + 3), "Amp");
    EXPECT_EQ(std::count(padded.begin(), padded.end(), '\0'), 13);
    // A size of -1 takes the length of the text, without padding.
    EXPECT_EQ(StringToFixedBytes("Amp", -1), (std::vector<char>{'A', 'm', 'p'}));
    EXPECT_EQ(BytesToString(padded), "Amp");
    EXPECT_EQ(BytesToString({'x', 'y'}), "xy");
}

TEST(ObjectOTest, DumpListsSetPropertiesOnly)
{
    ObjectO object(3, 2);
    object.name = "Gain";
    object.dtype = DtypeGain;
    object.SetFlag(ObjectFlag::readable | ObjectFlag::dirty, true);
    object.SetChannel(2);
    object.inc_id = -1;
    EXPECT_EQ(object.Dump(), "Obj [3/2]($131075), name \"Gain\", dtype 1\n readable\n dirty\n"
                             " OUT ch: 2 func: 0 inc_id: -1 inc_sid: 0\n");
    object.SetFlag(ObjectFlag::dirty, false);
    object.SetInput(true);
    // The two directions differ in their first character: OUT follows a blank, IN does not.
    EXPECT_EQ(object.Dump(), "Obj [3/2]($131075), name \"Gain\", dtype 1\n readable\n"
                             "IN ch: 2 func: 0 inc_id: -1 inc_sid: 0\n");
    EXPECT_EQ(object.ShortDump(), "Obj [3/2]($131075), name \"Gain\", dtype 1 ");
}

TEST(ObjectOTest, BaseRefusesValueOperations)
{
    ObjectO object(1, 0);
    EXPECT_FALSE(object.SetAt(1, 0));
    EXPECT_FALSE(object.SetData(std::vector<float>{1.0f}, true));
    EXPECT_FALSE(object.SetAllTo(ValueDef));
    EXPECT_EQ(object.GetTypeName(), "void");
    // The result takes the id of the argument but not its sid 4.
    EXPECT_EQ(object.MakeDefault(ObjectO(9, 4)).Key(), Obj(9, 1).Key());
}

} // namespace
