/*
 * Carries keys both ways between the shown entry and a run of bits in one element of the device's
 * parameter. Device values arrive in OnGuiDispatch, are cut down by showField and remembered as
 * heldKey. A pick goes from onAction through SetValue to writeField, which merges it into the word
 * just read back. After a refused write the list returns to the device's value, or to heldKey when
 * that cannot be read.
 */
#include "guiobj/DropListObj.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"

#include <climits>

namespace guiobj {

namespace {
// Flag words with which the device handlers drive a drop list.
constexpr int kClearEntries = 1;    // exactly: remove every entry
constexpr int kAppendValues = 2;    // exactly: append the values as one entry
constexpr int kDisableBit = 0x2;    // the widget is disabled
constexpr int kEnableBit = 0x8;     // the widget is enabled
} // namespace

CDropListObj::CDropListObj()
{
    WhenAction = [this] { onAction(); };
}

bool CDropListObj::Init(int device, const CInit& descriptor)
{
    InitDropList(device, descriptor);
    // Comes last because showField needs the final bitPos and bitLen to decode a value.
    Refresh();
    return true;
}

void CDropListObj::InitDropList(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    ClearList();
    if (descriptor.FindParam("HideDrop"))
        HideDropButton(true);
    InitRange(descriptor, *this);
    readBitField(descriptor);
    InitAddVal(descriptor, *this);
}

// Keeps bitPos + bitLen within 32. A position alone shortens the field: bitpos 4 leaves 28 bits.
// The length is read second and wins: bitpos 28 with bitlen 8 moves the position down to 24.
// Values out of range are ignored.
void CDropListObj::readBitField(const CInit& descriptor)
{
    if (const std::string* text = descriptor.FindParam("bitpos")) {
        const int position = base::ScanInt(*text);
        if (position >= 0 && position < kWordBits) {
            bitPos = position;
            bitLen = std::min(bitLen, kWordBits - position);
        }
    }
    if (const std::string* text = descriptor.FindParam("bitlen")) {
        const int length = base::ScanInt(*text);
        if (length >= 1 && length <= kWordBits) {
            bitLen = length;
            bitPos = std::min(bitPos, kWordBits - length);
        }
    }
}

void CDropListObj::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    setEnabled(!readOnly);
}

int CDropListObj::GetValue() const { return GetShown().value_or(kNullKey); }

// Unlike GetValue, still answers the last key known from the device when no entry is shown.
int CDropListObj::GetHeldValue() const { return GetShown().value_or(heldKey); }

void CDropListObj::AddVal(int key, const char* text)
{
    Add(key, text ? QString::fromLatin1(text) : QString::number(key));
}

// With select the value is treated like a pick and written to the device; without it, it is only
// shown and remembered in heldKey.
void CDropListObj::SetValue(int value, bool select)
{
    if (select)
        SetValue(value);
    else
        showHeld(value);
}

uint32_t CDropListObj::fieldMask() const
{
    // Shifting a 32-bit value by 32 is undefined, so the full width has its own case; bitLen 4
    // gives 0xF.
    return bitLen >= kWordBits ? 0xFFFFFFFFu : ((1u << bitLen) - 1u);
}

int CDropListObj::OnGuiDispatch(int, const model::ObjectO& object, int flags)
{
    SetErrorMark(flags);
    const auto* parameter = dynamic_cast<const model::ObjectT<int>*>(&object);
    if (!parameter)
        return -1;
    // Tested before the element check, so a parameter without the bound element can still enable
    // or disable the list. With both bits set the list ends enabled.
    if (flags & kDisableBit)
        setEnabled(false);
    if (flags & kEnableBit)
        setEnabled(true);
    if (!HasElement(parameter->GetCount()))
        return -1;
    if (flags == kClearEntries)
        ClearList();
    else if (flags == kAppendValues)
        appendValuesEntry(parameter->data);
    else
        showField(static_cast<uint32_t>(parameter->data[elem]));
    return 0;
}

// Joins the numbers without a separator, so {1, 2} reads "12"; the key is the entry count before
// the append.
void CDropListObj::appendValuesEntry(const std::vector<int>& values)
{
    std::string text;
    for (int value : values)
        text += std::to_string(value);
    AddVal(GetCount(), text.c_str());
}

void CDropListObj::showField(uint32_t element)
{
    if (isWholeElement()) {
        showHeld(static_cast<int>(element));
        return;
    }
    // A partial field is unsigned: four bits holding 0xF show key 15, not -1.
    showHeld(static_cast<int>((element >> bitPos) & fieldMask()));
}

void CDropListObj::onAction()
{
    // Only a real pick is written: a list showing nothing has no key to write.
    if (const std::optional<int> key = GetShown())
        SetValue(*key);
}

std::optional<std::vector<int>> CDropListObj::ReadBack() const
{
    const auto& subscriptions = GetSubscriptions();
    model::CDispatchBase* hub = GetDispatcher();
    if (subscriptions.empty() || !hub)
        return std::nullopt;
    const model::Subscription& first = subscriptions.front();
    const auto list = hub->FindObjectList(first.device);
    if (!list)
        return std::nullopt;
    // Held until the values are copied for the return, so callers work on their own copy without
    // the lock.
    const auto lock = list->LockValues();
    const auto* parameter = list->FindObjectT<int>(first.Address().Key());
    if (!parameter)
        return std::nullopt;
    return parameter->data;
}

void CDropListObj::showHeld(int key)
{
    heldKey = key;
    SetShown(key);
}

// heldKey changes only after the device took the write, so a refused pick leaves the earlier key
// to fall back on. The null key and an unbound list change the display only.
void CDropListObj::SetValue(int value)
{
    SetShown(value);
    if (value == kNullKey || GetSubscriptions().empty())
        return;
    if (writeField(value))
        heldKey = value;
    else
        showDeviceValue();
}

bool CDropListObj::writeField(int value)
{
    const model::Subscription first = GetSubscriptions().front();
    const uint32_t mask = fieldMask();
    uint32_t element = static_cast<uint32_t>(value);
    if (!isWholeElement()) {
        // The other bits belong to other lists: without them the write would clear their fields.
        const auto values = ReadBack();
        if (!values || !HasElement(static_cast<int>(values->size()))) {
            SV_LOG(base::LogWarning, "CDropListObj::SetValue: cannot read back ", first.id, "/", first.sid,
                   "; bit field not written");
            return false;
        }
        const uint32_t old = static_cast<uint32_t>((*values)[elem]);
        // Replaces only this list's bits: with bitPos 4, bitLen 4, old word 0xABCD and key 3, the
        // result is 0xAB3D. Masking the key first keeps one that is too wide out of the
        // neighbouring fields.
        element = ((element & mask) << bitPos) | (old & ~(mask << bitPos));
    }
    model::CDispatchBase* hub = GetDispatcher();
    // A missing hub counts as a refusal, like a negative result.
    return hub && hub->SetObjData<int>(first.device, first.Address(), static_cast<int>(element), elem,
                                       model::DispatchFlag::BitField, this) >= 0;
}

void CDropListObj::showDeviceValue()
{
    const auto values = ReadBack();
    if (values && HasElement(static_cast<int>(values->size())))
        showField(static_cast<uint32_t>((*values)[elem]));
    else
        SetShown(heldKey);
}

} // namespace guiobj
