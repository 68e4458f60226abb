// The merger's grids as data: AutoLink's rules and their order, links made and moved by hand,
// the type filter, one planned device per real device, what a merge hands over, and the rows
// following the system's devices.

#include "shell/MergerLinks.h"

#include "base/Log.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using device::DeviceInfo;
using shell::LinkOutcome;
using shell::MergerLinks;

DeviceInfo Record(const std::string& type, const std::string& name, int serial, const std::string& address = "",
                  int devid = -1)
{
    DeviceInfo info;
    info.DevName = type;
    info.UserName = name;
    info.Serial = serial;
    info.devid = devid;
    if (!address.empty()) {
        std::vector<int> parts;
        std::stringstream text(address);
        for (std::string part; std::getline(text, part, '.');)
            parts.push_back(std::stoi(part));
        info.Con.Ethernet(parts);
    }
    return info;
}

// A row's link is the index of its partner in the other grid, or -1 when it has none.
std::vector<int> Links(const std::vector<shell::MergerRow>& rows)
{
    std::vector<int> links;
    for (const auto& row : rows)
        links.push_back(row.link);
    return links;
}

TEST(MergerCTest, AutoLinkPrefersSerialThenAddressThenNameWithinOneType)
{
    struct Case {
        const char* what;
        std::vector<DeviceInfo> planned;
        std::vector<DeviceInfo> real;
        std::vector<int> links;   // planned rows' links
        std::vector<int> serials; // planned rows' serials after AutoLink
    } cases[] = {
        {"by serial over address and name",
         {Record("P44", "stage", 502, "127.0.0.1")},
         {Record("P44", "stage", 501, "127.0.0.1"), Record("P44", "x", 502, "127.0.0.9")},
         {1},
         {502}},
        {"by address over name; the serial follows",
         {Record("P44", "stage", -1, "127.0.0.2")},
         {Record("P44", "stage", 501, "127.0.0.1"), Record("P44", "x", 502, "127.0.0.2")},
         {1},
         {502}},
        {"by name; the serial follows",
         {Record("P44", "stage", -1)},
         {Record("P44", "other", 501, "127.0.0.1"), Record("P44", "stage", 502, "127.0.0.2")},
         {1},
         {502}},
        {"never across type names",
         {Record("P44", "stage", 502, "127.0.0.2")},
         {Record("P12", "stage", 502, "127.0.0.2")},
         {-1},
         {502}},
        {"an unknown serial, no address and no name link nothing",
         {Record("P44", "", -1)},
         {Record("P44", "", -1), Record("P44", "x", 7)},
         {-1},
         {-1}},
        {"a serial linked once: the later planned device stays unlinked",
         {Record("P44", "a", 5), Record("P44", "b", 5)},
         {Record("P44", "r1", 5), Record("P44", "r2", 6)},
         {0, -1},
         {5, 5}},
        {"first come first linked",
         {Record("P44", "a", -1, "127.0.0.3"), Record("P44", "b", -1, "127.0.0.3")},
         {Record("P44", "r", 9, "127.0.0.3")},
         {0, -1},
         {9, -1}},
    };
    for (const Case& c : cases) {
        MergerLinks links;
        links.Fill(c.planned, c.real);
        links.AutoLink();
        EXPECT_EQ(Links(links.VirtualRows()), c.links) << c.what;
        std::vector<int> serials;
        for (const auto& row : links.VirtualRows())
            serials.push_back(row.serial);
        EXPECT_EQ(serials, c.serials) << c.what;
        for (const auto& row : links.VirtualRows()) {
            // Only a linked row may index the other grid, as -1 cast to size_t would be far out of
            // range. A link has to be recorded on both sides.
            if (row.IsLinked()) {
                EXPECT_EQ(links.PhysicalRows()[size_t(row.link)].link, row.index) << c.what << ": both sides";
            }
        }
    }
}

TEST(MergerCTest, AnUnsplittableAddressIsLoggedAndMatchesNothing)
{
    std::vector<std::string> lines;
    // The sink holds a reference to lines and is global, so it must be taken off again before this
    // test returns.
    base::SetLogSink([&lines](std::string_view line) { lines.emplace_back(line); });
    const int level = base::GetLogLevel();
    base::SetLogLevel(base::LogWarning);
    MergerLinks links;
    DeviceInfo planned = Record("P44", "", -1);
    links.Fill({planned}, {Record("P44", "", 3)});
    // Three parts instead of four. The unknown serial and the empty names give nothing else to
    // match on, so a link could come only from this address.
    links.SetAddress(0, "10.0.1");
    EXPECT_EQ(links.AutoLink(), 0);
    // Sink and level are put back before the ASSERT, because a failing ASSERT leaves the function
    // at once.
    base::SetLogSink(nullptr);
    base::SetLogLevel(level);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("ConnString::Ethernet: Cant Parse IP"), std::string::npos);
}

TEST(MergerCTest, ASerialThatAnotherPairCarriesIsRefused)
{
    // Two real devices report the same serial: only one planned device may stand for it.
    MergerLinks links;
    // r1 and r2 both report 77, and only b's address hints at r2. Once a has taken 77 from r1,
    // neither AutoLink nor a link by hand may give b the same serial.
    links.Fill({Record("P44", "a", -1), Record("P44", "b", -1, "127.0.0.2")},
               {Record("P44", "r1", 77, "127.0.0.1"), Record("P44", "r2", 77, "127.0.0.2")});
    // The real row comes first, the planned row second.
    EXPECT_EQ(links.AddRemove(0, 0), LinkOutcome::Linked);
    EXPECT_EQ(links.AutoLink(), 0) << "r2's serial is a's already";
    EXPECT_EQ(Links(links.VirtualRows()), (std::vector<int>{0, -1}));
    EXPECT_EQ(links.AddRemove(1, 1), LinkOutcome::SerialInUse);
    EXPECT_EQ(Links(links.PhysicalRows()), (std::vector<int>{0, -1}));
    // The same serial on another type name is another device.
    MergerLinks types;
    types.Fill({Record("P44", "a", -1), Record("P12", "b", -1)}, {Record("P44", "r1", 77), Record("P12", "r2", 77)});
    EXPECT_EQ(types.AddRemove(0, 0), LinkOutcome::Linked);
    EXPECT_EQ(types.AddRemove(1, 1), LinkOutcome::Linked);
}

TEST(MergerCTest, AddMovesALinkAndRemoveKeepsTheCopiedCells)
{
    MergerLinks links;
    links.Fill({Record("P44", "plan", -1, "", 11)},
               {Record("P44", "left", 501, "127.0.0.1", 21), Record("P44", "right", 502, "127.0.0.2", 22)});
    EXPECT_EQ(links.AddRemove(0, -1), LinkOutcome::NoSelection);
    EXPECT_EQ(links.AddRemove(0, 0), LinkOutcome::Linked);
    // Held across the later calls, so these checks also rely on AddRemove changing the rows in
    // place.
    const shell::MergerRow& plan = links.VirtualRows()[0];
    EXPECT_EQ(plan.name, "left");
    EXPECT_EQ(plan.serial, 501);
    EXPECT_EQ(plan.address, "127.0.0.1");

    // Linking an already linked planned row to another real row moves the link in one call,
    // freeing the old partner.
    EXPECT_EQ(links.AddRemove(1, 0), LinkOutcome::Linked);
    EXPECT_EQ(Links(links.PhysicalRows()), (std::vector<int>{-1, 0})) << "the first real row is free again";
    EXPECT_EQ(plan.link, 1);

    // The same pair a second time unlinks it. The cells copied from the real row stay, so the name
    // remains "right" and does not return to "plan".
    EXPECT_EQ(links.AddRemove(1, 0), LinkOutcome::Unlinked);
    EXPECT_EQ(Links(links.PhysicalRows()), (std::vector<int>{-1, -1}));
    EXPECT_EQ(plan.link, -1);
    EXPECT_EQ(plan.name, "right");
    EXPECT_EQ(plan.serial, 502);
    EXPECT_EQ(plan.address, "127.0.0.2");
}

TEST(MergerCTest, TheTypeFilterShowsOnlyCandidates)
{
    MergerLinks links;
    links.Fill({Record("P44", "a", -1), Record("P12", "b", -1)},
               {Record("P44", "r1", 1), Record("P12", "r2", 2), Record("", "untyped", 3), Record("P44", "r3", 4)});
    const auto shown = [&links](bool hideMerged) {
        std::vector<bool> rows;
        for (int j = 0; j < int(links.PhysicalRows().size()); ++j)
            rows.push_back(links.IsPhysicalShown(j, hideMerged));
        return rows;
    };
    // With no planned row selected, only the real row without a type shows; selecting a P44 row
    // hides that one as well.
    links.SelectVirtual(-1);
    EXPECT_EQ(shown(false), (std::vector<bool>{false, false, true, false})) << "no selection: typed rows hide";
    links.SelectVirtual(0);
    EXPECT_EQ(links.TypeFilter(), "P44");
    EXPECT_EQ(shown(false), (std::vector<bool>{true, false, false, true}));
    ASSERT_EQ(links.AddRemove(3, 0), LinkOutcome::Linked);
    EXPECT_EQ(shown(true), (std::vector<bool>{true, false, false, false})) << "merged rows hide on request";
    // The planned grid is not narrowed by type: row 1 is P12 and still shows while the filter is
    // P44.
    EXPECT_FALSE(links.IsVirtualShown(0, true));
    EXPECT_TRUE(links.IsVirtualShown(1, true));
}

TEST(MergerCTest, AMergeHandsTheSerialsOnlyAndWaitsForClashesToGo)
{
    MergerLinks links;
    DeviceInfo plan = Record("P44", "plan", -1, "127.0.0.9", 11);
    links.Fill({plan, Record("P44", "other", 7, "", 12), Record("P12", "third", 7, "", 13)},
               {Record("P44", "real", 502, "127.0.0.2", 21)});
    ASSERT_EQ(links.AddRemove(0, 0), LinkOutcome::Linked);
    EXPECT_TRUE(links.SerialClashes().empty()) << "serial 7 on two type names is no clash";
    const std::vector<DeviceInfo> planned = links.PlannedWithSerials();
    ASSERT_EQ(planned.size(), 3u);
    // Linking copies the real device's name and address into the row for display, but the record
    // handed over takes just the serial and keeps its own 127.0.0.9.
    EXPECT_EQ(planned[0].Serial, 502);
    EXPECT_EQ(planned[0].UserName, "plan") << "the copied name is for display";
    EXPECT_EQ(planned[0].Con.Text, "ETHER:127.0.0.9");
    EXPECT_EQ(planned[1].Serial, 7);

    // A hand-typed serial that a pair carries would pair the real device twice.
    links.SetSerial(1, 502);
    const auto clashes = links.SerialClashes();
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes[0].type, "P44");
    EXPECT_EQ(clashes[0].serial, 502);
    EXPECT_EQ(clashes[0].rows, (std::vector<int>{0, 1}));
}

// After a merge the merged planned device and its real device have left the lists; the rows of
// the others keep what the user typed and linked, and new devices come in unlinked.
TEST(MergerCTest, TheRowsFollowTheSystemKeepingWhatTheUserGave)
{
    MergerLinks links;
    links.Fill({Record("P44", "merged", -1, "", 11), Record("P44", "typed", -1, "", 12),
                Record("P12", "linked", -1, "", 13)},
               {Record("P44", "r1", 501, "127.0.0.1", 21), Record("P12", "r2", 502, "127.0.0.2", 22)});
    ASSERT_EQ(links.AddRemove(0, 0), LinkOutcome::Linked);
    links.SetSerial(1, 7);
    links.SetAddress(1, "127.0.0.7");
    ASSERT_EQ(links.AddRemove(1, 2), LinkOutcome::Linked);
    links.SelectVirtual(1);

    // Devices 11 and 21 are gone, 12 and 13 keep their ids, and 14 and 23 are new. Each newcomer
    // takes row 0 of its grid, where a linked device stood before, and must not inherit that row's
    // cells or link: the planned serial is -1, not 501.
    links.Follow({Record("P12", "new plan", -1, "", 14), Record("P44", "typed", -1, "", 12),
                  Record("P12", "linked", -1, "", 13)},
                 {Record("P12", "new real", 503, "", 23), Record("P12", "r2", 502, "127.0.0.2", 22)});
    const auto& planned = links.VirtualRows();
    ASSERT_EQ(planned.size(), 3u);
    EXPECT_EQ(planned[0].serial, -1) << "a new planned device comes in as it is";
    EXPECT_EQ(planned[1].serial, 7);
    EXPECT_EQ(planned[1].address, "127.0.0.7");
    EXPECT_EQ(planned[2].name, "r2") << "the cells taken from the real row stay";
    EXPECT_EQ(Links(planned), (std::vector<int>{-1, -1, 1}));
    EXPECT_EQ(Links(links.PhysicalRows()), (std::vector<int>{-1, 2}));
    // The new record for this device says -1 again, but the typed serial is what a merge gets.
    EXPECT_EQ(links.PlannedWithSerials()[1].Serial, 7);
    EXPECT_EQ(links.TypeFilter(), "P44");

    // A real device that leaves takes its link with it.
    links.Follow({Record("P12", "linked", -1, "", 13)}, {});
    EXPECT_EQ(Links(links.VirtualRows()), (std::vector<int>{-1}));
    // Only the link goes; the serial copied from the departed device stays.
    EXPECT_EQ(links.VirtualRows()[0].serial, 502);
}

} // namespace
