#pragma once

// The rows of the network view's adapter table (and of the expert dialog's copy): one per local
// IPv4 address, with the scan range derived from it and the user's selection.
// Threading: the GUI thread changes the rows; any thread may read (SelectedPrefixes is read by
// the sweep loop). Every member takes the table's own lock.

#include "netscan/SweepTarget.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace netscan {

struct AdapterRow {
    std::string index;
    std::string address;
    std::string mask;
    std::string type;
    bool selected = false;
    // Columns 5 to 8: the first three octets with a dot, and the host range.
    std::string firstOctet;
    std::string setOctet;
    std::string rangeOctet;
    std::string hostRange;
    // Number editors in place of the second and third octet where the mask leaves it open.
    std::optional<int> setEditor;
    std::optional<int> rangeEditor;
    std::string scanRange; // "a.b.c.1 : 255"; empty when the address has too few parts
};

class AdapterTable {
public:
    enum class Kind {
        View,   // selects a /24 "dynamic primary IP" row, else the first row
        Expert, // leaves every row unselected
    };

    // Rebuilds the rows from adapter lines "index,address,mask,type".
    void Fill(const std::vector<std::string>& lines, Kind kind);

    std::vector<AdapterRow> Rows() const;
    std::size_t Size() const;

    void SetSelected(std::size_t row, bool selected);
    // A number editor of the row changed: the scan range follows it. False when the row has no
    // such editor or the value is outside 0..255.
    bool SetSetEditor(std::size_t row, int value);
    bool SetRangeEditor(std::size_t row, int value);

    // "a.b.c." of the scan range of every selected row, in row order.
    std::vector<std::string> SelectedPrefixes() const;
    // The same with each row's adapter address, mask and interface, for the sweep; rows whose
    // address or mask is not a dotted IPv4 address are left out.
    std::vector<SweepTarget> SelectedSweeps() const;
    // True when the address begins with "a.b.c." of the adapter address of a selected row or
    // of a "dynamic primary IP" row.
    bool IsInAdapterSubnet(const std::string& address) const;

private:
    static void ComputeAdapterRange(AdapterRow& row);
    static void OnRangeEdit(AdapterRow& row);

    mutable std::mutex lock_;
    std::vector<AdapterRow> rows_;
};

// The first three dot-separated parts of the text joined with dots, plus a trailing dot;
// empty when the text has fewer than three parts.
std::string PrefixOf(const std::string& dottedText);

} // namespace netscan
