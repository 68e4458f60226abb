/*
 * Turns adapter lines into rows with a scan range each, and answers from the selected rows which
 * prefixes and subnets to sweep. Fill derives a row's range through ComputeAdapterRange; a later
 * edit of an octet rewrites it through OnRangeEdit, and the selection queries read the result back
 * out of the range text. The public members take lock_, which is not recursive, so they must not
 * call one another; the two static helpers take no lock and rely on their caller holding it.
 */
#include "netscan/AdapterTable.h"

#include "netscan/NetscanConstants.h"
#include "netscan/TextParts.h"
#include "platform/Ipv4Address.h"

#include <charconv>

namespace netscan {

namespace {

std::string ScanRangeText(const std::string& a, const std::string& b, const std::string& c)
{
    return a + "." + b + "." + c + ".1 : 255";
}

bool InOctetRange(int value) { return value >= 0 && value <= 255; }

} // namespace

std::string PrefixOf(const std::string& dottedText)
{
    const std::vector<std::string> parts = SplitAt(dottedText, '.');
    if (parts.size() < 3)
        return {};
    return parts[0] + "." + parts[1] + "." + parts[2] + ".";
}

void AdapterTable::Fill(const std::vector<std::string>& lines, Kind kind)
{
    std::lock_guard guard(lock_);
    rows_.clear();
    bool anySelected = false;
    for (const std::string& line : lines) {
        // A line with fewer than four fields still gets a row, with empty texts, so row numbers
        // keep matching the lines. Its scan range stays empty, which keeps it out of the sweeps
        // even when selected.
        AdapterRow row;
        const std::vector<std::string> fields = SplitAt(line, ',');
        if (fields.size() > 3) {
            row.index = fields[0];
            row.address = fields[1];
            row.mask = fields[2];
            row.type = fields[3];
        }
        if (kind == Kind::View && row.mask == kClassCMask && row.type == kDynamicPrimaryType) {
            row.selected = true;
            anySelected = true;
        }
        ComputeAdapterRange(row);
        rows_.push_back(std::move(row));
    }
    // Without a matching row the first one is selected, so a filled view starts with something to
    // scan.
    if (kind == Kind::View && !rows_.empty() && !anySelected)
        rows_.front().selected = true;
}

void AdapterTable::ComputeAdapterRange(AdapterRow& row)
{
    const std::vector<std::string> address = SplitAt(row.address, '.');
    const std::vector<std::string> mask = SplitAt(row.mask, '.');
    if (address.size() < 3)
        return;
    row.firstOctet = address[0] + ".";
    row.setOctet = address[1] + ".";
    row.rangeOctet = address[2] + ".";
    row.hostRange = kHostRangeText;
    if (mask.size() > 1 && mask[1] == "0")
        row.setEditor = 0;
    if (mask.size() > 2 && mask[2] == "0")
        row.rangeEditor = 0;
    row.scanRange = ScanRangeText(address[0], address[1], address[2]);
}

void AdapterTable::OnRangeEdit(AdapterRow& row)
{
    const std::vector<std::string> address = SplitAt(row.address, '.');
    if (address.size() < 3)
        return;
    const std::string set = row.setEditor ? std::to_string(*row.setEditor) : address[1];
    const std::string range = row.rangeEditor ? std::to_string(*row.rangeEditor) : address[2];
    row.scanRange = ScanRangeText(address[0], set, range);
}

std::vector<AdapterRow> AdapterTable::Rows() const
{
    std::lock_guard guard(lock_);
    return rows_;
}

std::size_t AdapterTable::Size() const
{
    std::lock_guard guard(lock_);
    return rows_.size();
}

void AdapterTable::SetSelected(std::size_t row, bool selected)
{
    std::lock_guard guard(lock_);
    if (row < rows_.size())
        rows_[row].selected = selected;
}

bool AdapterTable::SetSetEditor(std::size_t row, int value)
{
    std::lock_guard guard(lock_);
    if (row >= rows_.size() || !rows_[row].setEditor || !InOctetRange(value))
        return false;
    rows_[row].setEditor = value;
    OnRangeEdit(rows_[row]);
    return true;
}

bool AdapterTable::SetRangeEditor(std::size_t row, int value)
{
    std::lock_guard guard(lock_);
    if (row >= rows_.size() || !rows_[row].rangeEditor || !InOctetRange(value))
        return false;
    rows_[row].rangeEditor = value;
    OnRangeEdit(rows_[row]);
    return true;
}

std::vector<std::string> AdapterTable::SelectedPrefixes() const
{
    std::lock_guard guard(lock_);
    std::vector<std::string> prefixes;
    for (const AdapterRow& row : rows_)
        if (row.selected && !row.scanRange.empty())
            prefixes.push_back(PrefixOf(row.scanRange));
    return prefixes;
}

std::vector<SweepTarget> AdapterTable::SelectedSweeps() const
{
    std::lock_guard guard(lock_);
    std::vector<SweepTarget> targets;
    for (const AdapterRow& row : rows_) {
        const auto address = platform::ParseIpv4(row.address);
        const auto mask = platform::ParseIpv4(row.mask);
        if (!row.selected || row.scanRange.empty() || !address || !mask)
            continue;
        unsigned index = 0;
        // Text that is not a number leaves index at 0.
        std::from_chars(row.index.data(), row.index.data() + row.index.size(), index);
        targets.push_back({PrefixOf(row.scanRange), *address, *mask, index});
    }
    return targets;
}

bool AdapterTable::IsInAdapterSubnet(const std::string& address) const
{
    std::lock_guard guard(lock_);
    for (const AdapterRow& row : rows_) {
        if (!row.selected && row.type != kDynamicPrimaryType)
            continue;
        // The prefix ends in a dot, so 10.1.2. does not match 10.1.20.7.
        const std::string prefix = PrefixOf(row.address);
        if (!prefix.empty() && address.starts_with(prefix))
            return true;
    }
    return false;
}

} // namespace netscan
