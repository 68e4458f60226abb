// The containers and the picture of device pages: where children go, the scroller's pane and
// its zoom, the splitter's orientation and dividers, and how the picture is drawn.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/CFactory.h"
#include "guiobj/ContainerObjs.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/ImageCache.h"
#include "guiobj/ImageObj.h"

#include <QMouseEvent>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTest>

namespace guitest {
namespace {

using guiobj::CGroupScroller;
using guiobj::CImageObj;
using guiobj::CSplit;

TEST(ContainerObjsTest, ScrollerPaneFollowsPaneSizeOrTheView)
{
    CGroupScroller fixed;
    // The pane is larger than the 300 by 200 view both ways, so both bars must show.
    fixed.Init(0, WithParams({{"PaneSize", "800,600"}}));
    fixed.resize(300, 200);
    fixed.show();
    EXPECT_FALSE(fixed.FitsView());
    EXPECT_EQ(fixed.Pane().size(), QSize(800, 600));
    EXPECT_EQ(fixed.Total(), QSize(800, 600));
    EXPECT_TRUE(fixed.HorzBar().isVisible());
    EXPECT_TRUE(fixed.VertBar().isVisible());

    for (const char* size : {"800", ""}) { // one part: ignored, the pane fits the view
        CGroupScroller fitting;
        fitting.Init(0, WithParams({{"PaneSize", size}}));
        fitting.resize(300, 200);
        fitting.show();
        EXPECT_TRUE(fitting.FitsView()) << size;
        EXPECT_EQ(fitting.Pane().size(), QSize(300, 200)) << size;
        EXPECT_FALSE(fitting.HorzBar().isVisible()) << size;
    }

    CGroupScroller zoomed;
    zoomed.Init(0, {});
    zoomed.resize(300, 200);
    zoomed.show();
    // The zoom scales the pane that fitted the view, 300 by 200, without a resize of the scroller.
    zoomed.SetZoom(2.0f);
    EXPECT_EQ(zoomed.Pane().size(), QSize(600, 400));
    zoomed.resize(320, 200); // the next layout fits the view again
    EXPECT_EQ(zoomed.Pane().size(), QSize(320, 200));
}

TEST(ContainerObjsTest, SplitterTakesOrientationAndDividersFromOneKey)
{
    // Positions are in ten-thousandths of the splitter's length, so 5000 is the middle.
    struct Row {
        std::vector<std::pair<std::string, std::string>> params;
        Qt::Orientation orientation;
        std::vector<int> positions;
    };
    // With both keys present Horizontal wins, and the position given under Vertical is dropped.
    // Without either key the splitter is horizontal and has no positions.
    const Row rows[] = {
        {{{"Vertical", "3000,7000"}}, Qt::Vertical, {3000, 7000}},
        {{{"Vertical", "2000"}, {"Horizontal", "5000"}}, Qt::Horizontal, {5000}},
        {{}, Qt::Horizontal, {}},
    };
    for (const Row& row : rows) {
        CSplit split;
        split.Init(0, WithParams(row.params));
        EXPECT_EQ(split.orientation(), row.orientation);
        for (size_t i = 0; i < row.positions.size(); ++i)
            EXPECT_EQ(split.GetPos(static_cast<int>(i)), row.positions[i]);
        // The index after the last expected divider gives -1, which also proves that no extra
        // divider was read. For the row without keys that is index 0.
        EXPECT_EQ(split.GetPos(static_cast<int>(row.positions.size())), -1);
    }
}

// A divider the user dragged stays where it was dragged to, relative to the splitter, when the
// splitter is resized; the page's position only places it at first.
TEST(ContainerObjsTest, DraggedDividerKeepsItsPlaceOnResize)
{
    CSplit split;
    split.Init(0, WithParams({{"Horizontal", "5000"}}));
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    split.resize(400, 100);
    split.show();
    // The pane sizes are read once the window is exposed, when the splitter has laid out its
    // children.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&split));
    const int first = split.sizes()[0];
    // The handle's width and rounding may cost a pixel or two, so the halves are compared with a
    // tolerance.
    EXPECT_NEAR(first, split.sizes()[1], 2);

    // QSplitter's handle 0 is hidden at the edge; handle 1 lies between the two panes.
    QSplitterHandle* handle = split.handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Built by hand so that the left button counts as held during the move. A move has no button
    // of its own, hence NoButton.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(100, 0)), handle->mapToGlobal(QPointF(grip + QPoint(100, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(100, 0));
    ASSERT_NEAR(split.sizes()[0], first + 100, 2);
    // The drag takes the first pane from about 200 to 300 of 400 pixels, so the position reads
    // about 7500.
    EXPECT_NEAR(split.GetPos(0), 7500, 100);

    split.resize(800, 100);
    QCoreApplication::processEvents();
    const QList<int> sizes = split.sizes();
    // At 800 pixels the first pane should take about 600. Falling back to the page's 5000 would
    // give a ratio of 0.5.
    EXPECT_NEAR(double(sizes[0]) / (sizes[0] + sizes[1]), 0.75, 0.02);
}

class ContainerPageTest : public ::testing::Test, public KindFixture {
protected:
    // The type list is registered in the hub before a test parses a page or gives it a device.
    ContainerPageTest() { hub.GetTypeLists().Add(kTestType, MakeTestTypeList()); }
};

TEST_F(ContainerPageTest, ChildrenLandInTheirContainersOnADevicePage)
{
    // A picture whose left edge is left open as a percent sign, the one such sign in the text.
    const std::string child = R"(<control name="c" id="1" sid="0" type="IMAGE"><left a="%" size="20"/><top a="4" size="10"/></control>)";
    // Works on a copy of the template, so each call can put in another left edge.
    auto at = [&child](int left) {
        std::string text = child;
        text.replace(text.find('%'), 1, std::to_string(left));
        return text;
    };
    // Three pictures go into the group, one into the scroller and two into the splitter, six in
    // all. The checks below index the images in this order.
    const std::string body =
        R"(<control name="g" id="1" sid="0" type="GROUP"><left a="0" size="200"/><top a="0" size="100"/>)" + at(10)
        + at(40) + at(70) + R"(</control>)"
        + R"(<control name="s" id="1" sid="0" type="GROUPSCROLLER"><left a="0" size="200"/><top a="100" size="100"/><param><PaneSize>400,300</PaneSize></param>)"
        + at(10) + R"(</control>)"
        + R"(<control name="p" id="1" sid="0" type="SPLIT"><left a="0" size="200"/><top a="200" size="100"/><param><Vertical>5000</Vertical></param>)"
        + at(10) + at(20) + R"(</control>)";
    guiobj::DeviceControlMap pages(&hub);
    ASSERT_EQ(pages.ParseXML(FileXml(PageXml(body)), 0, 0, ""), 0);
    guiobj::CFactory page;
    page.CopyObjects(pages.GetPage(0)).SetDevice(device);
    page.resize(400, 400);
    page.show();

    std::vector<guiobj::CGroup*> groups;
    std::vector<CGroupScroller*> scrollers;
    std::vector<CSplit*> splits;
    std::vector<CImageObj*> images;
    ASSERT_TRUE(page.CollectObjects(groups) && page.CollectObjects(scrollers) && page.CollectObjects(splits)
                && page.CollectObjects(images));
    // Asserted, because the lines below read images up to index 5.
    ASSERT_EQ(images.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(images[i]->parentWidget(), groups[0]);
        // Positions count from the group's corner: 10, 40 and 70 across, 4 down.
        EXPECT_EQ(images[i]->geometry(), QRect(10 + 30 * i, 4, 20, 10));
    }
    // The scroller's child belongs to its pane, not to the scroller itself, so that it scrolls
    // along.
    EXPECT_EQ(images[3]->parentWidget(), &scrollers[0]->Pane());
    EXPECT_EQ(scrollers[0]->Pane().size(), QSize(400, 300));
    EXPECT_EQ(splits[0]->count(), 2);
    // The splitter arranges its children itself; the second picture becomes its second pane.
    EXPECT_EQ(splits[0]->widget(1), images[5]);
    EXPECT_EQ(splits[0]->orientation(), Qt::Vertical);
    // The casts give the three containers one common pointer type, which the braced list needs.
    for (auto* container : {static_cast<guiobj::CBase*>(groups[0]), static_cast<guiobj::CBase*>(scrollers[0]),
                            static_cast<guiobj::CBase*>(splits[0])})
        EXPECT_TRUE(container->Refresh());
    SaveGuiObjSnapshot(page, "ContainerObjs");
}

TEST(ImageObjTest, PictureIsDrawnAtItsSizeOrStretchedByTheZoom)
{
    // The folder is deleted when this object goes out of scope, so it has to live as long as the
    // test loads pictures from it.
    QTemporaryDir folder;
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(folder.filePath("logo.png")));
    // Set before the objects are initialised, because Imagepath holds just the file name.
    guiobj::SetImageFolder(folder.path().toStdString());

    struct Row {
        const char* enableScale; // null: key absent (scaling on)
        float zoom;
        QSize drawn;
    };
    // The picture is 100 by 50, so zoom 1.5 draws 150 by 75. Both "0" and the unreadable "x"
    // switch scaling off.
    const Row rows[] = {{nullptr, 1.5f, {150, 75}}, {"0", 1.5f, {100, 50}}, {"x", 2.0f, {100, 50}},
                        {"1", 2.0f, {200, 100}},    {nullptr, 1.0f, {100, 50}}};
    const QImage* first = nullptr;
    for (const Row& row : rows) {
        CImageObj image;
        auto init = WithParams({{"Imagepath", "logo.png"}});
        if (row.enableScale)
            init.params.push_back({"EnableScale", row.enableScale});
        image.Init(0, init);
        image.SetZoom(row.zoom);
        EXPECT_EQ(image.DrawnRect(), QRect(QPoint(0, 0), row.drawn)) << (row.enableScale ? row.enableScale : "-");
        // Each image object ends with its loop pass, so an equal pointer later on shows that the
        // loaded picture outlives the objects using it.
        if (!first)
            first = image.GetImage();
        EXPECT_EQ(image.GetImage(), first); // one file read for every object of that path
    }

    CImageObj shown;
    shown.Init(0, WithParams({{"Imagepath", "logo.png"}}));
    shown.resize(120, 60);
    SaveGuiObjSnapshot(shown, "ImageObj");
    CImageObj missing;
    missing.Init(0, WithParams({{"Imagepath", "nothing-here.png"}}));
    // Without a picture there is nothing to draw, but the object must still paint, as the snapshot
    // does.
    EXPECT_TRUE(missing.DrawnRect().isEmpty());
    missing.resize(80, 20);
    SaveGuiObjSnapshot(missing, "ImageObj_missing");
    EXPECT_EQ(missing.GetTypeName(), "IMAGE");
}

} // namespace
} // namespace guitest
