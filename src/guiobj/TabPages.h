#pragma once

// A tab bar with keyed pages: every tab carries a key (an integer, or none) and every page is
// kept under the key of its tab. Several tabs may share a key; selecting a tab shows every page
// kept under its key and hides the others. No tab need be selected. A selection change raises
// WhenAction, whether the user or the program made it. GUI thread only.

#include <QPointer>
#include <QTabBar>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

namespace guiobj {

// A tab bar that leaves the mouse wheel to what holds it: over a scrolled page the wheel scrolls
// the page, and the tab changes only by a click or the keys.
class WheelPassingTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

class TabPages : public QWidget {
public:
    explicit TabPages(QWidget* parent = nullptr);

    // Adds page under key with a tab of text at the end; the new tab is selected with
    // makeActive, otherwise no tab is selected afterwards. The page is not owned.
    void AddPage(QWidget& page, const QVariant& key, const QString& text, bool makeActive);
    // Selects the first tab whose key equals key; nothing when there is none.
    void SetData(const QVariant& key);
    // The selected tab's key; an invalid value when no tab is selected.
    QVariant GetData() const;
    bool SetTabText(const QVariant& key, const QString& text);
    // Removes the page kept under key and the tab with that key.
    void RemoveTab(const QVariant& key);
    bool HasKey(const QVariant& key) const { return findTab(key) >= 0; }
    int TabCount() const { return bar.count(); }
    int Selected() const { return selected; }
    QVariant TabKey(int index) const { return bar.tabData(index); }
    // The first page kept under key, or null.
    QWidget* PageOf(const QVariant& key) const;
    // The bar is thickness + 2 pixels above its text, at least 3.
    void SetThickness(int thickness);
    int Thickness() const { return barThickness; }
    QTabBar& Bar() { return bar; }

    std::function<void()> WhenAction;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Page {
        QPointer<QWidget> widget;
        QVariant key;
    };
    int findTab(const QVariant& key) const;
    void select(int index);
    void layoutPages();

    WheelPassingTabBar bar;
    QWidget area;
    std::vector<Page> pages;
    int selected = -1;
    int barThickness = 7;
};

// Selects, in every tab bar that holds control as a page, the tab of that page, outward through
// nested tab bars.
void SelectEnclosingTabs(QWidget& control);

} // namespace guiobj
