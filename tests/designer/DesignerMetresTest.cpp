// The designer keeps an element's place in metres and draws it from them, whatever the pointer, the
// keys, the property editor and the zoom do, through the window system as a user works: a zoom or a
// right press during a drag, a locked element dragged by its handles, sizes typed into the property
// editor, the arrow keys against the sheet's edge, Ctrl on a corner at the sheet's edge; and a model
// of random gestures at random zooms against what they keep.

#include "DesignerTestSupport.h"
#include "base/XmlReading.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/CanvasPointer.h"
#include "designer/CaptionedCtrl.h"
#include "designer/DesignerScroller.h"
#include "designer/DeviceTile.h"
#include "designer/DropClip.h"
#include "designer/PropertiesWindow.h"
#include "designer/RackCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "rack/ElementXml.h"
#include "rack/Geometry.h"
#include "rack/PropertiesC.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QCursor>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QRubberBand>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using designer::BeschriftungCtrl;
using designer::DCtrl;
using designer::Sonvard3Test1;
using rack::MetreRect;

QRect Drawn(const MetreRect& r, float scale)
{
    const rack::PixelRect p = rack::PlaceRect(r, scale);
    return QRect(p.left, p.top, p.Width(), p.Height());
}

void ExpectMetres(const MetreRect& r, const MetreRect& expected)
{
    EXPECT_NEAR(r.left, expected.left, 1e-5f);
    EXPECT_NEAR(r.right, expected.right, 1e-5f);
    EXPECT_NEAR(r.top, expected.top, 1e-5f);
    EXPECT_NEAR(r.bottom, expected.bottom, 1e-5f);
}

// A designer of 1280 x 1000 pixels with its panes, its sheet of 10 x 10 m not scrolled: a point of
// the sheet stays where it is in the window through every zoom.
class DesignerMetresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = designer_test::ShownDesigner({1280, 1000});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->Canvas().RunMenu = [this](QMenu&) { ++menus; };
        window->RunMenu = [this](QMenu&) { ++menus; };
    }
    void TearDown() override
    {
        window.reset();
        rack::SetPixelsPerMetre(100.0f);
    }

    // A text of width x height metres at (left, top), named, made where the Add menu makes one.
    BeschriftungCtrl* Text(float left, float top, float width, float height)
    {
        window->AddTextCtrl(0.0, 0.0);
        auto* text = dynamic_cast<BeschriftungCtrl*>(window->Tiles().back().data());
        text->SetSize(width, height);
        text->SetPos(left, top);
        return text;
    }
    void Zoom(float scale)
    {
        window->SetZoom(scale / 100.0f);
        ASSERT_FLOAT_EQ(rack::PixelsPerMetre(), scale);
    }
    // The only text on a sheet at the scale, selected by a click on it (15, 8 pixels into it).
    BeschriftungCtrl* SelectedText(float scale, float left, float top, float width, float height)
    {
        window->PurgeCtrls();
        Zoom(scale);
        BeschriftungCtrl* text = Text(left, top, width, height);
        Click(text->geometry().topLeft() + QPoint(15, 8));
        EXPECT_TRUE(text->IsSelected());
        return text;
    }
    bool NotScrolled() const
    {
        return window->Scroller().horizontalScrollBar()->value() == 0 &&
               window->Scroller().verticalScrollBar()->value() == 0;
    }

    // The mouse and keys through the window system; points on the sheet in its pixels.
    QWindow* Handle() const { return window->windowHandle(); }
    QPoint InWindow(QPoint onSheet) const { return window->Canvas().mapTo(window.get(), onSheet); }
    void Press(QPoint at, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(Handle(), button, keys, InWindow(at));
    }
    void MoveTo(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseEvent(QTest::MouseMove, Handle(), Qt::NoButton, keys, InWindow(at));
    }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(Handle(), button, {}, InWindow(at));
        QApplication::processEvents();
    }
    void Click(QPoint at)
    {
        QTest::mouseClick(Handle(), Qt::LeftButton, {}, InWindow(at));
        QApplication::processEvents();
    }
    void Key(int key, Qt::KeyboardModifiers keys = {}) { QTest::keyClick(Handle(), Qt::Key(key), keys); }
    // A wheel notch over the toolbar, which does not scroll the sheet: the designer zooms on a turn
    // over any of its windows.
    void Wheel(int delta)
    {
        const QPointF local(window->Tools().mapTo(window.get(), window->Tools().rect().center()));
        QWheelEvent wheel(local, window->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::LeftButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Handle(), &wheel);
    }
    QDoubleSpinBox* RealRow(int id) const { return designer_test::RealRow(window->Properties(), id); }
    void Type(int id, const char* text) { designer_test::TypeIntoRow(window->Properties(), id, text); }
    // The elements of the layout, saved and opened in another designer.
    std::vector<MetreRect> OpenedElsewhere(double* sheetWidth = nullptr, double* sheetHeight = nullptr) const
    {
        pugi::xml_document xml;
        EXPECT_TRUE(base::LoadXml(xml, window->GetXML()));
        Sonvard3Test1 again(nullptr);
        EXPECT_TRUE(again.ParseXML(xml.child("GUI-Objects")).skipped.empty());
        if (sheetWidth)
            *sheetWidth = again.Canvas().SheetWidth();
        if (sheetHeight)
            *sheetHeight = again.Canvas().SheetHeight();
        std::vector<MetreRect> places;
        for (const auto& tile : again.Tiles())
            places.push_back(tile->Rect());
        return places;
    }

    std::unique_ptr<Sonvard3Test1> window;
    int menus = 0;
};

// A text of 1 x 0.4 m at (1, 1) m at 100 pixels per metre (pixels (100, 100) to (200, 140)) dragged
// by its body or by its right edge's handle 40 pixels right and down, when the designer's window is
// hidden with the button held: shown again, the text is where the press found it, and the moves and
// the release that follow change nothing.
TEST_F(DesignerMetresTest, ADragWhoseWindowIsHiddenIsCancelled)
{
    const MetreRect start{1.0f, 2.0f, 1.0f, 1.4f};
    const struct {
        const char* what;
        QPoint press;
        bool selectFirst;
    } rows[] = {
        {"its body", {125, 112}, false},
        {"its right edge's handle", {200, 120}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        window->PurgeCtrls();
        Zoom(100.0f);
        BeschriftungCtrl* text = Text(1.0f, 1.0f, 1.0f, 0.4f);
        if (row.selectFirst)
            Click({125, 112});
        Press(row.press);
        MoveTo(row.press + QPoint(20, 20));
        MoveTo(row.press + QPoint(40, 40));
        QApplication::processEvents();
        ASSERT_NE(text->Rect(), start) << "the drag changed nothing";
        window->hide();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_EQ(text->Rect(), start);
        MoveTo(row.press + QPoint(80, 60));
        Release(row.press + QPoint(80, 60));
        EXPECT_EQ(text->Rect(), start);
        EXPECT_EQ(text->geometry(), QRect(100, 100, 100, 40));
        EXPECT_FALSE(window->Canvas().Pointer().IsDragging());
    }
}

// A text of 1 x 0.4 m at (0.25, 0.25) dragged by its right handle or its body, zoomed during the
// drag by a hot key or a wheel notch, and dragged on: each step takes the pointer at the zoom of the
// moment, so the edge or the text lies where the pointer is and a moved text keeps its size.
// Worked by hand, pixels p at scale s are the metres p / s, and each way from the press is snapped
// toward zero to 4 pixels at the zoom of the moment (the press point converted to it first):
// - 87, right handle at pixel 109 (1.252874 m); to 159: 48 pixels, 1.25 + 0.551724 m; at 200 the
//   press is pixel 251 (250.57), the pointer at 209 is -42, -40 pixels, so 1.25 - 0.2 = 1.05 m.
// - 87, body at (40, 30) (0.45977, 0.34483 m); to (240, 30): +200 pixels; at 200 the press is
//   (92, 69), the pointer at (290, 50) is (198, -19), (196, -16) pixels: 0.98 and -0.08 m.
// - 100, right handle at 125 (1.25 m); to 175: +0.48 m; a wheel notch up is 150, the press pixel
//   188 (187.5 to the even), the pointer at 225 is 37, 36 pixels: 1.25 + 0.24 m.
// - 100, body at (40, 35) (0.4, 0.35 m) to 0 and past the sheet's left edge: the text stops on it,
//   left 0, and stays there at 150, where the press is pixel 52 (52.5 to the even), so the pointer
//   at 35 is -17, -16 pixels: 0.25 - 0.106667 m.
// - 200, right handle at 250 (1.25 m); to 300: +0.24 m; Ctrl+F3 makes 100, the press pixel 125,
//   the pointer at 350 is 225, 224 pixels: 1.25 + 2.24 m.
// - 200, body at (80, 70) (0.4, 0.35 m); to (180, 110): +(0.5, 0.2) m; at 100 the press is (40, 35),
//   the pointer at (280, 60) is (240, 25), (240, 24) pixels: +(2.4, 0.24) m.
// - 400, right handle at 500 (1.25 m); to 550: +0.12 m; a notch down is 266.4, the press pixel 333,
//   the pointer at 600 is 267, 264 pixels: 1.25 + 0.990991 m.
// - 400, body at (160, 140) (0.4, 0.35 m); to (360, 140): +0.5 m; at 266.4 the press is (107, 93),
//   the pointer at (460, 240) is (353, 147), (352, 144) pixels: +(1.321321, 0.540541) m.
TEST_F(DesignerMetresTest, AZoomDuringADragKeepsWhatTheDragMeans)
{
    enum Way { HotKeyF3, HotKeyF4, WheelUp, WheelDown };
    const struct {
        const char* what;
        float scale;
        QPoint press, first;
        Way zoom;
        QPoint second;
        MetreRect expected;
    } rows[] = {
        {"87, right handle, Ctrl+F4", 87.0f, {109, 39}, {159, 39}, HotKeyF4, {209, 39}, {0.25f, 1.05f, 0.25f, 0.65f}},
        {"87, body, Ctrl+F4", 87.0f, {40, 30}, {240, 30}, HotKeyF4, {290, 50}, {1.23f, 2.23f, 0.17f, 0.57f}},
        {"100, right handle, wheel up", 100.0f, {125, 45}, {175, 45}, WheelUp, {225, 45}, {0.25f, 1.49f, 0.25f, 0.65f}},
        {"100, body past the left edge, wheel up", 100.0f, {40, 35}, {0, 35}, WheelUp, {-100, 35},
         {0.0f, 1.0f, 0.143333f, 0.543333f}},
        {"200, right handle, Ctrl+F3", 200.0f, {250, 90}, {300, 90}, HotKeyF3, {350, 90}, {0.25f, 3.49f, 0.25f, 0.65f}},
        {"200, body, Ctrl+F3", 200.0f, {80, 70}, {180, 110}, HotKeyF3, {280, 60}, {2.65f, 3.65f, 0.49f, 0.89f}},
        {"400, right handle, wheel down", 400.0f, {500, 180}, {550, 180}, WheelDown, {600, 180},
         {0.25f, 2.240991f, 0.25f, 0.65f}},
        {"400, body, wheel down", 400.0f, {160, 140}, {360, 140}, WheelDown, {460, 240},
         {1.571321f, 2.571321f, 0.790541f, 1.190541f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BeschriftungCtrl* text = SelectedText(row.scale, 0.25f, 0.25f, 1.0f, 0.4f);
        ASSERT_TRUE(NotScrolled());
        Press(row.press);
        MoveTo(row.first);
        switch (row.zoom) {
        case HotKeyF3:
        case HotKeyF4:
            Key(row.zoom == HotKeyF3 ? Qt::Key_F3 : Qt::Key_F4, Qt::ControlModifier);
            break;
        case WheelUp:
        case WheelDown:
            Wheel(row.zoom == WheelUp ? 120 : -120);
            break;
        }
        ASSERT_NE(rack::PixelsPerMetre(), row.scale) << "no zoom";
        ASSERT_TRUE(NotScrolled());
        MoveTo(row.second);
        Release(row.second);
        ExpectMetres(text->Rect(), row.expected);
        EXPECT_EQ(text->geometry(), Drawn(text->Rect(), rack::PixelsPerMetre())) << "drawn elsewhere than its metres";
        EXPECT_EQ(text->HandleFrame()->GetData(), text->ControlRect().Inflated(1)) << "the frame is elsewhere";
        if (std::string(row.what).find("body") != std::string::npos) {
            EXPECT_FLOAT_EQ(text->Rect().Width(), 1.0f);
            EXPECT_FLOAT_EQ(text->Rect().Height(), 0.4f);
        }
    }
    // A text at (0.25, 0.2) dragged past the left edge is drawn whole where Left reads 0: at 150
    // pixels per metre from pixel 0, 150 pixels wide, from pixel 30 to 90 high (the pointer at the
    // pixel of the press's 0.3 m, 45).
    window->PurgeCtrls();
    Zoom(100.0f);
    BeschriftungCtrl* text = Text(0.25f, 0.2f, 1.0f, 0.4f);
    Click({40, 30});
    Press({40, 30});
    MoveTo({0, 30});
    Wheel(120);
    MoveTo({-100, 45});
    Release({-100, 45});
    EXPECT_EQ(text->geometry(), QRect(0, 30, 150, 60));
    ASSERT_NE(RealRow(rack::Prop::Left), nullptr);
    EXPECT_EQ(RealRow(rack::Prop::Left)->value(), 0.0);
    EXPECT_EQ(RealRow(rack::Prop::Width)->value(), 1.0);
    const std::vector<MetreRect> opened = OpenedElsewhere();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], text->Rect());
    EXPECT_NE(window->GetXML().find("<ScreenSizeV cx=\"1\" "), std::string::npos) << window->GetXML();
}

// A rubber band drawn from the bare sheet at 0.1 m / 0.1 m keeps that corner on its metres when the
// zoom changes with the button held: dragged on to 3 m / 2.2 m at the new zoom, it takes both texts
// it encloses from 0.1 m, one at (0.3, 0.3) m of 0.5 x 0.2 m and one at (1.5, 1.2) m of 1 x 0.4 m.
// At a zoom known by hand the band is drawn from the corner's pixel at once, the nearest: 0.1 m at
// 100 pixels a metre is pixel 10, at 150 pixel 15, at 199.8 pixel 20 (19.98); pressed at 87 pixels
// a metre, the corner is pixel 8, 0.091954 m, at 200 pixel 18 (18.39).
TEST_F(DesignerMetresTest, AZoomDuringARubberBandKeepsWhereTheBandStarted)
{
    enum Way { HotKey, WheelUp, WheelDown };
    const struct {
        const char* what;
        float scale;
        Way zoom;
        int key;
        std::optional<int> corner; // the band's corner at the new zoom, pixels
    } rows[] = {
        {"800 to the fit by Ctrl+F1", 800.0f, HotKey, Qt::Key_F1, std::nullopt},
        {"400 to 100 by Ctrl+F3", 400.0f, HotKey, Qt::Key_F3, 10},
        {"87 to 200 by Ctrl+F4", 87.0f, HotKey, Qt::Key_F4, 18},
        {"100 to 150 by the wheel", 100.0f, WheelUp, 0, 15},
        {"300 to 199.8 by the wheel", 300.0f, WheelDown, 0, 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        window->PurgeCtrls();
        Zoom(row.scale);
        BeschriftungCtrl* small = Text(0.3f, 0.3f, 0.5f, 0.2f);
        BeschriftungCtrl* large = Text(1.5f, 1.2f, 1.0f, 0.4f);
        window->Canvas().Select({});
        ASSERT_TRUE(NotScrolled());
        const QPoint corner(static_cast<int>(0.1f * row.scale), static_cast<int>(0.1f * row.scale));
        Press(corner);
        MoveTo(corner + QPoint(40, 30));
        if (row.zoom == HotKey)
            Key(row.key, Qt::ControlModifier);
        else
            Wheel(row.zoom == WheelUp ? 120 : -120);
        const float scale = rack::PixelsPerMetre();
        ASSERT_NE(scale, row.scale) << "no zoom";
        ASSERT_TRUE(NotScrolled());
        const auto* band = window->Canvas().findChild<QRubberBand*>();
        ASSERT_NE(band, nullptr);
        if (row.corner) {
            EXPECT_EQ(band->geometry().topLeft(), QPoint(*row.corner, *row.corner)) << "the band starts elsewhere";
        }
        const QPoint end(static_cast<int>(3.0f * scale), static_cast<int>(2.2f * scale));
        MoveTo(end);
        Release(end);
        std::vector<DCtrl*> selection = window->Canvas().Selection();
        std::sort(selection.begin(), selection.end());
        std::vector<DCtrl*> both{small, large};
        std::sort(both.begin(), both.end());
        EXPECT_EQ(selection, both) << "at " << scale << " pixels a metre";
        EXPECT_FALSE(band->isVisible());
    }
}

// A locked text keeps its metres and is drawn from them when its handles or its body are dragged, at
// every zoom: 1 x 0.4 m at (0.25, 0.25) is drawn from pixel 0.25 s to 1.25 s.
TEST_F(DesignerMetresTest, ALockedElementIsNeitherResizedNorDrawnResized)
{
    const struct {
        float scale;
        QRect drawn; // by hand
    } zooms[] = {{87.0f, {22, 22, 87, 35}}, {100.0f, {25, 25, 100, 40}}, {200.0f, {50, 50, 200, 80}},
                 {400.0f, {100, 100, 400, 160}}};
    for (const auto& zoom : zooms) {
        SCOPED_TRACE(zoom.scale);
        BeschriftungCtrl* text = SelectedText(zoom.scale, 0.25f, 0.25f, 1.0f, 0.4f);
        text->SetLocked(true);
        EXPECT_EQ(text->geometry(), zoom.drawn);
        const QRect drawn = text->geometry();
        const QRect frame = drawn.adjusted(-1, -1, 1, 1);
        for (const QPoint& grip : {QPoint(frame.right(), frame.center().y()), frame.bottomRight(),
                                   drawn.topLeft() + QPoint(15, 8)}) {
            Press(grip);
            MoveTo(grip + QPoint(100, 50));
            MoveTo(grip + QPoint(200, 100));
            EXPECT_EQ(text->geometry(), drawn) << "drawn resized during the drag";
            Release(grip + QPoint(200, 100));
            EXPECT_EQ(text->Rect(), (MetreRect{0.25f, 1.25f, 0.25f, 0.65f}));
            EXPECT_EQ(text->geometry(), drawn);
        }
        ASSERT_NE(RealRow(rack::Prop::Width), nullptr);
        EXPECT_EQ(RealRow(rack::Prop::Width)->value(), 1.0);
        window->SetZoom(1.0f);
        EXPECT_EQ(text->geometry(), QRect(25, 25, 100, 40));
    }
}

// The property editor keeps every element on the sheet: the place rows of a text 3 x 0.8 m at
// (1, 1) on a sheet of 10 m take no width past 9 m and no height past 9.2 m (9.5 is refused, and the
// row says why); the sheet's rows take no size smaller than the elements reach
// (racks and a text to 4.6 m: 2 is not taken, 5 is). Saved and opened again, the layout lies where
// it was, on a sheet of the same size. The text is drawn on the sheet at every zoom: 9 x 9 m from
// pixel s to 10 s.
TEST_F(DesignerMetresTest, ThePropertyEditorKeepsEveryElementOnTheSheet)
{
    for (const float scale : {87.0f, 100.0f, 200.0f, 400.0f}) {
        SCOPED_TRACE(scale);
        BeschriftungCtrl* text = SelectedText(scale, 1.0f, 1.0f, 3.0f, 0.8f);
        const MetreRect start = text->Rect();
        Type(rack::Prop::Width, "9.5");
        Type(rack::Prop::Height, "9.5");
        EXPECT_EQ(text->Rect(), start) << "9.5 m reaches past the sheet";
        Type(rack::Prop::Width, "9");
        Type(rack::Prop::Height, "9");
        EXPECT_EQ(text->Rect(), (MetreRect{1.0f, 10.0f, 1.0f, 10.0f}));
        const int s = static_cast<int>(scale);
        EXPECT_EQ(text->geometry(), QRect(s, s, 9 * s, 9 * s));
        EXPECT_EQ(window->Canvas().size(), QSize(10 * s, 10 * s));
        ASSERT_NE(RealRow(rack::Prop::Width), nullptr);
        EXPECT_EQ(RealRow(rack::Prop::Width)->maximum(), 9.0);
        EXPECT_EQ(RealRow(rack::Prop::Left)->maximum(), 1.0) << "a text 9 m wide leaves 1 m to move right";
        EXPECT_EQ(RealRow(rack::Prop::Width)->toolTip(), "0.0100 to 9.0000 m: the element stays on the sheet.");
        double width = 0, height = 0;
        const std::vector<MetreRect> opened = OpenedElsewhere(&width, &height);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], text->Rect());
        EXPECT_EQ(width, 10.0);
        EXPECT_EQ(height, 10.0);
    }

    window->PurgeCtrls();
    Zoom(100.0f);
    window->AddRackCtrl(0.5, 0.5, 8);
    window->AddRackCtrl(1.5, 1.0, 20);
    Text(2.6f, 3.8f, 1.2f, 0.8f); // to 3.8 x 4.6 m
    Click({600, 100});
    ASSERT_TRUE(window->Canvas().Selection().empty());
    ASSERT_NE(RealRow(rack::Prop::SheetWidth), nullptr);
    EXPECT_EQ(RealRow(rack::Prop::SheetWidth)->minimum(), 3.8);
    EXPECT_EQ(RealRow(rack::Prop::SheetHeight)->minimum(), 4.6);
    EXPECT_EQ(RealRow(rack::Prop::SheetHeight)->toolTip(), "At least 4.6000 m: the elements on the sheet reach that far.");
    Type(rack::Prop::SheetWidth, "2");
    Type(rack::Prop::SheetHeight, "2");
    EXPECT_EQ(window->Canvas().SheetWidth(), 10.0);
    EXPECT_EQ(window->Canvas().SheetHeight(), 10.0);
    Type(rack::Prop::SheetWidth, "4");
    Type(rack::Prop::SheetHeight, "5");
    EXPECT_EQ(window->Canvas().SheetWidth(), 4.0);
    EXPECT_EQ(window->Canvas().SheetHeight(), 5.0);
    std::vector<MetreRect> before;
    for (const auto& tile : window->Tiles()) {
        before.push_back(tile->Rect());
        EXPECT_LE(tile->Rect().right, 4.0f);
        EXPECT_LE(tile->Rect().bottom, 5.0f);
    }
    double width = 0, height = 0;
    EXPECT_EQ(OpenedElsewhere(&width, &height), before);
    EXPECT_EQ(width, 10.0) << "opened onto a sheet of 10 m, which holds them";
    EXPECT_EQ(height, 10.0);
}

// A number typed into a row of the property editor is taken as typed or refused, never turned into
// another: a text of 1.5 x 0.4 m at (1, 1) on a sheet of 10 m, at several zooms. Width and Height
// take 0.01 to 9 m (the text stays on the sheet), Left 0 to 8.5 m, Frame Size 0 to 10: what lies
// outside, or is no number, leaves the text as it was and the editor says what it takes; what lies
// within is the text's new size to every digit typed; a field visited without typing changes nothing.
TEST_F(DesignerMetresTest, ATypedValueIsTakenAsTypedOrRefusedWithTheRowsRange)
{
    using rack::Prop::FrameSize;
    using rack::Prop::Height;
    using rack::Prop::Left;
    using rack::Prop::Width;
    const struct {
        int row;
        const char* typed;
        std::optional<MetreRect> taken; // none: refused
        const char* note;               // when refused
    } rows[] = {
        {Width, "-5", std::nullopt, "Width takes a number from 0.0100 to 9.0000 m: \"-5\" was not taken."},
        {Width, "1000", std::nullopt, "Width takes a number from 0.0100 to 9.0000 m: \"1000\" was not taken."},
        {Width, "1e9", std::nullopt, "Width takes a number from 0.0100 to 9.0000 m: \"1e9\" was not taken."},
        {Width, "9.5", std::nullopt, "Width takes a number from 0.0100 to 9.0000 m: \"9.5\" was not taken."},
        {Width, "1e", std::nullopt, "Width takes a number from 0.0100 to 9.0000 m: \"1e\" was not taken."},
        {Height, "1000", std::nullopt, "Height takes a number from 0.0100 to 9.0000 m: \"1000\" was not taken."},
        {Left, "1000", std::nullopt, "Left takes a number from 0.0000 to 8.5000 m: \"1000\" was not taken."},
        {Left, "-0.5", std::nullopt, "Left takes a number from 0.0000 to 8.5000 m: \"-0.5\" was not taken."},
        {FrameSize, "15", std::nullopt, "Frame Size takes a whole number from 0 to 10: \"15\" was not taken."},
        {Width, "2.25", MetreRect{1.0f, 3.25f, 1.0f, 1.4f}, ""},
        {Width, "1,75", MetreRect{1.0f, 2.75f, 1.0f, 1.4f}, ""},
        {Height, "0.6", MetreRect{1.0f, 2.5f, 1.0f, 1.6f}, ""},
        {Left, "8.5", MetreRect{8.5f, 10.0f, 1.0f, 1.4f}, ""},
        {Width, "1.23456", MetreRect{1.0f, 1.0f + 1.23456f, 1.0f, 1.4f}, ""},
    };
    for (const float scale : {87.0f, 100.0f, 400.0f}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << scale << ": " << row.typed << " into row " << row.row);
            BeschriftungCtrl* text = SelectedText(scale, 1.0f, 1.0f, 1.5f, 0.4f);
            const MetreRect start = text->Rect();
            const int frameSize = text->GetFrameSize();
            Type(row.row, row.typed);
            const QLabel& note = window->Properties().Note();
            if (row.taken) {
                ExpectMetres(text->Rect(), *row.taken);
                EXPECT_FALSE(note.isVisible());
            } else {
                EXPECT_EQ(text->Rect(), start);
                EXPECT_EQ(text->GetFrameSize(), frameSize);
                EXPECT_TRUE(note.isVisible());
                EXPECT_EQ(note.text().toStdString(), row.note);
                ASSERT_NE(RealRow(Width), nullptr);
                EXPECT_EQ(RealRow(Width)->value(), 1.5) << "the field shows again what it showed";
            }
            EXPECT_EQ(text->geometry(), Drawn(text->Rect(), scale));
        }
    }
    // A width typed to more digits than the field shows is kept to every digit while the fields are
    // only visited: a click into Width and then into Height, typing nothing.
    BeschriftungCtrl* text = SelectedText(100.0f, 1.0f, 1.0f, 1.5f, 0.4f);
    Type(Width, "1.23456");
    const MetreRect typed = text->Rect();
    EXPECT_NEAR(typed.Width(), 1.23456f, 1e-6f);
    for (const int visited : {Width, Height, Left}) {
        QDoubleSpinBox* field = RealRow(visited);
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(Handle(), Qt::LeftButton, {}, field->mapTo(window.get(), QPoint(field->width() / 3, 8)));
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
    }
    EXPECT_EQ(text->Rect(), typed) << "a visit applied what the field shows, not what was typed";
}

// The pixels of the frame's size text in what the window shows (not drawn afresh): the text box is
// drawn in the frame's colour from (8, 8) of the sheet.
int SizeTextPixels(const Sonvard3Test1& window)
{
    const designer::DParentCtrl& canvas = window.Canvas();
    const QPoint corner = canvas.mapTo(&window, QPoint(8, 8));
    const QImage shown =
        window.screen()->grabWindow(window.winId(), corner.x(), corner.y(), 120, 20).toImage();
    const QColor box = designer::DRectCtrl::StyleDefault().frame;
    int pixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            pixels += shown.pixelColor(x, y) == box;
    return pixels;
}

// A right press during a drag puts back what the drag had changed, exactly, and opens the menu of
// what lies under the pointer, over which the hand lets both buttons go before Escape closes it;
// the size text the frame showed during the drag goes with it, and the pointer moved on over the
// sheet changes nothing. At every zoom, by a handle and by the body; a drag to its end shows its
// size text until its release.
TEST_F(DesignerMetresTest, ARightPressDuringADragPutsBackWhatItChanged)
{
    window->Canvas().RunMenu = [](QMenu& menu) { menu.exec(QCursor::pos()); };
    for (float scale : {87.0f, 100.0f, 200.0f, 400.0f}) {
        for (const bool body : {false, true}) {
            SCOPED_TRACE(testing::Message() << scale << (body ? " body" : " right handle"));
            // Below the corner where the size text is drawn.
            BeschriftungCtrl* text = SelectedText(scale, 0.25f, 0.5f, 1.0f, 0.4f);
            const MetreRect start = text->Rect();
            const QRect drawn = text->geometry();
            const QPoint grip = body ? drawn.topLeft() + QPoint(15, 8) : QPoint(drawn.right() + 1, drawn.center().y());
            Press(grip);
            MoveTo(grip + QPoint(60, 40));
            MoveTo(grip + QPoint(120, 80));
            ASSERT_NE(text->Rect(), start) << "the drag did nothing";
            EXPECT_TRUE(QTest::qWaitFor([this] { return SizeTextPixels(*window) > 0; }, 2000))
                << "no size text during the drag";

            bool closed = false;
            QTimer closer;
            closer.setInterval(5);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu || !menu->isVisible() || !menu->windowHandle())
                    return;
                closer.stop();
                const QPoint over = menu->rect().center();
                QTest::mouseRelease(menu->windowHandle(), Qt::RightButton, {}, over);
                QTest::mouseRelease(menu->windowHandle(), Qt::LeftButton, {}, over);
                QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
                closed = true;
            });
            closer.start();
            Press(grip + QPoint(120, 80), {}, Qt::RightButton);
            EXPECT_EQ(text->Rect(), start);
            EXPECT_EQ(text->geometry(), drawn);
            ASSERT_TRUE(QTest::qWaitFor([&] { return closed && !QApplication::activePopupWidget(); }, 3000))
                << "no menu";
            EXPECT_TRUE(QTest::qWaitFor([this] { return SizeTextPixels(*window) == 0; }, 2000))
                << "the size text stays drawn after the drag was cancelled";
            MoveTo(grip + QPoint(160, 100));
            MoveTo(grip + QPoint(200, 100));
            EXPECT_EQ(text->Rect(), start) << "the pointer moved it after the drag was cancelled";

            // A drag to its end: the size text goes with the release.
            Press(grip);
            MoveTo(grip + QPoint(40, 0));
            EXPECT_TRUE(QTest::qWaitFor([this] { return SizeTextPixels(*window) > 0; }, 2000))
                << "no size text during the drag";
            Release(grip + QPoint(40, 0));
            EXPECT_NE(text->Rect(), start);
            EXPECT_TRUE(QTest::qWaitFor([this] { return SizeTextPixels(*window) == 0; }, 2000))
                << "the size text stays drawn after the release";
        }
    }
}

// The elements on the sheet, topmost first.
std::vector<DCtrl*> Elements(const designer::DParentCtrl& canvas)
{
    std::vector<DCtrl*> elements;
    for (QWidget* widget : canvas.StackTopFirst())
        if (auto* element = dynamic_cast<DCtrl*>(widget))
            elements.push_back(element);
    return elements;
}

// The hand over the next menu that opens, inside the menu's loop: once the menu shows it notes what
// it sees, goes over an entry and lets the buttons go that it held when the menu opened (left from
// a drag, right from the press that opened it); what the releases changed is noted by a look; then
// a fresh click chooses the entry, or Escape closes the menu.
class HandOverMenu {
public:
    struct Hand {
        std::function<QAction*(const QMenu&)> entry; // where the hand goes
        Qt::MouseButtons held;                       // the buttons it lets go there
        bool clickAfresh = false;
        std::function<void()> seen;          // the menu is open, before the releases
        std::function<std::string()> look;   // after the releases: what they changed
    };
    explicit HandOverMenu(Hand hand) : hand_(std::move(hand))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start();
    }
    bool done = false;
    bool openAfterReleases = false;
    std::string afterReleases; // what the look saw changed after the releases
    std::string failure;

    // The enabled entry of the text in a menu.
    static std::function<QAction*(const QMenu&)> Entry(const QString& text)
    {
        return [text](const QMenu& menu) -> QAction* {
            for (QAction* action : menu.actions())
                if (action->text() == text && action->isEnabled())
                    return action;
            return nullptr;
        };
    }

private:
    void step()
    {
        const QPointer<QMenu> menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (done || !menu || !menu->isVisible() || !menu->windowHandle())
            return;
        timer_.stop();
        done = true;
        QAction* entry = hand_.entry(*menu);
        if (!entry) {
            failure = "no entry to go over";
            menu->close();
            return;
        }
        if (hand_.seen)
            hand_.seen();
        QWindow* window = menu->windowHandle();
        const QPoint at = menu->actionGeometry(entry).center();
        QTest::mouseMove(window, at);
        for (const Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton})
            if (hand_.held.testFlag(button))
                QTest::mouseRelease(window, button, {}, at);
        QApplication::processEvents();
        openAfterReleases = menu && menu->isVisible();
        afterReleases = hand_.look();
        if (!menu || !menu->isVisible())
            return;
        if (hand_.clickAfresh)
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        else
            QTest::keyClick(window, Qt::Key_Escape);
    }

    Hand hand_;
    QTimer timer_;
};

// A right press during a drag of a text opens its menu under the pointer, and the hand, still
// moving, lets the buttons go over an entry: "remove", "Move first" or "select none". The release
// of the drag's button ends the drag and nothing else: the text is there, where it was, in its place
// among the others and selected, and the menu stays open; a click that begins after it opened
// chooses from it ("remove" then removes the text). At every zoom, by the body and by a handle.
TEST_F(DesignerMetresTest, TheReleaseOfADragChoosesNothingInAMenuOpenedDuringIt)
{
    window->Canvas().RunMenu = [](QMenu& menu) { menu.exec(QCursor::pos()); };
    const struct {
        const char* entry;
        bool body;
        bool clickAfresh;
    } rows[] = {{"remove", true, true}, {"Move first", false, false}, {"select none", true, false}};
    for (float scale : {87.0f, 100.0f, 200.0f, 400.0f}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << scale << " " << row.entry << (row.body ? " by the body" : " by a handle"));
            BeschriftungCtrl* target = SelectedText(scale, 0.25f, 0.5f, 1.0f, 0.4f);
            const QPointer<DCtrl> text = target;
            Text(0.5f, 0.7f, 1.0f, 0.4f); // over the text, unselected
            Click(target->geometry().topLeft() + QPoint(15, 8));
            ASSERT_TRUE(target->IsSelected());
            const MetreRect start = target->Rect();
            const std::vector<DCtrl*> stack = Elements(window->Canvas());
            const QRect drawn = target->geometry();
            const QPoint grip = row.body ? drawn.topLeft() + QPoint(15, 8) : QPoint(drawn.right() + 1, drawn.center().y());
            Press(grip);
            MoveTo(grip + QPoint(60, 40));
            ASSERT_NE(target->Rect(), start) << "the drag did nothing";
            const auto look = [&]() -> std::string {
                if (!text)
                    return "the text was removed";
                if (text->Rect() != start)
                    return "the text moved";
                if (Elements(window->Canvas()) != stack)
                    return "the text changed its place among the others";
                if (window->Canvas().Selection() != std::vector<DCtrl*>{text.data()})
                    return "the selection changed";
                return {};
            };
            HandOverMenu hand({HandOverMenu::Entry(row.entry), Qt::LeftButton | Qt::RightButton, row.clickAfresh, {},
                               look});
            Press(grip + QPoint(60, 40), {}, Qt::RightButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return hand.done && !QApplication::activePopupWidget(); }, 3000))
                << "no menu";
            EXPECT_EQ(hand.failure, "");
            EXPECT_EQ(hand.afterReleases, "") << "chosen by a release that began before the menu opened";
            EXPECT_TRUE(hand.openAfterReleases) << "the menu went with the releases";
            if (row.clickAfresh) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return text.isNull(); }, 2000)) << "a fresh click chose nothing";
                // The hand goes on over the sheet where the text was, and clicks there.
                MoveTo(grip + QPoint(30, 20));
                MoveTo(grip);
                Click(grip);
                EXPECT_TRUE(window->Canvas().Selection().empty());
                continue;
            }
            MoveTo(grip + QPoint(100, 60));
            EXPECT_EQ(look(), "") << "after the menu closed";
        }
    }
}

// Ctrl or Alt held at the press decide what the press began, over a device tile too: on a corner
// handle of a text's frame that lies over an amplifier's tile they keep the text's proportions (Ctrl)
// or its way unsnapped (Alt), and the tile is not carried off; on the tile's body they carry the tile
// off by drag and drop, and it stays where it is; held only once the tile moves, they leave the move
// a move. The tile selected, its frame lies over all its body at low zooms (it is 8 pixels high at
// 87 pixels a metre): a press there is on its body still. A text of 1 x 0.54 m at (0.25, 0.5) m has
// its bottom-right corner at (1.25, 1.04) m, over
// a tile of two units at (1, 1) m (0.4826 x 0.0889 m). Worked by hand at s pixels a metre: Ctrl and
// 80 pixels right make the text 80 / s m wider and 0.54 times that higher; Alt and (43, 21) pixels
// move the corner by 43 / s and 21 / s m; the tile pressed plainly and moved (60, 30) pixels with
// Ctrl held moves (60, 28) / s m, the way snapped to 4 pixels.
TEST_F(DesignerMetresTest, CtrlOrAltOverADeviceTileKeepTheGestureThePressBegan)
{
    const struct {
        float scale;
        MetreRect ctrl, alt; // the text after the drag by its corner
        MetreRect moved;     // the tile after the plain press
    } zooms[] = {
        {87.0f, {0.25f, 2.169540f, 0.5f, 1.536552f}, {0.25f, 1.744253f, 0.5f, 1.281379f},
         {1.689655f, 2.172255f, 1.321839f, 1.410739f}},
        {100.0f, {0.25f, 2.05f, 0.5f, 1.472f}, {0.25f, 1.68f, 0.5f, 1.25f}, {1.6f, 2.0826f, 1.28f, 1.3689f}},
        {200.0f, {0.25f, 1.65f, 0.5f, 1.256f}, {0.25f, 1.465f, 0.5f, 1.145f}, {1.3f, 1.7826f, 1.14f, 1.2289f}},
        {400.0f, {0.25f, 1.45f, 0.5f, 1.148f}, {0.25f, 1.3575f, 0.5f, 1.0925f}, {1.15f, 1.6326f, 1.07f, 1.1589f}},
    };
    enum Part { CtrlCorner, AltCorner, CtrlBody, AltBodySelected, MovedThenCtrl };
    for (const auto& zoom : zooms) {
        for (const Part part : {CtrlCorner, AltCorner, CtrlBody, AltBodySelected, MovedThenCtrl}) {
            SCOPED_TRACE(testing::Message() << zoom.scale << " part " << part);
            BeschriftungCtrl* text = SelectedText(zoom.scale, 0.25f, 0.5f, 1.0f, 0.54f);
            DCtrl* tile = window->AddAmpCtrl(1.0, 1.0, QImage(), 2);
            const MetreRect tileStart = tile->Rect();
            const MetreRect textStart = text->Rect();
            QApplication::processEvents();
            int drags = 0;
            window->Canvas().RunDrag = [&drags](QDrag& drag) {
                drags += drag.mimeData()->hasFormat(designer::kAmpInternalFormat);
                return Qt::IgnoreAction;
            };
            if (part == CtrlCorner || part == AltCorner) {
                Click(text->geometry().topLeft() + QPoint(15, 8));
                ASSERT_TRUE(text->IsSelected());
                const QPoint corner = text->geometry().adjusted(-1, -1, 1, 1).bottomRight();
                ASSERT_EQ(window->Canvas().childAt(corner), tile) << "the corner is not over the tile";
                const Qt::KeyboardModifiers keys = part == CtrlCorner ? Qt::ControlModifier : Qt::AltModifier;
                const QPoint way = part == CtrlCorner ? QPoint(80, 0) : QPoint(43, 21);
                Press(corner, keys);
                MoveTo(corner + way / 2, keys);
                MoveTo(corner + way, keys);
                QApplication::processEvents();
                Release(corner + way);
                ExpectMetres(text->Rect(), part == CtrlCorner ? zoom.ctrl : zoom.alt);
                EXPECT_EQ(tile->Rect(), tileStart);
            } else {
                // Right of the text's corner, clear of its frame.
                const QPoint body = tile->geometry().center() + QPoint(tile->width() / 4, 0);
                window->Canvas().Select({});
                if (part == AltBodySelected) {
                    Click(body);
                    ASSERT_TRUE(tile->IsSelected());
                }
                const Qt::KeyboardModifiers keys[] = {{}, {}, Qt::ControlModifier, Qt::AltModifier, {}};
                Press(body, keys[part]);
                MoveTo(body + QPoint(30, 15), Qt::ControlModifier);
                MoveTo(body + QPoint(60, 30), Qt::ControlModifier);
                QApplication::processEvents();
                Release(body + QPoint(60, 30));
                if (part != MovedThenCtrl) {
                    EXPECT_EQ(tile->Rect(), tileStart) << "carried off, not moved";
                } else {
                    ExpectMetres(tile->Rect(), zoom.moved);
                }
                EXPECT_EQ(text->Rect(), textStart);
            }
            EXPECT_EQ(drags, part == CtrlBody || part == AltBodySelected ? 1 : 0) << "drags and drops of the tile";
            EXPECT_EQ(tile->geometry(), Drawn(tile->Rect(), zoom.scale));
        }
    }
}

// The arrow keys move a text of 3 x 0.8 m from (0.25, 0.25) or (1, 1) against the sheet's right and
// bottom edges: it stops on them in metres, keeps its size and is drawn from its metres at every
// zoom: from 7 m to 10 m wide and from 9.2 m to 10 m high, at 87 pixels a metre pixels 609 to 870
// (261) and 800 (800.4) to 870.
TEST_F(DesignerMetresTest, TheArrowKeysStopOnTheSheetsEdgeAndTheElementIsDrawnAtItsMetres)
{
    const struct {
        float scale;
        QRect drawn; // by hand
    } zooms[] = {{87.0f, {609, 800, 261, 70}}, {100.0f, {700, 920, 300, 80}}, {200.0f, {1400, 1840, 600, 160}},
                 {400.0f, {2800, 3680, 1200, 320}}};
    for (const auto& zoom : zooms) {
        for (const float start : {0.25f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << zoom.scale << " from " << start);
            BeschriftungCtrl* text = SelectedText(zoom.scale, start, start, 3.0f, 0.8f);
            for (const int key : {Qt::Key_Right, Qt::Key_Down}) {
                QRect before;
                for (int press = 0; press < 2000 && before != text->geometry(); ++press) {
                    before = text->geometry();
                    Key(key);
                }
            }
            EXPECT_EQ(text->Rect().right, 10.0f);
            EXPECT_EQ(text->Rect().bottom, 10.0f);
            EXPECT_NEAR(text->Rect().Width(), 3.0f, 1e-5f);
            EXPECT_NEAR(text->Rect().Height(), 0.8f, 1e-5f);
            EXPECT_EQ(text->geometry(), zoom.drawn);
            EXPECT_EQ(text->HandleFrame()->GetData(), text->ControlRect().Inflated(1)) << "the frame is elsewhere";
        }
    }
}

// A picture dropped at a pixel lands on that pixel at every zoom (its left and top edges are the
// metres of the pixel, drawn on the pixel again).
TEST_F(DesignerMetresTest, ADroppedPictureLandsOnThePixelItWasDroppedOn)
{
    QMimeData image;
    image.setImageData(QImage(40, 20, QImage::Format_RGB32));
    const QPoint drops[] = {{117, 77}, {301, 199}, {457, 311}};
    for (float scale : {87.0f, 100.0f, 200.0f, 400.0f}) {
        SCOPED_TRACE(scale);
        window->PurgeCtrls();
        Zoom(scale);
        for (const QPoint& at : drops) {
            designer::DropClip clip(&image, true);
            window->DragAndDrop(at, clip);
        }
        ASSERT_TRUE(designer_test::WaitUntilTakenIn(window->Canvas()));
        ASSERT_EQ(window->Tiles().size(), std::size(drops));
        std::vector<QPoint> landed;
        for (const auto& tile : window->Tiles())
            landed.push_back(tile->geometry().topLeft());
        std::sort(landed.begin(), landed.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
        EXPECT_EQ(landed, std::vector<QPoint>(std::begin(drops), std::end(drops)));
    }
}

// Ctrl on a corner handle of a text of 3 x 0.8 m whose right edge lies on the sheet's: dragged out,
// nothing may grow that way and the proportions stay, so it stays as it is; the bottom-left corner
// dragged 60 pixels left grows it by 60 / s m and its height by 0.8 / 3 of that (at 87: to
// 6.310345 m and 1.983908 m; at 100: 6.4 and 1.96; at 200: 6.7 and 1.88; at 400: 6.85 and 1.84).
TEST_F(DesignerMetresTest, CtrlOnACornerAtTheSheetsEdgeKeepsTheProportions)
{
    const struct {
        float scale;
        float left, bottom; // by hand
    } zooms[] = {{87.0f, 6.310345f, 1.983908f}, {100.0f, 6.4f, 1.96f}, {200.0f, 6.7f, 1.88f}, {400.0f, 6.85f, 1.84f}};
    for (const auto& zoom : zooms) {
        SCOPED_TRACE(zoom.scale);
        window->PurgeCtrls();
        Zoom(zoom.scale);
        BeschriftungCtrl* text = Text(7.0f, 1.0f, 3.0f, 0.8f);
        window->Scroller().ensureVisible(text->geometry().right(), text->geometry().bottom(), 100, 100);
        QApplication::processEvents();
        Click(text->geometry().bottomRight() - QPoint(40, 20));
        ASSERT_TRUE(text->IsSelected());
        const QRect frame = text->geometry().adjusted(-1, -1, 1, 1);
        // The handle reaches past the sheet: it is pressed on the sheet's last pixels.
        const QPoint corner = frame.bottomRight() - QPoint(2, 0);
        Press(corner, Qt::ControlModifier);
        MoveTo(corner + QPoint(20, 30), Qt::ControlModifier);
        MoveTo(corner + QPoint(40, 60), Qt::ControlModifier);
        Release(corner + QPoint(40, 60));
        EXPECT_EQ(text->Rect(), (MetreRect{7.0f, 10.0f, 1.0f, 1.8f}));
        window->Scroller().ensureVisible(text->geometry().left(), text->geometry().bottom(), 100, 100);
        QApplication::processEvents();
        const QPoint bottomLeft = text->geometry().adjusted(-1, -1, 1, 1).bottomLeft();
        Press(bottomLeft, Qt::ControlModifier);
        MoveTo(bottomLeft + QPoint(-60, 0), Qt::ControlModifier);
        Release(bottomLeft + QPoint(-60, 0));
        ExpectMetres(text->Rect(), {zoom.left, 10.0f, 1.0f, zoom.bottom});
        EXPECT_NEAR(text->Rect().Width() / text->Rect().Height(), 3.75f, 1e-4f);
        EXPECT_EQ(text->geometry(), Drawn(text->Rect(), zoom.scale));
        window->Scroller().ensureVisible(text->geometry().right(), text->geometry().bottom(), 100, 100);
        QApplication::processEvents();
        const std::string picture = "/corner-at-the-edge-" + std::to_string(static_cast<int>(zoom.scale)) + ".png";
        EXPECT_TRUE(window->grab().save(QString::fromStdString(designer_test::PictureFolder() + picture)));
    }
}

// Three racks 5 cm apart at zoom 1, the middle one of two units between racks of eight: its name
// of 32 characters has too little room above its rack to read (4 pixels), and goes below the racks
// beside it, where it has its full height: from the rack's left edge (1.0926 m) 2 cm under their
// bottom (2.5156 m), 10 pixels high at 100 pixels per metre (from 254, 253.56), covering nothing.
TEST_F(DesignerMetresTest, ASqueezedRackNameGoesWhereItReads)
{
    for (const float scale : {87.0f, 100.0f}) {
        SCOPED_TRACE(scale);
        window->PurgeCtrls();
        Zoom(scale);
        std::vector<designer::RackCtrl*> racks;
        for (int i = 0; i < 3; ++i) {
            window->AddRackCtrl(0.5 + i * (rack::kRackWidth + 0.06 + 0.05), 2.0, i == 1 ? 2 : 8);
            racks.push_back(dynamic_cast<designer::RackCtrl*>(window->Tiles().back().data()));
            racks.back()->SetName(i == 1 ? "Monitor Rack Stage Left Wing Two" : "FOH");
        }
        ASSERT_EQ(racks[1]->GetName().size(), 32u);
        QApplication::processEvents();
        const BeschriftungCtrl* name = racks[1]->CaptionLabel();
        ASSERT_TRUE(name->isVisible());
        EXPECT_NEAR(name->Rect().left, 1.0926f, 1e-4f);
        EXPECT_NEAR(name->Rect().top, 2.5356f, 1e-4f);
        EXPECT_NEAR(name->Rect().Height(), 0.1f, 1e-4f);
        EXPECT_GE(name->height(), 8) << "too small to read";
        for (const designer::RackCtrl* other : racks) {
            EXPECT_FALSE(rack::Overlaps(name->DrawnArea(), other->Rect())) << other->GetName();
            if (other != racks[1]) {
                EXPECT_FALSE(rack::Overlaps(name->DrawnArea(), other->CaptionLabel()->DrawnArea())) << other->GetName();
            }
        }
    }
    EXPECT_TRUE(window->grab().save(QString::fromStdString(designer_test::PictureFolder() + "/squeezed-rack-name.png")));
}

// Three racks of eight units 4 cm apart, named as users name them ("Front of House Processing Rack
// A" to "C"): each name reads at its full height of 10 cm, the middle one too, whose room above its
// rack the next rack's name keeps short, at 100 pixels a metre and at the zoom that fits the sheet;
// each starts at its rack's left edge. With an amplifier of two units standing at the top of each
// rack, the amplifiers' names read too (3 cm high at least). No name covers a rack, a device or
// another name.
TEST_F(DesignerMetresTest, SqueezedRackNamesOfUsersReadAtEveryZoom)
{
    const char* names[] = {"Front of House Processing Rack A", "Front of House Processing Rack B",
                           "Front of House Processing Rack C"};
    for (const bool stocked : {false, true}) {
        for (const bool fit : {false, true}) {
            SCOPED_TRACE(testing::Message() << (fit ? "the fit zoom" : "100 pixels a metre")
                                            << (stocked ? ", an amplifier in each rack" : ""));
            window->PurgeCtrls();
            if (fit)
                Key(Qt::Key_F1, Qt::ControlModifier);
            else
                Zoom(100.0f);
            std::vector<designer::CaptionedCtrl*> racks;
            std::vector<designer::CaptionedCtrl*> devices;
            for (int i = 0; i < 3; ++i) {
                const double left = 0.5 + i * (rack::kRackWidth + 0.06 + 0.04);
                window->AddRackCtrl(left, 2.0, 8);
                racks.push_back(dynamic_cast<designer::CaptionedCtrl*>(window->Tiles().back().data()));
                racks.back()->SetName(names[i]);
                if (stocked) {
                    devices.push_back(window->AddAmpCtrl(left + 0.03, 2.03, QImage(), 2));
                    devices.back()->SetName(std::string("Processing Amp ") + char('A' + i));
                }
            }
            QApplication::processEvents();
            const float scale = rack::PixelsPerMetre();
            std::vector<designer::CaptionedCtrl*> all = racks;
            all.insert(all.end(), devices.begin(), devices.end());
            for (const designer::CaptionedCtrl* owner : all) {
                SCOPED_TRACE(owner->GetName());
                const BeschriftungCtrl* name = owner->CaptionLabel();
                ASSERT_TRUE(name->isVisible());
                if (std::find(racks.begin(), racks.end(), owner) != racks.end()) {
                    EXPECT_NEAR(name->Rect().Height(), 0.1f, 1e-4f) << "squeezed";
                    EXPECT_GE(name->height(), static_cast<int>(0.1f * scale)) << "too small to read";
                    EXPECT_NEAR(name->Rect().left, owner->Rect().left, 1e-5f);
                } else {
                    EXPECT_GE(name->Rect().Height(), rack::kReadableNameHeight * 0.999f) << "too small to read";
                }
                for (const designer::CaptionedCtrl* other : all) {
                    EXPECT_FALSE(rack::Overlaps(name->DrawnArea(), other->Rect())) << other->GetName();
                    if (other != owner) {
                        EXPECT_FALSE(rack::Overlaps(name->DrawnArea(), other->CaptionLabel()->DrawnArea()))
                            << other->GetName();
                    }
                }
            }
            // The racks and their names, from (0.3, 1.4) m to (2.5, 2.7) m.
            const QRect around(QPoint(static_cast<int>(0.3f * scale), static_cast<int>(1.4f * scale)),
                               QPoint(static_cast<int>(2.5f * scale), static_cast<int>(2.7f * scale)));
            const std::string picture = std::string("/squeezed-rack-names-") + (stocked ? "stocked-" : "") +
                                        (fit ? "fit.png" : "100.png");
            EXPECT_TRUE(window->Canvas().grab(around).scaled(around.size() * 3).save(
                QString::fromStdString(designer_test::PictureFolder() + picture)));
        }
    }
}

// A model of a user's hand: random presses on handles, bodies and the bare sheet, rubber bands,
// moves with random keys, zooms by hot key and wheel at any moment, right presses with or without a
// drag or a band under way and the menus they open, locks and releases, on texts at random places,
// through the window system (fixed seeds). After every step: each element lies on the sheet in
// metres and is drawn where its metres are at the zoom of the moment, with its frame around it; a
// locked element's metres do not change; a right press during a drag has put back every element
// that is not locked where it was at the press, exactly; the hand letting the buttons it held go
// over the menu that opened, over any entry, removes, moves, resizes, reorders and selects nothing
// (a release that began no gesture of its own); and a rubber band pressed on the bare sheet takes,
// at its release, the texts that lie within it from the press's metres to the pointer at the zoom
// of the moment (what lies within 2 pixels of its edge either way).
TEST_F(DesignerMetresTest, RandomGesturesKeepEveryElementOnTheSheetAndDrawnAtItsMetres)
{
    window->Canvas().RunMenu = [](QMenu& menu) { menu.exec(QCursor::pos()); };
    window->RunMenu = [](QMenu& menu) { menu.exec(QCursor::pos()); };
    const int zoomKeys[] = {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5};
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const auto uniform = [&random](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        window->PurgeCtrls();
        Zoom(100.0f);
        std::vector<QPointer<BeschriftungCtrl>> texts;
        for (int i = 0; i < 4; ++i)
            texts.emplace_back(Text(uniform(0.1f, 2.0f), uniform(0.1f, 2.0f), uniform(0.3f, 1.2f), uniform(0.2f, 0.6f)));
        std::vector<std::optional<MetreRect>> lockedAt(texts.size());
        std::vector<MetreRect> atPress;
        bool held = false;
        std::optional<QPointF> bandFrom; // the band's corner at the press, metres
        QPoint pointer(500, 500);
        const auto viewRect = [this] {
            const QWidget* view = window->Scroller().viewport();
            return QRect(window->Canvas().mapFrom(view, QPoint(0, 0)), view->size()).adjusted(2, 2, -2, -2);
        };
        const auto somewhere = [&](const QRect& within) {
            const QRect r = within.intersected(viewRect());
            if (r.isEmpty())
                return viewRect().center();
            return QPoint(r.left() + pick(std::max(1, r.width())), r.top() + pick(std::max(1, r.height())));
        };
        // A point of the bare sheet: 8 pixels clear of every text and of the frame of several; most
        // often up and left of a text, where a band that takes it starts.
        const auto bareSheet = [&]() -> std::optional<QPoint> {
            std::vector<QRect> taken;
            for (const auto& text : texts)
                taken.push_back(text->geometry());
            if (const auto frame = window->Canvas().SelectionFrame().GetData();
                frame && window->Canvas().SelectionFrame().isVisible())
                taken.push_back(QRect(QPoint(frame->left, frame->top), QPoint(frame->right, frame->bottom)));
            for (int attempt = 0; attempt < 20; ++attempt) {
                const QPoint before = texts[size_t(pick(4))]->geometry().topLeft() - QPoint(9 + pick(60), 9 + pick(60));
                const QPoint at = pick(4) == 0 ? somewhere(window->Canvas().rect()) : somewhere(QRect(before, QSize(1, 1)));
                if (std::none_of(taken.begin(), taken.end(),
                                 [at](const QRect& r) { return r.adjusted(-8, -8, 8, 8).contains(at); }))
                    return at;
            }
            return std::nullopt;
        };
        // What the hand sees of the texts while a menu is open: it is to stay so.
        struct Seen {
            std::vector<MetreRect> rects;
            std::vector<DCtrl*> stack;
            std::vector<DCtrl*> selection;
        };
        const auto see = [&] {
            Seen seen{{}, Elements(window->Canvas()), window->Canvas().Selection()};
            for (const auto& text : texts)
                seen.rects.push_back(text ? text->Rect() : MetreRect{});
            return seen;
        };
        for (int step = 0; step < 150; ++step) {
            const int action = pick(12);
            std::string what;
            if (action <= 1) {
                what = "zoom";
                if (pick(2))
                    Key(zoomKeys[pick(3)], Qt::ControlModifier);
                else
                    Wheel(pick(2) ? 120 : -120);
            } else if (action <= 3 && !held) {
                what = "press";
                BeschriftungCtrl* target = texts[static_cast<size_t>(pick(4))];
                const QRect frame = target->geometry().adjusted(-1, -1, 1, 1);
                const QPoint parts[] = {frame.topLeft(),    frame.topRight(), frame.bottomLeft(), frame.bottomRight(),
                                        frame.center(),     {frame.left(), frame.center().y()},
                                        {frame.right(), frame.center().y()}, {frame.center().x(), frame.bottom()}};
                pointer = pick(3) == 0 ? somewhere(window->Canvas().rect())
                          : pick(2)    ? somewhere(QRect(parts[pick(8)], QSize(1, 1)))
                                       : somewhere(target->geometry());
                atPress.clear();
                for (const auto& text : texts)
                    atPress.push_back(text->Rect());
                Press(pointer, pick(4) == 0 ? Qt::ControlModifier : Qt::KeyboardModifiers());
                held = true;
            } else if (action == 4 && !held) {
                what = "band press";
                const std::optional<QPoint> bare = bareSheet();
                if (bare) {
                    pointer = *bare;
                    const float scale = rack::PixelsPerMetre();
                    bandFrom = QPointF(pointer.x() / double(scale), pointer.y() / double(scale));
                    Press(pointer);
                    held = true;
                }
            } else if (action <= 7) {
                what = "move";
                // A band is often drawn past the bottom-right of a text.
                if (bandFrom && pick(2))
                    pointer = texts[size_t(pick(4))]->geometry().bottomRight() + QPoint(pick(60), pick(60));
                else
                    pointer += QPoint(pick(161) - 80, pick(161) - 80);
                pointer = QPoint(std::clamp(pointer.x(), -50, 1500), std::clamp(pointer.y(), -50, 1200));
                const Qt::KeyboardModifiers keys[] = {{}, Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier};
                MoveTo(pointer, keys[pick(4)]);
            } else if (action == 8) {
                what = held ? (bandFrom ? "right press during a band" : "right press during a drag") : "right press";
                const bool dragging = held && !bandFrom;
                // Without a button held the press goes to what lies under the pointer: the sheet's.
                if (!held && !viewRect().contains(pointer)) {
                    pointer = somewhere(window->Canvas().rect());
                    MoveTo(pointer);
                }
                Seen seen;
                HandOverMenu hand({[&](const QMenu& menu) -> QAction* {
                                       std::vector<QAction*> entries;
                                       for (QAction* a : menu.actions())
                                           if (!a->isSeparator() && a->isVisible())
                                               entries.push_back(a);
                                       return entries.empty() ? nullptr : entries[size_t(pick(int(entries.size())))];
                                   },
                                   held ? Qt::LeftButton | Qt::RightButton : Qt::RightButton, false,
                                   [&] { seen = see(); },
                                   [&]() -> std::string {
                                       const Seen now = see();
                                       for (size_t i = 0; i < texts.size(); ++i)
                                           if (!texts[i])
                                               return "text " + std::to_string(i) + " was removed";
                                       if (now.rects != seen.rects)
                                           return "a text moved or changed its size";
                                       if (now.stack != seen.stack)
                                           return "a text changed its place among the others";
                                       if (now.selection != seen.selection)
                                           return "the selection changed";
                                       return {};
                                   }});
                Press(pointer, {}, Qt::RightButton);
                ASSERT_TRUE(QTest::qWaitFor([&] { return hand.done && !QApplication::activePopupWidget(); }, 3000))
                    << "step " << step << ": no menu";
                ASSERT_EQ(hand.failure, "") << "step " << step;
                ASSERT_EQ(hand.afterReleases, "") << "step " << step << ": by a release that began no gesture of its own";
                if (dragging) {
                    // A text locked meanwhile (its device may lock it) stays where it was locked.
                    for (size_t i = 0; i < texts.size(); ++i)
                        ASSERT_EQ(texts[i]->Rect(), lockedAt[i].value_or(atPress[i]))
                            << "step " << step << ": not put back, text " << i;
                }
                held = false;
                bandFrom.reset();
            } else if (action == 9 && held) {
                what = "release";
                Release(pointer);
                held = false;
                if (bandFrom) {
                    // The band from the corner's pixel at this zoom to the pointer, both taken in.
                    const double scale = rack::PixelsPerMetre();
                    const QPointF corner = *bandFrom * scale;
                    const double left = std::min(corner.x(), double(pointer.x()));
                    const double right = std::max(corner.x(), double(pointer.x()));
                    const double top = std::min(corner.y(), double(pointer.y()));
                    const double bottom = std::max(corner.y(), double(pointer.y()));
                    const std::vector<DCtrl*> selection = window->Canvas().Selection();
                    for (size_t i = 0; i < texts.size(); ++i) {
                        const QRect drawn = texts[i]->geometry();
                        const bool selected =
                            std::find(selection.begin(), selection.end(), texts[i].data()) != selection.end();
                        const bool within = drawn.left() >= left + 2 && drawn.left() + drawn.width() <= right - 2 &&
                                            drawn.top() >= top + 2 && drawn.top() + drawn.height() <= bottom - 2;
                        const bool beyond = drawn.left() < left - 2 || drawn.left() + drawn.width() > right + 2 ||
                                            drawn.top() < top - 2 || drawn.top() + drawn.height() > bottom + 2;
                        if (within) {
                            ASSERT_TRUE(selected) << "step " << step << ": the band left out text " << i;
                        }
                        if (beyond) {
                            ASSERT_FALSE(selected) << "step " << step << ": the band took text " << i;
                        }
                    }
                    bandFrom.reset();
                }
            } else {
                what = "lock";
                const size_t i = static_cast<size_t>(pick(4));
                texts[i]->SetLocked(!texts[i]->IsLocked());
                lockedAt[i] = texts[i]->IsLocked() ? std::optional(texts[i]->Rect()) : std::nullopt;
            }
            QApplication::processEvents();
            const float scale = rack::PixelsPerMetre();
            for (size_t i = 0; i < texts.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "step " << step << " (" << what << ") text " << i << " at " << scale);
                ASSERT_FALSE(texts[i].isNull()) << "removed";
                const BeschriftungCtrl* text = texts[i];
                const MetreRect& r = text->Rect();
                ASSERT_GE(r.left, 0.0f);
                ASSERT_GE(r.top, 0.0f);
                ASSERT_LE(r.right, 10.0f);
                ASSERT_LE(r.bottom, 10.0f);
                ASSERT_EQ(text->geometry(), Drawn(r, scale));
                if (text->IsSelected()) {
                    ASSERT_EQ(text->HandleFrame()->GetData(), text->ControlRect().Inflated(1));
                }
                if (lockedAt[i]) {
                    ASSERT_EQ(r, *lockedAt[i]) << "a locked text changed";
                }
            }
        }
        if (held)
            Release(pointer);
    }
}

} // namespace
