/*
 * Copies blocks of a device into snapshots and pastes them onto a device; the snapshot list is
 * shared by all clipboards, while each clipboard has its own address table. A copy filters the
 * table by flags, effects and channel, restarts the list and reads each chosen entry through the
 * hub into a snapshot. A paste selects snapshots by index and has each one write itself, to its
 * own channel or to a redirected one. Paste relies on the flags and channel the last copy recorded
 * beside the list.
 */
#include "device/CP2.h"

#include "base/Log.h"
#include "device/EFFECTC.h"
#include "device/EffectCodes.h"

#include <mutex>

namespace device {

namespace {

// What every clipboard shares: the snapshots of the last copy and how it was made. Copies and
// pastes of any thread take turns on `lock`; it is recursive because a paste publishes and a
// subscriber of that publication may copy or paste in turn.
struct SharedClipboard {
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<EFFECTC>> snapshots;
    int flags = 0;
    int channel = 0;
    std::vector<int> effects;
    int instances = 0;
};

SharedClipboard& Shared()
{
    static SharedClipboard shared;
    return shared;
}

} // namespace

// No match and several matches both give null, so callers never act on an ambiguous position. The
// result points into table and lasts only as long as that table's entries do.
const OBJECT2::Entry* FindUniqueEntry(const OBJECT2& table, int effect, int section, int channel, int param,
                                      int band, int no)
{
    const std::vector<int> found = table.FindAll(effect, section, channel, param, band, no);
    if (found.size() == 1)
        return &table[found.front()];
    SV_LOG(base::LogWarning, "CP2::Paste: ERROR!!! Count=", found.size(), " Effect=", EffectName(effect),
           " Section=", SectionName(section), " Channel=", channel, " Parameter", param, " band=", band);
    return nullptr;
}

CP2::CP2()
    : table_(std::make_shared<OBJECT2>())
{
    const int instances = ++Shared().instances;
    SV_LOG(base::LogDebug, "CP2::CP2: Create Instances=", instances);
}

// The last clipboard to go empties the shared list. With two alive, the first destructor takes the
// count from 2 to 1 and returns, the second reaches 0 and clears the snapshots.
CP2::~CP2()
{
    SharedClipboard& shared = Shared();
    SV_LOG(base::LogDebug, "CP2::~CP2: Instances=", shared.instances);
    if (--shared.instances > 0)
        return;
    SV_LOG(base::LogDebug, "CP2::~CP2: Delete Instances. Static Effects=", shared.snapshots.size());
    for (size_t i = 0; i < shared.snapshots.size(); ++i)
        SV_LOG(base::LogDebug, "Delete ", i, " ", shared.snapshots[i]->ToString());
    shared.snapshots.clear();
}

void CP2::SetObjectTable(const OBJECT2& table)
{
    // Snapshots of an earlier copy keep the old table; this clipboard gets a new one.
    table_ = std::make_shared<OBJECT2>(table);
}

const OBJECT2::Entry* CP2::GetObjectByIdx(int effect, int section, int channel, int param, int band, int no) const
{
    return FindUniqueEntry(*table_, effect, section, channel, param, band, no);
}

// The argument is ignored. The base snapshot, marked E_UNUSED, sits at index 0 and is the object
// CopyByObjectTable calls AddEffect on.
EFFECTC* CP2::ResetEffects(int)
{
    std::lock_guard lock(Shared().lock);
    Shared().snapshots.clear();
    return AppendSnapshot(std::make_unique<EFFECTC>(table_, E_UNUSED, S_IN, 0, 0));
}

int CP2::SnapshotCount()
{
    std::lock_guard lock(Shared().lock);
    return int(Shared().snapshots.size());
}

const EFFECTC* CP2::Snapshot(int index)
{
    std::lock_guard lock(Shared().lock);
    return Shared().snapshots.at(size_t(index)).get();
}

// The list owns the snapshot. The returned pointer survives growth of the list, because the vector
// moves only the unique_ptrs, and ends when the list is cleared.
EFFECTC* CP2::AppendSnapshot(std::unique_ptr<EFFECTC> snapshot)
{
    std::lock_guard lock(Shared().lock);
    Shared().snapshots.push_back(std::move(snapshot));
    return Shared().snapshots.back().get();
}

int CP2::CopyByObjectTable(model::CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
                           int channel)
{
    if (table_->IsEmpty())
        SV_LOG(base::LogNote, "CP2::CopyByObjectTable: internal ERROR. no OBJECTS");
    SharedClipboard& shared = Shared();
    std::lock_guard lock(shared.lock);
    shared.flags = flags;
    // Paste compares its target with this channel to decide on redirecting; a copy of all channels
    // has no single source, so 0 is stored.
    shared.channel = (flags & CopyFlag::AllChannels) ? 0 : channel;
    shared.effects = effects;

    OBJECT2 selection;
    table_->MakeTemplateTable(selection, flags, shared.effects, channel);
    EFFECTC* base = ResetEffects(flags);
    for (int i = 0; i < selection.GetCount(); ++i) {
        const OBJECT2::Entry& entry = selection[i];
        EFFECTC* snapshot = nullptr;
        // Table entries that agree in effect, section, channel and band share one snapshot; those
        // that differ only in parameter or number are read into the same one.
        for (const auto& existing : shared.snapshots)
            if (existing->GetEffect() == entry.effect && existing->GetSection() == entry.section
                && existing->GetChannel() == entry.channel && existing->GetBand() == entry.band) {
                snapshot = existing.get();
                break;
            }
        if (!snapshot)
            snapshot = base->AddEffect(entry.effect, entry.section, entry.channel, entry.band);
        if (snapshot)
            snapshot->ReadFromDataBase(hub, device, entry);
    }
    return 0;
}

int CP2::CopyByObjectTable(model::CDispatchBase* hub, int device, int flags, int effect, int channel)
{
    // Returns before the shared list is touched, so an earlier copy can still be pasted.
    if (table_->IsEmpty()) {
        SV_LOG(base::LogNote, "CP2::CopyByObjectTable: internal ERROR. no OBJECTS");
        return 0;
    }
    return CopyByObjectTable(hub, device, flags, std::vector<int>{effect}, channel);
}

// Gives indexes rather than pointers, so that Paste can check each against the current list size
// before using it.
std::vector<int> CP2::SelectEffects(int flags, const std::vector<int>& effects, int channel)
{
    std::vector<int> selected;
    std::lock_guard lock(Shared().lock);
    const auto& snapshots = Shared().snapshots;
    for (size_t i = 0; i < snapshots.size(); ++i) {
        const EFFECTC& s = *snapshots[i];
        const int section = s.GetSection();
        // The range test comes first, so SectionSelected is asked only about sections from S_IN to
        // S_BUS.
        const bool sectionOk = section >= S_IN && section <= S_BUS && SectionSelected(section, flags);
        if (EffectListTakes(effects, s.GetEffect())
            && ((flags & CopyFlag::AllChannels) || s.GetChannel() == channel) && sectionOk)
            selected.push_back(int(i));
    }
    return selected;
}

int CP2::Paste(model::CDispatchBase* hub, int device, int flags, const std::vector<int>& effects, int channel)
{
    if (table_->IsEmpty()) {
        SV_LOG(base::LogNote, "CP2::Paste: internal ERROR. no OBJECTS");
        return 0;
    }
    SharedClipboard& shared = Shared();
    std::lock_guard lock(shared.lock);
    // A single-channel copy may land on another channel: copied from 2 and pasted to 5, the
    // snapshots of channel 2 are selected and each is written to 5. With AllChannels in the flags
    // of either the copy or the paste, each selected snapshot goes to its own channel.
    const bool redirect = !((shared.flags | flags) & CopyFlag::AllChannels) && channel != shared.channel;
    const std::vector<int> selected = SelectEffects(flags, effects, redirect ? shared.channel : channel);
    SV_LOG(base::LogInfo, "CP2::Paste: Paste Effects=", selected.size());
    for (int index : selected) {
        if (size_t(index) >= shared.snapshots.size())
            break; // the list was replaced while pasting
        EFFECTC& snapshot = *shared.snapshots[size_t(index)];
        snapshot.Paste(hub, device, flags, effects, redirect ? channel : snapshot.GetChannel());
    }
    return 0;
}

int CP2::Paste(model::CDispatchBase* hub, int device, int flags, int effect, int channel)
{
    if (table_->IsEmpty()) {
        SV_LOG(base::LogNote, "CP2::Paste: internal ERROR. no OBJECTS");
        return 0;
    }
    return Paste(hub, device, flags, std::vector<int>{effect}, channel);
}

} // namespace device
