#pragma once

// The merger's two grids as data: the planned (virtual) devices on one side, the real
// (physical) ones on the other, each row with its cells and its link to a row of the other
// side. The user links rows by hand or lets AutoLink pair them by serial number, address or
// name, always within one type name; only the serial of a planned row travels into the merge,
// which pairs devices by serial. A real device is linked to at most one planned device: a link
// whose serial another pair already carries is refused, and a merge whose planned devices of one
// type share a serial is not started.
// Threading: GUI thread; a plain value.

#include "device/DeviceInfo.h"

#include <string>
#include <vector>

namespace shell {

struct MergerRow {
    int index = 0; // the row's position in its list
    std::string type;
    std::string name;
    int serial = -1;
    std::string address;
    int devid = -1;
    int link = -1; // the index of the linked row of the other grid

    bool IsLinked() const { return link != -1; }
};

enum class LinkOutcome { NoSelection, Linked, Unlinked, SerialInUse };

// Planned rows of one type that carry the same serial.
struct SerialClash {
    std::string type;
    int serial = -1;
    std::vector<int> rows;
};

// The address text of a connection in the merger and the other device lists.
std::string AddressText(const device::ConnString& con);

class MergerLinks {
public:
    // New rows from the records, in their order; links are dropped, the type filter stays.
    void Fill(std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real);
    // New rows from the records of the system as it is now: a planned device listed before keeps
    // the cells the user gave it and its link, while its real device is still listed.
    void Follow(std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real);

    const std::vector<MergerRow>& VirtualRows() const { return virtual_; }
    const std::vector<MergerRow>& PhysicalRows() const { return physical_; }
    const std::vector<device::DeviceInfo>& PlannedRecords() const { return plannedRecords_; }
    const std::vector<device::DeviceInfo>& RealRecords() const { return realRecords_; }

    // The type filter is the type of the planned row under the cursor (none: -1, empty filter).
    void SelectVirtual(int row);
    const std::string& TypeFilter() const { return typeFilter_; }
    bool IsVirtualShown(int row, bool hideMerged) const;
    // Only rows of the filter's type are candidates; with an empty filter only rows without a
    // type name show.
    bool IsPhysicalShown(int row, bool hideMerged) const;

    // "Add" on an unlinked real row links it to the planned row (which leaves any earlier link
    // and takes the real row's name, serial and address); "Remove" on a linked one unlinks
    // both, the planned row keeping the cells it took.
    LinkOutcome AddRemove(int physicalRow, int virtualRow);
    // Links every unlinked planned row to the first unlinked real row of its type with the same
    // serial, else the same address, else the same name; returns the number of links made.
    int AutoLink();

    // The planned row's editable cells.
    void SetSerial(int virtualRow, int serial);
    void SetAddress(int virtualRow, std::string address);

    // Planned rows of one type with the same serial (other than -1); a merge waits until none.
    std::vector<SerialClash> SerialClashes() const;
    // The planned records with the serials of their rows, in list order.
    std::vector<device::DeviceInfo> PlannedWithSerials() const;

private:
    void link(int virtualRow, int physicalRow);
    bool serialInUse(int serial, int exceptVirtualRow) const;
    int findCandidate(const MergerRow& plan, const std::vector<int>& candidates,
                      const std::vector<std::string>& connections, int rule) const;

    std::vector<device::DeviceInfo> plannedRecords_;
    std::vector<device::DeviceInfo> realRecords_;
    std::vector<MergerRow> virtual_;
    std::vector<MergerRow> physical_;
    std::string typeFilter_;
};

} // namespace shell
