// The FIR diagram and FIR viewer objects: the magnitude curve from the device and back, taps,
// sample rate and bands; the viewer's spectrum.
#include "DiagramFixture.h"

#include "guiobj/FIRDiagramObj.h"
#include "guiobj/FirViewerObj.h"

#include <cmath>

namespace guitest {
namespace {

using guiobj::CFIRDiagramObj;
using guiobj::CFirViewerObj;

constexpr uint16_t kFir = 90;
constexpr uint16_t kBare = 91; // a block of which the device has no parameters

class FirObjTest : public DiagramFixture {
protected:
    FirObjTest()
    {
        Add<int>(kFir, 1, 0, 200000, {48000});
        Add<float>(kFir, 101, 0.0f, 100.0f, std::vector<float>(1024, 1.0f));
        AddBandParameters(kFir, 0);
        Add<float>(kFir, 200, -1.0f, 1.0f, std::vector<float>(1000, 0.0f));
        Connect();
    }

    const std::vector<widgets::CDiagram::VALUE>& Curve(CFIRDiagramObj& fir) { return fir.FindGraph(fir.CurveStage())->values; }
};

TEST_F(FirObjTest, TapsAreBoundedAndBandsLimited)
{
    struct Case {
        const char* taps;
        size_t points;
    };
    for (const Case& c : {Case{nullptr, 256}, Case{"512", 512}, Case{"0", 256}, Case{"-8", 256}, Case{"1000000", 256}}) {
        std::vector<guiobj::CInit::Param> params{{"Band", "14"}, {"Band", "15"}};
        if (c.taps)
            params.emplace_back("Taps", c.taps);
        // No magnitudes arrive, so the curve keeps its taps.
        auto fir = Make<CFIRDiagramObj>(Control(kBare, 1, params));
        EXPECT_EQ(Curve(*fir).size(), c.points) << (c.taps ? c.taps : "none");
        EXPECT_EQ(fir->BandKeys(), std::vector<int>{66});
    }
    EXPECT_TRUE(Logged("Taps out of range: -8"));
}

TEST_F(FirObjTest, MagnitudesShowInDbAndAnEditWritesTheWholeCurve)
{
    auto fir = Make<CFIRDiagramObj>(Control(kFir, 1, {{"Band", "0"}}));
    EXPECT_EQ(fir->SampleRate(), 48000); // the device's own parameter at sid 1
    Publish<int>(kFir, 1, {8000});
    EXPECT_EQ(fir->SampleRate(), 48000);
    Publish<int>(kFir, 1, {96000});
    EXPECT_EQ(fir->SampleRate(), 96000);

    std::vector<float> magnitudes(1024, 1.0f);
    magnitudes[1] = 0.0f;
    magnitudes[2] = 0.5f;
    Publish<float>(kFir, 101, magnitudes);
    const auto& curve = Curve(*fir);
    ASSERT_EQ(curve.size(), 1024u);
    EXPECT_EQ(curve[0].x, 0.0f);
    EXPECT_FLOAT_EQ(curve[10].x, 48000.0f * 10 / 2048); // sized when the first array came, at 48 kHz
    EXPECT_FLOAT_EQ(curve[0].y, 0.0f);
    EXPECT_FLOAT_EQ(curve[1].y, -130.0f);
    EXPECT_NEAR(curve[2].y, -6.0206f, 1e-4);

    Publish<float>(kFir, 101, std::vector<float>(1024, 2.0f)); // same length: same points
    EXPECT_NEAR(Curve(*fir)[1].y, 6.0206f, 1e-4);
    // A point the user dragged sideways stands at its frequency again when the device's
    // magnitudes come back.
    fir->FindGraph(fir->CurveStage())->values[10].x = 300.0f;
    Publish<float>(kFir, 101, std::vector<float>(1024, 2.0f));
    EXPECT_FLOAT_EQ(Curve(*fir)[10].x, 48000.0f * 10 / 2048);
    model::ObjectT<float> shorter(kFir, 101);
    shorter.data.assign(16, 1.0f);
    fir->OnGuiDispatch(device, shorter, 0); // another length: the curve is resized first
    EXPECT_EQ(Curve(*fir).size(), 16u);
    EXPECT_FLOAT_EQ(Curve(*fir)[15].x, 96000.0f * 15 / 32);
    magnitudes[5] = 0.0f;
    Publish<float>(kFir, 101, magnitudes);

    Listen(kFir, {101});
    recorder.Take();
    fir->FindGraph(fir->CurveStage())->values[3].y = -20.0f; // the user moved point 3
    fir->CurveChangeCB(fir->CurveStage());
    const auto written = recorder.Take();
    ASSERT_EQ(written.size(), 1u);
    ASSERT_EQ(written[0].floats.size(), 1024u);
    EXPECT_NEAR(written[0].floats[3], 0.1f, 1e-6f);
    EXPECT_EQ(written[0].floats[1], 0.0f); // a stored zero stays zero
    EXPECT_EQ(written[0].floats[5], 0.0f);
    EXPECT_NEAR(written[0].floats[2], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(written[0].floats[0], 1.0f);

    // A band edit writes that band's field; other stages write nothing.
    fir->SetGain(10, 3.0f, false, true);
    fir->ParamChangeCB(fir->CurveStage(), 2, 0);
    const auto band = recorder.Take();
    ASSERT_TRUE(band.empty()); // the recorder listens to 101 only
    Listen(kFir, {12});
    fir->SetGain(10, 4.0f, false, true);
    const auto gain = recorder.Take();
    ASSERT_EQ(gain.size(), 1u);
    EXPECT_EQ(gain[0].ints, std::vector<int>{40});
}

TEST_F(FirObjTest, ViewerShowsTheSpectrumOfTheCoefficients)
{
    auto viewer = Make<CFirViewerObj>(Control(kFir, 200));
    EXPECT_EQ(viewer->GetTypeName(), "FIRViewer");
    EXPECT_EQ(viewer->GetLabel(), nullptr);
    EXPECT_EQ(viewer->SetLabel("x"), -1);
    ASSERT_EQ(viewer->GraphCount(), 1); // all-zero coefficients: -4000 dB, below the view
    EXPECT_EQ(viewer->GraphAt(0).values[0].y, -4000.0f);

    std::vector<float> impulse(1000, 0.0f);
    impulse[0] = 1.0f;
    Publish<float>(kFir, 200, impulse);
    ASSERT_EQ(viewer->GraphCount(), 1);
    const auto& graph = viewer->GraphAt(0);
    EXPECT_EQ(graph.name.toStdString(), "FFT");
    ASSERT_EQ(graph.values.size(), 512u);
    EXPECT_FLOAT_EQ(graph.values[1].x, 93.75f);
    for (const auto& v : graph.values)
        ASSERT_NEAR(v.y, 0.0f, 1e-4f);

    Listen(kFir, {200});
    recorder.Take();
    Publish<float>(kFir, 200, {});
    EXPECT_EQ(viewer->GraphCount(), 1); // an empty array leaves the diagram
    EXPECT_EQ(viewer->GetScale().xlow, 20.0f);
    EXPECT_EQ(viewer->GetScale().ybottom, -90.0f);
    EXPECT_EQ(recorder.Take().size(), 1u); // only the test's own publication: the viewer never writes
}

} // namespace
} // namespace guitest
