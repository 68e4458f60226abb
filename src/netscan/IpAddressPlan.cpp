/*
 * Plans a group change in two steps: one of the selection functions picks row indices and counts
 * the slaves left out, then AssignAddresses walks those indices and gives each the next free host
 * number. The indices refer to the row vector they were made from, so the same vector must go into
 * both steps. The adapter functions supply the range to number in and the PC's own addresses to
 * avoid.
 */
#include "netscan/IpAddressPlan.h"

#include "netscan/AdapterTable.h"
#include "netscan/IpValidity.h"
#include "netscan/NetscanConstants.h"
#include "netscan/TextParts.h"

#include <charconv>
#include <unordered_map>
#include <unordered_set>

namespace netscan {

namespace {

// The first row of each address and how many rows hold it.
struct AddressUse {
    std::size_t firstRow = 0;
    int count = 0;
};

std::unordered_map<std::string, AddressUse> AddressUses(const std::vector<DeviceRow>& rows)
{
    std::unordered_map<std::string, AddressUse> uses;
    uses.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // try_emplace leaves an existing entry alone, so firstRow stays the lowest index while
        // count grows with each duplicate.
        auto [use, added] = uses.try_emplace(rows[i].ip, AddressUse{i, 0});
        ++use->second.count;
    }
    return uses;
}

bool IsOctet(const std::string& text)
{
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing characters such as "12a"; "300" and "-1" parse but fail the
    // range.
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= 255;
}

// "a.b.c." of three numbers 0..255.
bool IsPrefix(const std::string& prefix)
{
    const std::vector<std::string> parts = SplitAt(prefix, '.');
    // The closing dot shows as an empty fourth part: "192.168.1." passes, "192.168.1" has three
    // parts and fails.
    return parts.size() == 4 && parts[3].empty() && IsOctet(parts[0]) && IsOctet(parts[1]) && IsOctet(parts[2]);
}

} // namespace

GroupSelection InvalidRowsForAuto(const std::vector<DeviceRow>& rows)
{
    GroupSelection selection;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].IsMaker() || rows[i].validity != kInvalidAddress)
            continue;
        if (rows[i].module == kModuleSlave)
            ++selection.slaves;
        else
            selection.rows.push_back(i);
    }
    return selection;
}

GroupSelection SelectedRowsForExpert(const std::vector<DeviceRow>& rows, bool manufacturerDebugMode)
{
    GroupSelection selection;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].IsMaker() || !rows[i].selected)
            continue;
        if (MayChangeOnItsOwn(rows[i].module, manufacturerDebugMode))
            selection.rows.push_back(i);
        else
            ++selection.slaves;
    }
    return selection;
}

AddressPlan AssignAddresses(const std::vector<DeviceRow>& rows, const std::vector<std::size_t>& selected,
                            const std::string& prefix, int firstHost, const std::vector<std::string>& ownAddresses)
{
    AddressPlan plan;
    const std::unordered_map<std::string, AddressUse> uses = AddressUses(rows);
    const std::unordered_set<std::string> own(ownAddresses.begin(), ownAddresses.end());
    // A malformed prefix starts the numbering past the last host, so the search below never runs
    // and each row gets an empty address.
    int host = IsPrefix(prefix) ? std::max(firstHost, kFirstPlannedHost) : kLastPlannedHost + 1;
    for (const std::size_t row : selected) {
        PlannedAddress entry{row < rows.size() ? rows[row].mac : std::string(), {}};
        // The host number carries over from row to row, and the increment also runs after a hit,
        // so the next row starts one higher and no address is given twice.
        for (; host <= kLastPlannedHost && entry.address.empty(); ++host) {
            const std::string candidate = prefix + std::to_string(host);
            const auto use = uses.find(candidate);
            // With numbering at 20, where another row holds .20 and this row alone holds .21, .20
            // is skipped and the row keeps .21. If a second row also held .21, the count of 2
            // would rule it out for both.
            const bool taken = use != uses.end() && (use->second.count > 1 || use->second.firstRow != row);
            if (!taken && !own.contains(candidate))
                entry.address = candidate;
        }
        plan.found += entry.address.empty() ? 0 : 1;
        // An entry is added even without an address, which keeps the entries in step with the
        // selected indices.
        plan.entries.push_back(std::move(entry));
    }
    return plan;
}

std::optional<std::string> AutoChangeRange(const AdapterTable& adapters)
{
    std::optional<std::string> classC;
    std::optional<std::string> anyChecked;
    for (const AdapterRow& row : adapters.Rows()) {
        if (!row.selected)
            continue;
        anyChecked = row.scanRange;
        if (row.mask == kClassCMask && row.type == kDynamicPrimaryType)
            classC = row.scanRange;
    }
    const std::optional<std::string> range = classC ? classC : anyChecked;
    // An empty range is reported as none, so the caller has one case to test.
    if (range && range->empty())
        return std::nullopt;
    return range;
}

std::vector<std::string> OwnAddresses(const AdapterTable& adapters)
{
    std::vector<std::string> addresses;
    // Unchecked adapters count too, as a device must not take the address of any adapter listed.
    for (const AdapterRow& row : adapters.Rows())
        addresses.push_back(row.address);
    return addresses;
}

} // namespace netscan
