/*
 * Marks the adapter row that supplies the subnet for the expert change and returns its prefix, or
 * an empty string when no row qualifies. Opening the dialog only adds checks, while a click
 * rebuilds them all, which leaves at most one.
 */
#include "netscan/ExpertAdapters.h"

#include "netscan/AdapterTable.h"
#include "netscan/NetscanConstants.h"

#include <optional>
#include <vector>

namespace netscan {

std::string PrepareExpertAdapters(AdapterTable& table)
{
    const std::vector<AdapterRow> rows = table.Rows();
    std::optional<std::string> remembered;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].mask == kClassCMask && rows[i].type == kDynamicPrimaryType) {
            table.SetSelected(i, true);
            remembered = rows[i].address;
        }
    }
    if (!remembered && !rows.empty()) {
        table.SetSelected(0, true);
        remembered = rows.front().address;
    }
    return remembered ? PrefixOf(*remembered) : std::string();
}

std::string SelectExpertAdapter(AdapterTable& table, std::size_t row, bool checked)
{
    const std::size_t count = table.Size();
    // A row index past the end matches nothing, so all checks are cleared and the fallback below
    // decides.
    for (std::size_t i = 0; i < count; ++i)
        table.SetSelected(i, i == row && checked);
    std::vector<AdapterRow> rows = table.Rows();
    std::optional<std::size_t> chosen;
    if (row < rows.size() && checked) {
        chosen = row;
    } else {
        // Runs to the end without a break, so the last matching row wins.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].type == kDynamicPrimaryType)
                chosen = i;
        if (chosen)
            table.SetSelected(*chosen, true);
    }
    return chosen ? PrefixOf(rows[*chosen].scanRange) : std::string();
}

} // namespace netscan
