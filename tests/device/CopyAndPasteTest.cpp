/*
 * Copies effect parameters from one device's object list into snapshots and pastes them into
 * another device or channel, all through one hub. An object table tells each clip which id and
 * sub-index hold a parameter for a given section, channel and band. The snapshots are shared
 * between clips, so sourceClip can copy and targetClip can paste, and a new copy replaces what the
 * last one left. The tests write source values with Set, copy, paste, and read the target back
 * with Get.
 */
#include "TestAmpHandler.h"
#include "base/Log.h"
#include "device/CP2.h"
#include "device/EFFECTC.h"
#include "device/EffectCodes.h"
#include "model/CDispatchBase.h"

#include <gtest/gtest.h>

#include <thread>

using namespace device;
using model::Obj;

namespace {

struct CopyPasteFixture : ::testing::Test {
    void SetUp() override
    {
        // Both devices get the same type of list, so an address that exists in one also exists in
        // the other.
        source = hub.AddObjectList(std::make_unique<model::ObjectList>(fakes::TestTypeList()));
        target = hub.AddObjectList(std::make_unique<model::ObjectList>(fakes::TestTypeList()));
        sourceClip.SetObjectTable(fakes::TestObjectTable());
        targetClip.SetObjectTable(fakes::TestObjectTable());
        base::SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        base::SetLogLevel(base::LogInfo);
    }
    void TearDown() override
    {
        base::SetLogSink({});
        base::SetLogLevel(base::LogNone);
    }

    void Set(int device, int id, int sid, std::vector<int> values)
    {
        hub.PublishValue<int>(device, Obj(uint16_t(id), uint16_t(sid)), values, 0, nullptr);
    }
    int Get(int device, int id, int sid)
    {
        // The getter leaves the variable alone on failure, so -12345 points to an object that
        // could not be read.
        int value = -12345;
        EFFECTC::GetDBVal_INT(&hub, device, id, sid, value);
        return value;
    }
    int CountLines(const std::string& start) const
    {
        int n = 0;
        for (const auto& line : log)
            n += line.rfind(start, 0) == 0;
        return n;
    }

    model::CDispatchBase hub;
    int source = 0;
    int target = 0;
    CP2 sourceClip;
    CP2 targetClip;
    std::vector<std::string> log;
};

} // namespace

TEST(OBJECT2Test, AddingOperationsPlaceEntries)
{
    OBJECT2 table;
    // The number of outputs must be set before the entries are added, because the per-channel
    // calls make one set of entries for each output.
    table.outputs = 4;
    EXPECT_EQ(table.AddPerChannelBand(E_IIR, 80, S_OUT, {10, 11, 12, 13}, 0x04000001, 10, 0), 0);
    const auto found = table.FindAll(E_IIR, S_OUT, 2, 1, 3, 0);
    ASSERT_EQ(found.size(), 1u);
    // The id grows with the channel and the sub-index with the band: 80 + 2 = 82, and parameter 3
    // in band 1 lies at 13 + 10 = 23.
    EXPECT_EQ(table[found[0]].id, 82);
    EXPECT_EQ(table[found[0]].sub, 23);
    EXPECT_EQ(table.GetCount(), 4 * 10 * 4);

    EXPECT_EQ(table.AddPerChannel(E_GAIN, 26, 10, S_OUT, 0x0A00, 0), 0);
    // Here the id stays 26 and the sub-index moves by ten per channel, so channel 3 lies at 10 + 3
    // * 10 = 40.
    EXPECT_EQ(table[table.FindAll(E_GAIN, S_OUT, 3, 0, 0, 0)[0]].sub, 40);
    // The same address at the same position is refused; at another position it is taken.
    EXPECT_EQ(table.AddPerChannel(E_GAIN, 26, 10, S_OUT, 0x0A00, 0), 4);
    EXPECT_EQ(table.Add(E_GAIN, 26, 10, S_OUT, 0, 0, 1, 0), 0);
    // A section without channels adds nothing.
    EXPECT_EQ(table.AddPerChannel(E_GAIN, 100, 10, S_BUS, 1, 0), 0);
    EXPECT_TRUE(table.FindAll(E_GAIN, S_BUS, 0, 0, 0, 0).empty());
}

TEST(OBJECT2Test, TemplateSelection)
{
    const OBJECT2 table = fakes::TestObjectTable();
    struct Row {
        int flags;
        std::vector<int> effects;
        int channel;
        int expected;
    };
    // The entries that the table holds for one output, 12 in all, of which 8 are E_IIR. Flag 0x20
    // selects outputs, 0x10 inputs, and the lowest bit takes all channels instead of the given
    // one: 0x31 gives 4 * 12 outputs plus 4 inputs, 52. The lowest bit without a section, or an
    // empty effect list, selects nothing.
    const int perOutput = 1 + 1 + 8 + 2;
    for (const Row& row : {Row{0x21, {E_UNUSED}, 0, 4 * perOutput}, Row{0x20, {E_UNUSED}, 2, perOutput},
                           Row{0x20, {E_IIR}, 1, 8}, Row{0x10, {E_UNUSED}, 1, 2}, Row{0x31, {E_UNUSED}, 0, 4 * perOutput + 4},
                           Row{0x1, {E_UNUSED}, 0, 0}, Row{0x21, {}, 0, 0}}) {
        OBJECT2 out;
        EXPECT_EQ(table.MakeTemplateTable(out, row.flags, row.effects, row.channel), 0);
        EXPECT_EQ(out.GetCount(), row.expected) << row.flags << " " << row.channel;
    }
}

TEST_F(CopyPasteFixture, OutputChannelMovesToAnotherChannelAndDevice)
{
    Set(source, 26, 30, {-60});
    Set(source, 27, 30, {1});
    Set(source, 82, 15, {4000}); // output 2, band 1, Freq
    hub.PublishValue<float>(source, Obj(42, 100), {0.5f, 0.25f, 0, 0}, 0, nullptr);
    hub.PublishValue<char>(source, Obj(9, 202), model::StringToFixedBytes("FIR two", 16), 0, nullptr);
    // This value has no counterpart set in the source. The paste must replace it with the source's
    // 0, since a copy takes unset parameters too.
    Set(target, 83, 11, {777});
    sourceClip.CopyByObjectTable(&hub, source, 0x1020, std::vector<int>{E_UNUSED}, 2);
    targetClip.Paste(&hub, target, 0x1020, std::vector<int>{E_UNUSED}, 3);

    // Going from channel 2 to 3 moves each kind of address its own way: (26,30) to (26,40),
    // (82,15) to (83,15), (42,100) to (43,100) and the name from (9,202) to (9,203).
    EXPECT_EQ(Get(target, 26, 40), -60);
    EXPECT_EQ(Get(target, 27, 40), 1);
    EXPECT_EQ(Get(target, 83, 15), 4000);
    EXPECT_EQ(Get(target, 83, 11), 0);
    std::vector<float> coefficients;
    EFFECTC::GetDBVal_FLOAT(&hub, target, 43, 100, coefficients);
    EXPECT_EQ(coefficients, (std::vector<float>{0.5f, 0.25f, 0, 0}));
    std::vector<char> name;
    EFFECTC::GetDBVal_CHAR(&hub, target, 9, 203, name);
    EXPECT_EQ(model::BytesToString(name), "FIR two");
    // Output 2 of the target is untouched.
    EXPECT_EQ(Get(target, 26, 30), 0);
}

TEST_F(CopyPasteFixture, PasteWithAllChannelsWritesBackToOwnChannel)
{
    Set(source, 26, 30, {-60});
    sourceClip.CopyByObjectTable(&hub, source, 0x1020, E_GAIN, 2);
    // With the lowest flag bit set, each snapshot goes back to the channel it was copied from, so
    // the 3 has no effect.
    targetClip.Paste(&hub, target, 0x1021, E_GAIN, 3);
    EXPECT_EQ(Get(target, 26, 30), -60);
    EXPECT_EQ(Get(target, 26, 40), 0);
}

TEST_F(CopyPasteFixture, SelectionEdgeCases)
{
    // A paste before any copy selects nothing.
    targetClip.Paste(&hub, target, 0x1020, E_UNUSED, 0);
    EXPECT_EQ(CountLines("CP2::Paste: Paste Effects=0"), 1);

    // An empty effect list copies nothing but still replaces the clipboard.
    Set(source, 26, 10, {-5});
    sourceClip.CopyByObjectTable(&hub, source, 0x1021, E_GAIN, 0);
    EXPECT_GT(CP2::SnapshotCount(), 1);
    sourceClip.CopyByObjectTable(&hub, source, 0x1021, std::vector<int>{}, 0);
    // One snapshot is left even after an empty selection: the base snapshot, which comes with
    // every copy.
    EXPECT_EQ(CP2::SnapshotCount(), 1);

    // Effects not in the copy write nothing.
    sourceClip.CopyByObjectTable(&hub, source, 0x1021, E_GAIN, 0);
    targetClip.Paste(&hub, target, 0x1021, E_IIR, 0);
    EXPECT_EQ(Get(target, 26, 10), 0);

    // E_UNUSED with the input section and channel 0 also selects the base snapshot.
    log.clear();
    // The log is cleared so that the count below covers only the last paste.
    sourceClip.CopyByObjectTable(&hub, source, 0x1010, E_UNUSED, 0);
    EXPECT_EQ(CP2::SelectEffects(0x1010, {E_UNUSED}, 0).size(), 3u);
    targetClip.Paste(&hub, target, 0x1010, E_UNUSED, 0);
    EXPECT_EQ(CountLines("CP2::Paste: Paste Effects=3"), 1);
}

TEST_F(CopyPasteFixture, EmptyTableLogsOnce)
{
    CP2 empty;
    empty.Paste(&hub, target, 0x1021, E_UNUSED, 0);
    EXPECT_EQ(CountLines("CP2::Paste: internal ERROR. no OBJECTS"), 1);
    // A single-effect copy on an empty table is logged and ends without effect.
    empty.CopyByObjectTable(&hub, source, 0x1021, E_GAIN, 0);
    EXPECT_EQ(CountLines("CP2::CopyByObjectTable: internal ERROR. no OBJECTS"), 1);
}

TEST_F(CopyPasteFixture, MissingParameterIsSkipped)
{
    // The table has only three of the four parameters of a band. The paste writes those three and
    // logs the missing one, number 3, instead of giving up the whole effect.
    OBJECT2 partial;
    partial.outputs = 1;
    partial.AddPerChannelBand(E_IIR, 80, S_OUT, {10, 11, 12}, 0x04000001, 1, 0);
    CP2 clip;
    clip.SetObjectTable(partial);
    Set(source, 80, 10, {2});
    Set(source, 80, 11, {500});
    Set(source, 80, 12, {-30});
    clip.CopyByObjectTable(&hub, source, 0x1020, E_IIR, 0);
    clip.Paste(&hub, target, 0x1020, E_IIR, 0);
    EXPECT_EQ(Get(target, 80, 10), 2);
    EXPECT_EQ(Get(target, 80, 11), 500);
    EXPECT_EQ(Get(target, 80, 12), -30);
    EXPECT_EQ(CountLines("CP2::Paste: ERROR!!! Count=0 Effect=E_IIR Section=S_OUT Channel=0 Parameter3 band=0"), 1);
}

TEST_F(CopyPasteFixture, SnapshotsOutliveTheClipboardTheyWereCopiedWith)
{
    auto owner = std::make_unique<CP2>();
    owner->SetObjectTable(fakes::TestObjectTable());
    Set(source, 26, 10, {-42});
    owner->CopyByObjectTable(&hub, source, 0x1020, E_GAIN, 0);
    // The table belonged to the clip that is destroyed here, so the snapshots need their own hold
    // on it for the paste to find addresses.
    owner.reset();
    targetClip.Paste(&hub, target, 0x1020, E_GAIN, 1);
    EXPECT_EQ(Get(target, 26, 20), -42);
}

TEST_F(CopyPasteFixture, PhantomPowerBitMovesToTheTargetChannel)
{
    Set(source, 6, 8, {0b10});  // input 1 on
    Set(target, 6, 8, {0b100}); // another input's bit on the target stays
    sourceClip.CopyByObjectTable(&hub, source, 0x1010, E_48V, 1);
    targetClip.Paste(&hub, target, 0x1010, E_48V, 0);
    // Only the bit of the channel is carried over: bit 1 of the source sets bit 0 of the target,
    // and 0b100 together with 0b001 gives 0b101. Copying the whole word would have given 0b10.
    EXPECT_EQ(Get(target, 6, 8), 0b101);
}

TEST_F(CopyPasteFixture, UnsupportedEffectIsLoggedPerEntry)
{
    OBJECT2 beam;
    beam.outputs = 1;
    beam.AddPerChannelBand(E_BEAM, 70, S_OUT, {10, 11}, 0x01, 1, 0);
    beam.AddPerChannel(E_GAIN, 26, 10, S_OUT, 0x0A00, 0);
    CP2 clip;
    clip.SetObjectTable(beam);
    clip.CopyByObjectTable(&hub, source, 0x1021, E_UNUSED, 0);
    EXPECT_EQ(CountLines("<ERROR>EFFECTC::AddEffect: ERROR !!! Unsupported Effect E_BEAM"), 2);
    // The two beam entries give two log lines and no snapshot; the gain and the base snapshot
    // remain.
    EXPECT_EQ(CP2::SnapshotCount(), 2);
}

TEST_F(CopyPasteFixture, GetterStatuses)
{
    int value = 99;
    log.clear();
    // The statuses tell the causes apart: -1 for an unknown device, -3 for an object that is not
    // in the list, -2 for an object of another value type.
    EXPECT_EQ(EFFECTC::GetDBVal_INT(&hub, 12345, 26, 10, value), -1);
    EXPECT_EQ(EFFECTC::GetDBVal_INT(&hub, source, 26, 11, value), -3);
    float real = 1.5f;
    EXPECT_EQ(EFFECTC::GetDBVal_FLOAT(&hub, source, 26, 10, real), -2);
    EXPECT_EQ(value, 99);
    EXPECT_EQ(real, 1.5f);
    // Three reads failed but only two lines were logged; the type mismatch is reported by its
    // status alone.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "<ERROR>EFFECTC::GetDBVal_INT: ERROR !!! Object not found. Devid=" + std::to_string(source)
                          + " Obj(26,11\r\n");
}

TEST_F(CopyPasteFixture, SnapshotsKeepTheirIdentity)
{
    const auto table = std::make_shared<const OBJECT2>(fakes::TestObjectTable());
    struct Row {
        int effect;
        int band;
        int expectedBand;
        const char* text;
    };
    // An effect without bands drops the band it is given: E_GAIN with 5 reports 0, while E_IIR
    // keeps its 3.
    for (const Row& row : {Row{E_GAIN, 5, 0, "Section=S_OUT Channel=1 Effect=E_GAIN Value=0"},
                           Row{E_IIR, 3, 3, "Section=S_OUT Channel=1 Effect=E_IIR Mode=0 Freq=1000 Gain=0 Quality=1000 Band=3"},
                           Row{E_48V, 0, 0, "Section=S_OUT Channel=1 Effect=E_48V EFFECT_BITMASK: On=false Ch=1"},
                           Row{E_SPEAKER, 2, 0, "Section=S_OUT Channel=1 Effect=E_SPEAKER Speaker=0"}}) {
        const auto snapshot = EFFECTC::MakeEffect(table, row.effect, S_OUT, 1, row.band);
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->GetEffect(), row.effect);
        EXPECT_EQ(snapshot->GetBand(), row.expectedBand);
        EXPECT_EQ(snapshot->ToString(), row.text);
    }
    // Effects that have no snapshot class give a null pointer, which callers have to check.
    EXPECT_FALSE(EFFECTC::MakeEffect(table, E_BEAM, S_OUT, 0, 0));
    EXPECT_FALSE(EFFECTC::MakeEffect(table, 20, S_OUT, 0, 0));
}

// Copies and pastes from several threads take turns on the shared clipboard: none sees a
// snapshot list that another is replacing, and a final paste writes the last copy whole.
TEST_F(CopyPasteFixture, CopiesAndPastesFromSeveralThreads)
{
    // The fixture's log sink appends without a lock, so logging is turned off while several
    // threads run.
    base::SetLogLevel(base::LogNone);
    Set(source, 26, 10, {-17});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                if (t % 2 == 0)
                    sourceClip.CopyByObjectTable(&hub, source, 0x1021, E_UNUSED, 0);
                else
                    targetClip.Paste(&hub, target, 0x1021, E_UNUSED, 0);
            }
        });
    for (auto& thread : threads)
        thread.join();
    // The pastes in the threads may all have run before the first copy. This one comes after the
    // joins, so it is sure to find a finished copy.
    targetClip.Paste(&hub, target, 0x1021, E_UNUSED, 0);
    EXPECT_EQ(Get(target, 26, 10), -17);
}
