#pragma once

// The frame of the one-line edit objects (number field, text field): a field W bound to a
// parameter of value type T, refreshed from the hub, without a label, whose font follows the
// page's zoom from the height it started with. Self is the object's own class, whose copy Clone
// makes and whose kTypeName it reports. GUI thread only.

#include "guiobj/CBaseT.h"
#include "guiobj/CObjectBase.h"
#include "guiobj/GuiDispatch.h"

#include <memory>
#include <string>

class QWidget;

namespace guiobj {

// The font height an edit field starts from: its own font's pixel size, else the standard one.
int EditFontHeight(const QWidget& field);
// Scales the field's font from baseHeight by factor; zoom keeps the factor last applied.
void ZoomEditFont(QWidget& field, float factor, float& zoom, int baseHeight);

template <typename Self, typename W, typename T>
class EditObject : public CBaseT<W>, public GuiDispatch<T>, public CObjectBase<T> {
public:
    EditObject() : GuiDispatch<T>(this), CObjectBase<T>(this), baseHeight(EditFontHeight(*this)) {}

    void SetZoom(float factor) override { ZoomEditFont(*this, factor, zoom, baseHeight); }
    bool Refresh() override { return GuiDispatch<T>::RefreshFromHub(); }
    std::unique_ptr<CBase> Clone() const override { return CloneAs(static_cast<const Self&>(*this)); }
    std::string GetTypeName() const override { return Self::kTypeName; }

    const char* GetLabel() const override { return nullptr; }
    int SetLabel(const char*) override { return -1; }

protected:
    float zoom = 1.0f;
    int baseHeight; // the font height at zoom 1
};

} // namespace guiobj
