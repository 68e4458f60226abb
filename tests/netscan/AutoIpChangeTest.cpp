// The automatic group change: which rows it takes, the free addresses it plans for them, the
// range it numbers in and the report that ends it.

#include "netscan/AdapterTable.h"
#include "netscan/DeviceTable.h"
#include "netscan/GroupChangeReport.h"
#include "netscan/IpAddressPlan.h"
#include "netscan/IpValidity.h"
#include "netscan/NetscanConstants.h"

#include <gtest/gtest.h>

namespace {

// Builds a row that by default is an invalid maker device of module "Single", the kind that the
// automatic change picks up.
netscan::DeviceRow PlanRow(const std::string& ip, const std::string& mac, const char* device = netscan::kMakerDevice,
                           const char* validity = netscan::kInvalidAddress, const char* module = "Single")
{
    netscan::DeviceRow row;
    row.ip = ip;
    row.mac = mac;
    row.device = device;
    // Converting one side to std::string makes this compare the text rather than two pointers.
    // Other devices get an empty validity, so they count neither as valid nor as invalid.
    row.validity = device == std::string(netscan::kMakerDevice) ? validity : "";
    row.module = module;
    return row;
}

// Keeps one element per plan entry. An entry for which no free address was left shows up as an
// empty string in its place.
std::vector<std::string> PlannedAddresses(const netscan::AddressPlan& plan)
{
    std::vector<std::string> addresses;
    for (const auto& entry : plan.entries)
        addresses.push_back(entry.address);
    return addresses;
}

// Puts a report together as a reader would see it, filling the number and the text into each
// line's key. The lines are joined without a separator, so line breaks in the expected texts come
// from the report itself.
std::string ReportText(const netscan::GroupChangeReport& report)
{
    std::string text;
    for (const auto& line : report.lines) {
        std::string piece = line.key;
        // A line that carries a number must have "%d" in its key: otherwise find returns npos and
        // replace throws std::out_of_range, which fails the test. The same holds for "%s" below.
        if (line.number)
            piece.replace(piece.find("%d"), 2, std::to_string(*line.number));
        if (line.text)
            piece.replace(piece.find("%s"), 2, *line.text);
        text += piece;
    }
    return text;
}

TEST(AutoIpChangeTest, InvalidMakersExceptSlavesGetTheFirstFreeAddresses)
{
    const std::vector<netscan::DeviceRow> rows = {
        PlanRow("192.168.10.1", "aabbccddeeff", netscan::kOtherDevice),
        PlanRow("10.0.0.5", "02B4E9000001"),
        PlanRow("192.168.10.20", "02B4E9000002", netscan::kMakerDevice, netscan::kValidAddress),
        PlanRow("10.0.0.5", "02B4E9000003"),
        PlanRow("10.0.0.7", "02B4E9000004", netscan::kMakerDevice, netscan::kInvalidAddress, "Slave"),
        PlanRow("172.16.0.9", "02B4E9000005", netscan::kMakerDevice, netscan::kInvalidAddress, "Master"),
    };
    const netscan::GroupSelection selection = netscan::InvalidRowsForAuto(rows);
    // Row 0 is not a maker device, row 2 is already valid and row 4 is a slave. The slave is left
    // out of the selection but counted, so that the report can mention it.
    EXPECT_EQ(selection.rows, (std::vector<std::size_t>{1, 3, 5}));
    EXPECT_EQ(selection.slaves, 1);

    const auto plan = netscan::AssignAddresses(rows, selection.rows, "192.168.10.", 1, {});
    EXPECT_EQ(plan.found, 3);
    EXPECT_EQ(PlannedAddresses(plan), (std::vector<std::string>{"192.168.10.2", "192.168.10.3", "192.168.10.4"}));
    // Entries follow the order of the selection, so the third belongs to row 5.
    EXPECT_EQ(plan.entries[2].mac, "02B4E9000005");

    // The PC's own addresses are never handed out.
    const auto withOwn = netscan::AssignAddresses(rows, selection.rows, "192.168.10.", 1, {"192.168.10.3", "10.0.0.2"});
    EXPECT_EQ(PlannedAddresses(withOwn), (std::vector<std::string>{"192.168.10.2", "192.168.10.4", "192.168.10.5"}));
}

TEST(AutoIpChangeTest, FreeAddressRules)
{
    struct Case {
        const char* name;
        std::vector<netscan::DeviceRow> rows;
        std::vector<std::size_t> selected;
        int firstHost;
        std::vector<std::string> planned;
    };
    // In the "no wrap" case numbering starts at 252: the first row gets .252, .253 is taken by
    // another host, the second row gets .254 and the third gets nothing, although .1 to .251 are
    // free. A first host of 0 is raised to 1, and 255 leaves no address at all.
    const Case cases[] = {
        // A row's own address is free for that row alone...
        {"own address", {PlanRow("192.168.10.1", "02B4E9000001")}, {0}, 1, {"192.168.10.1"}},
        // ... unless another row shares it.
        {"shared own address",
         {PlanRow("192.168.10.1", "02B4E9000001"), PlanRow("192.168.10.1", "02B4E9000002")},
         {0, 1},
         1,
         {"192.168.10.2", "192.168.10.3"}},
        // Hidden other hosts count as taken.
        {"other hosts", {PlanRow("192.168.10.1", "aabbccddee01", netscan::kOtherDevice), PlanRow("10.0.0.1", "02B4E9000001")},
         {1}, 1, {"192.168.10.2"}},
        // Host 0 and 255 are never planned; the numbering does not wrap round.
        {"no wrap",
         {PlanRow("192.168.10.253", "aabbccddee01", netscan::kOtherDevice), PlanRow("10.0.0.1", "02B4E9000001"),
          PlanRow("10.0.0.2", "02B4E9000002"), PlanRow("10.0.0.3", "02B4E9000003")},
         {1, 2, 3},
         252,
         {"192.168.10.252", "192.168.10.254", ""}},
        {"start at 0", {PlanRow("10.0.0.1", "02B4E9000001")}, {0}, 0, {"192.168.10.1"}},
        {"start past the end", {PlanRow("10.0.0.1", "02B4E9000001")}, {0}, 255, {""}},
    };
    for (const Case& c : cases) {
        const auto plan = netscan::AssignAddresses(c.rows, c.selected, "192.168.10.", c.firstHost, {});
        EXPECT_EQ(PlannedAddresses(plan), c.planned) << c.name;
        // found must equal the number of entries that really received an address, because the
        // report derives its shortage from it.
        EXPECT_EQ(plan.found, static_cast<int>(std::count_if(c.planned.begin(), c.planned.end(),
                                                             [](const std::string& a) { return !a.empty(); })))
            << c.name;
    }
}

TEST(AutoIpChangeTest, ASubnetWithoutRoomIsReportedNotWrapped)
{
    std::vector<netscan::DeviceRow> rows;
    // Occupies each host number that could be planned. Adding 1000 keeps the numeric part at four
    // digits, so each MAC has twelve characters and is unique.
    for (int host = 1; host <= 254; ++host)
        rows.push_back(PlanRow("192.168.10." + std::to_string(host), "aabbccdd" + std::to_string(1000 + host),
                               netscan::kOtherDevice));
    rows.push_back(PlanRow("10.0.0.1", "02B4E9000001"));
    rows.push_back(PlanRow("10.0.0.2", "02B4E9000002"));
    const auto selection = netscan::InvalidRowsForAuto(rows);
    const auto plan = netscan::AssignAddresses(rows, selection.rows, "192.168.10.", 1, {});
    EXPECT_EQ(plan.found, 0);
    EXPECT_EQ(PlannedAddresses(plan), (std::vector<std::string>{"", ""}));
    // Two rows were to be changed and no address was found, so 2 - 0 = 2 devices are reported as
    // short of an address.
    EXPECT_EQ(ReportText(netscan::BuildGroupReport({2, 0, plan.found, 0, 0}, netscan::GroupChangeMode::Auto)),
              "IP change was unsuccessful on 2 devices due to limited available valid IP.");
}

TEST(AutoIpChangeTest, MalformedPrefixesPlanNothing)
{
    const std::vector<netscan::DeviceRow> rows = {PlanRow("10.0.0.1", "02B4E9000001")};
    // A prefix has to be three octets, each at most 255, followed by a dot. Anything else still
    // gives one entry per selected row, with an empty address, so the plan stays aligned with the
    // selection.
    for (const char* prefix : {"", "No Adaptor", "192.168.10", "192.168.300.", "192.168.10.1."})
        EXPECT_EQ(PlannedAddresses(netscan::AssignAddresses(rows, {0}, prefix, 1, {})), (std::vector<std::string>{""}))
            << prefix;
}

TEST(AutoIpChangeTest, ReportTexts)
{
    using M = netscan::GroupChangeMode;
    struct Case {
        netscan::GroupChangeCounts counts;
        M mode;
        bool warning;
        const char* text;
    };
    // The counts are, in order: devices to change, slaves left out, addresses found, changes
    // confirmed and changes not confirmed. With {4, 0, 3, 2, 1}, two are confirmed, one did not
    // answer, and 4 - 3 = 1 had no address. With no device to change the report becomes a warning,
    // whose text depends on the mode and, in Auto, on whether slaves were left out.
    const Case cases[] = {
        {{3, 0, 3, 3, 0}, M::Auto, false, "IP is changed on 3 devices successfuly. \n"},
        {{0, 2, 0, 0, 0}, M::Auto, true,
         "There is No device (Master or Single) with invalid IP. There is 2 Slave device with invalid IP, try changing "
         "single IP for Master device"},
        {{0, 0, 0, 0, 0}, M::Auto, true, "There is No device (Master or Single) with invalid IP."},
        {{4, 0, 3, 2, 1}, M::Auto, false,
         "IP is changed on 2 devices successfuly. \nIP change is not confirmed on 1 devices: they did not answer from "
         "their new IP. \nIP change was unsuccessful on 1 devices due to limited available valid IP."},
        {{0, 0, 0, 0, 0}, M::Expert, true, "No device is selected"},
        {{1, 2, 1, 1, 0}, M::Expert, false,
         "IP is changed on 1 devices successfuly. \n 2 selected Slave devices were left out: change the IP of their "
         "Master device."},
    };
    for (const Case& c : cases) {
        const auto report = netscan::BuildGroupReport(c.counts, c.mode);
        EXPECT_EQ(report.warning, c.warning) << c.text;
        // Texts are compared character for character, including the blank and line break that end
        // some lines.
        EXPECT_EQ(ReportText(report), c.text);
    }
}

TEST(AutoIpChangeTest, LateReportsSayWhichDevicesAnsweredAfterTheWait)
{
    using M = netscan::GroupChangeMode;
    // No mode stands for the change of a single device, whose text names the address without a
    // count. Auto and Expert share one wording, with the count and the addresses joined by ", ".
    const struct {
        std::optional<M> mode;
        std::vector<std::string> addresses;
        const char* text;
    } cases[] = {
        {std::nullopt, {"192.168.10.50"},
         "IP change to 192.168.10.50 is confirmed: the device answered from it after the wait. \n"},
        {M::Auto, {"192.168.10.2", "192.168.10.4"},
         "IP change is confirmed late on 2 devices: they answered from their new IP after the wait: 192.168.10.2, "
         "192.168.10.4"},
        {M::Expert, {"10.1.2.200"},
         "IP change is confirmed late on 1 devices: they answered from their new IP after the wait: 10.1.2.200"},
    };
    for (const auto& c : cases) {
        const auto report = netscan::BuildLateReport(c.mode, c.addresses);
        // A late confirmation is good news, so it does not appear as a warning in any mode.
        EXPECT_FALSE(report.warning) << c.text;
        EXPECT_EQ(ReportText(report), c.text);
    }
}

TEST(AutoIpChangeTest, RangeOfTheLastCheckedClassCDynamicAdapter)
{
    struct Case {
        std::vector<std::string> lines;
        std::vector<bool> checked;
        std::optional<std::string> range;
    };
    const std::string dynamicC = "11,192.168.10.5,255.255.255.0,dynamic primary IP";
    const std::string primaryB = "3,10.1.2.3,255.255.0.0,primary IP";
    const std::string dynamicC2 = "12,192.168.11.5,255.255.255.0,dynamic primary IP";
    const Case cases[] = {
        {{dynamicC, primaryB}, {true, true}, "192.168.10.1 : 255"},
        {{primaryB, dynamicC, dynamicC2}, {true, true, true}, "192.168.11.1 : 255"},
        {{dynamicC, primaryB}, {false, true}, "10.1.2.1 : 255"},
        {{dynamicC, primaryB}, {false, false}, std::nullopt},
        {{}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        netscan::AdapterTable adapters;
        adapters.Fill(c.lines, netscan::AdapterTable::Kind::Expert);
        // An Expert table starts with nothing selected, so the check marks have to be set here,
        // after Fill.
        for (std::size_t i = 0; i < c.checked.size(); ++i)
            adapters.SetSelected(i, c.checked[i]);
        EXPECT_EQ(netscan::AutoChangeRange(adapters), c.range);
    }
}

} // namespace
