/*
 * Drives DeviceSystem with the model's hub, fake application services and a recording window, and
 * checks what each call leaves behind in them. The fixture fills the type lists and the product
 * table before a device is added, because adding looks up the list of the type and a found device
 * gets its type from its product name. Planned devices enter through GUI_AddDevice or the menu,
 * found ones through AddPhysicalDevice, which checks them first; later calls address both by
 * devid. The live refresh runs on a timer fired by hand. The last test connects to a simulated
 * device and pumps app.gui until the awaited state is reached.
 */
#include "shell/DeviceSystem.h"

#include "base/Log.h"
#include "device/DeviceFakes.h"
#include "device/NewBar_Group.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"
#include "model/DeviceObjectMap.h"
#include "models/ModelSimSupport.h"
#include "shell/DeviceWindowView.h"
#include "shell/LiveRefresh.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

namespace {

using device::DeviceInfo;

// The window as the device map drives it.
class RecordingWindow final : public shell::DeviceWindowView {
public:
    void CreateDevGUI(const DeviceInfo& info) override
    {
        // Counted rather than flagged, so that a second build for the same device id shows as 2.
        ++pagesBuilt[info.devid];
        monitors.insert(info.devid);
    }
    void AddDeviceTab(int devid, const std::string& caption) override { tabs[devid] = caption; }
    void SetPlanned(int devid, bool on) override { planned[devid] = on; }
    int CurrentDeviceTab() const override { return current; }
    void ShowDeviceTab(int devid) override
    {
        // Remembered so that CurrentDeviceTab answers like a real tab control; the count beside it
        // shows switches that were not needed.
        current = devid;
        ++tabSwitches;
    }
    std::string DeviceIconName(const std::string& typeName) const override { return typeName + ".png"; }
    void AddDeviceNode(int devid, device::DeviceTileView&) override { nodes.insert(devid); }
    void RemoveMonitor(int devid) override { monitors.erase(devid); }
    void RemoveDesignerTile(int devid) override { designerRemoved.push_back(devid); }
    void RefreshDeviceTree() override { ++treeRefreshes; }

    std::map<int, int> pagesBuilt;
    // RemoveMonitor takes entries out of this set, so it tells whether a device is still shown.
    // The maps of tabs and planned marks and the set of nodes keep their entries after a removal.
    std::set<int> monitors;
    std::map<int, std::string> tabs;
    std::map<int, bool> planned;
    int current = 0;
    int tabSwitches = 0;
    std::set<int> nodes;
    std::vector<int> designerRemoved;
    int treeRefreshes = 0;
};

struct DeviceSystemTest : ::testing::Test {
    DeviceSystemTest()
    {
        hub.GetTypeLists() = modeltests::DescribedTypes();
        // Types that have a list but no model handler.
        for (int type : {98, 100, 103, 127, 4101})
            hub.GetTypeLists().Add(static_cast<uint32_t>(type), model::ObjectList(*modeltests::DescribedType(99)));
        base::SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        // The log level is shared by the whole process, so the old one is saved for the
        // destructor. It is raised to keep the lines the tests search for from being filtered out.
        logLevel = base::GetLogLevel();
        base::SetLogLevel(7);
        shell::PRODUCTNAME product;
        product.ProductName = "NV-P12";
        product.Type = 110;
        shell::PRODUCTNAME hidden;
        hidden.ProductName = "NV-HIDDEN";
        // Type 0 marks a product that AddPhysicalDevice refuses as not addable, before a handler
        // is tried.
        hidden.Type = 0;
        shell::PRODUCTNAME newer; // a product of the line that this program cannot drive
        newer.ProductName = "NV-NEWER";
        newer.Type = 4101;
        shell::PRODUCTNAMES products;
        products.products = {product, hidden, newer};
        system.SetProducts(products);
        shell::DeviceSystemModes modes;
        modes.manufacturerId = 7;
        // The two modes are read through callbacks, so a test can flip the fixture's flags between
        // two adds without setting the modes again.
        modes.isDebugMode = [this] { return debug; };
        modes.isManufacturerDebugMode = [this] { return manufacturerDebug; };
        system.SetModes(modes);
    }
    ~DeviceSystemTest() override
    {
        // The members are destroyed after this body, and log goes before system. A line logged
        // while the system shuts down would otherwise be written into a destroyed vector.
        base::SetLogSink(nullptr);
        base::SetLogLevel(logLevel);
    }

    bool Logged(const std::string& text) const
    {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    DeviceInfo Planned(int type, const std::string& name = "")
    {
        DeviceInfo info;
        info.Type = type;
        info.UserName = name;
        return info;
    }

    DeviceInfo Found(const std::string& address, const std::string& product = "NV-P12", int kennung = 1)
    {
        DeviceInfo info;
        std::vector<int> parts;
        // At the last part find returns npos, which is cut to the length, and start then passes
        // the end and stops the loop. In an eight-character address with dots at 2, 4 and 6 the
        // last part begins at 7, after which start is 9. A part that is not a number makes
        // std::stoi throw.
        for (size_t start = 0; start <= address.size();) {
            const size_t dot = std::min(address.find('.', start), address.size());
            parts.push_back(std::stoi(address.substr(start, dot - start)));
            start = dot + 1;
        }
        info.Con.Ethernet(parts);
        // The name is padded with blanks on purpose: the system has to trim it before it can find
        // the product.
        info.DevName = product + "  ";
        // AddPhysicalDevice checks this number: 1 and the configured manufacturerId 7 are
        // accepted, while 9 passes only in debug mode.
        info.Kennung = kennung;
        return info;
    }

    // Returns the id given to the new device, or -1 if the system refused it.
    int AddPlanned(int type, const std::string& name = "")
    {
        DeviceInfo info = Planned(type, name);
        return system.GUI_AddDevice(info, true) == 0 ? info.devid : -1;
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    RecordingWindow window;
    // Declared after the hub, the services and the window it is given, so it is destroyed before
    // them.
    shell::DeviceSystem system{hub, app.Services(), window};
    std::vector<std::string> log;
    bool debug = false;
    bool manufacturerDebug = false;
    int logLevel = 0;
};

TEST_F(DeviceSystemTest, TypeCodesMakeTheirHandlerClassOrAreRefusedLeavingNothing)
{
    // The types tried below that have no entry here are the ones that must be refused: 98, 100,
    // 103, 127 and 4101.
    const std::map<int, const char*> classes = {
        {99, "CKelo2SDeviceHandler"},  {104, "CKelo2SDeviceHandler"}, {105, "CKelo2SDeviceHandler"},
        {111, "CKelo2SDeviceHandler"}, {101, "Z6DeviceHandler"},       {102, "Z6DeviceHandler"},
        {106, "KELO3JUVDeviceHandler"}, {107, "KELO3DeviceHandler"},   {108, "KELO3DeviceHandler"},
        {109, "KELO3DeviceHandler"},   {113, "KELO3DeviceHandler"},    {117, "KELO3DeviceHandler"},
        {122, "KELO3DeviceHandler"},   {110, "CKelo12DeviceHandler"},  {112, "CKelo24DeviceHandler"},
        {114, "CKelo24DeviceHandler"}, {118, "CKelo24DeviceHandler"},  {126, "CKelo24DeviceHandler"},
        {115, "TARVI_MorraBeamDeviceHandler"}, {116, "RWBxxxDeviceHandler"}, {119, "RWBxxxDeviceHandler"},
        {120, "CKelo44DeviceHandler"}, {121, "CKelo44DeviceHandler"},  {123, "KELO88Handler"},
        {124, "KELO88Handler"},        {125, "TARVI_VORQDeviceHandler"}};
    for (int type : {98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
                     117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 4101}) {
        // Taken before each add, because the list for the new device has to be registered before
        // the handler can be made; a refusal must take it back again.
        const auto keysBefore = hub.GetDeviceKeys();
        const int countBefore = system.GetCount();
        log.clear();
        DeviceInfo info = Planned(type, "D" + std::to_string(type));
        const int result = system.GUI_AddDevice(info, true);
        const auto expected = classes.find(type);
        if (expected == classes.end()) {
            EXPECT_EQ(result, -1) << type;
            EXPECT_TRUE(Logged("Sonvard3::GUI_AddDevice: ERROR not supported Type=" + std::to_string(type))) << type;
            EXPECT_EQ(hub.GetDeviceKeys(), keysBefore) << type;
            EXPECT_EQ(system.GetCount(), countBefore) << type;
            EXPECT_EQ(info.devid, -1) << type;
            continue;
        }
        ASSERT_EQ(result, 0) << type;
        auto* handler = dynamic_cast<models::ModelHandler*>(system.FindDeviceHandler(info.devid));
        ASSERT_NE(handler, nullptr) << type;
        EXPECT_STREQ(handler->ClassName(), expected->second) << type;
        // Masked with both flags and compared with both, so a handler that has just one of them
        // fails.
        EXPECT_EQ(handler->GetStatus() & (device::StatusVirtual | device::StatusUnplaced),
                  device::StatusVirtual | device::StatusUnplaced)
            << type;
    }
    // 31 types are tried and 5 refused, which leaves the 26 of the table.
    EXPECT_EQ(system.GetCount(), static_cast<int>(classes.size()));
}

TEST_F(DeviceSystemTest, ATypeWithoutListFailsAndLogsIt)
{
    DeviceInfo info = Planned(130);
    EXPECT_EQ(system.GUI_AddDevice(info, true), -1);
    EXPECT_TRUE(Logged("Sonvard3::GUI_AddDevice: Could not find the objectlist for device type 130"));
    EXPECT_TRUE(hub.GetDeviceKeys().empty());
}

TEST_F(DeviceSystemTest, PlannedDevicesGetDefaultNamesPagesTabsAndNoTile)
{
    device::NewBar_Group entry;
    entry.Type = 110;
    // The id and the default name are written back into the entry, which is how the menu learns
    // what was added.
    system.AddDeviceByMenu(entry);
    ASSERT_NE(entry.devid, -1);
    EXPECT_EQ(entry.UserName, "DEVICE0");
    const int second = AddPlanned(120);
    // The number in the default name runs on across types: the first device is a 110, the second a
    // 120.
    EXPECT_EQ(system.FindDeviceHandler(second)->GetUserName(), "DEVICE1");

    EXPECT_EQ(window.tabs.at(entry.devid), "DEVICE0");
    EXPECT_TRUE(window.monitors.count(second));
    EXPECT_TRUE(window.nodes.empty());
    EXPECT_EQ(system.FindDeviceHandler(second)->GetControl(), nullptr);
    EXPECT_EQ(window.planned, (std::map<int, bool>{{entry.devid, true}, {second, true}}));
    EXPECT_TRUE(system.FindDeviceHandler(second)->GetStatus() & device::StatusUnplaced);
    // A newly added device is selected at once and its tab brought to the front.
    EXPECT_EQ(window.current, second);
    EXPECT_EQ(system.GetSelectedDevice(), second);
    EXPECT_EQ(system.GetDeviceIds(), (std::vector<int>{entry.devid, second}));

    // A refused entry stays as it was.
    device::NewBar_Group refused;
    // Type 100 has a list but no handler, so the add fails after the lookup and the entry must not
    // receive an id.
    refused.Type = 100;
    refused.UserName = "X";
    system.AddDeviceByMenu(refused);
    EXPECT_EQ(refused.devid, -1);
}

TEST_F(DeviceSystemTest, AddingAKnownDeviceIdReusesItsListAndPages)
{
    DeviceInfo info = Planned(110, "Amp");
    ASSERT_EQ(system.GUI_AddDevice(info, true), 0);
    const int devid = info.devid;
    const auto keys = hub.GetDeviceKeys();
    // The removal takes the list out of the hub together with the device, so it has to be
    // registered again under the old id before the second add.
    system.GUI_RemoveDevice(devid, 1);
    // The system-file road hands the id of a list that is still registered.
    hub.AddObjectList(devid, std::make_unique<model::ObjectList>(*modeltests::DescribedType(110)));
    DeviceInfo again = Planned(110, "Amp");
    again.devid = devid;
    ASSERT_EQ(system.GUI_AddDevice(again, true), 0);
    EXPECT_EQ(again.devid, devid);
    // Equal keys show that the add took the list already registered under the id instead of making
    // another one with a new id.
    EXPECT_EQ(hub.GetDeviceKeys(), keys);
    EXPECT_EQ(window.pagesBuilt.at(devid), 2);
}

TEST_F(DeviceSystemTest, NetworkDevicesAreCheckedNamedTypedAndTiled)
{
    // A null link does not stop the add: the device gets its handler, page and tile, and the
    // missing connection is just logged.
    system.AddPhysicalDevice(Found("10.0.0.1"), nullptr);
    ASSERT_EQ(system.GetCount(), 1);
    const int devid = system.GetDeviceIds()[0];
    auto* handler = system.FindDeviceHandler(devid);
    EXPECT_EQ(handler->GetUserName(), "ETHER:10.0.0.1");
    EXPECT_EQ(handler->GetDeviceInfo().Type, 110);
    EXPECT_EQ(handler->GetDeviceInfo().DevName, "NV-P12");
    EXPECT_TRUE(handler->IsPhysical());
    EXPECT_TRUE(window.nodes.count(devid));
    EXPECT_EQ(app.lastTile->icon, "NV-P12.png");
    EXPECT_TRUE(Logged("Sonvard3::AddPhysicalDevice: No Connection found for:ETHER:10.0.0.1"));

    using netscan::AddOutcome;
    struct Case {
        DeviceInfo info;
        bool debugMode;
        AddOutcome outcome;
        const char* line;
    };
    // The rows are tried in order on a system that already holds the device added above, which
    // makes the first row a duplicate. The hidden product stops at its type 0. The newer one gets
    // past the product table with type 4101 and is refused by GUI_AddDevice, so it reports
    // NotSupported instead of NotAddable.
    const Case cases[] = {
        {Found("10.0.0.1"), false, AddOutcome::AlreadyInUse,
         "Sonvard3::AddPhysicalDevice: Device already in use: ETHER:10.0.0.1"},
        {Found("10.0.0.2", "NV-P12", 9), false, AddOutcome::ForeignManufacturer,
         "Sonvard3::ScanBus: Device with wrong man_id found and reject"},
        {Found("10.0.0.3", "NV-P12", 7), false, AddOutcome::Added, nullptr},
        {Found("10.0.0.4", "NV-P12", 9), true, AddOutcome::Added, nullptr},
        {Found("10.0.0.5", "NV-HIDDEN"), false, AddOutcome::NotAddable, nullptr},
        {Found("10.0.0.7", "NV-NEWER"), false, AddOutcome::NotSupported,
         "Sonvard3::GUI_AddDevice: ERROR not supported Type=4101"},
        {Found("10.0.0.6", "UNKNOWN"), false, AddOutcome::Added, nullptr},
    };
    for (const Case& c : cases) {
        debug = c.debugMode;
        // Emptied for each row, so that a line found below was logged by this add and not by an
        // earlier one.
        log.clear();
        const int before = system.GetCount();
        EXPECT_EQ(system.AddPhysicalDevice(c.info, nullptr), c.outcome) << c.info.Con.Text;
        EXPECT_EQ(system.GetCount(), before + (c.outcome == AddOutcome::Added ? 1 : 0)) << c.info.Con.Text;
        if (c.line) {
            EXPECT_TRUE(Logged(c.line)) << c.info.Con.Text;
        }
    }
    // A name missing from the product table is taken as type 99.
    EXPECT_EQ(system.FindDeviceHandler(system.GetDeviceIds().back())->GetDeviceInfo().Type, 99);
}

TEST_F(DeviceSystemTest, LinkedArrayUnitsGetNoPageTabOrTileOutsideManufacturerDebugMode)
{
    DeviceInfo unit = Found("10.0.1.2");
    // A link position of 2 makes the device a linked unit of an array. It still gets a handler and
    // counts as a device, but stays out of the window.
    unit.LinkPosition = 2;
    system.AddPhysicalDevice(unit, nullptr);
    ASSERT_EQ(system.GetCount(), 1);
    const int devid = system.GetDeviceIds()[0];
    EXPECT_TRUE(window.tabs.empty());
    EXPECT_TRUE(window.nodes.empty());
    EXPECT_EQ(system.FindDeviceHandler(devid)->GetStatus() & (device::StatusVirtual | device::StatusUnplaced), 0u);

    manufacturerDebug = true;
    DeviceInfo shown = Found("10.0.1.3");
    shown.LinkPosition = 2;
    system.AddPhysicalDevice(shown, nullptr);
    // One, not two: the mode is asked when a device is added, so the unit added before the switch
    // stays hidden.
    EXPECT_EQ(window.tabs.size(), 1u);
    EXPECT_EQ(window.nodes.size(), 1u);
}

TEST_F(DeviceSystemTest, RemovingLeavesNothingBehindInTheHubOrTheWindow)
{
    std::vector<int> removedFromGroups;
    system.SetGroupHooks([&](int devid) { removedFromGroups.push_back(devid); }, nullptr);
    const int planned = AddPlanned(114, "Planned");
    system.AddPhysicalDevice(Found("10.0.2.1"), nullptr);
    const int physical = system.GetDeviceIds()[1];
    // Tells the fake services that the device sits in row 2, which its removal then has to take
    // out as well.
    app.rowOfDevice[physical] = 2;
    ASSERT_EQ(hub.GetDeviceKeys().size(), 2u);

    system.GUI_RemoveDevice(planned, 1);
    // This device has no link, so it is gone when the call returns; one with a live link leaves
    // later, after the link has dropped.
    system.GUI_RemoveDevice(physical, 1);
    // An unknown id is just logged. The lists checked below hold two entries each, so neither the
    // window nor the group hook heard of it.
    system.GUI_RemoveDevice(12345, 1);

    EXPECT_EQ(system.GetCount(), 0);
    EXPECT_TRUE(hub.GetDeviceKeys().empty());
    for (int devid : {planned, physical}) {
        // RemoveDevice returns -1 when the hub holds nothing under the id, so calling it once more
        // serves as a probe for leftovers.
        EXPECT_EQ(hub.RemoveDevice(devid), -1) << "subscriber table left for " << devid;
        EXPECT_FALSE(window.monitors.count(devid));
        EXPECT_NE(std::find(app.removedPerDevice.begin(), app.removedPerDevice.end(), devid), app.removedPerDevice.end());
    }
    EXPECT_EQ(app.removedRows, (std::vector<int>{2}));
    EXPECT_EQ(window.designerRemoved, (std::vector<int>{planned, physical}));
    EXPECT_EQ(removedFromGroups, (std::vector<int>{planned, physical}));
    EXPECT_TRUE(Logged("Sonvard3::RemoveDevice:ERROR no Device.Devid=12345"));
}

TEST_F(DeviceSystemTest, RemovingFromTheSystemKeepsPhysicalDevicesAndHandsGroupIdsOn)
{
    std::vector<int> groupsRemoved;
    system.SetGroupHooks(nullptr, [&](int id) { groupsRemoved.push_back(id); });
    const int planned = AddPlanned(110, "Planned");
    system.AddPhysicalDevice(Found("10.0.3.1"), nullptr);
    const int physical = system.GetDeviceIds()[1];

    // Of the three ids only the planned device is deleted. The physical one keeps its handler, its
    // monitor and its list in the hub.
    system.RemoveDeviceFromSystem({planned, physical, 777});
    EXPECT_EQ(system.GetDeviceIds(), (std::vector<int>{physical}));
    EXPECT_TRUE(window.monitors.count(physical));
    EXPECT_TRUE(hub.FindObjectList(physical) != nullptr);
    // The hook gets each id in the order given, even the one no device has, so the groups can
    // decide for themselves whether it concerns them.
    EXPECT_EQ(groupsRemoved, (std::vector<int>{planned, physical, 777}));
    EXPECT_TRUE(Logged("Sonvard3::RemoveDeviceFromSystem:ERROR no Device. Devid=777"));
    EXPECT_EQ(window.treeRefreshes, 3);
}

TEST_F(DeviceSystemTest, SelectingSwitchesTheTabOnlyWhenNeededAndMarksTiles)
{
    system.AddPhysicalDevice(Found("10.0.4.1"), nullptr);
    auto* firstTile = app.lastTile;
    system.AddPhysicalDevice(Found("10.0.4.2"), nullptr);
    auto* secondTile = app.lastTile;
    const auto ids = system.GetDeviceIds();
    EXPECT_TRUE(secondTile->selected);
    EXPECT_FALSE(firstTile->selected);

    const int switches = window.tabSwitches;
    // Adding the second device has already brought its tab to the front, so selecting it again
    // must not switch.
    system.GUI_SelectDevice(ids[1], false);
    EXPECT_EQ(window.tabSwitches, switches);
    // The two adds above selected their devices too and left entries here.
    app.synced.clear();
    // With true as second argument the selection moves to the first device and its tile, while the
    // tab stays on the second.
    system.GUI_SelectDevice(ids[0], true);
    EXPECT_EQ(window.current, ids[1]);
    EXPECT_TRUE(firstTile->selected);
    EXPECT_FALSE(secondTile->selected);
    // The rack designer follows once per selection, and never for key -1 (no device).
    EXPECT_EQ(app.synced, (std::vector<std::set<int>>{{ids[0]}}));
    system.GUI_SelectDevice(-1, true);
    EXPECT_FALSE(firstTile->selected);
    EXPECT_EQ(app.synced.size(), 1u);
    system.GUI_SelectDevice(ids[0], false);
    EXPECT_EQ(window.current, ids[0]);

    // From a worker the selection runs on the GUI thread while the worker waits.
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        system.GUI_SelectDevice(ids[1], false);
        returned = true;
    });
    // The worker waits for the GUI thread, so the queue has to be run here until it has returned.
    // Joining first would leave both threads waiting for each other.
    EXPECT_TRUE(app.gui.RunUntil([&] { return returned.load(); }, 3000));
    worker.join();
    EXPECT_EQ(window.current, ids[1]);
}

TEST_F(DeviceSystemTest, QueriesReadTheMapInOrder)
{
    const int planned = AddPlanned(110, "Planned");
    app.placed.insert(planned);
    system.AddPhysicalDevice(Found("192.168.1.20"), nullptr);
    system.AddPhysicalDevice(Found("192.168.1.21"), nullptr);
    // Ids come in the order of adding, so index 2 is the second network device; the first one
    // stays unplaced.
    const int placedPhysical = system.GetDeviceIds()[2];
    app.placed.insert(placedPhysical);

    struct IpCase {
        const char* ip;
        bool physicalOnly;
        bool inUse;
    };
    // 276 is no valid octet, but cut to a byte it would be 20 and match the first network device.
    // The all-zero address is in use only when planned devices count, since the planned device
    // here has no connection set.
    for (const IpCase& c : {IpCase{"192.168.1.20", true, true}, IpCase{"192.168.1.22", false, false},
                            IpCase{"192.168.1.276", false, false}, IpCase{"0.0.0.0", true, false},
                            IpCase{"0.0.0.0", false, true}, IpCase{"not an address", false, false}})
        EXPECT_EQ(system.IsIpInUse(c.ip, c.physicalOnly), c.inUse) << c.ip << " " << c.physicalOnly;

    std::vector<DeviceInfo> physical, planned_;
    // The second network device is placed and therefore left out, which leaves one. The planned
    // device is returned by the other call although it is placed.
    EXPECT_EQ(system.CollectDevices(physical, true), 1);
    EXPECT_EQ(physical[0].Con.Text, "ETHER:192.168.1.20");
    EXPECT_EQ(system.CollectDevices(planned_, false), 1);
    EXPECT_EQ(planned_[0].devid, planned);

    DeviceInfo out;
    // A result of 0 means that a device with this connection was found, and its info is copied to
    // out; -1 means that there is none.
    EXPECT_EQ(system.IsConnStringFree(physical[0].Con, out), 0);
    EXPECT_EQ(out.Con.Text, "ETHER:192.168.1.20");
    EXPECT_EQ(system.GetDeviceInfo(4242, out), -1);
    EXPECT_EQ(system.GetDeviceInfo(planned, out), 0);
    EXPECT_EQ(out.UserName, "Planned");

    EXPECT_TRUE(system.SetDeviceName(planned, "Renamed"));
    EXPECT_EQ(system.FindDeviceHandler(planned)->GetUserName(), "Renamed");
    EXPECT_FALSE(system.SetDeviceName(4242, "X"));
    EXPECT_TRUE(Logged("Sonvard3::SetDeviceName: ERROR unkown device=4242"));
    EXPECT_FALSE(system.HasSpeakerChanges(4242));
    EXPECT_EQ(system.MergeDevice(planned, 4242), -1);
}

// A device the network view moved is followed by the real device that stood at its old address:
// one whose entry knows another hardware address stays, as do planned devices and others.
TEST_F(DeviceSystemTest, AMovedDeviceIsFollowedByTheRealDeviceAtItsOldAddress)
{
    DeviceInfo known = Found("192.168.1.40");
    // Only this entry knows its hardware address. The other two are followed by their network
    // address alone.
    known.Con.Mac = {0x02, 0xb4, 0xe9, 0x00, 0x0b, 0x28};
    system.AddPhysicalDevice(known, nullptr);
    system.AddPhysicalDevice(Found("192.168.1.41"), nullptr);
    system.AddPhysicalDevice(Found("192.168.1.42"), nullptr);
    AddPlanned(110, "Planned");
    const std::vector<int> ids = system.GetDeviceIds();
    const auto address = [&](int devid) {
        DeviceInfo info;
        system.GetDeviceInfo(devid, info);
        // The suffix sets a device without an Ethernet connection apart, so an address text that
        // was merely left over could not pass for a real one.
        return info.Con.GetAddress() + (info.Con.Kind == device::ConEthernet ? "" : " (no connection)");
    };
    // The rows run in order on the same devices, so each list builds on the one before. The first
    // row names another hardware address than the entry holds and moves nothing; the second
    // matches it in lower case and moves the device. In the third the entry has no hardware
    // address, so the old network address is enough. The fourth finds no device at the old
    // address, and the fifth has a new address that cannot be read, so the device stays.
    const struct {
        const char* mac;
        const char* from;
        const char* to;
        std::vector<std::string> addresses; // of the devices afterwards, in map order
    } moves[] = {
        {"02B4E9000B99", "192.168.1.40", "192.168.1.90", {"192.168.1.40", "192.168.1.41", "192.168.1.42"}},
        {"02b4e9000b28", "192.168.1.40", "192.168.1.90", {"192.168.1.90", "192.168.1.41", "192.168.1.42"}},
        {"02B4E9000B41", "192.168.1.41", "192.168.1.91", {"192.168.1.90", "192.168.1.91", "192.168.1.42"}},
        {"02B4E9000B43", "192.168.1.43", "192.168.1.92", {"192.168.1.90", "192.168.1.91", "192.168.1.42"}},
        {"02B4E9000B42", "192.168.1.42", "no address", {"192.168.1.90", "192.168.1.91", "192.168.1.42"}},
    };
    for (const auto& move : moves) {
        system.FollowMovedDevice(move.mac, move.from, move.to);
        EXPECT_EQ((std::vector<std::string>{address(ids[0]), address(ids[1]), address(ids[2])}), move.addresses)
            << move.mac << " from " << move.from;
    }
    EXPECT_EQ(address(ids[3]), "Con not set (no connection)") << "a planned device has no address to follow";
    // The devices are moved in place: removing and adding them again would have changed the ids.
    EXPECT_EQ(system.GetDeviceIds(), ids);
}

// The model handlers reach these through their services interface: a beam master finds its
// linked units by connection, a merge reads the manufacturer option.
TEST_F(DeviceSystemTest, ModelServicesFindConnectionsAndTheMergeOption)
{
    const int planned = AddPlanned(110, "Planned");
    system.AddPhysicalDevice(Found("192.168.1.30"), nullptr);
    const int physical = system.GetDeviceIds().back();
    models::ModelShellServices& services = system;

    DeviceInfo out;
    EXPECT_EQ(services.IsConnStringFree(Found("192.168.1.30").Con, out), 0);
    EXPECT_EQ(out.devid, physical);
    EXPECT_EQ(services.IsConnStringFree(Found("192.168.1.31").Con, out), -1);
    // A planned device's connection is not set and matches nothing, not even itself.
    EXPECT_EQ(services.IsConnStringFree(system.FindDeviceHandler(planned)->GetDeviceInfo().Con, out), -1);

    EXPECT_FALSE(services.MergeSpecialParameters());
    // The option is off until it is set, and the interface sees the change at once.
    system.SetMergeSpecialParameters(true);
    EXPECT_TRUE(services.MergeSpecialParameters());
}

TEST_F(DeviceSystemTest, IsIpInUseIsSafeWhileDevicesComeAndGo)
{
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        // The answer is not checked because it may be either, depending on the moment. What counts
        // is that reading the map from a second thread does not disturb the adds and removals.
        while (!stop)
            system.IsIpInUse("10.0.5.1", true);
    });
    for (int round = 0; round < 20; ++round) {
        system.AddPhysicalDevice(Found("10.0.5.1"), nullptr);
        // The device has no link and is removed at once, so the next round can add the same
        // address without meeting it as already in use.
        system.GUI_RemoveDevice(system.GetDeviceIds().back(), 1);
    }
    // Set before the join, since the reader loops until it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ(system.GetCount(), 0);
}

// The refresh's timer as the main window runs it: armed once at a time.
class FakeTimer final : public shell::RefreshTimer {
public:
    void Arm(int delayMs) override
    {
        // Counted, so that switching the refresh on twice can be told from arming the timer twice.
        ++arms;
        armed = true;
        delay = delayMs;
    }
    void Kill() override { armed = false; }
    bool Fire(shell::LiveRefresh& refresh)
    {
        if (!armed)
            return false;
        // Cleared before the pass, because the pass arms the timer again itself; clearing it
        // afterwards would wipe that out and end the refresh.
        armed = false;
        refresh.RefreshLiveDataThread();
        return true;
    }
    int arms = 0;
    bool armed = false;
    int delay = -1;
};

TEST(LiveRefresh, RearmsAfterEachPassAndStopsWhenSwitchedOff)
{
    FakeTimer timer;
    int passes = 0;
    shell::LiveRefresh refresh(timer, [&] { ++passes; });
    refresh.RefreshLiveDataMode(true);
    // Already on, so this neither arms the timer again nor raises the counter.
    refresh.RefreshLiveDataMode(true);
    EXPECT_EQ(timer.arms, 1);
    EXPECT_EQ(timer.delay, 0);
    ASSERT_TRUE(timer.Fire(refresh));
    // The first pass was armed without delay; the following ones wait 100 ms, counted from the end
    // of the pass before.
    EXPECT_EQ(timer.delay, 100);
    ASSERT_TRUE(timer.Fire(refresh));
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(refresh.Counter(), 1);

    refresh.RefreshLiveDataMode(false);
    // Switching off once more must not take the counter below 0.
    refresh.RefreshLiveDataMode(false);
    EXPECT_EQ(refresh.Counter(), 0);
    EXPECT_FALSE(timer.Fire(refresh));

    // Switched off during a pass: that pass does not re-arm.
    shell::LiveRefresh stopping(timer, [&] { stopping.RefreshLiveDataMode(false); });
    stopping.RefreshLiveDataMode(true);
    ASSERT_TRUE(timer.Fire(stopping));
    EXPECT_FALSE(timer.armed);
}

// A subscriber that counts what it is told.
struct CountingSubscriber final : model::CDispatchObject0, model::CDispatchObject<int> {
    explicit CountingSubscriber(model::CDispatchBase* hub) : model::CDispatchObject<int>(this) { SetDispatcher(hub); }
    // Stopped in this destructor body, while OnDispatch still resolves to this class; in a base
    // destructor the override would already be gone.
    ~CountingSubscriber() override { StopDispatch(); }
    void OnDispatch(int, model::ObjectO*, int) override { ++told; }
    // Atomic because the test stores values from a worker thread, and a call made from there would
    // have to be counted as well.
    std::atomic<int> told{0};
};

TEST_F(DeviceSystemTest, LiveRefreshPassTellsOnlyValuesChangedSinceTheLastPass)
{
    const int devid = AddPlanned(110, "Amp");
    auto* handler = system.FindDeviceHandler(devid);
    CountingSubscriber page(&hub);
    page.Subscribe(devid, 26, 10);
    FakeTimer timer;
    shell::LiveRefresh refresh(timer, [&] {
        system.ForEachHandler([](device::CDeviceHandler& h) { h.PopulateLiveData(); });
    });
    refresh.RefreshLiveDataMode(true);
    ASSERT_TRUE(timer.Fire(refresh));
    // Nothing has been stored yet, so a pass has nothing to tell.
    EXPECT_EQ(page.told, 0);

    // Values stored off the GUI thread reach the page at the next pass, once.
    std::thread worker([&] {
        handler->NotifyI32(model::Obj(26, 10), 5, 0x800, false);
        // Replaces the 5 before a pass has run, so the page is told once and not once per value.
        handler->NotifyI32(model::Obj(26, 10), 6, 0x800, false);
    });
    // Joined before the check, so the 0 below shows that storing told nobody, and not that the
    // worker had yet to run.
    worker.join();
    EXPECT_EQ(page.told, 0);
    ASSERT_TRUE(timer.Fire(refresh));
    EXPECT_EQ(page.told, 1);
    // The value was told in the pass before and has not changed since, so the count stays at 1.
    ASSERT_TRUE(timer.Fire(refresh));
    EXPECT_EQ(page.told, 1);
}

// A device the network scan found and connected: its handler takes over the probe's link, goes
// online, and values move both ways between the hub and the device.
TEST_F(DeviceSystemTest, ANetworkDeviceTakesOverTheLinkGoesOnlineAndLeavesInTwoPasses)
{
    const model::ObjectList* type = modeltests::DescribedType(110);
    modeltests::DeviceSideSource source(*type);
    sim::Simulator simulator(source);
    std::string error;
    sim::SimDevice* device = simulator.AddDevice("127.0.31.1", 0, 110, error);
    ASSERT_NE(device, nullptr) << error;
    // Like every device, it holds its control objects and takes its load command.
    sim::ControlObjects control(source.Keys());
    control.Attach(*device);
    simulator.Start();

    comm::ComClass probe(app.pool, app.gui);
    ASSERT_EQ(probe.Connect(0, device->Address(), device->Port()), 0);
    // The probe has to be connected before it is handed over, and its state changes while app.gui
    // runs, so the queue is pumped with a time limit.
    ASSERT_TRUE(app.gui.RunUntil([&] { return probe.GetState() == comm::ComConnected; }, 5000));

    DeviceInfo info = Found(device->Address());
    // With a link passed in, the handler goes on with the probe's connection, so the test makes no
    // second one.
    system.AddPhysicalDevice(info, &probe);
    ASSERT_EQ(system.GetCount(), 1);
    auto* handler = system.FindDeviceHandler(system.GetDeviceIds()[0]);
    ASSERT_TRUE(app.gui.RunUntil([&] { return (handler->GetStatus() & device::StatusOnline) != 0; }, 5000));
    ASSERT_EQ(handler->Wait(3000), 1);

    // A page's change reaches the device.
    const int devid = handler->GetDeviceKey();
    hub.PublishValue<int>(devid, model::Obj(26, 10), {-7}, 0, nullptr);
    ASSERT_TRUE(app.gui.RunUntil([&] { return fakes::SimInt(*device, 26, 10) == -7; }, 5000));

    // A connected device stays until its link has dropped; then it goes without a trace.
    system.GUI_RemoveDevice(devid, 1);
    EXPECT_EQ(system.GetCount(), 1);
    EXPECT_TRUE(handler->IsRemovePending());
    ASSERT_TRUE(app.gui.RunUntil([&] { return system.GetCount() == 0; }, 5000));
    EXPECT_TRUE(hub.GetDeviceKeys().empty());
    EXPECT_EQ(hub.RemoveDevice(devid), -1) << "subscriber table left behind";
    EXPECT_FALSE(window.monitors.count(devid));
    EXPECT_NE(std::find(app.removedPerDevice.begin(), app.removedPerDevice.end(), devid), app.removedPerDevice.end());

    system.GUI_DeviceClose(0);
    simulator.Stop();
}

} // namespace
