// The rack designer in the main window as a user lays out a stage: with racks in a row a few
// centimetres apart, every rack and every device standing in them is named whole, in free room,
// at a readable size, at small and large zoom and at every screen scale; a rack dragged away from
// its devices leaves them named in free room too; and a layout made on a larger sheet
// comes in whole with an import and moves as a whole when all of it is dragged. "Clear System"
// takes the stage away at once: the names beside the racks and the Items list are not done again
// for each device, tile and element that goes.

#include "ScreenScaleChoice.h"
#include "DesignerWindowFixture.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/DeviceTile.h"
#include "designer/PropertiesWindow.h"
#include "designer/RackNamePlacer.h"
#include "designer/Sonvard3Test1.h"
#include "rack/ElementData.h"
#include "rack/PropertiesC.h"
#include "rack/RackNames.h"
#include "sysfile/SystemFileStore.h"

#include <QDir>
#include <QDockWidget>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float kUnit = static_cast<float>(rack::kRackUnit);
constexpr float kRackWidth = static_cast<float>(rack::kRackWidth) + 0.06f;

class DesignerStagePlanTest : public DesignerWindowTest {
protected:
    // A rack of eight units at (left, 1 m) named name, with an amplifier of two units and then
    // processors of one unit, named devices, standing in it from the top of its opening; the rack
    // and the devices.
    std::vector<designer::CaptionedCtrl*> StockedRack(designer::Sonvard3Test1& designer, float left, const std::string& name,
                                                      const std::vector<std::string>& devices)
    {
        designer.AddRackCtrl(left, 1.0, 8);
        std::vector<designer::CaptionedCtrl*> named{dynamic_cast<designer::CaptionedCtrl*>(designer.Tiles().back().data())};
        named.front()->SetName(name);
        float top = 1.03f;
        for (const std::string& device : devices) {
            const int key = named.size() == 1 ? AddPlanned(123, "NV-K8", device) : AddPlanned(110, "NV-P12", device);
            designer::DeviceTile* tile = TileOf(key);
            EXPECT_NE(tile, nullptr) << device;
            if (!tile)
                continue;
            tile->SetPos(left + 0.03f, top);
            top += tile->Rect().Height();
            named.push_back(tile);
        }
        return named;
    }

    // Three racks of eight units in a row, 5 cm and then 10 cm apart, named as on a stage plan,
    // each with three devices; the racks and the devices.
    std::vector<designer::CaptionedCtrl*> StageRow(designer::Sonvard3Test1& designer)
    {
        const char* racks[3] = {"Stage Left Amplifier Rack A", "Stage Right Amplifier Rack B", "Monitor Amplifier Rack C"};
        const std::vector<std::string> devices[3] = {{"Amp Stage Left", "DSP Front Fill", "DSP Delay Line"},
                                                     {"Amp Stage Right", "DSP Sub Array", "DSP Centre Fill"},
                                                     {"Amp Monitors", "DSP Side Fill", "DSP Lip Fill"}};
        const float gaps[3] = {0.05f, 0.10f, 0};
        std::vector<designer::CaptionedCtrl*> named;
        float left = 1.0f;
        for (int r = 0; r < 3; ++r) {
            const std::vector<designer::CaptionedCtrl*> stocked = StockedRack(designer, left, racks[r], devices[r]);
            named.insert(named.end(), stocked.begin(), stocked.end());
            left += kRackWidth + gaps[r];
        }
        return named;
    }
};

// What the canvas shows and where: every element, and the text of every caption.
struct Drawn {
    const QWidget* widget;
    std::string what;
    QRect area;
};

std::vector<Drawn> DrawnOn(const designer::DParentCtrl& canvas)
{
    std::vector<Drawn> drawn;
    for (QObject* child : canvas.children()) {
        auto* element = dynamic_cast<designer::DCtrl*>(child);
        if (!element || element->isHidden())
            continue;
        const auto* label = dynamic_cast<const designer::BeschriftungCtrl*>(element);
        if (label && label->IsSlave())
            drawn.push_back({label, "name " + label->GetName(), (label->TextRect() & label->rect()).translated(label->pos())});
        else
            drawn.push_back({element, element->GetTypeText() + " " + element->GetName(), element->geometry()});
    }
    return drawn;
}

// Every rack and device is named whole on its line (not cut), over nothing else drawn (what a
// label paints stays within it), at least the readable height; a picture of the sheet's part
// (metres) goes to the build tree.
void ExpectNamesWholeInFreeRoom(designer::Sonvard3Test1& designer, const std::vector<designer::CaptionedCtrl*>& named,
                                const QString& picture, const QRectF& part = QRectF(0.6, 0.5, 3.8, 1.9))
{
    QApplication::processEvents();
    const std::vector<Drawn> drawn = DrawnOn(designer.Canvas());
    for (const designer::CaptionedCtrl* owner : named) {
        const designer::BeschriftungCtrl* label = owner->CaptionLabel();
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(owner->GetName());
        ASSERT_TRUE(label->isVisible()) << "no name shown";
        // The whole text on its line: as wide as it is, and the font's line no higher.
        const QRect text = label->TextRect();
        EXPECT_TRUE(text.left() >= 0 && text.right() < label->width()) << "the name is cut";
        EXPECT_LE(QFontMetrics(label->TextFont()).height(), label->height()) << "the name is cut";
        EXPECT_GE(label->Rect().Height(), rack::kReadableNameHeight * 0.999f) << "too small to read";
        const QRect shown = (text & label->rect()).translated(label->pos());
        for (const Drawn& other : drawn) {
            if (other.widget != label) {
                EXPECT_FALSE(shown.intersects(other.area)) << "over " << other.what;
            }
        }
    }
    const float scale = designer.Canvas().Zoom();
    const QRect row(QPoint(int(part.left() * scale), int(part.top() * scale)),
                    QPoint(int(part.right() * scale), int(part.bottom() * scale)));
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    EXPECT_TRUE(designer.Canvas().grab(row).save(QString(SONVARD_BINARY_DIR "/test-output/app/%1.png").arg(picture)));
}

TEST_F(DesignerStagePlanTest, NamesOfRacksSideBySideAndTheirDevicesStandWholeInFreeRoom)
{
    for (const char* choice : {"normal", "high"}) {
        SCOPED_TRACE(choice);
        window_ = open();
        ChooseScreenScale(*window_, choice);
        designer::Sonvard3Test1& designer = ShowDesigner();
        const std::vector<designer::CaptionedCtrl*> named = StageRow(designer);
        ASSERT_EQ(named.size(), 12u);
        for (const float zoom : {0.5f, 1.0f, 8.0f}) {
            SCOPED_TRACE(zoom);
            designer.SetZoom(zoom);
            ExpectNamesWholeInFreeRoom(designer, named, QString("stage-names-%1-zoom-%2").arg(choice).arg(zoom));
        }

        // The middle rack moved 30 cm down with its devices: the names of all three find room again.
        designer::CaptionedCtrl* middle = named[4];
        ASSERT_EQ(middle->GetName(), "Stage Right Amplifier Rack B");
        designer.Canvas().Select({middle, named[5], named[6], named[7]});
        designer.Canvas().MoveSelection(0, int(0.3f * designer.Canvas().Zoom()));
        designer.SelectCtrls(0);
        ExpectNamesWholeInFreeRoom(designer, named, QString("stage-names-%1-rack-moved").arg(choice));

        window_->Devices().GUI_DeviceClose(2000);
        window_->EarlyClose();
        window_.reset();
        QApplication::setFont(font_);
    }
}

// A filled rack dragged away with the mouse leaves its devices standing where they were, stacked,
// under a text and beside a picture: each of them, the rack and the picture is named whole in
// free room, over no device, no element and no other name.
TEST_F(DesignerStagePlanTest, DevicesLeftStandingWhereTheirRackWasAreNamedInFreeRoom)
{
    window_ = open();
    designer::Sonvard3Test1& designer = ShowDesigner();
    std::vector<designer::CaptionedCtrl*> named =
        StockedRack(designer, 1.0f, "Amplifier Rack", {"SIM-1300", "SIM-1301", "SIM-1302", "SIM-1303"});
    ASSERT_EQ(named.size(), 5u);
    std::vector<rack::MetreRect> stand;
    for (const designer::CaptionedCtrl* device : named)
        stand.push_back(device->Rect());
    designer.AddTextCtrl(1.0, 0.85);
    designer.Tiles().back()->SetSize(1.0f, 0.12f);
    designer.Tiles().back()->SetPos(1.0f, 0.85f);
    designer.AddBitmapCtrl(1.9, 1.05);
    named.push_back(dynamic_cast<designer::CaptionedCtrl*>(designer.Tiles().back().data()));
    named.back()->SetName("Stage Plan Logo");
    designer.SetZoom(2.0f);
    QApplication::processEvents();

    // Pressed on the rack's left rail below the devices, dragged 1.5 m to the right.
    designer::DParentCtrl& canvas = designer.Canvas();
    QWidget* top = canvas.window();
    const auto inWindow = [&](QPoint p) { return top->mapFromGlobal(canvas.mapToGlobal(p)); };
    const QPoint from = named.front()->geometry().bottomLeft() + QPoint(int(0.02f * canvas.Zoom()), -int(0.2f * canvas.Zoom()));
    const QPoint step(int(1.5f * canvas.Zoom()) / 4, 0);
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, inWindow(from));
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(top->windowHandle(), inWindow(from + i * step));
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, inWindow(from + 4 * step));
    designer.SelectCtrls(0);
    EXPECT_NEAR(named.front()->Rect().left - stand.front().left, 1.5f, 0.03f) << "the rack was not dragged";
    for (size_t i = 1; i < stand.size(); ++i)
        EXPECT_EQ(named[i]->Rect(), stand[i]) << named[i]->GetName() << " moved with the rack";

    for (const float zoom : {1.0f, 4.0f}) {
        SCOPED_TRACE(zoom);
        designer.SetZoom(zoom);
        ExpectNamesWholeInFreeRoom(designer, named, QString("devices-left-standing-zoom-%1").arg(zoom),
                                   QRectF(0.6, 0.6, 3.4, 1.4));
    }
    const designer::BeschriftungCtrl* rackName = named.front()->CaptionLabel();
    EXPECT_EQ(rackName->geometry().bottom() + 1, named.front()->geometry().top()) << "the rack's name stays above it";
}

// A layout of 360 labels in 12 rows made on a sheet 10.74 m high: the import grows the sheet to
// hold it, and "select all" and a drag move every label by the same step, none up.
TEST_F(DesignerStagePlanTest, ALayoutFromALargerSheetMovesAsAWholeWhenAllOfItIsDragged)
{
    window_ = open();
    designer::Sonvard3Test1& designer = ShowDesigner();
    std::string text = window_->SaveSystemFile();
    const size_t layout = text.find("<GUI-Objects");
    ASSERT_NE(layout, std::string::npos);
    std::string elements = "<GUI-Objects>";
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 30; ++column)
            elements += "<TextCtrl><Name>" + std::to_string(row) + "/" + std::to_string(column) +
                        "</Name><ScreenSizeV cx=\"0.3\" cy=\"0.3\"/><PosV x=\"" + std::to_string(0.05 + 0.33 * column) +
                        "\" y=\"" + std::to_string(0.1 + 0.94 * row) + "\"/></TextCtrl>";
    text = text.substr(0, layout) + elements + "</GUI-Objects>";
    const std::string path = userDir_.path().toStdString() + "/large-stage.dsy";
    std::string error;
    ASSERT_TRUE(sysfile::WriteSystemFile(path, text, {identity_.FileKey, false}, error)) << error;
    ImportSystem(path);
    ASSERT_EQ(designer.Tiles().size(), 360u);
    EXPECT_GE(designer.Canvas().SheetHeight(), 10.74) << "the sheet holds what was imported";
    EXPECT_GE(designer.Canvas().SheetWidth(), 10.0);

    designer.SetZoom(1.0f);
    designer.SelectCtrls(1);
    std::vector<rack::MetreRect> before;
    for (const auto& tile : designer.Tiles())
        before.push_back(tile->Rect());
    designer::DParentCtrl& canvas = designer.Canvas();
    QWidget* top = canvas.window();
    const auto inWindow = [&](QPoint p) { return top->mapFromGlobal(canvas.mapToGlobal(p)); };
    const QPoint from = designer.Tiles().front()->geometry().center();
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, inWindow(from));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(top->windowHandle(), inWindow(from + QPoint(10 * step, 5 * step)));
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, inWindow(from + QPoint(40, 20)));

    const float dx = designer.Tiles().front()->Rect().left - before.front().left;
    const float dy = designer.Tiles().front()->Rect().top - before.front().top;
    EXPECT_GT(dx, 0.0f) << "the drag moved nothing";
    EXPECT_GE(dy, 0.0f) << "the selection jumped up";
    for (size_t i = 0; i < before.size(); ++i) {
        const rack::MetreRect& now = designer.Tiles()[i]->Rect();
        EXPECT_NEAR(now.left - before[i].left, dx, 1e-4f) << designer.Tiles()[i]->GetName();
        EXPECT_NEAR(now.top - before[i].top, dy, 1e-4f) << designer.Tiles()[i]->GetName();
    }
    // The frame stays around the selection where the sheet's edge held it back.
    std::vector<designer::DCtrl*> all;
    for (const auto& tile : designer.Tiles())
        all.push_back(tile);
    EXPECT_EQ(canvas.SelectionFrame().GetData(), canvas.SelectionRect(all)->Inflated(1));
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    EXPECT_TRUE(canvas.grab().save(SONVARD_BINARY_DIR "/test-output/app/large-layout-dragged.png"));
}

// "Clear System" of a stage (racks with devices standing in them, a text and a bitmap) with a
// device selected: every device, tile and element goes, the names beside the racks are placed and
// the Items list filled once for all of them, and the property editor shows the sheet again.
TEST_F(DesignerStagePlanTest, ClearSystemTakesTheStageAwayAtOnce)
{
    window_ = open();
    designer::Sonvard3Test1& designer = ShowDesigner();
    const std::vector<designer::CaptionedCtrl*> named = StageRow(designer);
    ASSERT_EQ(named.size(), 12u);
    designer.AddTextCtrl(1.0, 3.0);
    designer.AddBitmapCtrl(3.0, 3.0);
    designer.Canvas().Select({named[6]});
    QApplication::processEvents();
    ASSERT_EQ(designer.Items().rowCount(), 14);
    ASSERT_EQ(window_->Devices().GetCount(), 9);

    QSignalSpy itemFillings(designer.Items().model(), &QAbstractItemModel::modelReset);
    const int nameRounds = designer.Canvas().RackNames().Rounds();
    window_->ClearSystemCB();
    EXPECT_LE(designer.Canvas().RackNames().Rounds() - nameRounds, 1) << "names placed again for each that went";
    EXPECT_LE(itemFillings.count(), 1) << "the Items list filled again for each that went";

    EXPECT_EQ(window_->Devices().GetCount(), 0);
    EXPECT_TRUE(designer.Tiles().empty());
    EXPECT_EQ(designer.Items().rowCount(), 0);
    EXPECT_GE(designer.Properties().RowOf(rack::Prop::SheetWidth), 0);
    EXPECT_EQ(designer.GetXML(), "<GUI-Objects></GUI-Objects>");
    QApplication::processEvents();
    for (QObject* child : designer.Canvas().children())
        EXPECT_EQ(dynamic_cast<designer::DCtrl*>(child), nullptr) << "an element or caption is left on the canvas";
}

} // namespace
