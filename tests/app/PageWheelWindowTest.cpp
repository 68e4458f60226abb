// The mouse wheel over a device page in the running window: it scrolls the page wherever it
// turns, also over the page's channel tabs, which change only by a click or the keys.

#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "guiobj/CFactory.h"
#include "guiobj/TabKind.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace {

// The page's processing tabs (one per channel), or null.
QTabBar* ChannelTabs(guiobj::CFactory& page)
{
    std::vector<guiobj::CTabControlObj<int, int>*> tabs;
    page.CollectObjects(tabs);
    for (auto* tab : tabs)
        if (tab->init.id == 60001 && tab->init.sid == 50)
            return &tab->Bar();
    return nullptr;
}

// One notch of the wheel turned towards the user over a point of target, as the window system
// delivers it: what target leaves goes on to its parents.
void TurnWheelDown(QWidget& target, QPoint at)
{
    QWheelEvent wheel(at, target.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(&target, &wheel);
}

class PageWheelWindowTest : public SimWindowTest {};

TEST_F(PageWheelWindowTest, TheWheelOverTheChannelTabsScrollsThePageAndKeepsTheChannel)
{
    OpenWithDevices({{"127.0.37.1", 120}});
    const int devid = AddFound(0, "NV-P44", 4300);
    guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
    ASSERT_NE(page, nullptr);
    QTabBar* tabs = ChannelTabs(*page);
    ASSERT_NE(tabs, nullptr);
    ASSERT_GT(tabs->count(), 2);
    // A window lower than the page, so that the page scrolls.
    window_->resize(1200, 600);
    QCoreApplication::processEvents();
    QScrollArea* scroller = nullptr;
    for (QWidget* w = page; w && !scroller; w = w->parentWidget())
        scroller = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(scroller, nullptr);
    QScrollBar& vertical = *scroller->verticalScrollBar();
    ASSERT_GT(vertical.maximum(), 0) << "the page is higher than its view";
    tabs->setCurrentIndex(1);
    const int before = vertical.value();

    TurnWheelDown(*tabs, tabs->tabRect(1).center());
    EXPECT_EQ(tabs->currentIndex(), 1) << "the channel stays";
    EXPECT_GT(vertical.value(), before) << "the page scrolls";
}

} // namespace
