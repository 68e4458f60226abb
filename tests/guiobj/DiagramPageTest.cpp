// The sample page of the steered column with every diagram object: the device's values show in
// each object, changes made in the diagrams reach the device, and a picture of the page is
// written to the build tree.
#include "DiagramFixture.h"
#include "GuiObjSnapshot.h"
#include "GuiTestKinds.h"
#include "ProgramFolder.h"

#include "guiobj/BeamSteeringObj.h"
#include "guiobj/CFactory.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/FIRDiagramObj.h"
#include "guiobj/FirViewerObj.h"
#include "guiobj/IIRDiagramObj.h"
#include "guiobj/LimExpDiagramObj.h"
#include "guiobj/XOVDiagramObj.h"
#include "maths/FilterResponse.h"
#include "model/DescriptionFiles.h"

#include <QCoreApplication>

namespace guitest {
namespace {

// A page of the steered column with every diagram object, kept with the showcase pages.
const std::string kDiagramPage = SONVARD_SOURCE_DIR "/tests/data/showcase/#GUI/vorq8-4_diagrams.xml";
constexpr int kDiagramProduct = 125;

TEST(DiagramPageTest, EveryDiagramShowsAndSendsValues)
{
    RegisterTestKinds(); // groups
    guiobj::RegisterGuiKinds();
    model::CDispatchBase hub;
    std::string error;
    ASSERT_EQ(model::ReadDescriptionMap(hub.GetTypeLists(), ReadProgramFile(kProgramFolder + "/dspobj.xml"), "",
                                        "dspobj.xml", error),
              0)
        << error;
    guiobj::DeviceControlMap pages(&hub);
    pages.SetGuiTypes({"DEVGUI"});
    ASSERT_EQ(pages.LoadXML(ReadProgramFile(kDiagramPage), 1, 1, ""), 0);
    const int found = pages.FindFactory(kDiagramProduct, "DEVGUI", "VORQ8.4", false);
    ASSERT_GE(found, 0);
    const int device =
        hub.AddObjectList(std::make_unique<model::ObjectList>(*hub.GetTypeLists().FindList(kDiagramProduct)));
    guiobj::CFactory page;
    page.CopyObjects(pages.GetPage(found)).SetDevice(device);
    page.resize(990, 900);
    page.show();

    auto* eq = FindObjectBelow<guiobj::CIIRDiagramObj>(page);
    auto* xov = FindObjectBelow<guiobj::CXOVDiagramObj>(page);
    auto* dyn = FindObjectBelow<guiobj::CLimExpDiagramObj>(page);
    auto* fir = FindObjectBelow<guiobj::CFIRDiagramObj>(page);
    auto* viewer = FindObjectBelow<guiobj::CFirViewerObj>(page);
    auto* beam = FindObjectBelow<guiobj::CBeamStearingObj>(page);
    ASSERT_TRUE(eq && xov && dyn && fir && viewer && beam);
    EXPECT_EQ(eq->BandKeys().size(), 7u);
    // The walk the group equaliser handling uses finds the page's equaliser; a page without one
    // gives nothing.
    std::vector<guiobj::CIIRDiagramObj*> equalisers;
    EXPECT_TRUE(page.GetIIRDiagramObjs(equalisers));
    EXPECT_EQ(equalisers, std::vector<guiobj::CIIRDiagramObj*>{eq});
    EXPECT_FALSE(guiobj::CFactory().GetIIRDiagramObjs(equalisers));
    EXPECT_TRUE(equalisers.empty());

    const auto publish = [&](uint16_t id, int sid, auto values) {
        hub.PublishValue(device, model::Obj(id, static_cast<uint16_t>(sid)), values, 0, nullptr);
    };
    for (int band = 0; band < 6; ++band) {
        const int key = 4 * band + 10;
        publish(80, key, std::vector<int>{maths::IIR_PEAKEQ});
        publish(80, key + 1, std::vector<int>{60 * (band + 1) * (band + 1)});
        publish(80, key + 2, std::vector<int>{band % 2 ? 40 : 50}); // the device takes 0 and up
        publish(80, key + 3, std::vector<int>{1400});
    }
    publish(60, 10, std::vector<int>{5});
    publish(60, 11, std::vector<int>{150});
    publish(29, 20, std::vector<int>{-120});
    publish(40, 101, std::vector<float>(128, 0.5f)); // the response's points, as the description has them
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 1.0f;
    publish(40, 100, impulse);
    publish(15, 21, std::vector<int>{16});
    QCoreApplication::processEvents();
    EXPECT_EQ(eq->GetFreq(14), 240.0f);
    EXPECT_FLOAT_EQ(eq->GetGain(14), 4.0f);
    EXPECT_EQ(xov->GetFreq(10), 150.0f);
    EXPECT_FLOAT_EQ(dyn->GetThreshold(20), -12.0f);
    // The RMS and the peak limiter of the second output (the first one's sub-ids 10 and 11 are
    // beam elements on this model), on the axes their thresholds' described range gives (-60 to
    // 0 dB), with the ratio's own range.
    EXPECT_EQ(dyn->CurveKeys(), (std::vector<int>{20, 100}));
    EXPECT_EQ(std::pair(dyn->inmin, dyn->inmax), std::pair(-60.0f, 0.0f));
    EXPECT_EQ(std::pair(dyn->rmin, dyn->rmax), std::pair(0.0f, 1.0f));
    ASSERT_EQ(fir->FindGraph(fir->CurveStage())->values.size(), 128u);
    EXPECT_NEAR(fir->FindGraph(fir->CurveStage())->values[5].y, -6.0206f, 1e-4);
    ASSERT_EQ(viewer->GraphCount(), 1);
    EXPECT_NEAR(viewer->GraphAt(0).values[3].y, 0.0f, 1e-4);
    EXPECT_EQ(beam->Total(), 16);

    WriteRecorder recorder;
    for (const auto& [id, sid] : {std::pair{80, 12}, std::pair{60, 11}, std::pair{29, 20}, std::pair{40, 101},
                                  std::pair{14, 26}, std::pair{14, 21}})
        hub.Subscribe(device, model::Obj(static_cast<uint16_t>(id), static_cast<uint16_t>(sid)), &recorder);
    eq->SetGain(10, 3.0f, false, true);
    xov->SetFreq(10, 300.0f, false, true);
    dyn->SetThreshold(20, -8.0f, false, true);
    fir->CurveChangeCB(fir->CurveStage());
    // The user's total split the column at the first count the list holds; the user then chooses
    // a first section of 4 elements, which leaves 12 of 16 to the second.
    publish(14, 16, std::vector<int>{4});
    std::vector<std::pair<int, int>> keys;
    for (const Written& w : recorder.Take())
        keys.emplace_back(w.id, w.sid);
    for (const auto& key : {std::pair{80, 12}, std::pair{60, 11}, std::pair{29, 20}, std::pair{40, 101},
                            std::pair{14, 26}, std::pair{14, 21}})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key.first << "," << key.second;
    EXPECT_EQ(beam->SecondCount(), 12);

    // The page captions its diagrams: none draws its class name ("IIRDiagram") over its axes.
    for (widgets::CDiagram* diagram : std::initializer_list<widgets::CDiagram*>{eq, xov, dyn, fir, viewer}) {
        const QImage shown = diagram->grab().toImage();
        const QString name = diagram->title;
        diagram->title.clear();
        diagram->Invalidate();
        EXPECT_EQ(diagram->grab().toImage(), shown) << name.toStdString();
        diagram->title = name;
    }

    QCoreApplication::processEvents();
    beam->Render(beam->width(), beam->height());
    SaveGuiObjSnapshot(page, QStringLiteral("page-diagrams"));
}

} // namespace
} // namespace guitest
