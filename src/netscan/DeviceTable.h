#pragma once

// The rows of the network view's device table and the rules that add, refresh, colour, filter,
// number and age them. The view shows the rows; the scan dialogs ask it about addresses.
// Threading: the GUI thread changes the rows; any thread may read. Every member takes the
// table lock, which is re-entrant.

#include "netscan/NetDeviceRecord.h"
#include "netscan/NetscanConstants.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace netscan {

struct DeviceRow {
    int number = 0;
    std::string ip;
    std::string name;
    std::string device;
    std::string mac;
    int port = 0;
    int time = 0;
    int maxTime = 0;
    int minTime = 0;
    int timeout = 0;
    bool selected = false;      // "Select for Expert IP change" (maker rows)
    bool selectEnabled = true;  // disabled on slave rows
    std::string module;         // maker rows
    int slaveId = 0;
    bool hidden = false;
    Rgb background = kUniqueRowColour;
    std::string validity;     // "Valid" or "Invalid" (maker rows); empty for other hosts
    std::string changeStatus; // the outcome of the last IP change of the row's device

    bool IsMaker() const { return device == kMakerDevice; }
};

class DeviceTable {
public:
    using RandomColours = std::array<Rgb, kRandomColourCount>;

    // random gives the values from which the second colour table is made.
    explicit DeviceTable(const std::function<int()>& random);

    // Adds a row for a new MAC or refreshes the row of a known one; false when the record was
    // dropped (MAC too short, a maker MAC seen by the sweep, or the table full). Call
    // RefreshTable afterwards.
    bool AddOrUpdateDevice(const NetDeviceRecord& record);
    // Colours, the Select options, the filter and the numbering.
    void RefreshTable();

    int FindRowByMac(const std::string& mac) const;
    // A copy of the row with the MAC; none when no row has it.
    std::optional<DeviceRow> RowByMac(const std::string& mac) const;
    int FindRowByIp(const std::string& ip) const;
    int CountRowsWithIp(const std::string& ip) const;
    // 0 when the first row with the address is a maker row, 1 another host, 255 no row.
    std::uint8_t IsForeignDevice(const std::string& ip) const;

    // Judges every maker row: valid when inSubnet(ip) and no other row of either kind shares
    // its address. Returns the number of invalid maker rows.
    int MarkValidity(const std::function<bool(const std::string& ip)>& inSubnet);
    // The IP change outcome of the device with the MAC, and its new address when given; false
    // when no row has the MAC (it aged out): the row of the MAC that comes back shows the outcome.
    bool SetChangeStatus(const std::string& mac, const std::string& status, const std::string& newIp = {});

    void SelectAll(bool selected);
    void SetSelected(int row, bool selected);
    void SetIncludeOther(bool include);
    bool IncludesOther() const;
    void ApplyNonNvaFilter();
    void Renumber();

    // Counts every row's life down by one pass and removes the rows whose life ran out; true when
    // rows were removed (the table then is refreshed). A removed row's IP change outcome comes
    // back with its MAC.
    bool AgeRows();
    // Removes the other hosts' rows outside the prefixes (all of them when there is none), then
    // refreshes the table.
    void RemoveForeignRows(const std::vector<std::string>& prefixes);
    // One sweep's results, then RemoveForeignRows.
    void AddScanResults(const std::vector<NetDeviceRecord>& records,
                        const std::vector<std::string>& prefixes);
    void Clear();

    std::vector<DeviceRow> Rows() const;
    std::size_t Size() const;
    const RandomColours& RandomColourTable() const { return randomColours_; }

    // The colour of the j-th row that shares its address with another row, in table order.
    Rgb DuplicateColour(std::size_t j) const;

private:
    void AppendRow(const NetDeviceRecord& record);
    void RefreshRow(DeviceRow& row, const NetDeviceRecord& record);
    void PaintRows();
    void KeepAwayStatus(const std::string& mac, const std::string& status);

    mutable std::recursive_mutex lock_;
    std::vector<DeviceRow> rows_;
    // IP change outcomes of devices whose rows are not in the table, by MAC; bounded as the rows.
    std::unordered_map<std::string, std::string> awayStatus_;
    RandomColours randomColours_{};
    bool includeOther_ = true;
};

} // namespace netscan
