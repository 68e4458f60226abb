/*
 * Condenses the outcomes of a group change into counts and the counts into message lines, each a
 * translation key with the values for its placeholders. Devices that got no address are derived as
 * total minus assigned, not counted from the outcomes.
 */
#include "netscan/GroupChangeReport.h"

namespace netscan {

GroupChangeCounts CountGroupChange(int total, int slaves, int assigned, const std::vector<IpChangeResult>& results)
{
    GroupChangeCounts counts{total, slaves, assigned, CountOutcome(results, IpChangeOutcome::Confirmed), 0};
    // Both outcomes mean an address was planned but not seen in use. With 10 devices, 8 assigned,
    // and outcomes of 5 Confirmed, 2 NotConfirmed and 1 NotSent, this gives 3, and the report
    // names 2 devices without an address.
    counts.notConfirmed = CountOutcome(results, IpChangeOutcome::NotConfirmed)
                          + CountOutcome(results, IpChangeOutcome::NotSent);
    return counts;
}

GroupChangeReport BuildGroupReport(const GroupChangeCounts& counts, GroupChangeMode mode)
{
    GroupChangeReport report;
    if (counts.total < 1) {
        report.warning = true;
        if (mode == GroupChangeMode::Auto) {
            report.lines.push_back({"There is No device (Master or Single) with invalid IP.", {}});
            if (counts.slaves > 0)
                report.lines.push_back(
                    {" There is %d Slave device with invalid IP, try changing single IP for Master device", counts.slaves});
        } else {
            report.lines.push_back({"No device is selected", {}});
        }
    } else {
        if (counts.confirmed > 0)
            report.lines.push_back({"IP is changed on %d devices successfuly. \n", counts.confirmed});
        if (counts.notConfirmed > 0)
            report.lines.push_back(
                {"IP change is not confirmed on %d devices: they did not answer from their new IP. \n", counts.notConfirmed});
        if (counts.total - counts.assigned > 0)
            report.lines.push_back(
                {"IP change was unsuccessful on %d devices due to limited available valid IP.", counts.total - counts.assigned});
    }
    // Stands outside the branches above, so the hint also follows "No device is selected" when
    // slaves were all that was chosen.
    if (mode == GroupChangeMode::Expert && counts.slaves > 0)
        report.lines.push_back(
            {" %d selected Slave devices were left out: change the IP of their Master device.", counts.slaves});
    return report;
}

GroupChangeReport BuildLateReport(std::optional<GroupChangeMode> mode, const std::vector<std::string>& addresses)
{
    GroupChangeReport report;
    if (!mode) {
        // An empty list yields no lines here, whereas the group message below would still be built
        // with a count of 0.
        for (const std::string& address : addresses)
            report.lines.push_back(
                {"IP change to %s is confirmed: the device answered from it after the wait. \n", {}, address});
        return report;
    }
    std::string list;
    for (const std::string& address : addresses)
        list += (list.empty() ? "" : ", ") + address;
    report.lines.push_back(
        {"IP change is confirmed late on %d devices: they answered from their new IP after the wait: %s",
         static_cast<int>(addresses.size()), list});
    return report;
}

} // namespace netscan
