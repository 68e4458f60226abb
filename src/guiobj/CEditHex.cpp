/*
 * Edits one integer in a choice of number bases by exchanging the field's converter. A choice in
 * the unit list and a call of SetUnit both end in OnUnit, which carries the number over to the new
 * notation.
 */
#include "guiobj/CEditHex.h"

#include "guiobj/GuiObjConstants.h"
#include "guiobj/NumberBaseConverters.h"
#include "guiobj/ValueConverters.h"

namespace guiobj {

namespace {

const Convert* ConverterOfUnit(int unit)
{
    // Static, so the returned pointers stay valid and all fields share them.
    static const ConvertDez dez;
    static const ConvertHex hex;
    static const ConvertBin bin;
    switch (unit) {
    case CEditHex::kDecimal:
        return &dez;
    case CEditHex::kHexadecimal:
        return &hex;
    case CEditHex::kBinary:
        return &bin;
    default:
        return nullptr;
    }
}

} // namespace

CEditHex::CEditHex(QWidget* parent) : EditField(parent)
{
    unitList.addItem(QStringLiteral("int"), kDecimal);
    unitList.addItem(QStringLiteral("hex"), kHexadecimal);
    unitList.addItem(QStringLiteral("bin"), kBinary);
    unitList.setCurrentIndex(unitList.findData(kBinary));
    unitList.setFocusPolicy(Qt::NoFocus);
    unitList.side = FrameUnit1<widgets::LazyPopupComboBox>::kRight;
    unitList.cx = kEditHexUnitWidth;
    unitList.FrameAdd(*this);
    // The activated signal comes only from a user's choice, so SetUnit has to call OnUnit itself.
    QObject::connect(&unitList, &QComboBox::activated, this, [this] { OnUnit(); });
    SetConvert(*ConverterOfUnit(kBinary));
}

CEditHex::~CEditHex()
{
    unitList.FrameRemove();
}

int CEditHex::SetUnit(int unit)
{
    if (unit > kBinary)
        return -1;
    unitList.setCurrentIndex(unitList.findData(unit));
    OnUnit();
    return 0;
}

int CEditHex::GetUnit() const
{
    return unitList.currentIndex() < 0 ? -1 : unitList.currentData().toInt();
}

void CEditHex::OnUnit()
{
    // Read before the converter changes: binary 101 is 5, but the decimal converter would take the
    // same text as 101.
    const QVariant value = GetData();
    if (const Convert* convert = ConverterOfUnit(GetUnit()))
        SetConvert(*convert);
    SetData(value);
}

void CEditHex::focusOutEvent(QFocusEvent* event)
{
    EditField::focusOutEvent(event);
    if (WhenLeave)
        WhenLeave();
}

} // namespace guiobj
