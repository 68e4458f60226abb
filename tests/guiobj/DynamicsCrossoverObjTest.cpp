// The crossover and dynamics diagram objects: their bands or curves from the attributes, device
// values moving them, and the values a change in the diagram writes.
#include "DiagramFixture.h"

#include "guiobj/LimExpDiagramObj.h"
#include "guiobj/XOVDiagramObj.h"

namespace guitest {
namespace {

using guiobj::CLimExpDiagramObj;
using guiobj::CXOVDiagramObj;
using widgets::LimExpAgcDiagram;

// Band n of this block has its parameters at sub-ids 4n + 10 to 4n + 13: type, frequency, gain and
// Q in that order. Band 2, for example, starts at 18 and has its gain at 20.
constexpr uint16_t kXov = 60;
constexpr uint16_t kDyn = 70;
constexpr uint16_t kDynSid = 40;

// Looks for one exact pair of block id and sub-id among the object's subscriptions, so a match on
// the sub-id alone does not count.
bool Subscribed(const guiobj::CBase& object, uint16_t id, int sid)
{
    for (const auto& s : object.GetSubscriptions())
        if (s.id == id && s.sid == sid)
            return true;
    return false;
}

class CrossoverObjTest : public DiagramFixture {
protected:
    // Gives the device bands 0 to 2, which take up sub-ids 10 to 21. Connect() moves the object
    // list into the hub and sets the fixture's list pointer to null, so each Add has to come
    // before it.
    CrossoverObjTest()
    {
        Add<int>(kXov, 0, 0, 1);
        for (int band = 0; band < 3; ++band)
            AddBandParameters(kXov, band);
        Connect();
    }
};

TEST_F(CrossoverObjTest, BandsFollowTheDeviceAndDragsWriteTheirField)
{
    // Bands 0, 2 and 14 become keys 10, 18 and 66, while 15 gives no band. The device lacks band
    // 14, yet the diagram still makes it and subscribes up to its Q at 66 + 3 = 69.
    auto xov = Make<CXOVDiagramObj>(Control(kXov, 0, {{"Band", "0"}, {"Band", "2"}, {"Band", "14"}, {"Band", "15"}}));
    EXPECT_EQ(xov->BandKeys(), (std::vector<int>{10, 18, 66}));
    EXPECT_TRUE(Subscribed(*xov, kXov, 69));
    // A band the device does not have keeps the start values.
    EXPECT_EQ(xov->GetType(66), 0);
    EXPECT_EQ(xov->GetFreq(66), 1000.0f);
    EXPECT_EQ(xov->GetGain(66), 0.0f);
    EXPECT_EQ(xov->GetQ(66), 10.0f);

    Publish<int>(kXov, 18, {7});
    Publish<int>(kXov, 19, {120});
    xov->FlushPending();
    EXPECT_EQ(xov->GetType(18), 7);
    // The name counts bands from one: band 2 is called 3, although it is only the second band in
    // the attributes.
    EXPECT_EQ(xov->FindGraph(18)->name.toStdString(), "3");
    EXPECT_EQ(xov->GetFreq(18), 120.0f);
    // Whatever the device's gain ranges, the view keeps -60..5 dB.
    EXPECT_EQ(xov->GetScale().ytop, 5.0f);
    EXPECT_EQ(xov->GetScale().ybottom, -60.0f);
    EXPECT_EQ(xov->GetScale().xhigh, 40000.0f);

    Listen(kXov, {19, 20, 21});
    // Empties the recorder, so that the count further down covers only the writes made by the two
    // setters.
    recorder.Take();
    // Lifts the diagram's own frequency limit far above 30000. The 20000 that reaches the device
    // can then only come from the range of the parameter.
    xov->fmax = 80000;
    xov->SetFreq(18, 30000, false, true);
    xov->SetGain(18, -3.0f, false, true);
    const auto written = recorder.Take();
    // Sub-id 21 is listened to as well, so a size of two also proves that the Q was not written
    // along with the other fields.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].sid, 19);
    EXPECT_EQ(written[0].ints, std::vector<int>{20000}); // the parameter's maximum
    EXPECT_EQ(written[1].sid, 20);
    // Gains travel as tenths of a decibel: -3.0 is written as -30.
    EXPECT_EQ(written[1].ints, std::vector<int>{-30});
}

TEST_F(CrossoverObjTest, ReadOnlyTakesTheMouseAwayAndGivesItBack)
{
    auto xov = Make<CXOVDiagramObj>(Control(kXov, 0, {{"Band", "0"}, {"Readonly", ""}}));
    EXPECT_FALSE(xov->isEnabled());
    // Qt passes mouse events by a widget with this attribute, so no drag can start on the diagram.
    EXPECT_TRUE(xov->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(xov->IsReadOnly());
    // Sub-id 11 is the frequency of band 0, whose key is 10.
    Publish<int>(kXov, 11, {300});
    EXPECT_EQ(xov->GetFreq(10), 300.0f); // still follows the device
    xov->SetReadOnly(false);
    EXPECT_TRUE(xov->isEnabled());
    EXPECT_FALSE(xov->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(xov->IsReadOnly());
}

// Two curves, ten sub-ids apart: curve n has an int threshold at 40 + 10n, in tenths of a decibel,
// and a float ratio six further on. The start value of -200 therefore shows as -20.0 dB.
class DynamicsObjTest : public DiagramFixture {
protected:
    DynamicsObjTest()
    {
        for (int curve = 0; curve < 2; ++curve) {
            const auto key = static_cast<uint16_t>(kDynSid + 10 * curve);
            Add<int>(kDyn, key, -900, 100, {-200});
            Add<float>(kDyn, key + 6, 0.0f, 1.0f, {0.25f});
        }
        Connect();
    }

    std::unique_ptr<CLimExpDiagramObj> MakeDyn(std::vector<guiobj::CInit::Param> params)
    {
        return Make<CLimExpDiagramObj>(Control(kDyn, kDynSid, std::move(params)));
    }
};

TEST_F(DynamicsObjTest, CurvesComeFromBandsWithTheirTypeAndParameters)
{
    // Keys are the object's sub-id plus ten times the band, here 40 and 50. Band 15 gives no
    // curve.
    auto dyn = MakeDyn({{"Band", "0"}, {"Band", "1"}, {"Band", "15"}});
    EXPECT_EQ(dyn->CurveKeys(), (std::vector<int>{40, 50}));
    for (int sid : {40, 46, 50, 56})
        EXPECT_TRUE(Subscribed(*dyn, kDyn, sid)) << sid;
    EXPECT_EQ(dyn->GetType(40), LimExpAgcDiagram::CURVE_RMSLIM);
    EXPECT_FLOAT_EQ(dyn->GetThreshold(50), -20.0f); // the device's value
    EXPECT_FLOAT_EQ(dyn->GetScale().xlow, -90.0f);  // the device's threshold range
    EXPECT_FLOAT_EQ(dyn->GetScale().xhigh, 10.0f);

    // The attribute is compared with its case: "true" selects the dynamic equaliser, while "True"
    // leaves the curve an RMS limiter.
    for (const auto& [value, type] : {std::pair{"true", LimExpAgcDiagram::CURVE_DYNEQ},
                                      std::pair{"True", LimExpAgcDiagram::CURVE_RMSLIM}}) {
        auto other = MakeDyn({{"Band", "0"}, {"Dynamic", value}});
        EXPECT_EQ(other->GetType(40), type) << value;
    }
}

TEST_F(DynamicsObjTest, DeviceValuesAndWrites)
{
    auto dyn = MakeDyn({{"Band", "0"}, {"Band", "1"}, {"Dynamic", "true"}});
    Publish<int>(kDyn, 50, {-35});
    EXPECT_FLOAT_EQ(dyn->GetThreshold(50), -3.5f);
    // Sub-id 46 is the ratio of curve 40, and the getter is asked by the curve's key. Unlike the
    // threshold, the ratio is not scaled.
    Publish<float>(kDyn, 46, {0.5f});
    EXPECT_FLOAT_EQ(dyn->GetRatio(40), 0.5f);

    // Sub-id 53 lies three past the second curve's key, where there is neither a threshold nor a
    // ratio, so the object answers -1.
    model::ObjectT<int> other(kDyn, kDynSid + 13);
    other.data = {1};
    EXPECT_EQ(dyn->OnGuiDispatch(device, other, 0), -1);
    // The key is one the object knows but the element type is wrong for a threshold. The call
    // still returns 0, and the curve keeps its -20 dB.
    model::ObjectT<float> threshold(kDyn, kDynSid);
    threshold.data = {-5.0f};
    EXPECT_EQ(dyn->OnGuiDispatch(device, threshold, 0), 0);
    EXPECT_FLOAT_EQ(dyn->GetThreshold(40), -20.0f); // a float threshold changes nothing

    Listen(kDyn, {40, 46});
    recorder.Take();
    dyn->SetThreshold(40, -12.5f, false, true);
    // This call and the next one together must produce exactly one write of the ratio, and that
    // write carries the drag flag.
    dyn->SetRatio(40, 0.75f, false, false);
    dyn->ParamChangeCB(40, 3, 1);
    dyn->ParamChangeCB(40, 1, 0); // a type change has no parameter to go to
    const auto written = recorder.Take();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].sid, kDynSid);
    // The threshold is turned back into tenths on its way out, -12.5 to -125, and goes without
    // flags. The ratio below is sent as it stands.
    EXPECT_EQ(written[0].ints, std::vector<int>{-125});
    EXPECT_EQ(written[0].flags, 0);
    EXPECT_EQ(written[1].sid, kDynSid + 6);
    EXPECT_EQ(written[1].floats, std::vector<float>{0.75f});
    EXPECT_EQ(written[1].flags, guiobj::kDragFlag);
}

} // namespace
} // namespace guitest
