// The rack designer in the main window as a user lays out a stage: a layout made on a larger
// sheet comes in whole with an import and moves as a whole when all of it is dragged.

#include "SimWindowFixture.h"
#include "designer/DParentCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "sysfile/SystemFileStore.h"

#include <QDir>
#include <QDockWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DesignerStagePlanTest : public SimWindowTest {
protected:
    void TearDown() override
    {
        SimWindowTest::TearDown();
        QApplication::setFont(font_);
    }

    // The designer's pane floating at the size a user works at.
    designer::Sonvard3Test1& ShowDesigner()
    {
        auto* pane = window_->findChild<QDockWidget*>("NewGroupManager");
        EXPECT_NE(pane, nullptr);
        pane->setFloating(true);
        pane->resize(1400, 900);
        pane->show();
        pane->raise();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pane));
        return window_->Designer().Designer();
    }

    const QFont font_ = QApplication::font();
};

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

} // namespace
