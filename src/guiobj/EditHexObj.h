#pragma once

// An integer field bound to one element of an integer parameter, shown and typed in decimal,
// hexadecimal or binary (a unit list framed into the field). A device value shows without
// being written back; the user's number is written when the field loses the keyboard focus,
// only when it differs from what the field showed. GUI thread only.

#include "guiobj/CEditHex.h"
#include "guiobj/EditObject.h"

namespace guiobj {

class CEditHexObj : public EditObject<CEditHexObj, CEditHex, int> {
public:
    static constexpr const char* kTypeName = "EDITHEX";

    CEditHexObj();

    bool Init(int device, const CInit& descriptor) override;

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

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
};

} // namespace guiobj
