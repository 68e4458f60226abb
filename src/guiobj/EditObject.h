#pragma once

// The frame of the one-line edit objects (number field, text field): a field W bound to a
// parameter of element type T (a ValueObject) whose font follows the page's zoom from the height
// it started with. Self is the object's own class. GUI thread only.

#include "guiobj/ValueObject.h"

class QWidget;

namespace guiobj {

// The font height an edit field starts from: the pixel size its own font was given, else the
// standard one.
int EditFontHeight(const QWidget& field);
// Scales the field's font from baseHeight by factor; zoom keeps the factor last applied.
void ZoomEditFont(QWidget& field, float factor, float& zoom, int baseHeight);

template <typename Self, typename W, typename T>
class EditObject : public ValueObject<Self, W, T> {
public:
    EditObject() : baseHeight(EditFontHeight(*this)) {}

    void SetZoom(float factor) override { ZoomEditFont(*this, factor, zoom, baseHeight); }

protected:
    float zoom = 1.0f;
    int baseHeight; // the font height at zoom 1
};

} // namespace guiobj
