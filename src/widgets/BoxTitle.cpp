/*
 * Climbs the parent links past any dialogs to the topmost widget; a null parent or an empty title
 * there yields the application's display name.
 */
#include "widgets/BoxTitle.h"

#include <QGuiApplication>
#include <QWidget>

namespace widgets {

QString BoxTitle(const QWidget* parent)
{
    const QWidget* outermost = parent;
    while (outermost && outermost->parentWidget())
        outermost = outermost->parentWidget();
    if (outermost && !outermost->windowTitle().isEmpty())
        return outermost->windowTitle();
    return QGuiApplication::applicationDisplayName();
}

} // namespace widgets
