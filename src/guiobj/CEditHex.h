#pragma once

// Number field for an integer read and typed in binary, decimal or hexadecimal, chosen with a
// unit list framed into the field; switching the unit keeps the number. GUI thread only.

#include "guiobj/EditField.h"
#include "guiobj/FrameUnit.h"

#include "widgets/LazyPopupComboBox.h"

#include <functional>

namespace guiobj {

class CEditHex : public EditField {
public:
    enum Unit { kDecimal = 0, kHexadecimal = 1, kBinary = 2 };

    explicit CEditHex(QWidget* parent = nullptr);
    ~CEditHex() override;

    int SetUnit(int unit);
    void OnUnit();
    int GetUnit() const;
    const FrameUnit1<widgets::LazyPopupComboBox>& GetUnitList() const { return unitList; }

    std::function<void()> WhenLeave;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    FrameUnit1<widgets::LazyPopupComboBox> unitList;
};

} // namespace guiobj
