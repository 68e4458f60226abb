#pragma once

// Whether the user can see a widget in its dock panes, told as it changes. A dock pane whose tab is
// turned away is moved out of its window, not hidden, and keeps what it holds shown, the keyboard
// focus included; the pane closed hides it. Every dock pane around the widget counts, also the
// panes of a window docked in another window's pane. GUI thread only.

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QDockWidget;
class QWidget;

namespace widgets {

class PaneSight : public QObject {
public:
    // changed(inSight) runs when the widget comes into sight or leaves it. Owned by the widget.
    PaneSight(QWidget& widget, std::function<void(bool inSight)> changed);

    // Shown, and its place in its window not wholly outside what holds it.
    bool IsInSight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchPanes();
    void check();

    QWidget& widget_;
    std::function<void(bool)> changed_;
    std::vector<QPointer<QDockWidget>> panes_;
    bool inSight_ = false;
};

// Keeps the keyboard off a pane's content while the user cannot see it: as it leaves sight the focus
// leaves it (an entry under way in a field ends as a focus leaving ends it) and it is disabled,
// so that neither Tab nor any key reaches it; it is enabled again as it comes into sight.
void TakeKeysOnlyInSight(QWidget& content);

} // namespace widgets
