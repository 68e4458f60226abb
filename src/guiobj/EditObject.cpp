/*
 * Finds the starting font height of an edit field and rescales its font for the page zoom.
 */
#include "guiobj/EditObject.h"

#include "guiobj/TextKinds.h"

#include <QFont>
#include <QWidget>

namespace guiobj {

int EditFontHeight(const QWidget& field)
{
    const QFont& font = field.font();
    // The resolve mask tells a size set on this font from an inherited one; pixelSize() is -1 for
    // a size given in points, which also leads to the standard height.
    const bool own = font.resolveMask() & QFont::SizeResolved;
    return own && font.pixelSize() > 0 ? font.pixelSize() : StandardFontHeight();
}

void ZoomEditFont(QWidget& field, float factor, float& zoom, int baseHeight)
{
    QFont textFont = field.font();
    if (ApplyZoom(factor, zoom, baseHeight, textFont))
        field.setFont(textFont);
}

} // namespace guiobj
