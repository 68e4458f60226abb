// The designer's 3D view on a real X server (Xvfb, Mesa's software renderer): the room and the
// boxes of a rack with devices and a loudspeaker, each where the sheet puts it, the
// loudspeaker's front showing its picture; and the picture left for people to look at.

#include "../designer/DesignerTestSupport.h"
#include "../designer/FakeMainWindow.h"
#include "designer/C3DView.h"
#include "designer/DeviceTile.h"
#include "designer/RackCtrl.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Rack3DViewTest : public designer_test::DesignerWithMainTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "the 3D view needs an X server (run under xvfb-run)";
        DesignerWithMainTest::SetUp();
    }

    // A rack with two amplifiers and a controller, a loudspeaker beside it.
    void DesignARack()
    {
        designer->AddRackCtrl(2.0, 3.0, 8);
        designer->Tiles().back()->SetName("Rack A");
        const float railX = 2.0f + 0.0508f / 2;
        float y = 3.1f;
        for (const char* product : {"NV-A404", "NV-A404", "NV-P12"}) {
            const int key = main.AddDevice(product, product);
            const int mm = static_cast<int>(railX * 1000 + 0.5f) | (static_cast<int>(y * 1000 + 0.5f) << 16);
            designer->PlaceDeviceCtrl(main.devices[key], {mm, 0, 0, 0});
            y += TileOf(key)->Rect().Height();
        }
        const int box = main.AddDevice("NV-J12", "column");
        designer->PlaceDeviceCtrl(main.devices[box], {5000 | (2500 << 16), 0, 0, 0});
    }

    static int Count(const QImage& picture, QRgb colour)
    {
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return count;
    }

    designer::C3DView& ShownView()
    {
        designer::C3DView& view = designer->Show3DView();
        auto* pane = designer->findChild<QDockWidget*>("3D View");
        EXPECT_NE(pane, nullptr);
        if (pane) {
            pane->setFloating(true);
            pane->resize(640, 480);
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        return view;
    }
};

TEST_F(Rack3DViewTest, DrawsTheRoomAndEveryElementsBox)
{
    DesignARack();
    designer::C3DView& view = ShownView();
    int frames = 0;
    view.WhenDraw = [&](designer::Scene3D& scene) {
        designer->Draw3DCtrls(scene);
        ++frames;
    };
    view.update();
    QTest::qWait(50);
    const QImage picture = view.grabFramebuffer();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(frames, 0);
    ASSERT_TRUE(picture.save(QString::fromStdString(designer_test::PictureFolder() + "/rack_3d_view.png")));

    // The boxes' tops are magenta and their left sides blue; the black background shows above
    // the walls; the room alone has neither colour.
    EXPECT_GT(Count(picture, qRgb(255, 0, 255)), 100);
    EXPECT_GT(Count(picture, qRgb(0, 0, 255)), 100);
    EXPECT_EQ(picture.pixel(picture.width() / 2, 2) & 0xFFFFFF, 0u);
    view.WhenDraw = nullptr;
    const QImage room = view.grabFramebuffer();
    EXPECT_EQ(Count(room, qRgb(255, 0, 255)), 0);
    EXPECT_EQ(Count(room, qRgb(0, 0, 255)), 0);
}

TEST_F(Rack3DViewTest, IsMadeOnceAndFollowsTheSheet)
{
    DesignARack();
    designer::C3DView& view = ShownView();
    EXPECT_EQ(&designer->Show3DView(), &view);
    const QImage before = view.grabFramebuffer();
    designer->Tiles().back()->SetPos(7.0f, 1.0f);
    const QImage after = view.grabFramebuffer();
    EXPECT_NE(before, after) << "moving the loudspeaker moved its box";
}

} // namespace
