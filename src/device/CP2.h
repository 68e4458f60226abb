#pragma once

// The copy/paste clipboard of one device handler: its device model's object address table and
// the copy and paste operations over the one snapshot list that all clipboards share, so a
// copy made on one device can be pasted onto any device.
// Threading: copy and paste run on the thread that publishes the triggering value; copies and
// pastes of all clipboards take turns on the shared list's lock. Snapshots keep the table of the
// clipboard they were copied with alive, so a paste after that handler has gone stays safe.
// Snapshot() hands out a pointer that stays valid until the next copy.

#include "device/OBJECT2.h"

#include <memory>
#include <vector>

namespace model {
class CDispatchBase;
}

namespace device {

class EFFECTC;

class CP2 {
public:
    CP2();
    ~CP2();
    CP2(const CP2&) = delete;
    CP2& operator=(const CP2&) = delete;

    void SetObjectTable(const OBJECT2& table);
    const OBJECT2& GetObjectTable() const { return *table_; }

    // Copies the selected blocks of the device into new snapshots. Always 0.
    int CopyByObjectTable(model::CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
                          int channel);
    int CopyByObjectTable(model::CDispatchBase* hub, int device, int flags, int effect, int channel);
    // Writes the selected snapshots to the device. Always 0.
    int Paste(model::CDispatchBase* hub, int device, int flags, const std::vector<int>& effects, int channel);
    int Paste(model::CDispatchBase* hub, int device, int flags, int effect, int channel);

    // The one entry of this clipboard's table at that position, or null (logged).
    const OBJECT2::Entry* GetObjectByIdx(int effect, int section, int channel, int param, int band, int no) const;
    // Indexes of the shared list's snapshots a paste with these arguments writes.
    static std::vector<int> SelectEffects(int flags, const std::vector<int>& effects, int channel);
    // Empties the shared list and starts it with the base snapshot, which it returns.
    EFFECTC* ResetEffects(int flags);

    // The shared list.
    static int SnapshotCount();
    static const EFFECTC* Snapshot(int index);
    static EFFECTC* AppendSnapshot(std::unique_ptr<EFFECTC> snapshot);

private:
    std::shared_ptr<OBJECT2> table_;
};

// The one entry of table at that position, or null with the paste error line.
const OBJECT2::Entry* FindUniqueEntry(const OBJECT2& table, int effect, int section, int channel, int param,
                                      int band, int no);

} // namespace device
