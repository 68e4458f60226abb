// The equaliser diagram object: bands from attributes and from the group equaliser calls,
// device values moving the bands, drags writing the band's fields inside their ranges, and
// a device load recomputing each band once.
#include "DiagramFixture.h"

#include "guiobj/GuiObjectRegistry.h"
#include "guiobj/GuiTypeNames.h"
#include "guiobj/IIRDiagramObj.h"
#include "maths/FilterResponse.h"

#include <QApplication>
#include <QMouseEvent>

namespace guitest {
namespace {

using guiobj::CIIRDiagramObj;
using widgets::FilterDiagramBase;

// Control id that the fixture's parameters, the diagram's descriptor and the recorded writes
// share, so a test names a value by its sid alone.
constexpr uint16_t kEq = 80;

// Delivers one mouse event to the widget synchronously, so its effects can be checked as soon as
// the call returns. `buttons` is the state after the event: the left button for press and move,
// none for release.
void SendMouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    // Qt reports a move with no causing button; the held button then shows up in `buttons` alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Holds a device with the equaliser's parameters. Band b owns four consecutive sids starting at
// its key 10 + 4 * b: type, frequency, gain and Q. Band 1 is therefore 14 to 17 and band 3 is 22
// to 25. The key is also the id under which the diagram holds the band's graph.
class IIRDiagramObjTest : public DiagramFixture {
protected:
    IIRDiagramObjTest()
    {
        Add<int>(kEq, 0, 0, 1);
        // Parameters are added here for bands 0 to 3 alone. Tests that use band 5 or 29 thus show
        // that a band can be held without a stored parameter behind it.
        for (int band = 0; band < 4; ++band)
            AddBandParameters(kEq, band);
        Connect();
    }

    std::unique_ptr<CIIRDiagramObj> MakeEq(std::vector<guiobj::CInit::Param> params)
    {
        return Make<CIIRDiagramObj>(Control(kEq, 0, std::move(params)));
    }

    // Looks for the band field in the diagram's subscription list, matching control id and sid but
    // not the device.
    bool Subscribed(const CIIRDiagramObj& eq, int sid) const
    {
        for (const auto& s : eq.GetSubscriptions())
            if (s.id == kEq && s.sid == sid)
                return true;
        return false;
    }
};

TEST_F(IIRDiagramObjTest, RegisteredForEveryElementType)
{
    const auto& registry = guiobj::GuiObjectRegistry::Instance();
    for (auto type : {guiobj::ElementType::Char, guiobj::ElementType::Float, guiobj::ElementType::Quali}) {
        auto object = registry.Create(guiobj::GuiType::IirDiagram, type);
        // Has to be an ASSERT, because the next line dereferences the object.
        ASSERT_TRUE(dynamic_cast<CIIRDiagramObj*>(object.get()));
        EXPECT_EQ(object->GetTypeName(), "IIRDIAGRAM");
    }
}

TEST_F(IIRDiagramObjTest, BandsComeFromTheAttributesInRange)
{
    // Band numbers run from 0 to 29. 29 gives key 10 + 4 * 29 = 126, while 30, -1 and the text "x"
    // add nothing. VBand 1 gives key 14 and comes last, so the keys keep the order of the
    // attributes.
    auto eq = MakeEq({{"Band", "3"}, {"Band", "29"}, {"Band", "30"}, {"Band", "-1"}, {"Band", "x"}, {"VBand", "1"}});
    EXPECT_EQ(eq->BandKeys(), (std::vector<int>{22, 126, 14}));
    for (int sid : {22, 23, 24, 25, 126, 129, 14, 17})
        EXPECT_TRUE(Subscribed(*eq, sid)) << sid;
    EXPECT_FALSE(Subscribed(*eq, 130));
    EXPECT_TRUE(eq->FindGraph(22)->pickable);
    EXPECT_FALSE(eq->FindGraph(14)->pickable); // shown, not draggable
    // No value was published, so the band took its frequency from the device's list while it was
    // being set up.
    EXPECT_EQ(eq->GetFreq(22), 1000.0f);        // the device's value of band 3
}

TEST_F(IIRDiagramObjTest, GroupEqualiserAddsAndRemovesBands)
{
    auto eq = MakeEq({{"Band", "0"}, {"Band", "1"}, {"Band", "2"}});
    const size_t subscriptions = eq->GetSubscriptions().size();
    // Band 1 is already there and -2 is out of range. Both are refused, and the subscription count
    // below shows that a refused call leaves nothing behind.
    EXPECT_FALSE(eq->AddBand(1, true));
    EXPECT_FALSE(eq->AddBand(-2, true));
    EXPECT_EQ(eq->GetSubscriptions().size(), subscriptions);
    EXPECT_TRUE(eq->AddBand(5, true));
    EXPECT_TRUE(eq->HasBand(5));
    EXPECT_FALSE(eq->HasBand(4));

    // A clone has only the bands of its descriptor.
    auto clone = eq->Clone();
    // Band 5 would have key 10 + 4 * 5 = 30; it was added by call and not by attribute, so it is
    // missing here.
    EXPECT_EQ(dynamic_cast<CIIRDiagramObj&>(*clone).BandKeys(), (std::vector<int>{10, 14, 18}));

    EXPECT_TRUE(eq->RemoveBand(1));
    // Removing a single band reports whether it was there, so the repeat fails.
    EXPECT_FALSE(eq->RemoveBand(1));
    EXPECT_FALSE(Subscribed(*eq, 15));
    EXPECT_EQ(eq->FindGraph(14), nullptr);
    // -1 stands for all bands, including band 5 that was added by call. Unlike the single form it
    // also succeeds when no band is left, as the repeat below shows.
    EXPECT_TRUE(eq->RemoveBand(-1));
    EXPECT_TRUE(eq->BandKeys().empty());
    EXPECT_EQ(eq->GetSubscriptions().size(), 1u); // the control's own parameter stays
    EXPECT_TRUE(eq->RemoveBand(-1));

    CIIRDiagramObj unbound;
    // An object that was never initialised has no control to attach a band to, so the call fails
    // instead of adding one.
    EXPECT_FALSE(unbound.AddBand(0, true));
    EXPECT_FALSE(unbound.HasBand(0));
}

// Raw integers are scaled per field: frequency is taken as it is, gain is in tenths of a dB (-35
// is -3.5 dB) and Q in thousandths (2500 is 2.5). Sid 13 is the Q of band 0, which checks that
// neighbouring sids on either side of a band border reach different bands.
TEST_F(IIRDiagramObjTest, DeviceValuesMoveTheirBand)
{
    auto eq = MakeEq({{"Band", "0"}, {"Band", "1"}});
    Publish<int>(kEq, 14, {maths::IIR_LOSHELV});
    Publish<int>(kEq, 15, {250});
    Publish<int>(kEq, 16, {-35});
    Publish<int>(kEq, 17, {2500});
    Publish<int>(kEq, 13, {707});
    EXPECT_EQ(eq->GetType(14), maths::IIR_LOSHELV);
    // The graph's name counts bands from one, so band 1 is labelled "2".
    EXPECT_EQ(eq->FindGraph(14)->name.toStdString(), "2");
    EXPECT_EQ(eq->GetFreq(14), 250.0f);
    EXPECT_FLOAT_EQ(eq->GetGain(14), -3.5f);
    EXPECT_FLOAT_EQ(eq->GetQ(14), 2.5f);
    EXPECT_FLOAT_EQ(eq->GetQ(10), 0.707f);

    // Sid 9 lies just below the first band's key. The dispatch is called directly, past the hub,
    // to see its return value.
    model::ObjectT<int> below(kEq, 9);
    below.data = {1};
    EXPECT_EQ(eq->OnGuiDispatch(device, below, 0), -1);
    // A valid sid with no data is rejected too, since there is no first element to read.
    below.data.clear();
    below.sid = 11;
    EXPECT_EQ(eq->OnGuiDispatch(device, below, 0), -1);
}

TEST_F(IIRDiagramObjTest, ADeviceLoadRecomputesOnceAfterTheBurst)
{
    auto eq = MakeEq({{"Band", "0"}, {"Band", "1"}});
    // Curves are computed for a shown diagram, so it needs a size and has to be visible before the
    // values arrive.
    eq->resize(600, 250);
    eq->show();
    Publish<int>(kEq, 10, {maths::IIR_PEAKEQ});
    Publish<int>(kEq, 11, {1000});
    Publish<int>(kEq, 12, {60});
    // The pointer is taken before the recomputation and read after it, so the new values must go
    // into the same graph object.
    const auto* response = eq->GetResponseGraph(10);
    ASSERT_NE(response, nullptr);
    const auto peak = [&] {
        // Starts far below any real curve. An empty curve would return -1000 and fail the checks
        // near 0 dB as well.
        float top = -1000;
        for (const auto& v : response->values)
            top = std::max(top, v.y);
        return top;
    };
    EXPECT_NEAR(peak(), 0.0f, 0.01f); // still the curve before the burst
    // The recomputation waits for the event loop; running it here lets the three published values
    // take effect together. A gain of 60 tenths gives the 6 dB peak expected next.
    QApplication::processEvents();
    EXPECT_NEAR(peak(), 6.0f, 0.1f);
    // The sum follows: band 1 adds nothing while it is off.
    const auto* sum = eq->FindGraph(eq->GraphIdAt(0));
    EXPECT_EQ(sum->type, FilterDiagramBase::STAGE_SUMMATION);
    float sumTop = -1000;
    for (const auto& v : sum->values)
        sumTop = std::max(sumTop, v.y);
    EXPECT_NEAR(sumTop, 6.0f, 0.1f);
}

// A hidden diagram keeps its bands' handles and no curves; shown, it draws the curves of the
// values that arrived while it was hidden, and hidden again it lets them go.
TEST_F(IIRDiagramObjTest, CurvesExistWhileTheDiagramIsShown)
{
    auto eq = MakeEq({{"Band", "0"}, {"Band", "1"}});
    const auto curveTop = [&](const widgets::CDiagram::GRAPH& g) {
        float top = -1000;
        for (const auto& v : g.values)
            top = std::max(top, v.y);
        return top;
    };
    // Index 0 of the graphs is the summation curve, not a band.
    const int sumId = eq->GraphIdAt(0);
    ASSERT_EQ(eq->FindGraph(sumId)->type, FilterDiagramBase::STAGE_SUMMATION);
    EXPECT_FALSE(eq->HasCurves());
    EXPECT_TRUE(eq->GetResponseGraph(10)->values.empty());
    EXPECT_TRUE(eq->FindGraph(sumId)->values.empty());

    Publish<int>(kEq, 10, {maths::IIR_PEAKEQ});
    Publish<int>(kEq, 11, {1000});
    Publish<int>(kEq, 12, {60});
    // Gives a deferred recomputation its chance to run, so the empty curve below is due to the
    // diagram being hidden and not to pending work.
    QApplication::processEvents();
    EXPECT_EQ(eq->GetGain(10), 6.0f); // the handle follows the device while hidden
    EXPECT_TRUE(eq->GetResponseGraph(10)->values.empty());

    eq->resize(600, 250);
    eq->show();
    // There is no event loop run between show() and these checks: showing the diagram has to fill
    // the curves itself.
    EXPECT_TRUE(eq->HasCurves());
    ASSERT_EQ(eq->GetResponseGraph(10)->values.size(), 2048u);
    ASSERT_EQ(eq->FindGraph(sumId)->values.size(), 2048u);
    EXPECT_NEAR(curveTop(*eq->GetResponseGraph(10)), 6.0f, 0.1f);
    EXPECT_NEAR(curveTop(*eq->FindGraph(sumId)), 6.0f, 0.1f);

    eq->hide();
    EXPECT_FALSE(eq->HasCurves());
    EXPECT_TRUE(eq->GetResponseGraph(10)->values.empty());
    Publish<int>(kEq, 12, {-30});
    eq->FlushPending(); // asked for, the curves are there while hidden too
    ASSERT_EQ(eq->GetResponseGraph(10)->values.size(), 2048u);
    EXPECT_NEAR(curveTop(*eq->FindGraph(sumId)), 0.0f, 0.01f); // a cut: nothing above 0 dB
}

TEST_F(IIRDiagramObjTest, RangesComeFromTheBandsTheDiagramHolds)
{
    // Only band 3 is shown; bands 0..2 have narrower ranges that must not count.
    list = hub.FindObjectList(device).get();
    // The range is changed before the diagram is made, because its edit limits are taken from the
    // parameters at that point.
    list->FindObjectT<int>(model::Obj(kEq, 23).Key())->min = 5;
    list->FindObjectT<int>(model::Obj(kEq, 23).Key())->max = 40000;
    auto eq = MakeEq({{"Band", "3"}});
    EXPECT_EQ(eq->fmin, 5.0f);
    EXPECT_EQ(eq->fmax, 40000.0f);
    // Limits are in shown units, like the values: -15.0 dB and a Q of 20.
    EXPECT_FLOAT_EQ(eq->gmin, -15.0f);
    EXPECT_FLOAT_EQ(eq->qmax, 20.0f);
    // The axes reach beyond the edit range, so a handle at its limit is still inside the plot:
    // 80000 is twice fmax, and -20 lies 5 dB below gmin.
    EXPECT_EQ(eq->GetScale().xhigh, 80000.0f);
    EXPECT_EQ(eq->GetScale().ybottom, -20.0f);
}

TEST_F(IIRDiagramObjTest, ADragWritesOnlyTheDraggedBandsFields)
{
    auto eq = MakeEq({{"Band", "0"}, {"Band", "1"}});
    // Gives band 1 a filter type before recording starts, so that this write is not among those
    // checked.
    Publish<int>(kEq, 14, {maths::IIR_PEAKEQ});
    eq->FlushPending();
    eq->show();
    // Both bands are listened to in full. A write to band 0, or to the type or Q of band 1, would
    // therefore be recorded and fail the sid check in the loop.
    Listen(kEq, {10, 11, 12, 13, 14, 15, 16, 17});
    recorder.Take();

    const QPoint handle(eq->XToPixel(eq->GetFreq(14)), eq->YToPixel(eq->GetGain(14)));
    SendMouse(*eq, QEvent::MouseButtonPress, handle, Qt::LeftButton);
    // Pixel y grows downwards, so 30 to the right and 20 up raise both frequency and gain.
    SendMouse(*eq, QEvent::MouseMove, handle + QPoint(30, -20), Qt::LeftButton);
    SendMouse(*eq, QEvent::MouseButtonRelease, handle + QPoint(30, -20), Qt::NoButton);

    const auto written = recorder.Take();
    ASSERT_FALSE(written.empty());
    bool freq = false, gain = false, dragging = false;
    for (const Written& w : written) {
        EXPECT_EQ(w.id, kEq);
        ASSERT_EQ(w.ints.size(), 1u);
        freq |= w.sid == 15;
        gain |= w.sid == 16;
        // The flag has to be seen at least once, which proves that values are sent while the mouse
        // is still moving and not just on release.
        dragging |= w.flags == guiobj::kDragFlag;
        EXPECT_TRUE(w.sid == 15 || w.sid == 16) << w.sid;
        EXPECT_TRUE(w.flags == 0 || w.flags == guiobj::kDragFlag) << w.flags;
    }
    EXPECT_TRUE(freq && gain && dragging);
    EXPECT_EQ(written.back().flags, 0); // the release writes the final value without the flag
    // The device's list has to hold the new values too, not just the recorder.
    EXPECT_GT(hub.FindObjectList(device)->FindObjectT<int>(model::Obj(kEq, 15).Key())->data[0], 1000);
    EXPECT_GT(hub.FindObjectList(device)->FindObjectT<int>(model::Obj(kEq, 16).Key())->data[0], 0);
}

TEST_F(IIRDiagramObjTest, WritesStayInsideTheParametersRange)
{
    auto eq = MakeEq({{"Band", "0"}});
    Listen(kEq, {11, 12, 13});
    // With the edit range widened, 8 Hz and 16 dB get past the widget and reach the check against
    // the parameter's own range. The Q limit is left alone, so 0.01 is stopped earlier and arrives
    // as 0.1, raw 100.
    eq->fmin = 1;  // a wider edit range than the device takes
    eq->gmax = 25;
    recorder.Take();

    eq->SetFreq(10, 8, false, true);
    eq->SetGain(10, 16.0f, false, true);
    eq->SetQ(10, 0.01f, false, true); // below the edit limit: the widget clamps it first
    const auto written = recorder.Take();
    // One write per call, in call order; the indices below rely on that.
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].sid, 11);
    EXPECT_EQ(written[0].ints[0], 20);  // the parameter's minimum
    EXPECT_EQ(written[0].flags, 0);
    EXPECT_EQ(written[1].ints[0], 150); // 16.0 dB clamped to the parameter's 15.0 dB
    EXPECT_EQ(written[2].sid, 13);
    EXPECT_EQ(written[2].ints[0], 100);
    EXPECT_TRUE(Logged("CIIRDiagramObj::ParamChangeCB: ERROR FREQ=8"));
    EXPECT_TRUE(Logged("CIIRDiagramObj::ParamChangeCB: ERROR GAIN=16.0"));

    // Nothing is written read-only, for the sum curve, or when the object may not write.
    eq->writable = false;
    eq->SetFreq(10, 500, false, true);
    eq->writable = true;
    // Writing is allowed again by now, so the missing write is due to the graph being the sum
    // curve, which has no parameter behind it.
    eq->ParamChangeCB(eq->GraphIdAt(0), 2, 0);
    EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(IIRDiagramObjTest, AttributesForReadOnlyAndShortDiagrams)
{
    // The attribute counts by being present: even the value "false" makes the diagram read-only.
    auto control = Control(kEq, 0, {{"Readonly", "false"}});
    control.vpos = guiobj::PackLogPos(guiobj::LogAlign::Begin, 0, 80);
    auto eq = Make<CIIRDiagramObj>(control);
    EXPECT_TRUE(eq->IsReadOnly());
    EXPECT_EQ(eq->GetResolution(), 2048);
    // At this small height the marks are limited to multiples of 10 dB. fmod keeps the sign, but
    // -0.0 compares equal to 0.0, so negative marks pass as well.
    for (const auto& mark : eq->GetYMarks())
        EXPECT_EQ(std::fmod(mark.value, 10.0f), 0.0f) << mark.value;
    EXPECT_STREQ(eq->GetLabel(), "IIRDiagram");
}

} // namespace
} // namespace guitest
