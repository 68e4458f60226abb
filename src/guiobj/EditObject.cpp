#include "guiobj/EditObject.h"

#include "guiobj/TextKinds.h"

#include <QFont>
#include <QWidget>

namespace guiobj {

int EditFontHeight(const QWidget& field)
{
    const int height = field.font().pixelSize();
    return height > 0 ? height : StandardFontHeight();
}

void ZoomEditFont(QWidget& field, float factor, float& zoom, int baseHeight)
{
    QFont textFont = field.font();
    if (ApplyZoom(factor, zoom, baseHeight, textFont))
        field.setFont(textFont);
}

} // namespace guiobj
