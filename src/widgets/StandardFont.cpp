#include "widgets/StandardFont.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QWidget>

namespace widgets {

namespace {

// Qt hands a new font to a widget under a style sheet only through a parent with a sheet of its
// own, and a sheet's widget passes it on to none of its children: a styled leaf under a plain
// window and the children of a styled widget keep their old font. Polishing them again, parents
// first, resolves their sheets' fonts over their parents' new ones.
void resolveStyledFonts(QWidget& widget)
{
    if (widget.testAttribute(Qt::WA_StyleSheet))
        widget.style()->polish(&widget);
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        resolveStyledFonts(*child);
}

} // namespace

void SetStandardFont(const QFont& font)
{
    QApplication::setFont(font);
    for (QWidget* window : QApplication::topLevelWidgets())
        resolveStyledFonts(*window);
}

} // namespace widgets
