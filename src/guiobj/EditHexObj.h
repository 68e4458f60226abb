#pragma once

// An integer field bound to one element of an integer parameter, shown and typed in decimal,
// hexadecimal or binary (a unit list framed into the field). A device value shows without
// being written back; the user's number is written when the field loses the keyboard focus,
// only when it differs from what the field showed. GUI thread only.

#include "guiobj/CBaseT.h"
#include "guiobj/CEditHex.h"
#include "guiobj/CObjectBase.h"
#include "guiobj/GuiDispatch.h"

#include <memory>
#include <string>

namespace guiobj {

class CEditHexObj : public CBaseT<CEditHex>, public GuiDispatch<int>, public CObjectBase<int> {
public:
    static constexpr const char* kTypeName = "EDITHEX";

    CEditHexObj();

    void SetZoom(float factor) override;
    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override { return RefreshFromHub(); }
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    const char* GetLabel() const override { return nullptr; }
    int SetLabel(const char*) override { return -1; }
    void SetReadOnly(bool readOnly) override;
    bool IsReadOnly() const { return isReadOnly(); }
    int GetValue() const override;
    // Shows value and writes it into the bound element.
    void SetValue(int value) override;
    int GetMax() const override { return maximum; }
    void SetMax(int value) override { maximum = value; }
    int GetMin() const override { return minimum; }
    void SetMin(int value) override { minimum = value; }

private:
    void showValue(int value);
    void commit();

    int minimum = 0;
    int maximum = 0;
    int shown = 0;
    float zoom = 1.0f;
    int baseHeight;
};

} // namespace guiobj
