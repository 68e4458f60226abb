/*
 * Keeps a list of preset slots in step with the device by asking for data and reacting to the
 * answers. Init subscribes, fills the list with placeholders and requests the used flags and the
 * shown preset. Arriving flags set the list's length and make updateSlot mark unused slots or
 * request the texts of used ones; each text then arrives through OnGuiDispatch and updates its
 * entry. The names and usedFlags members carry the state between these steps, and rebuild turns
 * them into list entries.
 */
#include "guiobj/PresetObj.h"

#include "model/CDispatchBase.h"
#include "model/ObjectO.h"
#include "model/ObjectT.h"

namespace guiobj {

namespace {
constexpr uint16_t kPresetId = 5;
constexpr uint16_t kBoundDefaultSid = 10;
constexpr uint16_t kShownSid = 11;
constexpr uint16_t kChangeSidA = 12;
constexpr uint16_t kChangeSidB = 13;
constexpr uint16_t kUsedSid = 15;
constexpr uint16_t kNameId = 9;
// Slot n's texts are (9, n + base) for these bases: name, family, amplifier type.
constexpr int kNameBase[] = {9, 399, 499};
constexpr int kNotifyKind = 4; // pass the stored value on; the parameter must be readable
constexpr int kRequestFlags = 1;
const char* const kPlaceholder[] = {"PRESET", "FAMILY", "AMPTYPE"};
const char* const kUnused = "[empty]";
} // namespace

CPresetObj::CPresetObj() : GuiDispatch<char>(this), requestTimer(MakeGuiOneShotTimer())
{
    WhenPush = [this] { onPush(); };
}

CPresetObj::~CPresetObj() = default;

bool CPresetObj::Init(int device, const CInit& descriptor)
{
    CDropListObj::Init(device, descriptor);
    // onInt treats the first subscription as the bound parameter, so the drop list's Init must run
    // before these are added; if it adds none, (5, 10) comes first.
    for (uint16_t sid : {kBoundDefaultSid, kShownSid, kChangeSidA, kChangeSidB, kUsedSid})
        Subscribe(device, kPresetId, sid);
    fillPlaceholders(device);
    Refresh();
    return true;
}

void CPresetObj::fillPlaceholders(int device)
{
    ClearList();
    for (int n = 1; n <= kSlots; ++n) {
        for (int list = 0; list < 3; ++list) {
            names[list][n - 1] = kPlaceholder[list];
            // The three bases give separate sid ranges, 10 to 108, 400 to 498 and 500 to 598,
            // which lets slotOf recover list and slot from the sid alone.
            AddSubscription(device, kNameId, n + kNameBase[list]);
        }
        AddVal(n, EntryText(n).c_str());
    }
}

bool CPresetObj::Refresh()
{
    // The class has both an int and a char GuiDispatch base, so the call names the one that serves
    // the bound value.
    const bool result = GuiDispatch<int>::RefreshFromHub();
    requestState();
    return result;
}

std::string CPresetObj::EntryText(int slot) const
{
    std::string text = std::to_string(slot);
    for (const auto& list : names)
        text += "|" + list[slot - 1];
    return text;
}

int CPresetObj::OnGuiDispatch(int device, const model::ObjectO& object, int flags)
{
    if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object))
        return onInt(*ints, device, flags);
    if (const auto* chars = dynamic_cast<const model::ObjectT<char>*>(&object))
        return onChars(*chars);
    return -1;
}

int CPresetObj::onInt(const model::ObjectT<int>& parameter, int device, int flags)
{
    const auto& subscriptions = GetSubscriptions();
    // Tested before the id and sid checks because the bound parameter may have any address; the
    // drop list then handles it as its own value.
    if (!subscriptions.empty() && parameter.Key() == subscriptions.front().Address().Key()
        && parameter.GetCount() >= 1)
        return CDropListObj::OnGuiDispatch(device, parameter, flags);
    if (parameter.id != kPresetId || parameter.data.empty())
        return 0;
    if (parameter.sid == kShownSid) {
        // Shown only when a slot of that number is listed (slot numbers run from 1).
        const int slot = parameter.data.front();
        if (findData(slot) >= 0)
            SetShown(slot);
    } else if (parameter.sid == kChangeSidA || parameter.sid == kChangeSidB) {
        requestTimer->Start(kRequestDelayMs, [this] { requestState(); });
    }
    return 0;
}

int CPresetObj::onChars(const model::ObjectT<char>& parameter)
{
    if (parameter.id == kPresetId && parameter.sid == kUsedSid) {
        onUsedFlags(parameter.data);
    } else if (parameter.id == kNameId) {
        updateSlot(parameter.sid, &parameter.data);
        rebuild();
    }
    return 0;
}

void CPresetObj::onUsedFlags(const std::vector<char>& flags)
{
    // Stored first, since rebuild takes the number of entries from these flags and updateSlot
    // reads them for each slot.
    usedFlags = flags;
    rebuild();
    for (int slot = 0; slot <= kSlots; ++slot)
        for (int base : kNameBase)
            updateSlot(slot + base, nullptr);
}

std::optional<CPresetObj::Slot> CPresetObj::slotOf(int sid)
{
    for (int list = 0; list < 3; ++list) {
        // For sid 402 the first base gives 393, out of range, and the second gives 3: the family
        // text of slot 3.
        const int number = sid - kNameBase[list];
        if (number >= 1 && number <= kSlots)
            return Slot{static_cast<Names>(list), number};
    }
    return std::nullopt;
}

std::string& CPresetObj::nameOf(Slot slot) { return names[static_cast<int>(slot.list)][slot.number - 1]; }

bool CPresetObj::updateSlot(int sid, const std::vector<char>* text)
{
    const std::optional<Slot> slot = slotOf(sid);
    // Flags are indexed by slot number, so entry 0 belongs to no slot and 100 flags are needed to
    // cover slot 99.
    if (!slot || slot->number >= static_cast<int>(usedFlags.size()))
        return false;
    // The flag outranks the text: a name that arrives for an unused slot is replaced by the mark.
    if (usedFlags[slot->number] == 0)
        nameOf(*slot) = kUnused;
    else if (text)
        nameOf(*slot) = model::BytesToString(*text);
    else
        request(kNameId, static_cast<uint16_t>(sid));
    return true;
}

void CPresetObj::rebuild()
{
    // The cast to int comes before the subtraction so that empty flags give -1 instead of
    // wrapping; 4 flags give slots 1 to 3.
    const int last = std::min(static_cast<int>(usedFlags.size()) - 1, kSlots);
    if (hasSlotEntries(last)) {
        // The same slots: only texts change (a name arrives for each of up to 297 texts).
        for (int n = 1; n <= last; ++n)
            if (const QString text = QString::fromLatin1(EntryText(n).c_str()); itemText(n - 1) != text)
                setItemText(n - 1, text);
        return;
    }
    // The shown slot stays shown when the new list still has it.
    const std::optional<int> shown = GetShown();
    ClearList();
    for (int n = 1; n <= last; ++n)
        AddVal(n, EntryText(n).c_str());
    if (shown)
        SetShown(*shown);
}

bool CPresetObj::hasSlotEntries(int last) const
{
    // last is -1 without flags, and an empty list is then the matching one.
    if (count() != std::max(last, 0))
        return false;
    for (int n = 1; n <= last; ++n)
        if (KeyAt(n - 1) != n)
            return false;
    return true;
}

void CPresetObj::onPush()
{
    // A click on the shown slot writes that slot again; with none shown there is nothing to write.
    if (const std::optional<int> shown = GetShown())
        SetValue(*shown);
}

void CPresetObj::requestState()
{
    // The flags are requested ahead of the shown preset because they decide which slots are
    // listed, and onInt shows a listed slot only.
    request(kPresetId, kUsedSid);
    request(kPresetId, kShownSid);
}

void CPresetObj::request(uint16_t id, uint16_t sid)
{
    model::CDispatchBase* hub = GetDispatcher();
    // The first subscription supplies the device number, so without one there is no device to ask.
    if (!hub || GetSubscriptions().empty())
        return;
    hub->NotifyObject(GetSubscriptions().front().device, model::Obj(id, sid), kNotifyKind, kRequestFlags, this);
}

} // namespace guiobj
