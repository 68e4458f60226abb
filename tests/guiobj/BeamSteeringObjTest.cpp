// The beam-steering object: the beams' parameters shown on the map, and the two sections of the
// column split by the array's rules for a table of element counts and written to the control's
// block when the user changes them; values the device reports, the program computes or a page is
// built with are shown as the rules keep them and write nothing; a column the device cannot hold
// shows no sections and writes nothing.
#include "DiagramFixture.h"

#include "guiobj/BeamSteeringObj.h"

#include <QCoreApplication>

#include <map>
#include <tuple>

namespace guitest {
namespace {

using guiobj::CBeamStearingObj;

constexpr uint16_t kBeam = 14;
constexpr uint16_t kColumn = 15;
constexpr int kColumnOfTenCentimetres = 106;      // elements 0.1 m apart, beam block 14
constexpr int kColumnOfTenSeventyFive = 115;       // elements 0.1075 m apart, beam block 16
// The array outputs of the fixture's device, each with its gain (26, 10 k + 10) and delay
// (24, 14 + k): no column of more elements is one it can hold.
constexpr int kOutputs = 32;

// A device of a type whose beam parameters form block `block`, with the recorder listening to
// every parameter the object may write, in that block and in block 14.
class BeamFixture : public DiagramFixture {
protected:
    BeamFixture(uint16_t block, int deviceType) : block_(block)
    {
        list->type = deviceType;
        Add<int>(kColumn, 21, 0, 128, {24});
        Add<int>(kColumn, 12, 0, 100000, {1000});
        Add<int>(kColumn, 13, 0, 100000, {500});
        Add<float>(kColumn, 14, -90.0f, 90.0f, {2.0f});
        for (int sid : {10, 11, 12, 13, 15, 17, 20, 21, 22, 23, 25, 27, 100, 101})
            Add<float>(block, static_cast<uint16_t>(sid), -1000.0f, 1000.0f, {0.0f});
        for (int sid : {14, 16, 18, 24, 26, 28, 102})
            Add<int>(block, static_cast<uint16_t>(sid), -1000, 100000, {0});
        for (int k = 0; k < kOutputs; ++k) {
            Add<int>(26, static_cast<uint16_t>(10 * k + 10), -1000, 150, {0});
            Add<int>(24, static_cast<uint16_t>(14 + k), 0, 10000, {0});
        }
        Connect();
        for (uint16_t id : {block, kBeam})
            Listen(id, {10, 11, 15, 16, 17, 20, 21, 25, 26, 27});
    }

    // The value the device's list holds at (block, sid).
    float Held(int sid)
    {
        const auto list = hub.FindObjectList(device);
        const model::Obj key(block_, static_cast<uint16_t>(sid));
        if (const auto* floats = list->FindObjectT<float>(key.Key()))
            return floats->data.at(0);
        return static_cast<float>(list->FindObjectT<int>(key.Key())->data.at(0));
    }

    // The last value written to each (block, sid).
    std::map<int, float> Writes()
    {
        std::map<int, float> last;
        for (const Written& w : recorder.Take()) {
            EXPECT_EQ(w.id, block_);
            last[w.sid] = w.ints.empty() ? w.floats.at(0) : static_cast<float>(w.ints.at(0));
        }
        return last;
    }

    // The writes but the reports' own publications, (block, sid) = reported.
    std::map<int, float> WritesBesides(const std::map<int, float>& reported)
    {
        std::map<int, float> written = Writes();
        for (const auto& [sid, value] : reported)
            if (const auto own = written.find(sid); own != written.end() && own->second == value)
                written.erase(own);
        return written;
    }

    std::map<int, float> WritesBesides(int sid, float reported) { return WritesBesides({{sid, reported}}); }

    // Publishes as the device's handler does: a value the device reported, or one computed. A
    // re-announcement tells of a value the handler stored before, off the GUI thread.
    template <typename T>
    void Report(uint16_t id, int sid, std::vector<T> values, int flags)
    {
        const model::Obj key(id, static_cast<uint16_t>(sid));
        if (flags & model::DispatchFlag::NoStore) {
            const auto list = hub.FindObjectList(device);
            const auto lock = list->LockValues();
            list->FindObjectT<T>(key.Key())->data = values;
        }
        hub.PublishValue<T>(device, key, values, flags, nullptr);
    }

    const uint16_t block_;
};

class BeamSteeringObjTest : public BeamFixture {
protected:
    BeamSteeringObjTest() : BeamFixture(kBeam, kColumnOfTenCentimetres) {}
};

// The user's first count splits the column: the rest goes to the second section, unless fewer
// than 4 elements would, when the first section takes the whole column and its count is written
// too, as the device's handler keeps it.
TEST_F(BeamSteeringObjTest, SectionsForATableOfElementCounts)
{
    struct Case {
        int total;
        int requested;
        int first;
        int second;
    };
    for (const Case& c : {Case{24, 12, 12, 12}, Case{24, 8, 8, 16}, Case{24, 20, 20, 4}, Case{24, 22, 24, 0},
                          Case{32, 32, 32, 0}, Case{10, 8, 10, 0}, Case{24, 30, 24, 0}}) {
        SCOPED_TRACE(testing::Message() << c.requested << " of " << c.total);
        auto beam = Make<CBeamStearingObj>(Control(kBeam, 0));
        Publish<int>(kColumn, 21, {c.total});
        recorder.Take();
        Publish<int>(kBeam, 16, {c.requested});
        QCoreApplication::processEvents(); // the first count the rules keep follows the user's
        EXPECT_EQ(beam->FirstCount(), c.first);
        EXPECT_EQ(beam->SecondCount(), c.second);
        const float l0 = static_cast<float>(c.first) * 0.1f, l1 = static_cast<float>(c.second) * 0.1f;
        std::map<int, float> expected{{17, l0}, {27, l1}, {26, static_cast<float>(c.second)},
                                      {10, 0.5f}, {11, 1.0f + 0.5f * l0}, {15, 2.0f}, {16, static_cast<float>(c.first)}};
        if (c.second != 0) {
            expected[20] = 0.5f;
            expected[21] = 1.0f + l0;
            expected[25] = 2.0f;
        }
        // What differs from the device's values is written; the device then holds the sections.
        for (const auto& [sid, value] : WritesBesides(16, static_cast<float>(c.requested)))
            EXPECT_EQ(expected.count(sid), 1u) << "sid " << sid << " = " << value;
        for (const auto& [sid, value] : expected)
            EXPECT_FLOAT_EQ(Held(sid), value) << "sid " << sid;
        EXPECT_EQ(beam->Field().beams[1].enabled, c.second >= 4);
        // The same count again writes nothing but, where the column's rules keep another first
        // count, that count again.
        Publish<int>(kBeam, 16, {c.requested});
        QCoreApplication::processEvents();
        const std::map<int, float> again = WritesBesides(16, static_cast<float>(c.requested));
        EXPECT_EQ(again, (c.first == c.requested ? std::map<int, float>{}
                                                 : std::map<int, float>{{16, static_cast<float>(c.first)}}));
    }
}

// A column the device cannot hold (more elements than its 32 outputs, or beyond its described
// total of 0 to 128) is split by no choice of the user: nothing is written, and the log says what
// was refused (total 100, a first count of 20: N1 = 80).
TEST_F(BeamSteeringObjTest, RefusedSplitsWriteNothing)
{
    auto beam = Make<CBeamStearingObj>(Control(kBeam, 0));
    for (const auto& [total, requested, line] :
         {std::tuple{100, 20, "CBeamStearingObj::SetBeamSpeaker: ERROR N0=20 N1=80"},
          std::tuple{36, 8, "CBeamStearingObj::SetBeamSpeaker: ERROR N0=8 N1=28"},
          std::tuple{1000, 8, "CBeamStearingObj::SetBeamSpeaker: ERROR N0=8 N1=992"}}) {
        SCOPED_TRACE(total);
        Report<int>(kColumn, 21, {total}, 0x900);
        recorder.Take();
        Publish<int>(kBeam, 16, {requested});
        EXPECT_TRUE(WritesBesides(16, static_cast<float>(requested)).empty());
        EXPECT_EQ(beam->FirstCount(), 0);
        EXPECT_EQ(beam->SecondCount(), 0);
        EXPECT_TRUE(Logged(line));
        // Nor does the user's move of the column place sections in it.
        Publish<int>(kColumn, 12, {3000});
        EXPECT_TRUE(Writes().empty());
    }
}

TEST_F(BeamSteeringObjTest, PlacementChangesRewriteBothSections)
{
    auto beam = Make<CBeamStearingObj>(Control(kBeam, 0));
    Publish<int>(kBeam, 16, {8});
    recorder.Take();
    Publish<int>(kColumn, 12, {2500});
    const auto written = Writes();
    EXPECT_FLOAT_EQ(written.at(11), 2.5f + 0.4f);
    EXPECT_FLOAT_EQ(written.at(21), 2.5f + 0.8f);
    EXPECT_EQ(written.count(17), 0u); // counts and lengths stay
    EXPECT_EQ(beam->FirstCount(), 8);
}

// The sections show the split the array's rules keep of the counts the device holds, as its
// handler keeps them, and showing them writes nothing: the second section at most what the first
// leaves; the first the whole column when it is above the total, not positive or leaves fewer
// than 4 elements. A column the device cannot hold (beyond its 32 outputs or its described total,
// a negative second count beside room for one) shows no sections. The user's new total splits the
// column again at the first count the device holds.
TEST_F(BeamSteeringObjTest, TheSectionsShowTheSplitTheRulesKeepOfTheCountsTheDeviceHolds)
{
    auto beam = Make<CBeamStearingObj>(Control(kBeam, 0));
    recorder.Take();
    struct Case {
        uint16_t id;
        int sid;
        int reported;
        int first;
        int second;
    };
    const Case cases[] = {
        {kBeam, 16, 8, 8, 0},   {kColumn, 21, 12, 8, 0}, {kBeam, 26, 4, 8, 4},   {kBeam, 16, 6, 6, 4},
        {kBeam, 26, 6, 6, 6},   {kColumn, 21, 10, 6, 4}, {kBeam, 26, -1, 0, 0},  {kBeam, 26, 4, 6, 4},
        {kBeam, 16, 65, 10, 0}, {kBeam, 16, 0, 10, 0},   {kBeam, 16, -3, 10, 0}, {kBeam, 16, 8, 10, 0},
        {kBeam, 16, 4, 4, 4},   {kColumn, 21, 36, 0, 0}, {kColumn, 21, 1000, 0, 0}, {kColumn, 21, -4, 0, 0},
        {kColumn, 21, 12, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.id << "," << c.sid << ") = " << c.reported);
        Report<int>(c.id, c.sid, {c.reported}, 0x900);
        EXPECT_EQ(beam->FirstCount(), c.first);
        EXPECT_EQ(beam->SecondCount(), c.second);
        EXPECT_FLOAT_EQ(beam->Field().beams[0].length, static_cast<float>(c.first) * 0.1f);
        EXPECT_EQ(beam->Field().beams[0].enabled, c.first >= 4);
        EXPECT_TRUE(WritesBesides(c.id == kBeam ? c.sid : 0, static_cast<float>(c.reported)).empty());
    }
    EXPECT_TRUE(Logged("CBeamStearingObj::ShowHeldCounts: ERROR T=10 N0=6 N1=-1"));
    EXPECT_TRUE(Logged("CBeamStearingObj::ShowHeldCounts: ERROR T=36 N0=4 N1=4"));

    Publish<int>(kColumn, 21, {20}); // the user's
    EXPECT_EQ(beam->FirstCount(), 4);
    EXPECT_EQ(beam->SecondCount(), 16);
    const auto written = Writes();
    EXPECT_FLOAT_EQ(written.at(26), 16.0f);
    EXPECT_FLOAT_EQ(written.at(27), 1.6f);
    EXPECT_EQ(written.count(16), 0u) << "the device holds the first count";
}

// Building the page, the device's answers (at once or re-announced at the refresh tick) and the
// handler's computed values show the split and the placement and write nothing.
TEST_F(BeamSteeringObjTest, ShownValuesWriteNothing)
{
    auto beam = Make<CBeamStearingObj>(Control(kBeam, 0));
    Report<int>(kBeam, 16, {8}, 0x900); // held before the page is built
    Report<int>(kBeam, 26, {16}, 0x900);
    recorder.Take();
    ASSERT_TRUE(beam->Refresh()); // as the page does when it is built
    EXPECT_EQ(beam->FirstCount(), 8);
    EXPECT_EQ(beam->SecondCount(), 16);
    EXPECT_TRUE(Writes().empty());
    for (const int flags : {0x900, 0x30100, 0x400, 0x500}) {
        SCOPED_TRACE(flags);
        Report<int>(kColumn, 21, {32}, flags);
        Report<int>(kColumn, 12, {2500}, flags);
        Report<float>(kColumn, 14, {5.0f}, flags);
        Report<int>(kBeam, 16, {12}, flags);
        Report<int>(kBeam, 26, {20}, flags);
        EXPECT_EQ(beam->FirstCount(), 12);
        EXPECT_EQ(beam->SecondCount(), 20);
        EXPECT_TRUE(WritesBesides({{16, 12.0f}, {26, 20.0f}}).empty());
        Report<int>(kColumn, 21, {24}, flags);
        Report<int>(kBeam, 16, {8}, flags);
        Report<int>(kBeam, 26, {16}, flags);
        EXPECT_TRUE(WritesBesides({{16, 8.0f}, {26, 16.0f}}).empty());
    }
    EXPECT_NEAR(beam->Field().beams[1].posy, 2.5f + 0.8f, 1e-5f) << "the map shows the placement";
}

// On a device whose beam parameters form block 16 and whose elements stand 0.1075 m apart, the
// sections are written there and nowhere else, as long as their elements make them.
class BeamOnBlock16Test : public BeamFixture {
protected:
    BeamOnBlock16Test() : BeamFixture(16, kColumnOfTenSeventyFive) {}
};

TEST_F(BeamOnBlock16Test, TheSectionsGoToTheControlsBlockAtTheFamilysPitch)
{
    auto beam = Make<CBeamStearingObj>(Control(16, 17));
    recorder.Take();
    Publish<int>(16, 16, {12}); // the user's choice of the first section's elements
    const auto written = Writes(); // every write in block 16
    const float length = 12 * 0.1075f;
    EXPECT_FLOAT_EQ(written.at(17), length);
    EXPECT_FLOAT_EQ(written.at(27), length);
    EXPECT_FLOAT_EQ(written.at(26), 12.0f);
    EXPECT_FLOAT_EQ(written.at(11), 1.0f + 0.5f * length);
    EXPECT_FLOAT_EQ(Held(21), 1.0f + length);
    EXPECT_FLOAT_EQ(beam->Field().beams[0].length, length) << "the map shows the section as long";
}

TEST_F(BeamSteeringObjTest, BeamParametersReachTheMap)
{
    auto beam = Make<CBeamStearingObj>(Control(kBeam, 0));
    Publish<float>(kBeam, 18, {30.0f});
    Publish<int>(kBeam, 18, {-60});
    Publish<int>(kBeam, 28, {-30});
    Publish<float>(kBeam, 22, {-10.0f});
    Publish<int>(kBeam, 102, {2000});
    const auto& beams = beam->Field().beams;
    EXPECT_NEAR(beams[0].tilt, 30.0f * 3.14159265f / 180, 1e-5f);
    EXPECT_EQ(beams[0].level, -60);
    EXPECT_EQ(beams[1].level, -30);
    EXPECT_NEAR(beams[1].aim, -10.0f * 3.14159265f / 180, 1e-5f);
    EXPECT_EQ(beams[0].frequency, 2000.0f);
    EXPECT_EQ(beams[1].frequency, 2000.0f);
    EXPECT_TRUE(beam->IsStale());

    model::ObjectT<int> empty(kBeam, 16);
    empty.data.clear();
    EXPECT_EQ(beam->OnGuiDispatch(device, empty, 0), -1);
    EXPECT_EQ(beam->SetLabel("Column"), 0);
    EXPECT_STREQ(beam->GetLabel(), "Column");
    beam->SetReadOnly(true);
    EXPECT_TRUE(beam->IsReadOnly());
}

TEST_F(BeamSteeringObjTest, WithoutTheDevicesListNothingShows)
{
    CBeamStearingObj beam;
    beam.SetDispatcher(&hub);
    auto control = Control(kBeam, 0);
    beam.Init(device + 100, control);
    EXPECT_FALSE(beam.Refresh());
    EXPECT_EQ(beam.GetSubscriptions().size(), 1u + 4u + 21u);
}

} // namespace
} // namespace guitest
