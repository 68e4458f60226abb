/*
 * Binds a number field to one int element and keeps in shown the number last displayed. Device
 * values arrive in OnGuiDispatch and end in showValue, which publishes nothing. Leaving the field
 * runs commit, which compares the typed number with shown and goes through SetValue only for a
 * real change.
 */
#include "guiobj/EditHexObj.h"

#include "guiobj/TextKinds.h"
#include "model/ObjectT.h"

#include <QSignalBlocker>

namespace guiobj {

CEditHexObj::CEditHexObj()
{
    SetUnit(kHexadecimal);
    showValue(0);
    WhenLeave = [this] { commit(); };
}

bool CEditHexObj::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    InitRange(descriptor, *this);
    const std::string* unit = descriptor.FindParam("Unit");
    const std::string word = unit ? *unit : std::string();
    // A missing or unknown unit word falls through to hexadecimal.
    SetUnit(word == "bin" ? kBinary : word == "dez" ? kDecimal : kHexadecimal);
    Refresh();
    return true;
}

void CEditHexObj::SetReadOnly(bool readOnly) { setReadOnly(readOnly); }

int CEditHexObj::GetValue() const { return static_cast<int>(GetData().toLongLong()); }

void CEditHexObj::showValue(int value)
{
    shown = value;
    const QSignalBlocker blocker(this);
    SetData(QVariant(static_cast<qint64>(value)));
}

void CEditHexObj::SetValue(int value)
{
    showValue(value);
    PublishToDevice(value);
}

int CEditHexObj::OnGuiDispatch(int, const model::ObjectO& object, int)
{
    // A parameter of another type, or one without the bound element, is refused before data[elem]
    // is indexed.
    const auto* parameter = dynamic_cast<const model::ObjectT<int>*>(&object);
    if (!parameter || !HasElement(parameter->GetCount()))
        return -1;
    showValue(parameter->data[elem]);
    return 0;
}

void CEditHexObj::commit()
{
    // An emptied field holds no number: it shows the last value again instead of writing one.
    if (text().isEmpty()) {
        showValue(shown);
        return;
    }
    // Without an edit the text is only a rendering of shown, so there is nothing to write.
    if (isReadOnly() || !isModified())
        return;
    const int value = GetValue();
    if (value != shown)
        SetValue(value);
}

} // namespace guiobj
