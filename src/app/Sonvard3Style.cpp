// The main window's style and the logo it paints.

#include "app/Sonvard3.h"

#include "app/AppStyle.h"

#include <QDockWidget>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <map>

namespace app {

namespace {

// The window less its menu bar, tool bars and status bar: what a central widget would get.
QRect ClientArea(const QMainWindow& window)
{
    QRect area = window.rect();
    const auto visible = [](const QWidget* bar) { return bar != nullptr && bar->isVisible(); };
    if (visible(window.menuWidget()))
        area.setTop(std::max(area.top(), window.menuWidget()->geometry().bottom() + 1));
    if (visible(window.statusBar()))
        area.setBottom(std::min(area.bottom(), window.statusBar()->geometry().top() - 1));
    for (const QToolBar* bar : window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (!visible(bar) || bar->isFloating())
            continue;
        const QRect place = bar->geometry();
        switch (window.toolBarArea(bar)) {
        case Qt::TopToolBarArea: area.setTop(std::max(area.top(), place.bottom() + 1)); break;
        case Qt::BottomToolBarArea: area.setBottom(std::min(area.bottom(), place.top() - 1)); break;
        case Qt::LeftToolBarArea: area.setLeft(std::max(area.left(), place.right() + 1)); break;
        case Qt::RightToolBarArea: area.setRight(std::min(area.right(), place.left() - 1)); break;
        default: break;
        }
    }
    return area;
}

// What the docked panes leave of area: per dock area the span of its panes, so that the gaps
// between panes and their bare title bars do not show the logo either.
QRegion UncoveredByPanes(const QMainWindow& window, const QRect& area)
{
    std::map<Qt::DockWidgetArea, QRect> spans;
    for (const QDockWidget* pane : window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (pane->isVisible() && !pane->isFloating())
            spans[window.dockWidgetArea(const_cast<QDockWidget*>(pane))] |= pane->geometry();
    QRegion region(area);
    for (const auto& [dockArea, span] : spans)
        region -= span;
    return region;
}

} // namespace

const AppStyle& Sonvard3::Style() const { return *style_; }

void Sonvard3::LoadStyle() { style_->LoadStyle(); }

void Sonvard3::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    const QImage& logo = style_->Logo();
    if (logo.isNull())
        return;
    const QRect area = ClientArea(*this);
    // A logo larger than the area is cut evenly on both sides.
    const QPoint at(area.left() + ((area.width() - logo.width()) >> 1), area.top() + ((area.height() - logo.height()) >> 1));
    QPainter painter(this);
    painter.setClipRegion(UncoveredByPanes(*this, area));
    painter.drawImage(at, logo);
}

} // namespace app
