/*
 * Builds the planned and real rows from device records, pairs them, and gives the planned records
 * back with the serials their rows carry. A pair is stored on both sides, each row holding the
 * other's index, so code that breaks a pair has to clear both ends. Row indices are also positions
 * in the record vectors, which lets a row's serial be written straight back to its record. Fill or
 * Follow creates the rows, AddRemove and AutoLink pair them, and PlannedWithSerials reads the
 * result. SetSerial can change a row after it was paired, so SerialClashes looks at the rows
 * afresh.
 */
#include "shell/MergerLinks.h"

#include "base/Log.h"
#include "model/StringHelpers.h"

#include <map>
#include <optional>
#include <unordered_map>

namespace shell {

namespace {

// Unscoped so that a value converts to the int that findCandidate takes. The order in which rules
// are tried is set by the loop in AutoLink, not by this list.
enum Rule { BySerial, ByAddress, ByName };

MergerRow RowOf(const device::DeviceInfo& info, int index)
{
    MergerRow row;
    row.index = index;
    row.type = info.DevName;
    row.name = info.UserName;
    row.serial = info.Serial;
    row.address = AddressText(info.Con);
    row.devid = info.devid;
    return row;
}

// The connection text of a dotted address; none when it does not split into four numbers.
std::optional<std::string> ConnectionOf(const std::string& address)
{
    std::vector<int> parts;
    device::ConnString con;
    // Ethernet reports success as 0, and con.Text is read only after that.
    if (!model::ParseIPv4(address, parts) || con.Ethernet(parts) != 0)
        return std::nullopt;
    return con.Text;
}

// The serials the linked planned rows carry, by type: a serial stands for one real device.
class UsedSerials {
public:
    explicit UsedSerials(const std::vector<MergerRow>& planned)
    {
        for (const MergerRow& row : planned)
            if (row.IsLinked())
                Add(row.type, row.serial);
    }
    bool Contains(const std::string& type, int serial) const
    {
        const auto found = used_.find(type);
        // -1 stands for no serial, so rows without one never block each other.
        return serial != -1 && found != used_.end() && found->second.count(serial) != 0;
    }
    void Add(const std::string& type, int serial)
    {
        if (serial != -1)
            ++used_[type][serial];
    }

private:
    // Type name, then serial, then the number of linked planned rows carrying it; Contains asks
    // only whether that number is above zero.
    std::unordered_map<std::string, std::unordered_map<int, int>> used_;
};

} // namespace

// An Ethernet connection shows as its IP text, any other kind as its connection text. AutoLink
// later passes this text through ConnectionOf to compare addresses.
std::string AddressText(const device::ConnString& con)
{
    return con.Kind == device::ConEthernet ? con.IpToString() : con.Text;
}

// Rows are built anew in record order, so a row's index equals its record's position. Indices and
// links taken before this call no longer hold.
void MergerLinks::Fill(std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real)
{
    plannedRecords_ = std::move(planned);
    realRecords_ = std::move(real);
    virtual_.clear();
    physical_.clear();
    for (size_t i = 0; i < plannedRecords_.size(); ++i)
        virtual_.push_back(RowOf(plannedRecords_[i], int(i)));
    for (size_t j = 0; j < realRecords_.size(); ++j)
        physical_.push_back(RowOf(realRecords_[j], int(j)));
}

// Row positions may shift between two listings, so devices are recognised by devid. If planned
// device 7 was linked to real device 40 in row 2, and device 40 now stands in row 0, the planned
// row's new link is 0.
void MergerLinks::Follow(std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real)
{
    struct Kept {
        MergerRow cells;
        int linkedDevid = -1;
    };
    std::unordered_map<int, Kept> kept;
    // The partner's devid has to be read before Fill, which clears physical_ and with it the
    // meaning of the old link indices.
    for (const MergerRow& row : virtual_)
        kept[row.devid] = {row, row.IsLinked() ? physical_.at(size_t(row.link)).devid : -1};
    Fill(std::move(planned), std::move(real));
    std::unordered_map<int, int> realRows;
    for (const MergerRow& row : physical_)
        realRows[row.devid] = row.index;
    for (MergerRow& row : virtual_) {
        const auto before = kept.find(row.devid);
        if (before == kept.end())
            continue;
        // The type is not carried over; it comes from the new record.
        row.name = before->second.cells.name;
        row.serial = before->second.cells.serial;
        row.address = before->second.cells.address;
        // When the former partner is gone, the planned row stays unlinked but keeps the cells
        // restored above.
        if (const auto linked = realRows.find(before->second.linkedDevid); linked != realRows.end())
            link(row.index, linked->second);
    }
}

void MergerLinks::SelectVirtual(int row)
{
    typeFilter_ = row >= 0 && row < int(virtual_.size()) ? virtual_[size_t(row)].type : std::string();
}

bool MergerLinks::IsVirtualShown(int row, bool hideMerged) const
{
    return !(hideMerged && virtual_.at(size_t(row)).IsLinked());
}

bool MergerLinks::IsPhysicalShown(int row, bool hideMerged) const
{
    // at() throws std::out_of_range for a row that does not exist, unlike SelectVirtual, which
    // turns such a row into an empty filter.
    const MergerRow& real = physical_.at(size_t(row));
    return real.type == typeFilter_ && !(hideMerged && real.IsLinked());
}

// Looks only at linked planned rows of the same type. The given row is left out, so relinking it
// to a real row with the serial it already carries is not refused.
bool MergerLinks::serialInUse(int serial, int exceptVirtualRow) const
{
    if (serial == -1)
        return false;
    const std::string& type = virtual_[size_t(exceptVirtualRow)].type;
    for (const MergerRow& row : virtual_)
        if (row.index != exceptVirtualRow && row.IsLinked() && row.type == type && row.serial == serial)
            return true;
    return false;
}

// Sets both ends without releasing earlier partners or checking the indices; callers must pass
// valid rows and free old links first.
void MergerLinks::link(int virtualRow, int physicalRow)
{
    virtual_[size_t(virtualRow)].link = physical_[size_t(physicalRow)].index;
    physical_[size_t(physicalRow)].link = virtual_[size_t(virtualRow)].index;
}

LinkOutcome MergerLinks::AddRemove(int physicalRow, int virtualRow)
{
    if (virtualRow < 0 || virtualRow >= int(virtual_.size()) || physicalRow < 0 || physicalRow >= int(physical_.size()))
        return LinkOutcome::NoSelection;
    MergerRow& real = physical_[size_t(physicalRow)];
    MergerRow& plan = virtual_[size_t(virtualRow)];
    // A linked real row is released from whichever planned row holds it, even when virtualRow is a
    // different one.
    if (real.IsLinked()) {
        const int old = real.link;
        real.link = -1;
        if (old >= 0 && old < int(virtual_.size()))
            virtual_[size_t(old)].link = -1;
        return LinkOutcome::Unlinked;
    }
    // Tested before anything is changed, so a refusal leaves the planned row's earlier link in
    // place.
    if (serialInUse(real.serial, plan.index)) {
        SV_LOG(base::LogNote, "MergerC::AddRemove: serial ", real.serial, " is linked to another virtual device");
        return LinkOutcome::SerialInUse;
    }
    // The former real row must be freed while plan.link still names it; otherwise it would go on
    // counting as linked.
    if (plan.IsLinked() && plan.link < int(physical_.size()))
        physical_[size_t(plan.link)].link = -1;
    plan.name = real.name;
    plan.serial = real.serial;
    plan.address = real.address;
    link(virtualRow, physicalRow);
    return LinkOutcome::Linked;
}

// Returns the first match in candidate order as an index into physical_, or -1. connections runs
// parallel to physical_, not to candidates.
int MergerLinks::findCandidate(const MergerRow& plan, const std::vector<int>& candidates,
                               const std::vector<std::string>& connections, int rule) const
{
    std::optional<std::string> connection;
    if (rule == ByAddress) {
        connection = ConnectionOf(plan.address);
        // Only the address rule ends here; AutoLink goes on to the name rule.
        if (!connection) {
            SV_LOG(base::LogWarning, "ConnString::Ethernet: Cant Parse IP");
            return -1;
        }
    }
    for (int j : candidates) {
        const MergerRow& real = physical_[size_t(j)];
        if (real.IsLinked())
            continue;
        // An empty connection marks a real row whose address did not parse, and it matches
        // nothing.
        const bool match = rule == BySerial    ? real.serial == plan.serial
                           : rule == ByAddress ? !connections[size_t(j)].empty() && connections[size_t(j)] == *connection
                                               : real.name == plan.name;
        if (match)
            return j;
    }
    return -1;
}

int MergerLinks::AutoLink()
{
    std::unordered_map<std::string, std::vector<int>> byType;
    std::vector<std::string> connections;
    connections.reserve(physical_.size());
    for (const MergerRow& real : physical_) {
        byType[real.type].push_back(real.index);
        connections.push_back(ConnectionOf(real.address).value_or(std::string()));
    }
    // Starts from the pairs that exist already and grows with each new one, so both kinds block a
    // serial.
    UsedSerials used(virtual_);
    int made = 0;
    for (MergerRow& plan : virtual_) {
        if (plan.IsLinked())
            continue;
        const auto candidates = byType.find(plan.type);
        if (candidates == byType.end())
            continue;
        // A candidate whose serial another pair carries is passed over.
        std::vector<int> free;
        // Filtered anew for each planned row because used grows. If two real rows of one type
        // share serial 5, linking the first rules out the second for the planned rows that follow.
        for (int j : candidates->second)
            if (!used.Contains(plan.type, physical_[size_t(j)].serial))
                free.push_back(j);
        int found = -1;
        for (int rule : {BySerial, ByAddress, ByName}) {
            // Without this, a missing serial or name would match real rows that lack theirs too.
            if ((rule == BySerial && plan.serial == -1) || (rule == ByName && plan.name.empty()))
                continue;
            // Each rule runs over all free candidates before the next is tried, so a serial match
            // in the last row wins over an address match in the first.
            found = findCandidate(plan, free, connections, rule);
            if (found >= 0) {
                // Only the serial is taken over here; the planned row keeps its own name and
                // address, unlike in AddRemove.
                plan.serial = physical_[size_t(found)].serial;
                break;
            }
        }
        if (found < 0)
            continue;
        link(plan.index, found);
        used.Add(plan.type, plan.serial);
        ++made;
    }
    return made;
}

void MergerLinks::SetSerial(int virtualRow, int serial) { virtual_.at(size_t(virtualRow)).serial = serial; }

void MergerLinks::SetAddress(int virtualRow, std::string address)
{
    virtual_.at(size_t(virtualRow)).address = std::move(address);
}

std::vector<SerialClash> MergerLinks::SerialClashes() const
{
    // Unlinked rows count too. Serials 5, 7, 5 in rows 0 to 2 of one type give one clash, serial 5
    // with rows 0 and 2. The map's order sorts the clashes by type, then serial.
    std::map<std::pair<std::string, int>, std::vector<int>> rowsBySerial;
    for (const MergerRow& row : virtual_)
        if (row.serial != -1)
            rowsBySerial[{row.type, row.serial}].push_back(row.index);
    std::vector<SerialClash> clashes;
    for (auto& [key, rows] : rowsBySerial)
        if (rows.size() > 1)
            clashes.push_back({key.first, key.second, std::move(rows)});
    return clashes;
}

std::vector<device::DeviceInfo> MergerLinks::PlannedWithSerials() const
{
    std::vector<device::DeviceInfo> planned = plannedRecords_;
    // A row's -1 is written as well, replacing the serial its record came with.
    for (const MergerRow& row : virtual_)
        planned[size_t(row.index)].Serial = row.serial;
    return planned;
}

} // namespace shell
