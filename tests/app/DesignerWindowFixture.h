#pragma once

// The main window with its rack designer floating at the size a user works at; the standard font
// comes back after each test, whatever screen scale it chose.

#include "SimWindowFixture.h"
#include "designer/DeviceTile.h"
#include "designer/Sonvard3Test1.h"

#include <QDockWidget>
#include <QTest>

class DesignerWindowTest : public SimWindowTest {
protected:
    void TearDown() override
    {
        SimWindowTest::TearDown();
        QApplication::setFont(font_);
    }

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

    designer::DeviceTile* TileOf(int key) const
    {
        const designer::Sonvard3Test1& designer = window_->Designer().Designer();
        const int index = designer.FindCtrl(key);
        return index < 0 ? nullptr : dynamic_cast<designer::DeviceTile*>(designer.Tiles()[size_t(index)].data());
    }

    const QFont font_ = QApplication::font();
};
