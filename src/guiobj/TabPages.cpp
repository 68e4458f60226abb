/*
 * Keeps the tabs of the bar and the page widgets as two records joined by key. Clicks, SetData and
 * an AddPage that activates its tab end in select, which shows the matching pages and then calls
 * WhenAction. The member selected, not the bar's current index, says which tab is chosen, so the
 * bar can mark a tab while selected is -1.
 */
#include "guiobj/TabPages.h"

#include "guiobj/KindAttributes.h"

#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace guiobj {

namespace {

// Keys are integers or none; none equals none.
bool SameKey(const QVariant& a, const QVariant& b)
{
    // toInt gives 0 for an invalid value, so without this test a tab with no key would match key
    // 0.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.toInt() == b.toInt();
}
} // namespace

void WheelPassingTabBar::wheelEvent(QWheelEvent* event) { event->ignore(); }

TabPages::TabPages(QWidget* parent) : QWidget(parent), bar(this), area(this)
{
    bar.setTabsClosable(false);
    bar.setUsesScrollButtons(true);
    bar.setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(&bar, &QTabBar::currentChanged, this, [this](int index) { select(index); });
    // A click on the tab the bar already marks emits no currentChanged; this signal still reaches
    // select when selected is -1. When both signals come, the second finds the tab selected and
    // does nothing.
    QObject::connect(&bar, &QTabBar::tabBarClicked, this, [this](int index) { select(index); });
}

void TabPages::AddPage(QWidget& page, const QVariant& key, const QString& text, bool makeActive)
{
    page.hide();
    page.setParent(&area);
    page.setGeometry(area.rect());
    pages.push_back({&page, key});
    {
        // The first tab added becomes current at once; unblocked, that would run select before the
        // tab has its key.
        const QSignalBlocker blocker(bar);
        const int index = bar.addTab(text);
        bar.setTabData(index, key);
        bar.setCurrentIndex(selected >= 0 ? selected : index);
    }
    if (makeActive) {
        selected = -1;
        select(bar.count() - 1);
    } else {
        selected = -1;
    }
}

void TabPages::SetData(const QVariant& key)
{
    const int index = findTab(key);
    if (index >= 0)
        select(index);
}

QVariant TabPages::GetData() const { return selected >= 0 ? bar.tabData(selected) : QVariant(); }

bool TabPages::SetTabText(const QVariant& key, const QString& text)
{
    const int index = findTab(key);
    if (index < 0)
        return false;
    bar.setTabText(index, text);
    return true;
}

void TabPages::RemoveTab(const QVariant& key)
{
    const int countBefore = bar.count();
    const auto page = std::find_if(pages.begin(), pages.end(), [&key](const Page& p) { return SameKey(p.key, key); });
    if (page != pages.end()) {
        if (page->widget) {
            page->widget->hide();
            page->widget->setParent(nullptr);
        }
        pages.erase(page);
    }
    const int index = findTab(key);
    if (index >= 0) {
        const QSignalBlocker blocker(bar);
        bar.removeTab(index);
        // Tabs behind the removed one move down by one: with tab 2 selected, removing tab 1 leaves
        // selected at 1.
        if (selected == index)
            selected = -1;
        else if (selected > index)
            --selected;
    }
    if (countBefore <= 1)
        layoutPages();
}

QWidget* TabPages::PageOf(const QVariant& key) const
{
    for (const Page& page : pages)
        if (SameKey(page.key, key))
            return page.widget;
    return nullptr;
}

void TabPages::SetThickness(int thickness)
{
    barThickness = TabBarThickness(thickness);
    layoutPages();
}

void TabPages::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

int TabPages::findTab(const QVariant& key) const
{
    for (int index = 0; index < bar.count(); ++index)
        if (SameKey(bar.tabData(index), key))
            return index;
    return -1;
}

void TabPages::select(int index)
{
    if (index < 0 || index >= bar.count() || index == selected)
        return;
    // Set before WhenAction runs, so that GetData gives the new key there and a nested select of
    // the same tab returns at once.
    selected = index;
    const QVariant key = bar.tabData(index);
    for (const Page& page : pages)
        if (page.widget)
            page.widget->setVisible(SameKey(page.key, key));
    {
        const QSignalBlocker blocker(bar);
        bar.setCurrentIndex(index);
    }
    if (WhenAction)
        WhenAction();
    update();
}

void TabPages::layoutPages()
{
    // The thickness is a lower bound: with a size hint of 24, a barThickness of 7 leaves the bar
    // 24 high.
    const int barHeight = std::max(bar.sizeHint().height(), barThickness);
    bar.setGeometry(0, 0, width(), barHeight);
    area.setGeometry(0, barHeight, width(), std::max(height() - barHeight, 0));
    for (const Page& page : pages)
        if (page.widget)
            page.widget->setGeometry(area.rect());
}

void SelectEnclosingTabs(QWidget& control)
{
    for (QWidget* ancestor = control.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* tabs = dynamic_cast<TabPages*>(ancestor);
        if (!tabs)
            continue;
        for (int index = tabs->TabCount() - 1; index >= 0; --index) {
            const QVariant key = tabs->TabKey(index);
            if (tabs->PageOf(key) == &control) {
                tabs->SetData(key);
                break;
            }
        }
        // To the next tab bar outward the page is this tab bar, not control, so the search starts
        // again from it.
        SelectEnclosingTabs(*tabs);
    }
}

} // namespace guiobj
