#pragma once

// The message that ends a group IP change: how many devices took their new address, how many
// did not answer from it, and how many got none; and the message that follows when devices
// answer from their new addresses after all. Its lines are translation keys, each with the
// number that replaces its "%d" and the text that replaces its "%s".

#include "netscan/IpChangeRun.h"

#include <optional>
#include <string>
#include <vector>

namespace netscan {

enum class GroupChangeMode { Auto, Expert };

struct GroupChangeCounts {
    int total = 0;    // devices the change took
    int slaves = 0;   // slaves left out
    int assigned = 0; // devices the plan gave an address
    int confirmed = 0;
    int notConfirmed = 0; // sent (or meant to be sent) but not confirmed
};

struct ReportLine {
    std::string key;
    std::optional<int> number = {};
    std::optional<std::string> text = {};
};

struct GroupChangeReport {
    bool warning = false; // nothing to change: a warning; otherwise information
    std::vector<ReportLine> lines;
};

GroupChangeCounts CountGroupChange(int total, int slaves, int assigned, const std::vector<IpChangeResult>& results);
GroupChangeReport BuildGroupReport(const GroupChangeCounts& counts, GroupChangeMode mode);

// The message for changes that were reported not confirmed and whose devices then answered from
// their new addresses: a single change (no mode) names each address, a group change counts its
// late devices and lists their addresses.
GroupChangeReport BuildLateReport(std::optional<GroupChangeMode> mode, const std::vector<std::string>& addresses);

} // namespace netscan
