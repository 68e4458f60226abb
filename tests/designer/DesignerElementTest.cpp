// Designer elements on a canvas: placement with the scale, selection by press and release, moves
// by the arrow keys and by the handle frame, resizes, locking, embedded controls, and the text,
// rack and bitmap kinds.

#include "DesignerTestSupport.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/BildCtrl.h"
#include "designer/RackCtrl.h"
#include "rack/Geometry.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

namespace {

using designer::BeschriftungCtrl;
using designer::DCtrl;
using namespace designer_test;

class DesignerElementTest : public CanvasTest {
protected:
    void RecordEvents()
    {
        canvas.WhenElementEvent = [this](DCtrl*, int code, int, QPoint point) { events.push_back({code, point}); };
    }

    std::vector<std::pair<int, QPoint>> events;
};

TEST_F(DesignerElementTest, IsPlacedFromItsMetresAtTheScale)
{
    BeschriftungCtrl* label = Label(0.5f, 0.0f, 0.483f, 0.1f);
    EXPECT_EQ(label->geometry(), QRect(50, 0, 48, 10));
    rack::SetPixelsPerMetre(150.0f);
    canvas.SetZoom(150.0f);
    EXPECT_EQ(label->geometry().left(), 75);
}

TEST_F(DesignerElementTest, ArrowKeysMoveASelectedElementByFivePixels)
{
    RecordEvents();
    for (float scale : {50.0f, 100.0f, 400.0f}) {
        rack::SetPixelsPerMetre(scale);
        canvas.SetZoom(scale);
        BeschriftungCtrl* label = Label(1.0f, 1.0f, 0.5f, 0.2f);
        Press(label, {5, 5});
        Release(label, {5, 5});
        ASSERT_TRUE(label->IsSelected());
        const QPoint before = label->pos();
        const float left = label->Rect().left;
        Key(label, Qt::Key_Right);
        EXPECT_EQ(label->pos(), before + QPoint(5, 0)) << scale;
        EXPECT_NEAR(label->Rect().left - left, 5.0f / scale, 1e-6) << scale;
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(label, &other);
        EXPECT_TRUE(other.isAccepted()); // every key is consumed while selected
        delete label;
    }
    EXPECT_EQ(events.front().first, designer::ElementEvent::MoveRequested);
    EXPECT_EQ(events.front().second, QPoint(5, 0));
}

TEST_F(DesignerElementTest, ALockedElementIsSelectedButNotMoved)
{
    RecordEvents();
    BeschriftungCtrl* label = Label(1.0f, 1.0f, 0.5f, 0.2f);
    label->SetLocked(true);
    Press(label, {5, 5});
    Release(label, {5, 5});
    EXPECT_TRUE(label->IsSelected());
    Key(label, Qt::Key_Down);
    EXPECT_EQ(label->pos(), QPoint(100, 100));
    EXPECT_TRUE(events.empty());
}

TEST_F(DesignerElementTest, DraggingMovesBySnappedSteps)
{
    const struct {
        Qt::KeyboardModifiers keys;
        QPoint moved;
    } cases[] = {{Qt::NoModifier, {4, 0}}, {Qt::AltModifier, {7, 3}}};
    for (const auto& c : cases) {
        BeschriftungCtrl* label = Label(1.0f, 1.0f, 3.0f, 0.8f); // 300 x 80 pixels
        // The mouse moves over the canvas while the label moves under it.
        const QPoint at = label->pos() + QPoint(60, 30);
        Press(label, label->mapFrom(&canvas, at), c.keys);
        MoveHeld(label, label->mapFrom(&canvas, at + QPoint(3, 1)), c.keys);
        MoveHeld(label, label->mapFrom(&canvas, at + QPoint(7, 3)), c.keys);
        Release(label, label->mapFrom(&canvas, at + QPoint(7, 3)));
        EXPECT_EQ(label->pos(), QPoint(100, 100) + c.moved);
        delete label;
    }
}

// The handle frame dragged through the window system, as a user drags it, on a text and on a
// bitmap read from a layout (both resizable, at (1, 1) m and 3 x 0.8 m: pixels (100, 100) to
// (400, 180), framed from (99, 99) to (401, 181)): the centre handle grows the element on every
// side, the edges and corners resize it from where they lie (the left and top ones take its
// top-left corner with them), and a drag of its body moves it whole. Drags snap to 4 pixels.
TEST_F(DesignerElementTest, HandlesResizeFromWhereTheyLieAndTheBodyMoves)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    RecordEvents();
    const struct {
        const char* part;
        QPoint at;
        QPoint by;
        QRect placed;
    } cases[] = {
        {"centre", {250, 140}, {40, 20}, {60, 80, 380, 120}},
        {"left edge", {99, 140}, {-20, 8}, {80, 100, 320, 80}},
        {"top edge", {250, 99}, {6, -12}, {100, 88, 300, 92}},
        {"right edge", {401, 140}, {7, 0}, {100, 100, 304, 80}},
        {"top-left corner", {99, 99}, {8, 8}, {108, 108, 292, 72}},
        {"bottom-left corner", {99, 181}, {-12, 16}, {88, 100, 312, 96}},
        {"bottom-right corner", {401, 181}, {20, 12}, {100, 100, 320, 92}},
        {"body", {160, 130}, {40, 20}, {140, 120, 300, 80}},
    };
    QImage picture(300, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    rack::ElementState read;
    read.rect = {1.0f, 4.0f, 1.0f, 1.8f};
    const rack::BitmapData data{"logo", "", designer::KeptForm(picture).toStdString()};
    const std::function<DCtrl*()> kinds[] = {
        [this] { return Label(1.0f, 1.0f, 3.0f, 0.8f); },
        [&] {
            auto* bitmap = new designer::BildCtrl(read, data);
            canvas.AddElement(bitmap);
            bitmap->SetZoom(canvas.Zoom());
            return bitmap;
        },
    };
    for (const auto& make : kinds) {
        for (const auto& c : cases) {
            DCtrl* element = make();
            const std::string kind = element->GetTypeText() + " " + c.part;
            ASSERT_EQ(element->geometry(), QRect(100, 100, 300, 80)) << kind;
            Click({160, 130});
            ASSERT_TRUE(element->IsSelected()) << kind;
            events.clear();
            Drag(c.at, c.at + c.by);
            EXPECT_EQ(element->geometry(), c.placed) << kind;
            const rack::MetreRect& r = element->Rect();
            EXPECT_NEAR(r.left, c.placed.left() / 100.0f, 1e-5f) << kind;
            EXPECT_NEAR(r.top, c.placed.top() / 100.0f, 1e-5f) << kind;
            EXPECT_NEAR(r.Width(), c.placed.width() / 100.0f, 1e-5f) << kind;
            EXPECT_NEAR(r.Height(), c.placed.height() / 100.0f, 1e-5f) << kind;
            ASSERT_FALSE(events.empty()) << kind;
            const bool moved = c.placed.size() == QSize(300, 80);
            EXPECT_EQ(events.back().first, moved ? designer::ElementEvent::Moving : designer::ElementEvent::Resized)
                << kind;
            delete element;
        }
    }

    // A bitmap made from a picture keeps its size (a pixel of the picture is a millimetre): its
    // frame has only the centre handle, and a drag on it moves the bitmap.
    QImage photo(3000, 800, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    auto* dropped = new designer::BildCtrl(photo);
    canvas.AddElement(dropped);
    dropped->SetPos(1.0f, 1.0f);
    Click({160, 130});
    ASSERT_TRUE(dropped->IsSelected());
    Drag({250, 140}, {290, 160});
    EXPECT_EQ(dropped->geometry(), QRect(140, 120, 300, 80));
}

// The right handle of a text 3 m wide dragged onto its left edge and on past it, through the window
// system, at 100 and at 200 pixels per metre: the text narrows with the drag down to its least size,
// 1 cm (one pixel at 100, two at 200), and stays there; at every step the frame lies around the
// text as it is and the metres are those of its pixels, its left edge where it was.
TEST_F(DesignerElementTest, ARightHandleDraggedOntoTheLeftEdgeStopsAtTheLeastSize)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    const struct {
        float scale;
        std::vector<std::pair<int, int>> steps; // the pointer's offset, the text's width in pixels
    } zooms[] = {
        {100.0f, {{-100, 200}, {-200, 100}, {-296, 4}, {-300, 1}, {-304, 1}, {-340, 1}, {-500, 1}}},
        {200.0f, {{-200, 400}, {-400, 200}, {-592, 8}, {-600, 2}, {-608, 2}, {-700, 2}, {-900, 2}}},
    };
    for (const auto& zoom : zooms) {
        SCOPED_TRACE(zoom.scale);
        rack::SetPixelsPerMetre(zoom.scale);
        canvas.SetZoom(zoom.scale);
        BeschriftungCtrl* label = Label(1.0f, 1.0f, 3.0f, 0.8f);
        const QRect placed = label->geometry();
        Click(placed.center());
        ASSERT_TRUE(label->IsSelected());
        const QPoint grip(placed.right() + 1, placed.center().y());
        QTest::mousePress(canvas.windowHandle(), Qt::LeftButton, {}, grip);
        for (const auto& [dx, width] : zoom.steps) {
            SCOPED_TRACE(dx);
            QTest::mouseMove(canvas.windowHandle(), grip + QPoint(dx, 0));
            EXPECT_EQ(label->geometry(), QRect(placed.topLeft(), QSize(width, placed.height())));
            EXPECT_EQ(label->HandleFrame()->GetData(), label->ControlRect().Inflated(1)) << "the frame is elsewhere";
            EXPECT_EQ(label->Rect().left, 1.0f);
            EXPECT_NEAR(label->Rect().Width(), width / zoom.scale, 1e-5f);
        }
        QTest::mouseRelease(canvas.windowHandle(), Qt::LeftButton, {}, grip + QPoint(zoom.steps.back().first, 0));
        QApplication::processEvents();
        EXPECT_EQ(label->width(), zoom.steps.back().second);
        EXPECT_NEAR(label->Rect().Width(), rack::kMinElementSize, 1e-6f);
        delete label;
    }
}

// Bitmaps side by side at 200 pixels per metre, spaced so that their captions above them are
// squeezed by the next one to 6, 8 and 16 pixels: the one of 6 pixels cannot be read there and goes
// where it reads (a line at least 8 pixels high), the others stay above their bitmaps. Zoomed in to
// 400 the first reads above its bitmap again (12 pixels); back at 200 it leaves again.
TEST_F(DesignerElementTest, ACaptionTooSmallToReadAtTheZoomGoesWhereItReads)
{
    rack::SetPixelsPerMetre(200.0f);
    canvas.SetZoom(200.0f);
    const char* names[] = {"Stage Left Logo", "Stage Right Logo", "Sponsor Banner", "Exit"};
    const float squeezed[] = {0.03f, 0.04f, 0.08f}; // 6, 8 and 16 pixels at 200
    std::vector<designer::BildCtrl*> bitmaps;
    float left = 0.5f;
    for (int i = 0; i < 4; ++i) {
        auto* bitmap = new designer::BildCtrl(rack::ElementState{-1, {left, left + 0.1f, 1.0f, 1.5f}}, {});
        canvas.AddElement(bitmap);
        bitmap->SetZoom(canvas.Zoom());
        bitmap->SetName(names[i]);
        bitmaps.push_back(bitmap);
        // The next bitmap's caption keeps the room above it: this caption's line ends 2 cm before.
        if (i < 3)
            left += 0.02f + bitmap->CaptionLabel()->NameAspect() * squeezed[i] + 1e-4f;
    }
    const auto caption = [&](int i) { return bitmaps[static_cast<size_t>(i)]->CaptionLabel(); };
    const auto isAbove = [&](int i) {
        const rack::MetreRect& owner = bitmaps[static_cast<size_t>(i)]->Rect();
        return std::abs(caption(i)->Rect().bottom - owner.top) < 1e-4f && std::abs(caption(i)->Rect().left - owner.left) < 1e-4f;
    };
    const auto expectPlaces = [&](float scale, bool firstAbove) {
        SCOPED_TRACE(scale);
        rack::SetPixelsPerMetre(scale);
        canvas.SetZoom(scale);
        QApplication::processEvents();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(caption(i)->isVisible()) << names[i];
        EXPECT_EQ(isAbove(0), firstAbove);
        if (firstAbove) {
            EXPECT_NEAR(caption(0)->Rect().Height(), 0.03f, 1e-4f);
        } else {
            EXPECT_GE(caption(0)->height(), 8) << "it reads there";
            EXPECT_FALSE(rack::Overlaps(caption(0)->Rect(), bitmaps[0]->Rect()));
            EXPECT_FALSE(rack::Overlaps(caption(0)->Rect(), bitmaps[1]->Rect()));
            EXPECT_FALSE(rack::Overlaps(caption(0)->Rect(), caption(1)->Rect()));
        }
        EXPECT_TRUE(isAbove(1));
        EXPECT_NEAR(caption(1)->Rect().Height(), 0.04f, 1e-4f);
        EXPECT_TRUE(isAbove(2));
        EXPECT_NEAR(caption(2)->Rect().Height(), 0.08f, 1e-4f);
    };
    expectPlaces(200.0f, false);
    EXPECT_TRUE(canvas.grab(QRect(0, 100, 1000, 300)).save(QString::fromStdString(PictureFolder() + "/captions-200.png")));
    expectPlaces(400.0f, true);
    expectPlaces(200.0f, false);
}

// Locking stops resizes as it stops moves: the handles of a locked text, dragged, change neither its
// metres nor what is drawn.
TEST_F(DesignerElementTest, ALockedElementIsNotResizedByItsHandles)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    BeschriftungCtrl* label = Label(1.0f, 1.0f, 3.0f, 0.8f);
    label->SetLocked(true);
    Click({160, 130});
    ASSERT_TRUE(label->IsSelected());
    Drag({401, 181}, {421, 181}); // the bottom-right handle
    EXPECT_EQ(label->width(), 300);
    EXPECT_FLOAT_EQ(label->Rect().Width(), 3.0f);
    canvas.SetZoom(100.0f);
    EXPECT_EQ(label->width(), 300);
}

TEST_F(DesignerElementTest, APressOnTheSelectedElementSelectsItAlone)
{
    BeschriftungCtrl* first = Label(1.0f, 1.0f, 0.5f, 0.2f);
    BeschriftungCtrl* second = Label(2.0f, 1.0f, 0.5f, 0.2f);
    Press(first, {5, 5});
    Release(first, {5, 5});
    Press(second, {5, 5}, Qt::ShiftModifier);
    Release(second, {5, 5});
    ASSERT_EQ(canvas.Selection().size(), 2u);
    Press(second, {5, 5});
    Release(second, {5, 5});
    EXPECT_EQ(canvas.Selection(), std::vector<DCtrl*>{second});
    EXPECT_FALSE(first->IsSelected());
}

TEST_F(DesignerElementTest, EmbeddedControlsScaleWithTheZoom)
{
    BeschriftungCtrl* label = Label(1.0f, 1.0f, 1.0f, 1.0f);
    auto* embedded = new QWidget;
    label->AddChild(embedded, {0.0f, 0.5f, 0.0f, 0.1f});
    label->SetZoom(100.0f);
    EXPECT_EQ(embedded->geometry(), QRect(0, 0, 50, 10));
}

TEST_F(DesignerElementTest, TextLabelsScaleTheirTextAndKeepTheirLimits)
{
    BeschriftungCtrl* label = Label(1.0f, 1.0f, 1.0f, 1.0f);
    rack::SetPixelsPerMetre(200.0f);
    EXPECT_EQ(label->TextPixelHeight(), 30);
    rack::SetPixelsPerMetre(50.0f);
    EXPECT_EQ(label->TextPixelHeight(), 7);
    for (int size : {5, 100})
        label->SetTextSize(size);
    EXPECT_EQ(label->GetTextSize(), 15);
    label->SetTextSize(6);
    EXPECT_EQ(label->GetTextSize(), 6);
    label->SetTextSize(99);
    EXPECT_EQ(label->GetTextSize(), 99);
    label->SetName("Front of house");
    const auto copy = label->Clone();
    EXPECT_EQ(copy->GetName(), "Front of house");
    EXPECT_EQ(copy->Rect(), label->Rect());
}

// A name fitted to its line (a device's beside a rack) takes a font whose line and text fit; at a
// zoom where the line is a pixel high or none, the smallest font, and the label paints.
TEST_F(DesignerElementTest, AFittedNameTakesAFontThatFitsDownToTheSmallest)
{
    BeschriftungCtrl* label = Label(1.0f, 1.0f, 1.0f, 0.2f);
    label->MakeCaption();
    label->SetName("Amp Stage Left Outer");
    label->SetFitToBox(true);
    // At 800 pixels per metre a caption's text is 64 pixels high before it is fitted.
    rack::SetPixelsPerMetre(800.0f);
    enum Fit { ByHeight, ByWidth, Smallest };
    const std::pair<QSize, Fit> cases[] = {{{800, 40}, ByHeight}, {{800, 12}, ByHeight}, {{60, 40}, ByWidth},
                                           {{800, 1}, Smallest}, {{800, 0}, Smallest}};
    const QString text = QString::fromStdString(label->GetName());
    for (const auto& [size, fit] : cases) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        label->resize(size);
        const QFontMetrics metrics(label->TextFont());
        if (fit == Smallest) {
            EXPECT_EQ(label->TextFont().pixelSize(), 1);
        } else {
            EXPECT_LE(metrics.height(), size.height());
            EXPECT_LE(metrics.horizontalAdvance(text), size.width());
            if (fit == ByHeight)
                EXPECT_GE(metrics.height(), size.height() * 2 / 3) << "far lower than its line";
            else
                EXPECT_GE(metrics.horizontalAdvance(text), size.width() * 2 / 3) << "far narrower than its line";
        }
        label->grab();
    }
}

TEST_F(DesignerElementTest, RacksAndBitmapsCarryTheirNamesInCaptions)
{
    auto* rackCtrl = new designer::RackCtrl(4);
    rackCtrl->SetHorz(1.0f, 0.5426f);
    rackCtrl->SetVert(2.0f, 0.3378f);
    canvas.AddElement(rackCtrl);
    rackCtrl->SetName("A");
    rackCtrl->SetName("B");
    EXPECT_EQ(rackCtrl->GetName(), "B");
    EXPECT_EQ(rackCtrl->toolTip(), "B");
    bool captionFound = false;
    for (QObject* child : canvas.children())
        if (auto* caption = dynamic_cast<BeschriftungCtrl*>(child); caption && caption->IsSlave()) {
            captionFound = caption->GetName() == "B";
            EXPECT_EQ(caption->Rect().bottom, rackCtrl->Rect().top);
        }
    EXPECT_TRUE(captionFound);

    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    auto* bitmap = new designer::BildCtrl(picture);
    EXPECT_FLOAT_EQ(bitmap->Rect().Width(), 0.64f);
    EXPECT_FLOAT_EQ(bitmap->Rect().Height(), 0.48f);
    canvas.AddElement(bitmap);
    bitmap->SetName("Logo");
    EXPECT_EQ(bitmap->Clone()->GetName(), "Logo*");

    QTemporaryDir folder;
    const std::string text = (folder.path() + "/notes.txt").toStdString();
    std::ofstream(text) << "not a picture";
    bitmap->SetFilename(text);
    ASSERT_TRUE(WaitUntilTakenIn(canvas));
    EXPECT_EQ(bitmap->GetFilename(), "");
    EXPECT_EQ(bitmap->PictureSize(), picture.size());
    const std::string png = (folder.path() + "/small.png").toStdString();
    QImage(20, 10, QImage::Format_RGB32).save(QString::fromStdString(png));
    bitmap->SetFilename(png);
    ASSERT_TRUE(WaitUntilTakenIn(canvas));
    EXPECT_EQ(bitmap->GetFilename(), png);
    EXPECT_EQ(bitmap->PictureSize(), QSize(20, 10));
}

} // namespace
