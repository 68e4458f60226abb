#pragma once

// A tab bar whose tabs carry an int key (a device or group id) in their tab data; key 0 is the
// placeholder tab, shown with its hint only while no other tab is there. The keyed tabs follow
// it in the order of their captions (NameOrder), also when a tab is renamed; tabs of one caption
// keep the order they came in. A keyed page keeps its own designed size and sits in a scroll area in its tab,
// so it stays inside the pane and scrolls when larger. The pages stay owned by their caller: a
// removed tab's page leaves the tab widget. The tabs not shown have their updates switched off
// on their own, so that switching tabs (which switches the updates of all tabs off and on
// again) passes over them instead of walking every widget of every page. GUI thread only.

#include <QPointer>

#include <QString>

#include <functional>
#include <string>
#include <utility>

class QColor;
class QTabWidget;
class QWidget;

namespace app {

class KeyedTabs {
public:
    explicit KeyedTabs(QTabWidget& tabs);

    // While one lives, the tab bar is kept out of sight so that adding or renaming a tab does not
    // size every tab again; the last one to go shows the bar and lays the tabs out once. Taken
    // around bulk changes (many devices added in one turn).
    class LayoutPause {
    public:
        explicit LayoutPause(KeyedTabs& tabs);
        ~LayoutPause();
        LayoutPause(const LayoutPause&) = delete;
        LayoutPause& operator=(const LayoutPause&) = delete;

    private:
        KeyedTabs& tabs_;
    };

    // A placeholder page of the given name and size: a rectangle "dv___0" that fills it, with
    // the hint (what will show here and how) in its middle.
    static QWidget* PlaceholderPage(const char* name, int width, int height, const QString& hint = {});
    void AddPlaceholder(QWidget* page, const QString& caption = {});
    // Adds the page under key, or renames the tab that has it. Without a page the tab stays
    // empty until SetPage gives it one.
    void Add(int key, QWidget& page, const std::string& caption);
    void Add(int key, const std::string& caption);
    // The empty tab of key takes its page; false when there is no such tab.
    bool SetPage(int key, QWidget& page);
    // Told the key of each tab that becomes the one shown (by the program or the user).
    void SetShownAction(std::function<void(int key)> shown) { shown_action_ = std::move(shown); }
    void SetText(int key, const std::string& caption);
    // The colour of the caption of key's tab; an invalid colour gives the bar's own.
    void SetTextColor(int key, const QColor& color);
    // The page of key takes the extent of its objects again (after they were scaled).
    void FitPage(int key);
    // The page of key leaves the tab widget (without being deleted); when the page is gone
    // already, its emptied tab goes.
    void Remove(int key);
    int IndexOf(int key) const;
    int Current() const;
    void Show(int key);
    int Count() const;

private:
    void showPlaceholderWhenAlone();
    void Pause();
    void Resume();
    void FollowCurrent();
    void addTab(int key, QWidget* page, const std::string& caption);
    void setText(int index, const std::string& caption);
    std::pair<int, int> placesOf(const QString& caption, int skip) const;
    void scrollToCurrent();

    QTabWidget& tabs_;
    QPointer<QWidget> shown_; // the tab page whose updates are on
    std::function<void(int key)> shown_action_;
    bool adding_ = false;
    int pauses_ = 0;
    bool barHidden_ = false;
};

} // namespace app
