/*
 * Reports the view's size after the base class has laid it out, skipping empty sizes, and never
 * resizes the sheet to fit.
 */
#include "designer/DesignerScroller.h"

#include <QResizeEvent>

namespace designer {

DesignerScroller::DesignerScroller(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
}

void DesignerScroller::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    const QSize view = View();
    if (WhenResize && view.width() > 0 && view.height() > 0)
        WhenResize(view);
}

} // namespace designer
