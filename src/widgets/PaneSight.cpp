#include "widgets/PaneSight.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QWidget>

namespace widgets {

PaneSight::PaneSight(QWidget& widget, std::function<void(bool inSight)> changed)
    : QObject(&widget), widget_(widget), changed_(std::move(changed))
{
    widget.installEventFilter(this);
    watchPanes();
    inSight_ = IsInSight();
}

bool PaneSight::IsInSight() const { return widget_.isVisible() && !widget_.visibleRegion().isEmpty(); }

// The panes around the widget are taken as it is shown: it is shown again whenever it is put into
// another pane.
void PaneSight::watchPanes()
{
    for (const QPointer<QDockWidget>& pane : panes_)
        if (pane)
            disconnect(pane, &QDockWidget::visibilityChanged, this, nullptr);
    panes_.clear();
    for (QWidget* holder = widget_.parentWidget(); holder; holder = holder->parentWidget())
        if (auto* pane = qobject_cast<QDockWidget*>(holder)) {
            panes_.emplace_back(pane);
            // A pane tells as its tab turns, once it has been moved in or out of its window.
            connect(pane, &QDockWidget::visibilityChanged, this, [this] { check(); });
        }
}

void PaneSight::check()
{
    const bool inSight = IsInSight();
    if (inSight == inSight_)
        return;
    inSight_ = inSight;
    if (changed_)
        changed_(inSight);
}

bool PaneSight::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &widget_) {
        if (event->type() == QEvent::Show) {
            watchPanes();
            check();
        } else if (event->type() == QEvent::Hide && !event->spontaneous()) {
            check();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TakeKeysOnlyInSight(QWidget& content)
{
    new PaneSight(content, [&content](bool inSight) {
        if (!inSight) {
            // Cleared before the content is disabled, which would pass the focus on along the chain.
            QWidget* focus = QApplication::focusWidget();
            if (focus && (focus == &content || content.isAncestorOf(focus)))
                focus->clearFocus();
        }
        content.setEnabled(inSight);
    });
}

} // namespace widgets
