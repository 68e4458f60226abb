/*
 * Keeps one row per MAC address, fed by single records or by a whole sweep, and derives colours,
 * visibility, numbers and validity from the rows. Adding a record only changes the raw row;
 * RefreshTable then recomputes the derived fields except validity, which MarkValidity sets. Rows
 * live for a number of ageing passes, and a new record renews that life. The outcome of an IP
 * change moves to a side map when its row ages out and returns with the MAC. Public methods call
 * one another while holding the lock, so it has to be re-entrant.
 */
#include "netscan/DeviceTable.h"

#include "base/Log.h"
#include "comm/PingListEntry.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace netscan {

namespace {

std::uint8_t RandomPart(int r)
{
    // For r from 0 up the result runs from 170 to 339 before the mask, and values from 256 on wrap
    // round: r = 0 gives 170, r = 129 gives 384 / 1.5 = 256 and so 0, r = 254 gives 83. Adding 255
    // keeps the sum positive for a negative r too.
    const double scaled = (r % 255 + 255) / 1.5;
    return static_cast<std::uint8_t>(static_cast<int>(scaled) & 0xFF);
}

bool HasMakerPrefix(const std::string& mac)
{
    const std::string prefix = kMakerMacPrefix;
    if (mac.size() < prefix.size())
        return false;
    // Only the MAC is upper-cased, so kMakerMacPrefix itself must be written in upper case.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(mac[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

NetDeviceRecord MakerRecord(const comm::PingListEntry& entry)
{
    NetDeviceRecord record;
    record.Ip = entry.ip;
    record.Name = entry.name;
    record.Device = kMakerDevice;
    record.Mac = entry.mac;
    record.Port = entry.port;
    record.ModuleType = entry.moduleRole;
    // The slave number counts for slave modules alone; other roles get 0 whatever the entry holds.
    record.SlaveValue = entry.moduleRole == comm::ModuleSlave ? entry.slaveNumber : 0;
    return record;
}

std::string ModuleTypeText(std::int32_t moduleType)
{
    switch (moduleType) {
    case ModuleSingle: return "Single";
    case ModuleMaster: return kModuleMaster;
    case ModuleSlave: return kModuleSlave;
    default: return {};
    }
}

DeviceTable::DeviceTable(const std::function<int()>& random)
{
    // Takes three values per colour in the order red, green, blue, so the same sequence of values
    // gives the same table.
    for (Rgb& colour : randomColours_) {
        colour.r = RandomPart(random());
        colour.g = RandomPart(random());
        colour.b = RandomPart(random());
    }
}

bool DeviceTable::AddOrUpdateDevice(const NetDeviceRecord& record)
{
    if (record.Mac.size() < kMinMacLength)
        return false;
    // The sweep reports a maker device as an ordinary host. Letting that record through would add
    // it as a foreign row, or overwrite the name and times of its maker row.
    if (record.Device == kOtherDevice && HasMakerPrefix(record.Mac))
        return false;
    std::lock_guard guard(lock_);
    const int row = FindRowByMac(record.Mac);
    if (row >= 0) {
        RefreshRow(rows_[static_cast<std::size_t>(row)], record);
        return true;
    }
    // Tested after the lookup, so a full table still refreshes the devices it knows.
    if (rows_.size() >= kMaxDeviceRows) {
        SV_LOG(base::LogDebug, "DeviceTable::AddOrUpdateDevice: table full, dropped ", record.Mac);
        return false;
    }
    AppendRow(record);
    return true;
}

void DeviceTable::AppendRow(const NetDeviceRecord& record)
{
    DeviceRow row;
    // Provisional: it counts hidden rows as well, until Renumber runs.
    row.number = static_cast<int>(rows_.size()) + 1;
    row.ip = record.Ip;
    row.name = record.Name;
    row.device = record.Device;
    row.mac = record.Mac;
    row.port = record.Port;
    // All three start from the first time; a minimum left at 0 could not rise to the real value.
    row.time = row.maxTime = row.minTime = record.Time;
    row.timeout = kNewRowLife;
    if (row.IsMaker()) {
        row.module = ModuleTypeText(record.ModuleType);
        row.slaveId = record.SlaveValue;
    }
    // The outcome moves into the row and leaves the map, which frees its place there.
    if (const auto away = awayStatus_.find(row.mac); away != awayStatus_.end()) {
        row.changeStatus = away->second;
        awayStatus_.erase(away);
    }
    rows_.push_back(std::move(row));
}

void DeviceTable::KeepAwayStatus(const std::string& mac, const std::string& status)
{
    if (status.empty())
        return;
    // The limit holds for new MACs only; a MAC already in the map can still get a newer outcome.
    if (awayStatus_.size() >= kMaxDeviceRows && !awayStatus_.contains(mac)) {
        SV_LOG(base::LogDebug, "DeviceTable: outcome of an absent device not kept, table full: ", mac);
        return;
    }
    awayStatus_[mac] = status;
}

void DeviceTable::RefreshRow(DeviceRow& row, const NetDeviceRecord& record)
{
    // Selection, validity and changeStatus are left as they are, so a new record does not undo the
    // user's choice or hide an outcome.
    row.name = record.Name;
    row.time = record.Time;
    row.maxTime = std::max(row.maxTime, record.Time);
    row.minTime = std::min(row.minTime, record.Time);
    row.timeout = kRefreshedRowLife;
    row.ip = record.Ip;
    if (row.IsMaker())
        row.module = ModuleTypeText(record.ModuleType);
}

Rgb DeviceTable::DuplicateColour(std::size_t j) const
{
    // j indexes both tables directly: past the fixed colours the random table goes on at entry j,
    // not at its start. At j = kRandomColourCount the index is 0 again.
    if (j < kFixedColours.size())
        return kFixedColours[j];
    if (j < kRandomColourCount)
        return randomColours_[j];
    // Past both tables the random table is used over again.
    return randomColours_[(j - kRandomColourCount) % kRandomColourCount];
}

void DeviceTable::PaintRows()
{
    // Each member of a duplicate set takes the next colour and repaints its whole set, so a set
    // ends with the colour of its last member in table order.
    std::unordered_map<std::string, std::size_t> count;
    for (const DeviceRow& row : rows_)
        ++count[row.ip];
    std::unordered_map<std::string, std::size_t> lastColour;
    std::size_t j = 0;
    // For the addresses A, B, A, B, C the four shared rows take 0, 1, 2 and 3; A ends with colour
    // 2, B with 3, and C keeps kUniqueRowColour. Hidden rows count as well.
    for (const DeviceRow& row : rows_)
        if (count[row.ip] > 1)
            lastColour[row.ip] = j++;
    for (DeviceRow& row : rows_) {
        const auto found = lastColour.find(row.ip);
        row.background = found == lastColour.end() ? kUniqueRowColour : DuplicateColour(found->second);
    }
}

void DeviceTable::RefreshTable()
{
    std::lock_guard guard(lock_);
    PaintRows();
    for (DeviceRow& row : rows_)
        if (row.IsMaker())
            row.selectEnabled = row.module != kModuleSlave;
    // Also renumbers, so the numbers match the rows that are visible now.
    ApplyNonNvaFilter();
}

int DeviceTable::FindRowByMac(const std::string& mac) const
{
    std::lock_guard guard(lock_);
    // The spelling must match exactly, including upper and lower case. The index returned holds
    // only as long as the lock is kept, since removing rows shifts it.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].mac == mac)
            return static_cast<int>(i);
    return -1;
}

std::optional<DeviceRow> DeviceTable::RowByMac(const std::string& mac) const
{
    std::lock_guard guard(lock_);
    const int row = FindRowByMac(mac);
    if (row < 0)
        return std::nullopt;
    return rows_[static_cast<std::size_t>(row)];
}

int DeviceTable::FindRowByIp(const std::string& ip) const
{
    std::lock_guard guard(lock_);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].ip == ip)
            return static_cast<int>(i);
    return -1;
}

int DeviceTable::CountRowsWithIp(const std::string& ip) const
{
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(),
                                          [&](const DeviceRow& row) { return row.ip == ip; }));
}

std::uint8_t DeviceTable::IsForeignDevice(const std::string& ip) const
{
    std::lock_guard guard(lock_);
    // The first row in table order decides when a maker row and another host share the address.
    const int row = FindRowByIp(ip);
    if (row < 0)
        return 255;
    return rows_[static_cast<std::size_t>(row)].IsMaker() ? 0 : 1;
}

int DeviceTable::MarkValidity(const std::function<bool(const std::string&)>& inSubnet)
{
    std::lock_guard guard(lock_);
    std::unordered_map<std::string, int> count;
    for (const DeviceRow& row : rows_)
        ++count[row.ip];
    int invalid = 0;
    for (DeviceRow& row : rows_) {
        // Other hosts get no verdict, but they are in the count: a maker row that shares its
        // address with one becomes invalid.
        if (!row.IsMaker()) {
            row.validity.clear();
            continue;
        }
        // inSubnet is asked only for an address that is unique, and it runs under the table lock.
        const bool valid = count[row.ip] <= 1 && inSubnet(row.ip);
        row.validity = valid ? kValidAddress : kInvalidAddress;
        invalid += valid ? 0 : 1;
    }
    return invalid;
}

bool DeviceTable::SetChangeStatus(const std::string& mac, const std::string& status, const std::string& newIp)
{
    std::lock_guard guard(lock_);
    const int row = FindRowByMac(mac);
    if (row < 0) {
        // Only the status is kept for later; newIp is not, as a returning row takes its address
        // from its own record.
        KeepAwayStatus(mac, status);
        return false;
    }
    DeviceRow& device = rows_[static_cast<std::size_t>(row)];
    device.changeStatus = status;
    if (!newIp.empty())
        device.ip = newIp;
    return true;
}

void DeviceTable::SelectAll(bool selected)
{
    std::lock_guard guard(lock_);
    for (DeviceRow& row : rows_)
        if (row.IsMaker())
            row.selected = selected;
}

void DeviceTable::SetSelected(int row, bool selected)
{
    std::lock_guard guard(lock_);
    // The test for a negative row must come before the cast, which would turn -1 into a huge
    // index. Rows out of range and other hosts are ignored.
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size() && rows_[static_cast<std::size_t>(row)].IsMaker())
        rows_[static_cast<std::size_t>(row)].selected = selected;
}

void DeviceTable::SetIncludeOther(bool include)
{
    std::lock_guard guard(lock_);
    includeOther_ = include;
    ApplyNonNvaFilter();
}

bool DeviceTable::IncludesOther() const
{
    std::lock_guard guard(lock_);
    return includeOther_;
}

void DeviceTable::ApplyNonNvaFilter()
{
    std::lock_guard guard(lock_);
    // Maker rows stay visible whatever the switch says.
    for (DeviceRow& row : rows_)
        row.hidden = !row.IsMaker() && !includeOther_;
    Renumber();
}

void DeviceTable::Renumber()
{
    std::lock_guard guard(lock_);
    int number = 1;
    // Hidden rows keep their old number and use none up: visible, hidden, visible gives 1 and 2 to
    // the visible ones.
    for (DeviceRow& row : rows_)
        if (!row.hidden)
            row.number = number++;
}

bool DeviceTable::AgeRows()
{
    std::lock_guard guard(lock_);
    bool removed = false;
    std::vector<DeviceRow> kept;
    kept.reserve(rows_.size());
    for (DeviceRow& row : rows_) {
        // The life before the decrement decides: a row at 3 goes to 2, then to 1, and is removed
        // on the third pass unless a record renews it.
        const int life = row.timeout;
        row.timeout = life - 1;
        if (life <= 1) {
            removed = true;
            // Must happen here, because the row and its outcome are gone once rows_ is replaced.
            KeepAwayStatus(row.mac, row.changeStatus);
        } else {
            kept.push_back(std::move(row));
        }
    }
    rows_ = std::move(kept);
    if (removed)
        RefreshTable();
    return removed;
}

void DeviceTable::RemoveForeignRows(const std::vector<std::string>& prefixes)
{
    std::lock_guard guard(lock_);
    std::erase_if(rows_, [&](const DeviceRow& row) {
        if (row.device != kOtherDevice)
            return false;
        // This compares text, so a prefix should end with its dot: "10.0.1" would also keep
        // 10.0.10.5.
        return std::none_of(prefixes.begin(), prefixes.end(),
                            [&](const std::string& prefix) { return row.ip.starts_with(prefix); });
    });
    RefreshTable();
}

void DeviceTable::AddScanResults(const std::vector<NetDeviceRecord>& records,
                                 const std::vector<std::string>& prefixes)
{
    // Held over the whole batch, so readers do not see a half-entered sweep.
    std::lock_guard guard(lock_);
    // One refresh at the end shows the same table as one after every record.
    for (const NetDeviceRecord& record : records)
        AddOrUpdateDevice(record);
    RemoveForeignRows(prefixes);
}

void DeviceTable::Clear()
{
    std::lock_guard guard(lock_);
    // The filter switch and the random colours survive a clear.
    rows_.clear();
    awayStatus_.clear();
}

std::vector<DeviceRow> DeviceTable::Rows() const
{
    std::lock_guard guard(lock_);
    // Returns a copy, which the caller can go through without the lock while the table changes.
    return rows_;
}

std::size_t DeviceTable::Size() const
{
    std::lock_guard guard(lock_);
    return rows_.size();
}

} // namespace netscan
