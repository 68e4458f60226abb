#include "app/KeyedTabs.h"

#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using app::KeyedTabs;

// A shown tab widget with its placeholder and pages for keys 1..count.
struct ShownTabs {
    explicit ShownTabs(int count)
    {
        widget.resize(400, 200);
        keyed.AddPlaceholder(KeyedTabs::PlaceholderPage("DummyTab", 400, 180));
        for (int key = 1; key <= count; ++key)
            pages.push_back(std::make_unique<QWidget>());
        widget.show();
    }
    ~ShownTabs()
    {
        for (int key = 1; key <= static_cast<int>(pages.size()); ++key)
            keyed.Remove(key);
    }
    void AddAll()
    {
        for (int key = 1; key <= static_cast<int>(pages.size()); ++key)
            keyed.Add(key, *pages[size_t(key - 1)], "device " + std::to_string(key));
        keyed.SetText(2, "renamed");
    }

    QTabWidget widget;
    KeyedTabs keyed{widget};
    std::vector<std::unique_ptr<QWidget>> pages;
};

// Tabs added under nested pauses end up placed as if each add had laid them out, and a bar that
// was hidden before stays hidden.
TEST(KeyedTabsTest, PausedAddsAreLaidOutWhenTheLastPauseEnds)
{
    ShownTabs reference(12);
    reference.AddAll();
    reference.keyed.Show(5);
    ShownTabs paused(12);
    {
        KeyedTabs::LayoutPause outer(paused.keyed);
        {
            KeyedTabs::LayoutPause inner(paused.keyed);
            paused.AddAll();
        }
        EXPECT_TRUE(paused.widget.tabBar()->isHidden());
        paused.keyed.Show(5);
    }
    EXPECT_FALSE(paused.widget.tabBar()->isHidden());
    EXPECT_EQ(paused.keyed.Current(), 5);
    EXPECT_EQ(paused.widget.tabBar()->geometry(), reference.widget.tabBar()->geometry());
    EXPECT_EQ(paused.widget.currentWidget()->geometry(), reference.widget.currentWidget()->geometry());
    for (int i = 0; i < reference.keyed.Count(); ++i) {
        EXPECT_EQ(paused.widget.tabText(i), reference.widget.tabText(i));
        EXPECT_EQ(paused.widget.tabBar()->tabRect(i), reference.widget.tabBar()->tabRect(i)) << i;
    }

    paused.widget.tabBar()->hide();
    {
        KeyedTabs::LayoutPause pause(paused.keyed);
    }
    EXPECT_TRUE(paused.widget.tabBar()->isHidden());
}

// Only the tab shown takes updates: switching, by the program or by the user's click on the bar,
// gives the new tab its updates and takes them from the one before.
TEST(KeyedTabsTest, OnlyTheTabShownTakesUpdates)
{
    ShownTabs tabs(3);
    tabs.AddAll();
    const auto page = [&](int key) { return tabs.pages[size_t(key - 1)].get(); };
    // The placeholder steps aside for the first page.
    EXPECT_EQ(tabs.keyed.Current(), 1);
    EXPECT_TRUE(page(1)->updatesEnabled());
    EXPECT_FALSE(page(2)->updatesEnabled());
    EXPECT_FALSE(page(3)->updatesEnabled());

    tabs.keyed.Show(2);
    EXPECT_TRUE(page(2)->updatesEnabled());
    EXPECT_TRUE(page(2)->isVisible());
    EXPECT_FALSE(page(1)->updatesEnabled());
    EXPECT_FALSE(page(3)->updatesEnabled());

    tabs.widget.tabBar()->setCurrentIndex(tabs.keyed.IndexOf(3)); // as a click does
    EXPECT_EQ(tabs.keyed.Current(), 3);
    EXPECT_TRUE(page(3)->updatesEnabled());
    EXPECT_FALSE(page(2)->updatesEnabled());

    // Removing the tab shown leaves its neighbour shown, with its updates on.
    tabs.keyed.Remove(3);
    EXPECT_TRUE(tabs.widget.currentWidget()->updatesEnabled());
    EXPECT_EQ(tabs.keyed.Current(), 2);
    EXPECT_TRUE(page(2)->updatesEnabled());
}

// A tab added without its page is told when it is shown and takes its page then, once.
TEST(KeyedTabsTest, AnEmptyTabTakesItsPageWhenShown)
{
    ShownTabs tabs(2);
    std::vector<int> shown;
    tabs.keyed.SetShownAction([&](int key) {
        if (key == 0)
            return; // the placeholder, once the pages go
        if (std::find(shown.begin(), shown.end(), key) == shown.end()) {
            EXPECT_TRUE(tabs.keyed.SetPage(key, *tabs.pages[size_t(key - 1)])) << key;
        }
        shown.push_back(key);
    });
    tabs.keyed.Add(1, "device 1");
    tabs.keyed.Add(2, "device 2");
    EXPECT_EQ(shown, std::vector<int>{1}); // the placeholder steps aside for the first
    tabs.keyed.Show(2);
    EXPECT_EQ(shown, (std::vector<int>{1, 2}));
    EXPECT_TRUE(tabs.pages[1]->isVisible());
    EXPECT_FALSE(tabs.keyed.SetPage(2, *tabs.pages[1])) << "the tab has its page";
    EXPECT_FALSE(tabs.keyed.SetPage(3, *tabs.pages[1])) << "no such tab";
}

// The tabs follow the placeholder in the order of their captions; a renamed tab moves to its
// place and, when it is the one shown, stays shown and in sight on a bar too narrow for all.
TEST(KeyedTabsTest, TabsStandInTheOrderOfTheirCaptionsAndTheShownOneStaysInSight)
{
    ShownTabs tabs(12);
    for (int key = 12; key >= 1; --key)
        tabs.keyed.Add(key, *tabs.pages[size_t(key - 1)], "device " + std::to_string(key));
    const auto captions = [&] {
        std::vector<std::string> shown;
        for (int i = 1; i < tabs.widget.count(); ++i)
            shown.push_back(tabs.widget.tabText(i).toStdString());
        return shown;
    };
    EXPECT_EQ(captions().front(), "device 1");
    EXPECT_EQ(captions().back(), "device 12");
    EXPECT_EQ(tabs.keyed.IndexOf(0), 0) << "the placeholder first";

    tabs.keyed.Show(1);
    tabs.keyed.SetText(1, "zone");
    EXPECT_EQ(captions().back(), "zone");
    EXPECT_EQ(tabs.keyed.Current(), 1);
    EXPECT_EQ(tabs.widget.currentWidget(), tabs.pages[0]->parentWidget()->parentWidget()) << "its page shown";
    const QTabBar& bar = *tabs.widget.tabBar();
    EXPECT_TRUE(bar.rect().contains(bar.tabRect(bar.currentIndex()))) << "in sight";
}

} // namespace
