// The designer window: zoom from the toolbar, the hot keys and the wheel; the Add, context and
// Windows menus; the Items list; copy and paste; arranging; the document written and read back;
// the dock layout file; and a picture of a designed sheet.

#include "DesignerTestSupport.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/BildCtrl.h"
#include "designer/DesignerScroller.h"
#include "designer/DesignerCommands.h"
#include "designer/DropClip.h"
#include "designer/DeviceSettingsEditor.h"
#include "designer/PictureWorkers.h"
#include "designer/PropertiesWindow.h"
#include "designer/RackCtrl.h"
#include "designer/SlotCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "base/XmlReading.h"
#include "pictures/MegabytesText.h"
#include "pictures/PictureBounds.h"
#include "rack/ElementXml.h"
#include "rack/Geometry.h"
#include "rack/LayoutBudget.h"

#include <QBuffer>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace {

using designer::BeschriftungCtrl;
using designer::DCtrl;
using designer::Sonvard3Test1;
using namespace designer_test;

QAction* FindAction(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = FindAction(*action->menu(), text))
                return inner;
    }
    return nullptr;
}

// A picture of noise: its PNG takes about 3 bytes a pixel, whatever its format as a file.
QImage Noise(int width, int height, unsigned seed = 7)
{
    QImage noise(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = random() | 0xFF000000u;
    }
    return noise;
}

class DesignerWindowTest : public ::testing::Test {
protected:
    void SetUp() override { window = designer_test::ShownDesigner(); }
    void TearDown() override
    {
        window.reset();
        rack::SetPixelsPerMetre(100.0f);
    }

    BeschriftungCtrl* Label(float left, float top, const char* name = "label")
    {
        window->AddTextCtrl(left, top);
        auto* label = dynamic_cast<BeschriftungCtrl*>(window->Tiles().back().data());
        label->SetName(name);
        window->RefreshItemList();
        return label;
    }

    // The mouse through the window system on the sheet (points in its pixels), the sheet scrolled
    // so that the press lands in view; the moves and the release follow wherever they go.
    QPoint InWindow(QPoint onSheet) const { return window->Canvas().mapTo(window.get(), onSheet); }
    void ShowOnSheet(QPoint at)
    {
        window->Scroller().ensureVisible(at.x(), at.y(), 60, 60);
        QApplication::processEvents();
    }
    void ClickSheet(QPoint at)
    {
        ShowOnSheet(at);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, InWindow(at));
        QApplication::processEvents();
    }
    void DragOnSheet(QPoint from, const std::vector<QPoint>& through)
    {
        ShowOnSheet(from);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, InWindow(from));
        for (const QPoint& at : through)
            QTest::mouseMove(window->windowHandle(), InWindow(at));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, InWindow(through.back()));
        QApplication::processEvents();
    }
    // A toolbar button pressed.
    void ClickTool(const QString& tip)
    {
        for (QAction* action : window->Tools().actions())
            if (action->text() == tip) {
                QWidget* button = window->Tools().widgetForAction(action);
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  button->mapTo(window.get(), button->rect().center()));
                QApplication::processEvents();
            }
    }
    QDoubleSpinBox* RealRow(int id) const { return designer_test::RealRow(window->Properties(), id); }

    std::unique_ptr<Sonvard3Test1> window;
};

TEST_F(DesignerWindowTest, ZoomsInSixStepsButNeverBelowTheWholeSheet)
{
    const float minimum = window->MinimumZoom();
    ASSERT_LT(minimum, 1.0f); // a view of about 8 x 6 metres at 100 pixels per metre
    const char* tips[] = {"Tiny", "Small", "Normal", "Large", "VeryLarge", "Extreme"};
    const float factors[] = {0.5f, 0.75f, 1.0f, 2.0f, 4.0f, 8.0f};
    for (size_t i = 0; i < 6; ++i) {
        for (QAction* action : window->Tools().actions())
            if (action->text() == tips[i])
                action->trigger();
        EXPECT_FLOAT_EQ(rack::PixelsPerMetre(), 100.0f * std::max(minimum, factors[i])) << tips[i];
        EXPECT_EQ(window->Canvas().width(), static_cast<int>(10.0 * rack::PixelsPerMetre()));
    }
    // A view larger than the sheet: "Normal" shows the whole sheet at the fitting scale.
    window->SetSheetSize(4.0, 3.0);
    window->Scroller().resize(1300, 1300);
    window->SetZoom(1.0f);
    EXPECT_GT(rack::PixelsPerMetre(), 100.0f);
    EXPECT_FLOAT_EQ(rack::PixelsPerMetre(), 100.0f * window->MinimumZoom());
}

// The sheet typed up to 100 x 100 m and back down to 10 x 10 m, a row at a time, as a user does, in
// a window whose view holds the sheet at more than 50 pixels a metre: "Tiny" (Ctrl+F1) then shows
// the whole sheet of 10 x 10 m at the scale that fits it, with no scroll bar, the sheet filling the
// view across or down (to the pixel the scale truncates), each time it is tried.
TEST_F(DesignerWindowTest, TinyFitsTheSheetAfterItWasLargerAndSmallerAgain)
{
    window->resize(1280, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        window->Canvas().Select({});
        for (const char* size : {"100", "10"}) {
            TypeIntoRow(window->Properties(), rack::Prop::SheetWidth, size);
            QApplication::processEvents();
            TypeIntoRow(window->Properties(), rack::Prop::SheetHeight, size);
            QApplication::processEvents();
        }
        ASSERT_EQ(window->Canvas().SheetWidth(), 10.0);
        ASSERT_EQ(window->Canvas().SheetHeight(), 10.0);
        QTest::keyClick(window->windowHandle(), Qt::Key_F1, Qt::ControlModifier);
        QApplication::processEvents();
        const QSize view = window->Scroller().viewport()->size();
        const QSize sheet = window->Canvas().size();
        EXPECT_GT(rack::PixelsPerMetre(), 50.0f) << "the view holds the sheet at more than 50 pixels a metre";
        EXPECT_LT(rack::PixelsPerMetre(), 100.0f) << "the view is smaller than the sheet at 100 pixels a metre";
        EXPECT_FALSE(window->Scroller().horizontalScrollBar()->isVisible());
        EXPECT_FALSE(window->Scroller().verticalScrollBar()->isVisible());
        EXPECT_LE(sheet.width(), view.width());
        EXPECT_LE(sheet.height(), view.height());
        EXPECT_GE(std::max(sheet.width() - view.width(), sheet.height() - view.height()), -1)
            << "a larger scale shows the whole sheet too: " << rack::PixelsPerMetre() << " pixels a metre";
        window->SetZoom(1.0f);
    }
}

TEST_F(DesignerWindowTest, HotKeysAndTheWheelZoomFromAnyWindow)
{
    QWidget other;
    other.resize(200, 200);
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    QTest::keyClick(&other, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(rack::PixelsPerMetre(), 200.0f);
    QTest::keyClick(&other, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(rack::PixelsPerMetre(), 100.0f);

    bool seen = false;
    struct Seen : QWidget {
        bool* seen;
        void wheelEvent(QWheelEvent* e) override
        {
            *seen = true;
            e->accept();
        }
    } target;
    target.seen = &seen;
    target.resize(50, 50);
    target.show();
    const auto turn = [&target](int delta) {
        QWheelEvent wheel(QPointF(10, 10), target.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target.windowHandle(), &wheel);
    };
    turn(120);
    EXPECT_FLOAT_EQ(rack::PixelsPerMetre(), 150.0f);
    EXPECT_TRUE(seen); // the window under the mouse still gets the wheel
    for (int i = 0; i < 10; ++i)
        turn(120);
    EXPECT_FLOAT_EQ(rack::PixelsPerMetre(), 800.0f);
    for (int i = 0; i < 20; ++i)
        turn(-120);
    EXPECT_FLOAT_EQ(rack::PixelsPerMetre(), std::max(50.0f, 100.0f * window->MinimumZoom()));
}

TEST_F(DesignerWindowTest, MenusOfferWhatTheSelectionAllows)
{
    shell::CustomDeviceData speaker;
    speaker.TypeName = "Box A";
    speaker.ControlType = "T_Selfpowered";
    shell::CustomDeviceData amp;
    amp.TypeName = "Amp B";
    amp.ControlType = "T_Amp";
    amp.SpeakerTyp = "Top";
    window->hooks.WhenQuery = [&](int command, int, designer::QueryData& data, int* result) {
        if (command == designer::Query::Products && data.products)
            *data.products = {speaker, amp};
        *result = 0;
    };
    QMenu add;
    window->BuildAddMenu(add, {});
    ASSERT_NE(FindAction(add, "not set"), nullptr); // the speaker without a type
    EXPECT_NE(FindAction(add, "Top"), nullptr);
    EXPECT_FALSE(FindAction(add, "paste")->isEnabled());
    EXPECT_FALSE(FindAction(add, "copy")->isEnabled());

    BeschriftungCtrl* a = Label(1.0f, 1.0f, "a");
    Label(5.0f, 1.0f, "b");
    window->Canvas().Select({a});
    QMenu one;
    window->BuildContextMenu(one, a);
    EXPECT_TRUE(FindAction(one, "copy")->isEnabled());
    EXPECT_EQ(FindAction(one, "Arrange Horizontal"), nullptr);
    ASSERT_NE(FindAction(one, "rebuild hierarchi"), nullptr);
    EXPECT_FALSE(FindAction(one, "rebuild hierarchi")->isEnabled()); // no daisy chain
    FindAction(one, "copy")->trigger();
    QMenu afterCopy;
    window->BuildContextMenu(afterCopy, nullptr);
    EXPECT_TRUE(FindAction(afterCopy, "paste")->isEnabled());

    window->SelectCtrls(1);
    QMenu several;
    window->BuildContextMenu(several, a);
    EXPECT_NE(FindAction(several, "Arrange Horizontal"), nullptr);
    EXPECT_NE(FindAction(several, "Arrange Vertical"), nullptr);
}

TEST_F(DesignerWindowTest, SelectingReachesTheMainWindowAndTheItemsList)
{
    std::vector<std::pair<int, int>> selected;
    window->hooks.WhenSelectDevice = [&selected](int key, int flag) { selected.push_back({key, flag}); };
    BeschriftungCtrl* a = Label(1.0f, 1.0f, "a");
    BeschriftungCtrl* b = Label(2.0f, 2.0f, "b");
    a->SetDevice(7);
    ASSERT_EQ(window->Items().rowCount(), 2);
    EXPECT_EQ(window->Items().item(1, 3)->text(), "b");
    window->Canvas().Select({a});
    EXPECT_EQ(selected.back(), std::make_pair(7, 1));
    window->Canvas().Select({a, b});
    EXPECT_EQ(selected.back(), std::make_pair(-1, 1));
    EXPECT_EQ(window->Items().selectionModel()->selectedRows().size(), 2);
    window->Items().clearSelection();
    window->Items().selectRow(1);
    EXPECT_EQ(window->Canvas().Selection(), std::vector<DCtrl*>{b});
    // A name set anywhere shows in the list.
    b->SetName("renamed");
    EXPECT_EQ(window->Items().item(1, 3)->text(), "renamed");
}

// The main window's selection reaches the tiles of its devices only: key -1 (texts, racks,
// bitmaps) selects nothing. What it selects, the Items list and the property editor show.
TEST_F(DesignerWindowTest, TheMainWindowsSelectionSelectsOnlyTilesOfItsDevices)
{
    int toldMainWindow = 0;
    window->hooks.WhenSelectDevice = [&toldMainWindow](int, int) { ++toldMainWindow; };
    BeschriftungCtrl* a = Label(1.0f, 1.0f, "a");
    BeschriftungCtrl* b = Label(2.0f, 2.0f, "b");
    BeschriftungCtrl* tile = Label(3.0f, 3.0f, "device");
    tile->SetDevice(7);
    struct Case {
        std::set<int> keys;
        std::vector<DCtrl*> before;
        std::vector<DCtrl*> after;
    };
    const Case cases[] = {
        {{-1}, {}, {}}, {{-1}, {a}, {a}}, {{7}, {a, b}, {tile}}, {{-1, 7}, {}, {tile}}, {{9}, {a}, {a}}, {{7}, {tile}, {tile}},
    };
    for (const Case& c : cases) {
        window->Canvas().Select(c.before);
        toldMainWindow = 0;
        window->SyncWithDevices(c.keys);
        EXPECT_EQ(window->Canvas().Selection(), c.after) << *c.keys.begin();
        for (DCtrl* element : {static_cast<DCtrl*>(a), static_cast<DCtrl*>(b), static_cast<DCtrl*>(tile)})
            EXPECT_EQ(element->IsSelected(), c.after.size() == 1 && c.after[0] == element) << element->GetName();
        std::vector<QString> rows;
        for (const QModelIndex& row : window->Items().selectionModel()->selectedRows())
            rows.push_back(window->Items().item(row.row(), 3)->text());
        std::vector<QString> names;
        for (DCtrl* element : c.after)
            names.push_back(QString::fromStdString(element->GetName()));
        EXPECT_EQ(rows, names);
        EXPECT_EQ(window->Properties().RowOf(rack::Prop::Left) >= 0, !c.after.empty());
        EXPECT_EQ(toldMainWindow, 0) << "the main window knows";
    }
}

TEST_F(DesignerWindowTest, CopiesPastesRemovesAndArranges)
{
    BeschriftungCtrl* a = Label(2.0f, 1.0f, "a");
    BeschriftungCtrl* b = Label(0.5f, 3.0f, "b");
    BeschriftungCtrl* c = Label(1.0f, 5.0f, "c");
    for (BeschriftungCtrl* label : {a, b, c})
        label->SetSize(0.5f, 0.2f);
    window->ArrangeCtrls({a, b, c}, 1);
    EXPECT_FLOAT_EQ(b->Rect().left, 0.5f);
    EXPECT_FLOAT_EQ(c->Rect().left, 1.0f);
    EXPECT_FLOAT_EQ(a->Rect().left, 1.5f);
    EXPECT_FLOAT_EQ(a->Rect().top, 3.0f);
    EXPECT_FLOAT_EQ(c->Rect().top, 3.0f);

    window->Canvas().Select({a});
    window->CopyPasteCtrls(1);
    window->CopyPasteCtrls(2);
    ASSERT_EQ(window->Tiles().size(), 4u);
    DCtrl* pasted = window->Tiles().back();
    EXPECT_EQ(pasted->GetName(), "a");
    EXPECT_EQ(pasted->Rect(), a->Rect());
    EXPECT_EQ(window->Canvas().Selection(), std::vector<DCtrl*>{pasted});

    std::vector<int> removed;
    window->hooks.WhenRemoveDevices = [&removed](const std::vector<int>& keys) { removed = keys; };
    b->SetDevice(42);
    window->Canvas().Select({b, c});
    window->RemoveSelectedCtrls();
    EXPECT_EQ(removed, std::vector<int>{42}); // a device's tile goes with its device
    EXPECT_EQ(window->Tiles().size(), 3u);
    EXPECT_EQ(window->RemoveCtrl(42), 0);
    EXPECT_EQ(window->RemoveCtrl(42), -1);
    EXPECT_EQ(window->Items().rowCount(), 2);

    // A rack is copied as its duplicate.
    window->AddRackCtrl(6.0, 6.0, 4);
    auto* rackTile = dynamic_cast<designer::RackCtrl*>(window->Tiles().back().data());
    rackTile->SetName("FOH");
    window->Canvas().Select({rackTile});
    window->CopyPasteCtrls(1);
    window->CopyPasteCtrls(2);
    auto* rackCopy = dynamic_cast<designer::RackCtrl*>(window->Tiles().back().data());
    ASSERT_NE(rackCopy, rackTile);
    ASSERT_NE(rackCopy, nullptr);
    EXPECT_EQ(rackCopy->GetName(), "FOH*");
    EXPECT_EQ(rackCopy->Units(), 4);
    EXPECT_EQ(rackCopy->Rect(), rackTile->Rect());
}

// What the tiles and the property editor ask of the main window, before the main window has
// installed its hooks and when there is no designer at all.
TEST_F(DesignerWindowTest, TheMainWindowsServicesAnswerWithoutItsHooks)
{
    for (const bool withDesigner : {true, false}) {
        if (!withDesigner)
            window.reset();
        const int none = withDesigner ? 0 : -1;
        int flags = 12;
        EXPECT_EQ(designer::QueryDeviceFlags(5, flags), none);
        EXPECT_EQ(flags, 12) << "the flags the caller preset stay";
        std::vector<device::_GROUPSTATE> states{device::GroupSlotFree};
        EXPECT_EQ(designer::QueryGroupStates(5, {}, states), withDesigner ? -2 : -1);
        EXPECT_TRUE(states.empty());
        std::vector<int> members{1};
        EXPECT_EQ(designer::GroupCmdGetDevices(5, members), none);
        EXPECT_TRUE(members.empty());
        EXPECT_EQ(designer::GroupCmdAddDevice(5, {}, 0), withDesigner ? -2 : -1);
    }
}

TEST_F(DesignerWindowTest, LinesUpADaisyChainWithoutGaps)
{
    BeschriftungCtrl* first = Label(1.0f, 1.0f, "first");
    BeschriftungCtrl* second = Label(5.0f, 5.0f, "second");
    first->SetSize(0.5f, 0.25f);
    second->SetSize(0.5f, 0.5f);
    first->SetDevice(1);
    second->SetDevice(3);
    window->hooks.WhenQuery = [](int command, int, designer::QueryData& data, int* result) {
        if (command == designer::Query::DaisyChain && data.keys)
            *data.keys = {2, 3}; // device 2 has no tile
        *result = 0;
    };
    window->ArrangeDaisyChain(first, 0);
    EXPECT_FLOAT_EQ(second->Rect().left, 1.0f);
    EXPECT_FLOAT_EQ(second->Rect().top, 1.25f);
}

TEST_F(DesignerWindowTest, TheDocumentComesBackToTheByte)
{
    Label(1.0f, 1.0f, "Stage <left> & right");
    window->AddRackCtrl(3.0f, 2.0f, 6);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto* bitmap = new designer::BildCtrl(picture);
    bitmap->SetHorz(6.0f, 0.0f);
    bitmap->SetVert(1.5f, 0.0f);
    window->AddElement(bitmap);
    bitmap->SetName("Logo");
    const std::string document = window->GetXML();
    std::vector<std::string> elements;
    for (const auto& tile : window->Tiles())
        elements.push_back(tile->GetXML());
    EXPECT_EQ(document, rack::GuiObjectsXml(elements)) << "written in one buffer, the document is the same";

    Sonvard3Test1 again(nullptr);
    pugi::xml_document xml;
    ASSERT_TRUE(base::LoadXml(xml, document));
    EXPECT_TRUE(again.ParseXML(xml.child("GUI-Objects")).skipped.empty());
    ASSERT_EQ(again.Tiles().size(), 3u);
    EXPECT_EQ(again.Tiles()[0]->GetName(), "Stage <left> & right");
    EXPECT_EQ(again.Items().rowCount(), 3);
    auto* image = dynamic_cast<designer::BildCtrl*>(again.Tiles()[2].data());
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(WaitUntilTakenIn(again.Canvas())) << "its picture is decoded off the GUI thread";
    EXPECT_EQ(image->PictureSize(), picture.size());
    EXPECT_FALSE(image->Image().isNull());
    EXPECT_EQ(again.GetXML(), document);

    again.PurgeCtrls();
    EXPECT_TRUE(again.Tiles().empty());
    EXPECT_EQ(again.GetXML(), "<GUI-Objects></GUI-Objects>");
}

// Bitmaps of 0.5 x 0.8 m near the edges of the sheet (10 x 10 m at 100 pixels per metre): each
// handle dragged 40 pixels past the sheet's edge stops at the edge and the edges it did not drag
// stay where they were, so the bitmap gains only the room there was. The property editor shows what
// the bitmap holds, its frame lies around it, and the layout saved and opened again puts every
// bitmap back where it was left.
TEST_F(DesignerWindowTest, AHandleStopsAtTheSheetsEdgeAndTheLayoutOpensWhereItWasLeft)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_FLOAT_EQ(rack::PixelsPerMetre(), 100.0f);
    enum Edge { L = 1, R = 2, T = 4, B = 8 };
    const struct {
        const char* handle;
        int edges; // of the frame under the press
        float left, top;
        QPoint by;
        rack::MetreRect expected; // left, right, top, bottom
    } cases[] = {
        {"left", L, 0.125f, 2.0f, {-40, 0}, {0.0f, 0.625f, 2.0f, 2.8f}},
        {"top", T, 2.0f, 0.125f, {0, -40}, {2.0f, 2.5f, 0.0f, 0.925f}},
        {"top-left", L | T, 0.125f, 0.125f, {-40, -40}, {0.0f, 0.625f, 0.0f, 0.925f}},
        {"top-right", R | T, 9.25f, 0.125f, {40, -40}, {9.25f, 10.0f, 0.0f, 0.925f}},
        {"right", R, 9.25f, 2.0f, {40, 0}, {9.25f, 10.0f, 2.0f, 2.8f}},
        {"bottom-right", R | B, 9.25f, 9.0f, {40, 40}, {9.25f, 10.0f, 9.0f, 10.0f}},
        {"bottom", B, 2.0f, 9.0f, {0, 40}, {2.0f, 2.5f, 9.0f, 10.0f}},
        {"bottom-left", L | B, 0.125f, 9.0f, {-40, 40}, {0.0f, 0.625f, 9.0f, 10.0f}},
    };
    std::vector<DCtrl*> bitmaps;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        window->AddBitmapCtrl(c.left, c.top);
        DCtrl* bitmap = window->Tiles().back();
        const QRect placed = bitmap->geometry();
        ClickSheet(placed.center());
        ASSERT_TRUE(bitmap->IsSelected());
        // The frame lies a pixel outside the bitmap.
        const QRect frame = placed.adjusted(-1, -1, 1, 1);
        const QPoint grip(c.edges & L ? frame.left() : c.edges & R ? frame.right() : frame.center().x(),
                          c.edges & T ? frame.top() : c.edges & B ? frame.bottom() : frame.center().y());
        DragOnSheet(grip, {grip + c.by / 2, grip + c.by});
        const rack::MetreRect& r = bitmap->Rect();
        EXPECT_NEAR(r.left, c.expected.left, 1e-5f);
        EXPECT_NEAR(r.right, c.expected.right, 1e-5f);
        EXPECT_NEAR(r.top, c.expected.top, 1e-5f);
        EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-5f);
        const std::pair<int, float> shown[] = {{rack::Prop::Left, c.expected.left},
                                               {rack::Prop::Top, c.expected.top},
                                               {rack::Prop::Width, c.expected.Width()},
                                               {rack::Prop::Height, c.expected.Height()}};
        for (const auto& [id, value] : shown) {
            QDoubleSpinBox* spin = RealRow(id);
            ASSERT_NE(spin, nullptr) << id;
            EXPECT_NEAR(spin->value(), value, 1e-4) << "the property editor shows row " << id;
        }
        EXPECT_EQ(bitmap->HandleFrame()->GetData(), bitmap->ControlRect().Inflated(1)) << "the frame is elsewhere";
        bitmaps.push_back(bitmap);
    }
    EXPECT_TRUE(window->grab().save(QString::fromStdString(PictureFolder() + "/handle-at-the-sheets-edge.png")));

    pugi::xml_document xml;
    ASSERT_TRUE(base::LoadXml(xml, window->GetXML()));
    Sonvard3Test1 again(nullptr);
    EXPECT_TRUE(again.ParseXML(xml.child("GUI-Objects")).skipped.empty());
    ASSERT_EQ(again.Tiles().size(), bitmaps.size());
    for (size_t i = 0; i < bitmaps.size(); ++i)
        EXPECT_EQ(again.Tiles()[i]->Rect(), bitmaps[i]->Rect()) << cases[i].handle;
}

// At the zooms a user reaches (the toolbar's "Small" and "Tiny", the wheel one and two turns away
// from "Normal"), where the sheet's edge falls inside a pixel: a text's right and bottom handles
// dragged past the sheet's edge and its body dragged past the right and the bottom-left edges put
// the text's edges on the sheet's edges in metres, its other edges and its size where they were.
// A drag that stops short keeps the metres of the pixel the hand is on. The layout saved and opened
// again keeps the sheet's size.
TEST_F(DesignerWindowTest, AHandleOrAMoveReachesTheSheetsEdgeAtEveryZoom)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto turnWheel = [this](int delta) {
        QWheelEvent wheel(QPointF(10, 10), window->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window->windowHandle(), &wheel);
    };
    const struct {
        const char* zoom;
        std::function<void()> reach;
        double sheet; // width and height, metres
    } zooms[] = {
        {"Small (75 pixels per metre)", [&] { ClickTool("Small"); }, 10.5},
        {"Tiny (the scale that fits the sheet)", [&] { ClickTool("Tiny"); }, 10.5},
        {"one wheel turn out (66.6)", [&] { turnWheel(-120); }, 10.0},
        {"a turn out and one in (99.9)", [&] { turnWheel(-120), turnWheel(120); }, 10.5},
        {"one wheel turn in (150)", [&] { turnWheel(120); }, 10.5},
    };
    enum Part { Right, Bottom, Body };
    const struct {
        const char* drag;
        Part part;
        float left, top; // metres from the sheet's right and bottom edges (a text of 1 x 0.8 m)
        QPoint by;
        float expectedLeft, expectedTop; // metres from the sheet's right and bottom edges
        float expectedWidth, expectedHeight;
    } drags[] = {
        {"right handle", Right, 2.0f, 4.0f, {200, 0}, 2.0f, 4.0f, 2.0f, 0.8f},
        {"bottom handle", Bottom, 4.0f, 2.0f, {0, 200}, 4.0f, 2.0f, 1.0f, 2.0f},
        {"body to the right", Body, 2.0f, 4.0f, {200, 0}, 1.0f, 4.0f, 1.0f, 0.8f},
        {"body to the bottom", Body, 4.0f, 2.0f, {0, 200}, 4.0f, 0.8f, 1.0f, 0.8f},
    };
    for (const auto& zoom : zooms) {
        SCOPED_TRACE(zoom.zoom);
        window->SetZoom(1.0f);
        window->PurgeCtrls();
        window->SetSheetSize(zoom.sheet, zoom.sheet);
        zoom.reach();
        const float sheet = static_cast<float>(zoom.sheet);
        const float scale = rack::PixelsPerMetre();
        ASSERT_NE(scale, 100.0f);
        std::vector<DCtrl*> texts;
        for (const auto& d : drags) {
            SCOPED_TRACE(d.drag);
            // Added where it fits, then made 1 x 0.8 m and put near the edges.
            BeschriftungCtrl* text = Label(1.0f, 1.0f);
            text->SetSize(1.0f, 0.8f);
            text->SetPos(sheet - d.left, sheet - d.top);
            const QRect placed = text->geometry();
            ClickSheet(placed.center());
            ASSERT_TRUE(text->IsSelected());
            const QRect frame = placed.adjusted(-1, -1, 1, 1);
            const QPoint grip = d.part == Right    ? QPoint(frame.right(), frame.center().y())
                                : d.part == Bottom ? QPoint(frame.center().x(), frame.bottom())
                                                   : placed.topLeft() + QPoint(8, 7);
            DragOnSheet(grip, {grip + d.by / 4, grip + d.by / 2, grip + d.by});
            const rack::MetreRect& r = text->Rect();
            EXPECT_NEAR(r.left, sheet - d.expectedLeft, 1e-5f);
            EXPECT_NEAR(r.top, sheet - d.expectedTop, 1e-5f);
            EXPECT_NEAR(r.Width(), d.expectedWidth, 1e-5f);
            EXPECT_NEAR(r.Height(), d.expectedHeight, 1e-5f);
            // On the sheet's edge itself, not a pixel's worth before or past it.
            const QRect now = text->geometry();
            if (d.expectedLeft == d.expectedWidth) {
                EXPECT_EQ(r.right, sheet);
                EXPECT_EQ(now.right(), window->Canvas().width() - 1) << "on the sheet's last pixel";
            }
            if (d.expectedTop == d.expectedHeight) {
                EXPECT_EQ(r.bottom, sheet);
                EXPECT_EQ(now.bottom(), window->Canvas().height() - 1) << "on the sheet's last pixel";
            }
            EXPECT_LE(now.right(), window->Canvas().width() - 1) << "on the sheet";
            EXPECT_LE(now.bottom(), window->Canvas().height() - 1) << "on the sheet";
            EXPECT_EQ(text->HandleFrame()->GetData(), text->ControlRect().Inflated(1)) << "the frame is elsewhere";
            texts.push_back(text);
        }
        pugi::xml_document xml;
        ASSERT_TRUE(base::LoadXml(xml, window->GetXML()));
        Sonvard3Test1 again(nullptr);
        again.SetSheetSize(zoom.sheet, zoom.sheet);
        EXPECT_TRUE(again.ParseXML(xml.child("GUI-Objects")).skipped.empty());
        EXPECT_EQ(again.Canvas().SheetWidth(), zoom.sheet) << "the sheet did not grow";
        EXPECT_EQ(again.Canvas().SheetHeight(), zoom.sheet) << "the sheet did not grow";
        ASSERT_EQ(again.Tiles().size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(again.Tiles()[i]->Rect(), texts[i]->Rect()) << drags[i].drag;
    }

    // At 75 pixels per metre, drags that stop short of the edge keep the metres of the pixel under
    // the hand: a text at 9.5 m (pixel 712) whose right edge (10 m, pixel 750) is dragged 24 pixels
    // to pixel 774 reaches 10.32 m; moved 24 pixels back, 24 / 75 = 0.32 m, it lies from 9.18 to
    // 10 m.
    window->SetZoom(1.0f);
    window->PurgeCtrls();
    window->SetSheetSize(10.5, 10.5);
    ClickTool("Small");
    ASSERT_EQ(rack::PixelsPerMetre(), 75.0f);
    BeschriftungCtrl* text = Label(9.5f, 2.0f);
    text->SetSize(0.5f, 0.4f);
    ClickSheet(text->geometry().center());
    ASSERT_EQ(text->geometry(), QRect(712, 150, 38, 30));
    DragOnSheet({750, 165}, {{762, 165}, {774, 165}});
    EXPECT_EQ(text->Rect().left, 9.5f);
    EXPECT_NEAR(text->Rect().right, 10.32f, 1e-5f);
    ASSERT_NE(RealRow(rack::Prop::Width), nullptr);
    EXPECT_NEAR(RealRow(rack::Prop::Width)->value(), 0.82, 1e-4);
    DragOnSheet({720, 158}, {{708, 158}, {696, 158}});
    EXPECT_NEAR(text->Rect().left, 9.18f, 1e-5f);
    EXPECT_NEAR(text->Rect().right, 10.0f, 1e-5f);
}

// A width of 0.5 m typed into the property editor stays 0.5 m: through changes of zoom, through a
// resize at 75 pixels per metre (where the text is 37.5 pixels wide) that drags only its bottom
// edge, and through one that drags its right edge away and back to where it was.
TEST_F(DesignerWindowTest, AWidthTypedInKeepsItsMetresThroughZoomsAndResizes)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    BeschriftungCtrl* label = Label(1.0f, 1.0f); // 3 x 0.8 m
    ClickSheet(label->geometry().center());
    ASSERT_TRUE(label->IsSelected());
    QDoubleSpinBox* width = RealRow(rack::Prop::Width);
    ASSERT_NE(width, nullptr);
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "0.5");
    QTest::keyClick(width, Qt::Key_Return);
    ASSERT_EQ(label->Rect().Width(), 0.5f);

    ClickTool("Small");
    ASSERT_FLOAT_EQ(rack::PixelsPerMetre(), 75.0f);
    ASSERT_EQ(label->geometry(), QRect(75, 75, 37, 60));
    // The bottom edge 20 pixels lower: the frame's bottom handle at (93, 136).
    DragOnSheet({93, 136}, {{93, 146}, {93, 156}});
    EXPECT_EQ(label->geometry(), QRect(75, 75, 37, 80));
    EXPECT_EQ(label->Rect().left, 1.0f);
    EXPECT_EQ(label->Rect().right, 1.5f);
    EXPECT_NEAR(label->Rect().bottom, 2.0667f, 1e-4f); // 155 pixels
    ASSERT_NE(RealRow(rack::Prop::Width), nullptr);
    EXPECT_EQ(RealRow(rack::Prop::Width)->value(), 0.5);

    ClickTool("Normal");
    ASSERT_FLOAT_EQ(rack::PixelsPerMetre(), 100.0f);
    EXPECT_EQ(label->geometry().width(), 50);
    EXPECT_EQ(label->Rect().Width(), 0.5f);

    // At 75 again, the right edge 20 pixels out and back in one drag: the frame's right handle at
    // (113, 115).
    ClickTool("Small");
    DragOnSheet({113, 115}, {{123, 115}, {133, 115}, {113, 115}});
    EXPECT_EQ(label->geometry(), QRect(75, 75, 37, 80));
    EXPECT_EQ(label->Rect().right, 1.5f);
    EXPECT_EQ(RealRow(rack::Prop::Width)->value(), 0.5);
    ClickTool("Normal");
    EXPECT_EQ(label->geometry().width(), 50);
}

// What a user types into the place rows keeps the element on the sheet (a top of at most 9.2 m for a
// text 0.8 m high on a sheet of 10 m) and within what the layout reads back (a width of at least
// 1 cm): a number past the bound is refused, the element takes what the row shows, and the layout
// saved and opened again puts it back there.
TEST_F(DesignerWindowTest, ThePlaceRowsTakeOnlyWhatTheLayoutReadsBack)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    BeschriftungCtrl* label = Label(1.0f, 1.0f); // 3 x 0.8 m
    ClickSheet(label->geometry().center());
    ASSERT_TRUE(label->IsSelected());
    const auto type = [this](int id, const char* text) { TypeIntoRow(window->Properties(), id, text); };
    type(rack::Prop::Top, "5000");
    EXPECT_EQ(RealRow(rack::Prop::Top)->value(), 1.0);
    EXPECT_EQ(label->Rect().top, 1.0f);
    type(rack::Prop::Top, "5");
    EXPECT_EQ(RealRow(rack::Prop::Top)->value(), 5.0);
    EXPECT_EQ(label->Rect().top, 5.0f);
    type(rack::Prop::Width, "0");
    EXPECT_EQ(RealRow(rack::Prop::Width)->value(), 3.0);
    EXPECT_EQ(label->Rect().Width(), 3.0f);
    type(rack::Prop::Height, "0.01");
    EXPECT_EQ(RealRow(rack::Prop::Height)->value(), 0.01);
    EXPECT_NEAR(label->Rect().Height(), 0.01f, 1e-6f);

    pugi::xml_document xml;
    ASSERT_TRUE(base::LoadXml(xml, window->GetXML()));
    Sonvard3Test1 again(nullptr);
    again.ParseXML(xml.child("GUI-Objects"));
    ASSERT_EQ(again.Tiles().size(), 1u);
    EXPECT_EQ(again.Tiles()[0]->Rect(), label->Rect());
}

// The designer closes while a field of its property editor holds the focus with an edit under way:
// the field finishes its edit as the window goes, and nothing of the designer is reached any more.
TEST_F(DesignerWindowTest, ClosesWhileAFieldOfThePropertyEditorHasTheFocus)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    BeschriftungCtrl* label = Label(1.0f, 1.0f);
    ClickSheet(label->geometry().center());
    QDoubleSpinBox* width = RealRow(rack::Prop::Width);
    ASSERT_NE(width, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "2");
    ASSERT_TRUE(width->hasFocus());
    window.reset();
}

// The sheet holds at most the bound of texts, racks and bitmaps however they come, and tells what
// it refused; so the layout it writes reads back whole.
TEST_F(DesignerWindowTest, EveryWayOntoTheSheetStopsAtTheBoundSoItsLayoutReadsBackWhole)
{
    std::vector<std::string> told;
    window->Inform = [&told](const QString& text) { told.push_back(text.toStdString()); };
    Label(1.0f, 1.0f, "label");
    window->AddRackCtrl(3.0, 1.0, 2);
    // Doubled by copy and paste up to 512, then a paste that fits only in part.
    while (window->Tiles().size() < size_t(rack::kMaxLayoutElements)) {
        window->SelectCtrls(1);
        window->CopyPasteCtrls(1);
        window->CopyPasteCtrls(2);
    }
    EXPECT_EQ(window->Tiles().size(), size_t(rack::kMaxLayoutElements));
    EXPECT_EQ(told, std::vector<std::string>{"The rack layout holds at most 1000 texts, racks and bitmaps: 24 were "
                                             "not added."});

    QTemporaryDir folder;
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const QString file = folder.path() + "/logo.png";
    ASSERT_TRUE(logo.save(file));
    QMimeData image;
    image.setImageData(logo);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    const auto drop = [this](const QMimeData& data) {
        designer::DropClip clip(&data, true);
        window->DragAndDrop(QPoint(10, 10), clip);
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Add Text", [this] { window->AddTextCtrl(1.0, 1.0); }},
        {"Add Bitmap", [this] { window->AddBitmapCtrl(1.0, 1.0); }},
        {"Add Rack", [this] { window->AddRackCtrl(1.0, 1.0, 4); }},
        {"paste", [this] { window->CopyPasteCtrls(2); }},
        {"an image dropped", [&] { drop(image); }},
        {"an image file dropped", [&] { drop(files); }},
    };
    for (const auto& [way, run] : ways) {
        told.clear();
        run();
        EXPECT_EQ(window->Tiles().size(), size_t(rack::kMaxLayoutElements)) << way;
        EXPECT_EQ(told.size(), 1u) << way;
    }

    const std::string document = window->GetXML();
    pugi::xml_document xml;
    ASSERT_TRUE(base::LoadXml(xml, document));
    EXPECT_EQ(window->ParseXML(xml.child("GUI-Objects")).skipped,
              std::vector<std::string>{"The rack layout holds at most 1000 texts, racks and bitmaps: none were loaded, "
                                       "1000 were left out"})
        << "an import onto the full sheet";
    EXPECT_EQ(window->Tiles().size(), size_t(rack::kMaxLayoutElements));
    Sonvard3Test1 again(nullptr);
    EXPECT_TRUE(again.ParseXML(xml.child("GUI-Objects")).skipped.empty());
    EXPECT_EQ(again.Tiles().size(), size_t(rack::kMaxLayoutElements));
    EXPECT_EQ(again.GetXML(), document);
}

// A picture the layout cannot take is refused with a message that names its cause and the bound,
// dropped or chosen as a bitmap's file: a progressive JPEG of 7000 x 7000 pixels, small as a file,
// whose decoder would keep the coefficients of the whole picture (4:2:0 over 438 x 438 blocks of
// 16 x 16: 1,151,064 blocks of 128 bytes, 147,336,192 bytes, 140.6 MB), refused before it is
// decoded; and an image offered without the bytes of a format, whose PNG passes what a picture may
// take in the document (a picture of noise of 2500 x 2500 pixels). It takes a while to find out:
// meanwhile the window answers (its timers run) and the sheet shows the busy cursor, gone at the
// message.
TEST_F(DesignerWindowTest, APictureTooLargeIsRefusedWithItsCauseWhileTheWindowAnswers)
{
    std::vector<std::string> told;
    window->Inform = [this, &told](const QString& text) {
        EXPECT_FALSE(IsBusy(window->Canvas())) << "the message shows the busy cursor";
        told.push_back(text.toStdString());
    };
    QTemporaryDir folder;
    const QString file = folder.path() + "/progressive.jpg";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(designer_test::ProgressiveJpegHead(7000, 7000));
    }
    int ticks = 0;
    QTimer ticking;
    ticking.setInterval(5);
    QObject::connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
    ticking.start();
    // A picture refused by its header is told at once; one encoded first takes a while.
    const auto takenWhileAnswering = [&](const char* way, const std::function<void()>& takeIn, bool encoded) {
        ticks = 0;
        takeIn();
        EXPECT_TRUE(IsBusy(window->Canvas())) << way << ": the picture is still being taken in";
        ASSERT_TRUE(WaitUntilTakenIn(window->Canvas())) << way;
        if (encoded) {
            EXPECT_GE(ticks, 3) << way << ": the window's timers ran meanwhile";
        }
    };

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    designer::DropClip dropped(&files, true);
    takenWhileAnswering("dropped", [&] { window->DragAndDrop(QPoint(10, 10), dropped); }, false);
    QMimeData image;
    image.setImageData(Noise(2500, 2500));
    designer::DropClip imageDropped(&image, true);
    takenWhileAnswering("an image dropped", [&] { window->DragAndDrop(QPoint(10, 10), imageDropped); }, true);
    EXPECT_TRUE(window->Tiles().empty());

    window->AddBitmapCtrl(1.0, 1.0);
    auto* bitmap = dynamic_cast<designer::BildCtrl*>(window->Tiles().back().data());
    ASSERT_NE(bitmap, nullptr);
    takenWhileAnswering("a bitmap's file", [&] { bitmap->SetFilename(file.toStdString()); }, false);
    EXPECT_TRUE(bitmap->Image().isNull()) << "the bitmap stays as it was";
    EXPECT_EQ(bitmap->GetFilename(), "");
    const std::string progressive = "progressive.jpg is 7000 x 7000 pixels and takes 140.6 MB to decode: a picture may "
                                    "take at most 128 MB to decode.";
    EXPECT_EQ(told, (std::vector<std::string>{progressive,
                                              "The picture takes more than 16 MB in the rack layout, which keeps "
                                              "pictures as PNG: a picture may take at most 16 MB there.",
                                              progressive}));
}

// Drag data as another program offers a picture: the bytes of an image format, decoded into an
// image only when one is asked for (on the GUI thread, where a large one holds the window).
class OfferedPicture : public QMimeData {
public:
    explicit OfferedPicture(const QImage& picture)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        setData("image/png", png);
    }
    bool hasFormat(const QString& format) const override
    {
        return format == "application/x-qt-image" || QMimeData::hasFormat(format);
    }
    mutable bool decoded = false;

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        if (format != "application/x-qt-image")
            return QMimeData::retrieveData(format, type);
        decoded = true;
        return QImage::fromData(data("image/png"));
    }
};

// A dropped picture, one offered by another program or a picture file lands where it was dropped,
// one pixel a millimetre, though the sheet was zoomed before it was in; another program's picture
// is decoded off the GUI thread. The drop is a copy, never a move of the file.
TEST_F(DesignerWindowTest, ADroppedPictureLandsWhereItWasDroppedThoughTheSheetWasZoomed)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/logo.png";
    ASSERT_TRUE(QImage(30, 30, QImage::Format_RGB32).save(file));
    QMimeData image;
    image.setImageData(QImage(40, 20, QImage::Format_RGB32));
    OfferedPicture offered(QImage(50, 10, QImage::Format_RGB32));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    const struct {
        const QMimeData* data;
        QPoint at; // canvas pixels at 100 pixels a metre
        rack::MetreRect expected; // left, right, top, bottom
    } drops[] = {{&image, {200, 150}, {2.0f, 2.04f, 1.5f, 1.52f}},
                 {&files, {400, 100}, {4.0f, 4.03f, 1.0f, 1.03f}},
                 {&offered, {600, 300}, {6.0f, 6.05f, 3.0f, 3.01f}}};
    ASSERT_FLOAT_EQ(rack::PixelsPerMetre(), 100.0f);
    for (const auto& drop : drops) {
        designer::DropClip clip(drop.data, true);
        window->DragAndDrop(drop.at, clip);
        EXPECT_TRUE(clip.IsAccepted());
        EXPECT_TRUE(clip.CopyAction()) << "a file dropped is read later: it must not be moved away";
    }
    window->SetZoom(2.0f);
    ASSERT_TRUE(WaitUntilTakenIn(window->Canvas()));
    EXPECT_FALSE(offered.decoded) << "another program's picture decoded on the GUI thread";
    ASSERT_EQ(window->Tiles().size(), 3u);
    std::vector<rack::MetreRect> landed;
    for (const auto& tile : window->Tiles())
        landed.push_back(tile->Rect());
    std::sort(landed.begin(), landed.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
    for (size_t i = 0; i < landed.size(); ++i) {
        EXPECT_NEAR(landed[i].left, drops[i].expected.left, 1e-4f) << i;
        EXPECT_NEAR(landed[i].top, drops[i].expected.top, 1e-4f) << i;
        EXPECT_NEAR(landed[i].right, drops[i].expected.right, 1e-4f) << i;
        EXPECT_NEAR(landed[i].bottom, drops[i].expected.bottom, 1e-4f) << i;
    }
}

// A picture whose target goes while it is taken in is dropped without a word, and nothing breaks:
// the window closed, the sheet cleared or another layout loaded onto it, the bitmap removed whose
// file was chosen or whose picture a layout brought (in view, so that the window paints it while
// it goes); a file chosen for a bitmap while another is taken in, or while the picture its layout
// brought is decoded, wins.
TEST_F(DesignerWindowTest, APictureWhoseTargetWentWhileItWasTakenInIsDroppedSilently)
{
    std::vector<std::string> told;
    QTemporaryDir folder;
    const QString big = folder.path() + "/big.png";
    const QString small = folder.path() + "/small.png";
    ASSERT_TRUE(QImage(300, 200, QImage::Format_RGB32).save(big));
    ASSERT_TRUE(QImage(20, 10, QImage::Format_RGB32).save(small));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(big)});
    const auto drop = [&] {
        designer::DropClip clip(&files, true);
        window->DragAndDrop(QPoint(10, 10), clip);
    };
    const auto newBitmap = [this] {
        window->AddBitmapCtrl(1.0, 1.0);
        return dynamic_cast<designer::BildCtrl*>(window->Tiles().back().data());
    };
    pugi::xml_document layout;
    ASSERT_TRUE(base::LoadXml(layout, "<GUI-Objects><TextCtrl><Name>stage</Name><PosV x=\"1\" y=\"1\"/></TextCtrl>"
                                      "</GUI-Objects>"));
    const QByteArray bigBytes = designer::KeptForm(QImage(big));
    pugi::xml_document pictured;
    ASSERT_TRUE(base::LoadXml(pictured, "<GUI-Objects><BitmapCtrl><Name>logo</Name><Bild>" +
                                            rack::ToHex(bigBytes.toStdString()) +
                                            "</Bild><ScreenSizeV cx=\"3\" cy=\"2\"/><PosV x=\"1\" y=\"1\"/>"
                                            "</BitmapCtrl></GUI-Objects>"));
    const auto openPictured = [&] {
        window->ParseXML(pictured.child("GUI-Objects"));
        return dynamic_cast<designer::BildCtrl*>(window->Tiles().back().data());
    };
    QPointer<designer::BildCtrl> chosen; // the bitmap a file was chosen for last
    const struct {
        const char* way;
        std::function<void()> run;
        std::vector<std::string> left; // the kinds of element on the sheet after it
    } ways[] = {
        {"the window closed", [&] { drop(); window.reset(); }, {}},
        {"the sheet cleared", [&] { drop(); window->PurgeCtrls(); }, {}},
        {"a layout loaded",
         [&] {
             drop();
             window->PurgeCtrls();
             window->ParseXML(layout.child("GUI-Objects"));
         },
         {"TextCtrl"}},
        {"the bitmap removed",
         [&] {
             designer::BildCtrl* bitmap = newBitmap();
             bitmap->SetFilename(big.toStdString());
             window->Canvas().Select({bitmap});
             window->RemoveSelectedCtrls();
         },
         {}},
        {"another file chosen",
         [&] {
             chosen = newBitmap();
             chosen->SetFilename(big.toStdString());
             chosen->SetFilename(small.toStdString());
         },
         {"BitmapCtrl"}},
        {"a layout's picture, the window closed", [&] { openPictured(); window.reset(); }, {}},
        {"a layout's picture, the sheet cleared", [&] { openPictured(); window->PurgeCtrls(); }, {}},
        {"a layout's picture, another layout loaded",
         [&] {
             openPictured();
             window->PurgeCtrls();
             window->ParseXML(layout.child("GUI-Objects"));
         },
         {"TextCtrl"}},
        {"a layout's picture, its bitmap removed",
         [&] {
             window->Canvas().Select({openPictured()});
             window->RemoveSelectedCtrls();
         },
         {}},
        {"a layout's picture, a file chosen for its bitmap",
         [&] {
             chosen = openPictured();
             chosen->SetFilename(small.toStdString());
         },
         {"BitmapCtrl"}},
    };
    for (const auto& row : ways) {
        window.reset();
        SetUp();
        window->Inform = [&told](const QString& text) { told.push_back(text.toStdString()); };
        told.clear();
        chosen = nullptr;
        row.run();
        // A closed window has waited for its workers.
        if (window) {
            ASSERT_TRUE(window->PictureWorkers().Pool().waitForDone(20000)) << row.way;
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(told.empty()) << row.way;
        if (!window)
            continue;
        EXPECT_FALSE(IsBusy(window->Canvas())) << row.way;
        std::vector<std::string> left;
        for (const auto& tile : window->Tiles())
            left.push_back(tile->GetTypeText());
        EXPECT_EQ(left, row.left) << row.way;
        if (chosen) {
            EXPECT_EQ(chosen->PictureSize(), QSize(20, 10)) << row.way;
            EXPECT_EQ(chosen->GetFilename(), small.toStdString()) << row.way;
        }
    }
}

// A layout's pictures come in off the GUI thread: at once every bitmap stands on the sheet holding
// its picture's bytes (a save writes them), the sheet is busy and its status bar counts the
// pictures in; then each picture shows in its own bitmap, a copy pasted meanwhile too. Pictures
// that do not decode, no picture at all, one too wide or one whose decode would take more than a
// picture may (a progressive JPEG of 7000 x 7000 pixels: 140.6 MB), are told together once all are
// in, each with its cause and bound, and their bitmaps keep the bytes they were given.
TEST_F(DesignerWindowTest, ALayoutsPicturesComeInOffTheGuiThreadEachIntoItsOwnBitmap)
{
    std::vector<std::string> told;
    window->Inform = [&told](const QString& text) { told.push_back(text.toStdString()); };
    const QImage pictures[] = {Noise(120, 80, 1), Noise(60, 90, 2), Noise(200, 30, 3)};
    std::map<std::string, std::string> bytes;
    for (size_t i = 0; i < std::size(pictures); ++i)
        bytes["picture " + std::to_string(i)] = designer::KeptForm(pictures[i]).toStdString();
    bytes["damaged"] = "not a picture";
    bytes["wide"] = designer::KeptForm(Noise(9000, 2, 4)).toStdString();
    bytes["progressive"] = designer_test::ProgressiveJpegHead(7000, 7000).toStdString();
    std::string layout = "<GUI-Objects>";
    for (const auto& [name, picture] : bytes)
        layout += "<BitmapCtrl><Name>" + name + "</Name><Bild>" + rack::ToHex(picture) +
                  "</Bild><ScreenSizeV cx=\"1\" cy=\"1\"/><PosV x=\"1\" y=\"1\"/></BitmapCtrl>";
    layout += "</GUI-Objects>";
    pugi::xml_document document;
    ASSERT_TRUE(base::LoadXml(document, layout));
    // Bitmaps of 1 m at 200 pixels a metre: each picture is drawn at its own size or larger, and
    // held whole.
    window->SetZoom(2.0f);
    const auto saved = [this] {
        pugi::xml_document written;
        EXPECT_TRUE(base::LoadXml(written, window->GetXML()));
        std::map<std::string, std::string> pictures;
        for (pugi::xml_node bitmap : written.child("GUI-Objects").children("BitmapCtrl"))
            EXPECT_TRUE(rack::FromHex(bitmap.child_value("Bild"), pictures[bitmap.child_value("Name")],
                                      pictures::kMaxImageBytes));
        return pictures;
    };

    EXPECT_TRUE(window->ParseXML(document.child("GUI-Objects")).skipped.empty());
    std::map<std::string, designer::BildCtrl*> bitmaps;
    for (const auto& tile : window->Tiles())
        bitmaps[tile->GetName()] = dynamic_cast<designer::BildCtrl*>(tile.data());
    ASSERT_EQ(bitmaps.size(), bytes.size());
    EXPECT_TRUE(IsBusy(window->Canvas())) << "the pictures were decoded on the GUI thread";
    const auto* progress = window->statusBar()->findChild<QProgressBar*>("PicturesLoading");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->maximum(), 6);
    EXPECT_EQ(saved(), bytes) << "saved while its pictures load";
    window->Canvas().Select({bitmaps.at("picture 1")});
    window->CopyPasteCtrls(1);
    window->CopyPasteCtrls(2);

    ASSERT_TRUE(WaitUntilTakenIn(window->Canvas()));
    ASSERT_TRUE(QTest::qWaitFor([&told] { return !told.empty(); }, 5000)) << "the pictures not read were not told";
    for (size_t i = 0; i < std::size(pictures); ++i)
        EXPECT_EQ(bitmaps.at("picture " + std::to_string(i))->Image(), pictures[i]) << i;
    auto* copy = dynamic_cast<designer::BildCtrl*>(window->Tiles().back().data());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "picture 1*");
    EXPECT_EQ(copy->Image(), pictures[1]);
    for (const char* unread : {"damaged", "wide", "progressive"}) {
        EXPECT_TRUE(bitmaps.at(unread)->Image().isNull()) << unread;
        EXPECT_TRUE(bitmaps.at(unread)->IsDamaged()) << unread;
    }
    EXPECT_FALSE(progress->isVisible());
    ASSERT_EQ(told.size(), 1u);
    const QStringList lines = QString::fromStdString(told.front()).split('\n');
    EXPECT_EQ(std::set<QString>(lines.begin(), lines.end()),
              (std::set<QString>{"The picture of bitmap 'damaged' is no picture the rack layout can show.",
                                 "The picture of bitmap 'wide' is 9000 x 2 pixels: a picture may have at most 8192 "
                                 "pixels on a side.",
                                 "The picture of bitmap 'progressive' is 7000 x 7000 pixels and takes 140.6 MB to "
                                 "decode: a picture may take at most 128 MB to decode."}));
    bytes["picture 1*"] = bytes.at("picture 1");
    EXPECT_EQ(saved(), bytes);
}

// The encoding of a picture stops once it passes what a bitmap may take, so a picture far larger
// is refused without being encoded whole: a picture of noise of 1600 x 1600 pixels takes about
// 7.3 MiB as PNG, and its encoder stops at its first write past a 256 KiB bound (libpng writes a
// chunk of at most 8 KiB of data at a time, besides its head and check). How much sooner the
// bounded encoding ends is measured by bench_picture_encoding.
TEST_F(DesignerWindowTest, TheEncodingOfAPictureStopsAtItsBound)
{
    const QImage large = Noise(1600, 1600);
    std::uint64_t offered = 0;
    const QByteArray whole = designer::KeptForm(large);
    ASSERT_GT(whole.size(), 7 << 20);
    EXPECT_EQ(designer::KeptForm(large, std::uint64_t(whole.size()), &offered), whole) << "within its bound";
    EXPECT_EQ(offered, std::uint64_t(whole.size()));
    EXPECT_FALSE(designer::KeptForm(large, 256 << 10, &offered));
    EXPECT_GT(offered, std::uint64_t(256) << 10);
    EXPECT_LE(offered, (std::uint64_t(256) << 10) + (16 << 10)) << "the encoder wrote on past its bound";
}

// The pictures of the layout take at most their budget together however they come: dropped,
// pasted or chosen as a bitmap's file, each refused with the room that is left when it comes in
// (another may have come in meanwhile); a bitmap whose file is replaced gives up its own picture's
// bytes first. So a system file never grows past what the program reads, however often a picture
// is copied.
TEST_F(DesignerWindowTest, ThePicturesOfTheLayoutStayWithinTheirBudgetHoweverTheyCome)
{
    std::vector<std::string> told;
    window->Inform = [&told](const QString& text) { told.push_back(text.toStdString()); };
    QTemporaryDir folder;
    const QString file = folder.path() + "/stage plan.png";
    ASSERT_TRUE(Noise(2048, 2048).save(file));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    const auto drop = [&] {
        designer::DropClip clip(&files, true);
        window->DragAndDrop(QPoint(10, 10), clip);
        EXPECT_TRUE(clip.IsAccepted());
    };
    drop();
    ASSERT_TRUE(WaitUntilTakenIn(window->Canvas()));
    ASSERT_EQ(window->Tiles().size(), 1u);
    auto* first = dynamic_cast<designer::BildCtrl*>(window->Tiles().back().data());
    ASSERT_NE(first, nullptr);
    const std::uint64_t kept = first->KeptBytes();
    ASSERT_GT(kept, rack::kMaxLayoutPictureBytes / 12);
    const auto fits = static_cast<std::size_t>(rack::kMaxLayoutPictureBytes / kept);

    // Pasted one copy at a time until the room is used up: the copy that does not fit is refused.
    window->Canvas().Select({first});
    window->CopyPasteCtrls(1);
    while (told.empty() && window->Tiles().size() <= fits)
        window->CopyPasteCtrls(2);
    EXPECT_EQ(window->Tiles().size(), fits);
    const std::string left = pictures::MegabytesText(rack::kMaxLayoutPictureBytes - fits * kept, pictures::Rounding::Down);
    EXPECT_EQ(told, std::vector<std::string>{"1 bitmap was not pasted: the pictures of the rack layout may take 128 MB "
                                             "together and " + left + " MB are left."});

    // With room for one more, dropped twice at once: the first in takes the room, the second is
    // refused; chosen as a new bitmap's file: refused as well.
    told.clear();
    window->Canvas().Select({window->Tiles().back().data()});
    window->RemoveSelectedCtrls();
    drop();
    drop();
    window->AddBitmapCtrl(1.0, 1.0);
    auto* empty = dynamic_cast<designer::BildCtrl*>(window->Tiles().back().data());
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(WaitUntilTakenIn(window->Canvas()));
    empty->SetFilename(file.toStdString());
    ASSERT_TRUE(WaitUntilTakenIn(window->Canvas()));
    EXPECT_EQ(window->Tiles().size(), fits + 1);
    EXPECT_TRUE(empty->Image().isNull());
    EXPECT_EQ(empty->GetFilename(), "");
    const std::string noRoom = "stage plan.png takes " + pictures::MegabytesText(kept) +
                               " MB in the rack layout: its pictures may take 128 MB together and " + left +
                               " MB are left.";
    EXPECT_EQ(told, std::vector<std::string>(2, noRoom));

    // A bitmap that takes the file in place of its own picture fits.
    told.clear();
    first->SetFilename(file.toStdString());
    ASSERT_TRUE(WaitUntilTakenIn(window->Canvas()));
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(first->GetFilename(), file.toStdString());
    EXPECT_EQ(window->PictureRoom(), rack::kMaxLayoutPictureBytes - fits * kept);
}

TEST_F(DesignerWindowTest, KeepsItsDockLayoutInItsFile)
{
    QTemporaryDir folder;
    const std::string file = (folder.path() + "/docklayout2.dat").toStdString();
    {
        Sonvard3Test1 first(nullptr);
        first.SetLayoutFile(file);
        first.DockInit();
        first.findChild<QDockWidget*>("Items")->hide();
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    Sonvard3Test1 second(nullptr);
    second.SetLayoutFile(file);
    second.DockInit();
    EXPECT_TRUE(second.findChild<QDockWidget*>("Items")->isHidden());
    second.DefaultLayout();
    EXPECT_FALSE(second.findChild<QDockWidget*>("Items")->isHidden());
}

TEST_F(DesignerWindowTest, DrawsADesignedRack)
{
    window->resize(1100, 800);
    window->SetZoom(2.0f);
    window->AddRackCtrl(0.5, 0.5, 8);
    auto* rackCtrl = dynamic_cast<designer::RackCtrl*>(window->Tiles().back().data());
    rackCtrl->SetName("Rack FOH");
    // Slots in the rack's opening, one per two units.
    for (int i = 0; i < 4; ++i) {
        auto* slot = new designer::SlotCtrl;
        slot->SetHorz(0.5f + 0.05f, 0.44f);
        slot->SetVert(0.5f + 0.04f + i * 2 * static_cast<float>(rack::kRackUnit), 2 * static_cast<float>(rack::kRackUnit) - 0.01f);
        window->Canvas().AddElement(slot);
        slot->SetZoom(window->Canvas().Zoom());
    }
    BeschriftungCtrl* title = Label(1.3f, 0.5f, "Front of house");
    title->SetSize(1.6f, 0.2f);
    title->SetZoom(window->Canvas().Zoom());
    BeschriftungCtrl* note = Label(1.3f, 0.8f, "Amps: 4 x NV-A404");
    note->SetSize(1.6f, 0.2f);
    note->SetBackColor(rack::MakeColour(255, 255, 200));
    note->SetZoom(window->Canvas().Zoom());
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(30, 60, 120));
    QPainter painter(&logo);
    painter.setPen(Qt::white);
    painter.drawText(logo.rect(), Qt::AlignCenter, "NVA");
    painter.end();
    auto* bitmap = new designer::BildCtrl(logo);
    bitmap->SetHorz(1.3f, 0.0f);
    bitmap->SetVert(1.2f, 0.0f);
    window->AddElement(bitmap);
    bitmap->SetName("Logo");
    window->Canvas().Select({title});
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    const std::string path = PictureFolder() + "/designer_sheet.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(path)));
    EXPECT_TRUE(title->HandleFrame()->isVisible());
}

} // namespace

TEST(DeviceSettingsEditorTest, EditsAProductOnlyWhenConfirmed)
{
    designer::Sonvard3Test1 window(nullptr);
    designer::DeviceSettingsEditor& editor = window.SettingsEditor();
    int runs = 0;
    int answer = 1;
    editor.Run = [&](designer::DeviceSettingsEditor&) {
        ++runs;
        return answer;
    };
    shell::CustomDeviceData amp;
    amp.ControlType = "T_Amp";
    amp.logicCx = 0.4826;
    window.EditDeviceSettings(&amp);
    EXPECT_EQ(editor.Rows().controlType, 2);
    EXPECT_EQ(amp.ControlType, "T_Amp");
    EXPECT_DOUBLE_EQ(amp.logicCx, 0.4826);

    shell::CustomDeviceData unknown;
    unknown.ControlType = "Amp";
    window.EditDeviceSettings(&unknown);
    EXPECT_EQ(unknown.ControlType, "unkown");

    answer = 2;
    shell::CustomDeviceData cancelled;
    cancelled.ControlType = "Amp";
    cancelled.Series = "S1";
    window.EditDeviceSettings(&cancelled);
    EXPECT_EQ(cancelled.ControlType, "Amp");
    EXPECT_EQ(runs, 3);
    window.EditDeviceSettings(nullptr);
    EXPECT_EQ(runs, 3);
}
