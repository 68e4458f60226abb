// A drag on the rack designer whose page goes while the button is held, as a user meets it in the
// main window: the designer's pane is tabbed with the group pages, the pointer dragging a text
// passes over the tabs below the sheet and the wheel turns a notch there, so the group pages come
// to the front with the button still held (the designer's pane is put aside, out of the window,
// rather than hidden). Whatever the pointer does before the release, the drag is cancelled: back on the designer the text stands where the press found it, in its metres, on
// the sheet and in the layout stored, and the sheet works as before. In English and German.

#include "../app/DesignerSimFixture.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/CanvasPointer.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerScroller.h"
#include "designer/Sonvard3Test1.h"
#include "rack/Geometry.h"
#include "shell/Translation.h"

#include <QDockWidget>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QPointingDevice>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lost_page {

// A point of a text's body away from its frame's handles (the centre one resizes it).
const QPoint kBody(25, 12);

struct Wording {
    shell::Language language;
    const char* name;
    const char* designerTab;
    const char* groupsTab;
};

const Wording kWordings[] = {
    {shell::Language::English, "English", "Rack Designer", "Group Pages"},
    {shell::Language::German, "German", "Rack-Designer", "Gruppenseiten"},
};

class DragLosesItsPageTest : public DesignerSimTest, public ::testing::WithParamInterface<Wording> {
protected:
    void SetUp() override
    {
        shell::SetLanguage(GetParam().language); // as the start-up option sets it
        MainWindowTest::SetUp();
        OpenWithDevices({});
        ASSERT_NE(window_, nullptr);
        auto* groups = window_->findChild<QDockWidget*>("GroupManager");
        designerPane_ = window_->findChild<QDockWidget*>("NewGroupManager");
        ASSERT_TRUE(groups && designerPane_);
        window_->resize(1200, 950);
        window_->tabifyDockWidget(groups, designerPane_);
        designerPane_->show();
        designerPane_->raise();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Sheet().isVisible(); }, 5000));
        Designer().SetZoom(1.0f);
        QApplication::processEvents();
        ASSERT_FLOAT_EQ(rack::PixelsPerMetre(), 100.0f) << "the view shows more than the sheet at zoom 1";
    }
    void TearDown() override
    {
        DesignerSimTest::TearDown();
        shell::SetLanguage(shell::Language::English);
    }

    designer::DParentCtrl& Sheet() const { return Designer().Canvas(); }
    QWindow* Window() const { return window_->windowHandle(); }
    QPoint InWindow(const QWidget& widget, QPoint at) const { return widget.mapTo(window_.get(), at); }

    // The tab bar of the panes tabbed together, and the tab of a title on it; null or -1 when
    // there is none.
    QTabBar* PaneTabs(const char* title, int* tab) const
    {
        for (QTabBar* bar : window_->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isVisible() && bar->tabText(i) == QString::fromUtf8(title)) {
                    *tab = i;
                    return bar;
                }
        *tab = -1;
        return nullptr;
    }

    // One notch of a mouse's wheel (one that turns in notches, no pixel scrolling) over a point of
    // a widget with the left button held, through the main window as the window system delivers it.
    void WheelNotch(QWidget& over, QPoint at, int delta)
    {
        static const QPointingDevice mouse("notched wheel mouse", 4711, QInputDevice::DeviceType::Mouse,
                                           QPointingDevice::PointerType::Generic,
                                           QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 1, 3);
        const QPointF local(InWindow(over, at));
        QWheelEvent wheel(local, window_->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::LeftButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, &mouse);
        QApplication::sendEvent(Window(), &wheel);
        QApplication::processEvents();
    }

    // Whether the designer's pane is what the main window shows at a point of it.
    bool SheetShowsAt(QPoint inWindow) const
    {
        QWidget* under = window_->childAt(inWindow);
        return under && designerPane_->isAncestorOf(under);
    }

    std::string StoredPlace(const designer::DCtrl& text) const
    {
        const std::string xml = text.GetXML();
        const size_t at = xml.find("<PosV");
        return at == std::string::npos ? std::string() : xml.substr(at, xml.find("/>", at) - at);
    }

    QDockWidget* designerPane_ = nullptr;
};

// A text of 1 x 0.4 m at (0.5, 0.5) m, at 100 pixels per metre (pixels (50, 50) to (150, 90)):
// a drag of its body, a drag of its right edge's handle (selected first) and a rubber band from the
// bare sheet go 40 pixels right and down, then the pointer goes down over the pane tabs (the
// gesture follows it there on the sheet) and the wheel turns a notch towards the group pages. With
// the group pages in front the pointer moves over them and back over the tabs before the button
// goes. Back on the designer the text is at (0.5, 0.5) m, 1 x 0.4 m, drawn at pixel (50, 50) and
// stored so, the band changed no selection, and a drag afterwards moves the text by what the pointer
// does: 20 pixels, 0.2 m right.
TEST_P(DragLosesItsPageTest, ADragWhosePageGoesPutsTheElementBackWhereThePressFoundIt)
{
    const Wording& wording = GetParam();
    designer::Sonvard3Test1& designer = Designer();
    designer.AddTextCtrl(0.5, 0.5);
    auto* text = dynamic_cast<designer::BeschriftungCtrl*>(designer.Tiles().back().data());
    ASSERT_NE(text, nullptr);
    text->SetHorz(0.0f, 1.0f);
    text->SetVert(0.0f, 0.4f);
    text->SetZoom(Sheet().Zoom());
    QApplication::processEvents();
    const rack::MetreRect start = text->Rect();
    ASSERT_EQ(start, (rack::MetreRect{0.5f, 1.5f, 0.5f, 0.9f}));
    const std::string stored = StoredPlace(*text);
    ASSERT_FALSE(stored.empty());
    int designerTab = -1;
    QTabBar* tabs = PaneTabs(wording.designerTab, &designerTab);
    ASSERT_NE(tabs, nullptr) << "no tab " << wording.designerTab;
    ASSERT_EQ(tabs->currentIndex(), designerTab);
    int groupsTab = -1;
    ASSERT_EQ(PaneTabs(wording.groupsTab, &groupsTab), tabs);

    const struct {
        const char* what;
        QPoint press; // on the sheet
        bool selectFirst;
        bool band;
    } gestures[] = {
        {"a move of its body", QPoint(50, 50) + kBody, false, false},
        {"a resize by its right edge", QPoint(150, 70), true, false},
        {"a rubber band from the bare sheet", QPoint(250, 200), true, true},
    };
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.what);
        designer.Scroller().horizontalScrollBar()->setValue(0);
        designer.Scroller().verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        if (gesture.selectFirst) {
            const QPoint body = InWindow(Sheet(), QPoint(50, 50) + kBody);
            QTest::mouseMove(Window(), body);
            QTest::mouseClick(Window(), Qt::LeftButton, {}, body);
            ASSERT_TRUE(text->IsSelected());
        }
        const QPoint press = InWindow(Sheet(), gesture.press);
        ASSERT_TRUE(SheetShowsAt(press));
        QTest::mouseMove(Window(), press);
        QTest::mousePress(Window(), Qt::LeftButton, {}, press);
        const std::vector<designer::DCtrl*> selected = Sheet().Selection(); // a press on the text selects it
        QTest::mouseMove(Window(), press + QPoint(20, 20));
        QTest::mouseMove(Window(), press + QPoint(40, 40));
        QApplication::processEvents();
        if (gesture.band)
            ASSERT_TRUE(Sheet().Pointer().IsRubberBanding());
        else
            ASSERT_NE(text->Rect(), start) << "the drag did not change the text";
        const QPoint overTabs = InWindow(*tabs, tabs->tabRect(groupsTab).center());
        QTest::mouseMove(Window(), QPoint(press.x() + 40, (press.y() + overTabs.y()) / 2));
        QTest::mouseMove(Window(), overTabs);
        QApplication::processEvents();
        WheelNotch(*tabs, tabs->tabRect(groupsTab).center(), tabs->currentIndex() < groupsTab ? -120 : 120);
        ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->currentIndex() == groupsTab && !SheetShowsAt(press); }, 3000))
            << "the group pages did not come";
        // The pointer over the group pages, right and up, and back over the tabs; then the release.
        QTest::mouseMove(Window(), overTabs + QPoint(300, -200));
        QTest::mouseMove(Window(), overTabs + QPoint(600, -400));
        QTest::mouseMove(Window(), overTabs + QPoint(10, 0));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, overTabs + QPoint(10, 0));
        QApplication::processEvents();

        // Back on the designer by a click on its tab.
        const QPoint designerAt = InWindow(*tabs, tabs->tabRect(designerTab).center());
        QTest::mouseMove(Window(), designerAt);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, designerAt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return SheetShowsAt(press); }, 3000)) << "the designer did not come back";
        EXPECT_EQ(text->Rect(), start);
        EXPECT_EQ(Sheet().Selection(), selected);
        // The wheel zoomed the designer too: back at 100 pixels per metre the text is drawn at its
        // metres.
        designer.SetZoom(1.0f);
        QApplication::processEvents();
        EXPECT_EQ(text->geometry(), QRect(50, 50, 100, 40));
        EXPECT_EQ(StoredPlace(*text), stored);
        EXPECT_FALSE(Sheet().Pointer().IsDragging());
        EXPECT_FALSE(Sheet().Pointer().IsRubberBanding());
    }

    // The sheet works on: a drag of 20 pixels right moves the text 0.2 m.
    designer.Scroller().horizontalScrollBar()->setValue(0);
    designer.Scroller().verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    const QPoint again = InWindow(Sheet(), text->geometry().topLeft() + kBody);
    QTest::mouseMove(Window(), again);
    QTest::mousePress(Window(), Qt::LeftButton, {}, again);
    QTest::mouseMove(Window(), again + QPoint(10, 0));
    QTest::mouseMove(Window(), again + QPoint(20, 0));
    QTest::mouseRelease(Window(), Qt::LeftButton, {}, again + QPoint(20, 0));
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(text->Rect().left, 0.7f);
    EXPECT_FLOAT_EQ(text->Rect().top, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Languages, DragLosesItsPageTest, ::testing::ValuesIn(kWordings),
                         [](const ::testing::TestParamInfo<Wording>& info) { return std::string(info.param.name); });

} // namespace lost_page
