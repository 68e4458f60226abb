#include "ModelSimSupport.h"
#include "SystemFixture.h"
#include "support/GoldenFiles.h"
#include "support/UserValues.h"

#include "device/CDeviceHandler.h"
#include "device/CDefaultGroupHandler2.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "models/FamilyTraits.h"
#include "models/ModelFactory.h"
#include "models/ModelHandler.h"
#include "shell/ProductTable.h"
#include "sim/DescriptionObjects.h"
#include "sim/SimDevice.h"
#include "sim/Simulator.h"
#include "sysfile/SystemFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <iterator>
#include <map>
#include <set>

namespace systests {
namespace {

using model::Obj;

// Values changed away from the description's, per device position: key -> value.
using Changes = std::map<uint32_t, int>;

// Changes up to three stored (system or preset) int parameters of the device.
Changes ChangeStoredValues(FakeSystem& system, int devid)
{
    auto list = system.hub.FindObjectList(devid);
    std::vector<std::pair<Obj, int>> picked;
    {
        const auto lock = list->LockValues();
        for (const model::ObjectO& object : *list) {
            const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object);
            if (!ints || ints->data.size() != 1 || !object.HasAny(0x28) || object.HasAny(model::ObjectFlag::isvirtual) ||
                object.id >= 60000 || ints->max <= ints->min)
                continue;
            const int value = ints->data[0] == ints->max ? ints->min : ints->max;
            picked.push_back({object.Address(), value});
            if (picked.size() == 3)
                break;
        }
    }
    Changes changes;
    for (const auto& [key, value] : picked) {
        system.hub.PublishValue(devid, key, std::vector<int>{value}, 0, nullptr);
        changes[key.Key()] = value;
    }
    return changes;
}

int IntValue(FakeSystem& system, int devid, uint32_t key)
{
    auto list = system.hub.FindObjectList(devid);
    const auto lock = list->LockValues();
    const auto* object = list->FindObjectT<int>(key);
    return object && !object->data.empty() ? object->data[0] : -99999;
}

// The file text without the device and group keys, which every load gives anew.
std::string WithoutKeys(std::string text)
{
    for (size_t at = text.find("<uid>"); at != std::string::npos; at = text.find("<uid>", at))
        text.erase(at, text.find("</uid>", at) + 6 - at);
    return text;
}

// The products of the program's product table, in its order.
std::vector<shell::PRODUCTNAME> ProductTable()
{
    std::string text;
    model::ReadFileBytes(std::string(SONVARD_SOURCE_DIR) + "/data/productname2.xml", text);
    shell::PRODUCTNAMES table;
    std::string error;
    EXPECT_TRUE(table.FromXml(text, error)) << error;
    return table.products;
}

// The output delays and gains of a beam array follow its steering.
bool SteeredOutput(const model::ObjectO& object) { return object.id == 24 || object.id == 26; }

bool SteersABeam(FakeSystem& system, int devid)
{
    const auto* handler = dynamic_cast<const models::ModelHandler*>(system.FindDeviceHandler(devid));
    return handler && models::TraitsOf(handler->GetFamily()).beam != nullptr;
}

// A value of the user's in every stored object of the device, the limiter thresholds apart
// from their levels where the device has amplifier levels, the second preset as the last one;
// each in its range and none at its default, but for those the device's rules set after them.
// Returns how many level offsets were set.
int SetEveryUserValue(FakeSystem& system, int devid, const std::string& product)
{
    uservalues::PublishUserValues(system.hub, devid);
    const int offsets = uservalues::SetLimitersApartFromLevels(system.hub, devid);
    system.hub.PublishValue<int>(devid, uservalues::kLastPreset, {2}, 0, nullptr);
    const uservalues::Derived derived = SteersABeam(system, devid) ? SteeredOutput : nullptr;
    EXPECT_EQ(uservalues::OutOfRange(system.hub, devid, derived), std::vector<std::string>()) << product;
    EXPECT_EQ(uservalues::AtDefaults(system.hub, devid, derived), std::vector<std::string>()) << product;
    return offsets;
}

// Saves the system (its designer hands the devices their tiles' places), loads the file into a
// program that starts anew (its keys too) and checks that every device holds every stored value
// as it was saved, and that saving again writes the same file to the byte.
void ExpectSystemComesBackAsSaved(FakeSystem& system, const std::vector<std::string>& products)
{
    system.tilePlace = {32771250, 2, 0, 0}; // a tile's place as the designer words it
    const std::string text = sysfile::SystemFile(system, system).SaveSystemFile(true);
    std::vector<std::vector<std::unique_ptr<model::ObjectO>>> saved;
    for (const auto& handler : system.handlers)
        saved.push_back(uservalues::StoredObjects(system.hub, handler->GetDeviceKey()));

    FakeSystem loaded;
    loaded.tilePlace = system.tilePlace;
    sysfile::SystemFile file(loaded, loaded);
    const sysfile::SystemLoadReport report = file.LoadSystem(text);
    EXPECT_TRUE(report.IsComplete()) << report.Message();
    ASSERT_EQ(loaded.handlers.size(), products.size());
    for (size_t i = 0; i < products.size(); ++i)
        EXPECT_EQ(uservalues::Differences(loaded.hub, loaded.handlers[i]->GetDeviceKey(), saved[i]),
                  std::vector<std::string>())
            << products[i];
    EXPECT_EQ(golden::FirstDifference(file.SaveSystemFile(true), text), "");
}

class SystemFileTest : public ::testing::Test {
protected:
    FakeSystem system;
    sysfile::SystemFile file{system, system};
};

// Every product of the table that the program drives, planned, with a value of the user's in
// each object its entry stores. The limiter thresholds' device units stand apart from their dBu
// values, as on an amplifier with level offsets; a loaded device has no such offsets, so the dBu
// values applied on loading would derive other units.
TEST_F(SystemFileTest, EveryStoredValueComesBackAsSaved)
{
    std::vector<std::string> products;
    std::set<models::Family> families;
    int offsets = 0;
    for (const shell::PRODUCTNAME& product : ProductTable()) {
        const int devid = system.AddPlanned(product.Type, product.ProductName + " planned", product.ProductName);
        if (!models::HasModelHandler(product.Type)) {
            EXPECT_EQ(devid, -1) << product.ProductName << ": the program drives no such device";
            continue;
        }
        ASSERT_GE(devid, 0) << product.ProductName;
        offsets += SetEveryUserValue(system, devid, product.ProductName);
        families.insert(dynamic_cast<models::ModelHandler&>(*system.FindDeviceHandler(devid)).GetFamily());
        products.push_back(product.ProductName);
    }
    EXPECT_EQ(families.size(), std::size(models::kAllFamilies));
    EXPECT_GT(offsets, 0) << "limiters stand apart from their levels";
    ExpectSystemComesBackAsSaved(system, products);
}

// The same for devices read from simulated devices of every product: what the device held,
// changed by the user, is what the loaded (planned) device holds.
TEST(SimulatedSystemFileTest, EveryStoredValueReadFromADeviceComesBackAsSaved)
{
    sim::DescriptionObjects description;
    for (int t = 0; t < modeltests::DescribedTypes().GetCount(); ++t)
        description.Add(modeltests::DescribedTypes()[t]);
    sim::Simulator simulator(description);
    simulator.UseDeviceModels();
    std::vector<shell::PRODUCTNAME> products;
    std::string error;
    for (const shell::PRODUCTNAME& product : ProductTable())
        if (models::HasModelHandler(product.Type)) {
            const std::string address = "127.0.47." + std::to_string(products.size() + 1);
            ASSERT_NE(simulator.AddDevice(address, 0, product.Type, error), nullptr) << error;
            products.push_back(product);
        }
    simulator.Start();

    // The devices connect and load side by side.
    FakeSystem system(2);
    std::vector<int> devids;
    std::vector<std::string> names;
    for (size_t i = 0; i < products.size(); ++i) {
        sim::SimDevice& device = simulator.Device(int(i));
        devids.push_back(system.AddFound(products[i].Type, products[i].ProductName, device.Address(), device.Port()));
        ASSERT_GE(devids.back(), 0) << products[i].ProductName;
        names.push_back(products[i].ProductName);
    }
    ASSERT_EQ(system.Settle(devids), std::vector<std::string>()) << "devices that did not load";
    for (size_t i = 0; i < devids.size(); ++i)
        SetEveryUserValue(system, devids[i], names[i]);
    ASSERT_EQ(system.Settle(devids), std::vector<std::string>()) << "devices that did not take the values";
    ExpectSystemComesBackAsSaved(system, names);
    system.RemoveAllDevices();
    simulator.Stop();
}

TEST_F(SystemFileTest, SystemOfEveryFamilyAndGroupsLoadsAsItWasSaved)
{
    std::vector<Changes> changes;
    for (int type : kFamilyTypes) {
        const int devid = system.AddPlanned(type, "Dev " + std::to_string(type));
        ASSERT_GE(devid, 0) << type;
        changes.push_back(ChangeStoredValues(system, devid));
        ASSERT_FALSE(changes.back().empty()) << type;
    }
    for (const char* name : {"front", "rear"}) {
        device::GroupInfo group;
        group.Type = device::kGroupType1Ch;
        group.TypeName = "Group1CH";
        group.UserName = name;
        ASSERT_EQ(system.GUI_AddGroup(group), 0);
    }
    system.tiles = {"rack A", "rack B"};
    const std::string saved = file.SaveSystemFile(true);
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE root>\r\n<root>", 0), 0u);

    system.tiles.clear();
    const sysfile::SystemLoadReport report = file.LoadSystem(saved);
    EXPECT_TRUE(report.IsComplete()) << report.Message();
    EXPECT_EQ(report.devicesAdded, int(kFamilyTypes.size()));
    EXPECT_EQ(report.groupsAdded, 2);
    ASSERT_EQ(system.handlers.size(), kFamilyTypes.size());
    for (size_t i = 0; i < kFamilyTypes.size(); ++i) {
        const device::DeviceInfo info = system.handlers[i]->GetDeviceInfo();
        EXPECT_EQ(info.Type, kFamilyTypes[i]);
        EXPECT_EQ(system.handlers[i]->GetUserName(), "Dev " + std::to_string(kFamilyTypes[i]));
        EXPECT_FALSE(system.handlers[i]->IsPhysical());
        for (const auto& [key, value] : changes[i])
            EXPECT_EQ(IntValue(system, info.devid, key), value) << info.Type << " " << Obj::FromKey(key).id;
    }
    ASSERT_EQ(system.groups.size(), 2u);
    EXPECT_EQ(system.groups[1]->GetInfo().UserName, "rear");
    EXPECT_EQ(system.tiles, (std::vector<std::string>{"rack A", "rack B"}));
    EXPECT_EQ(system.placedTiles.size(), kFamilyTypes.size()) << "the rebuild places the loaded devices";
    // Loading publishes the values, from which the models derive others: from the first load on,
    // saving and loading again changes nothing.
    const std::string resaved = file.SaveSystemFile(true);
    EXPECT_TRUE(file.LoadSystem(resaved).IsComplete());
    EXPECT_EQ(golden::FirstDifference(WithoutKeys(file.SaveSystemFile(true)), WithoutKeys(resaved)), "");
}

TEST_F(SystemFileTest, WritesPlacedDevicesAndEmptyGroupsOnly)
{
    const int placed = system.AddPlanned(110, "placed");
    const int unplaced = system.AddPlanned(110, "unplaced");
    system.app.placed.erase(unplaced);
    device::GroupInfo group;
    group.Type = device::kGroupType1Ch;
    group.UserName = "lonely";
    ASSERT_EQ(system.GUI_AddGroup(group), 0);

    const std::string withGroups = file.SystemToXML(true);
    EXPECT_NE(withGroups.find("DeviceName=\"placed\""), std::string::npos);
    EXPECT_EQ(withGroups.find("DeviceName=\"unplaced\""), std::string::npos);
    EXPECT_NE(withGroups.find("name=\"lonely\""), std::string::npos);
    EXPECT_NE(file.SystemToXML(false).find("<groups></groups>"), std::string::npos);
    ASSERT_GE(placed, 0);
}

// A file around the given root content, with a designer part.
std::string FileWith(const std::string& rootContent, const std::string& after = "<GUI-Objects><Tile name=\"t\"/></GUI-Objects>")
{
    return "<?xml version=\"1.0\" ?>\r\n<!DOCTYPE root>\r\n<root>" + rootContent + "</root>\n" + after;
}

std::string Device(int type, const std::string& name, const std::string& content = "")
{
    return "<device type=\"" + std::to_string(type) + "\" DeviceTypeName=\"T\" DeviceName=\"" + name + "\">" + content +
           "</device>";
}

TEST_F(SystemFileTest, DamagedFilesLoadWhatTheyCanAndNameTheRest)
{
    const std::string brokenList =
        "<head><objectlist><body><object id=\"26\" sid=\"11\" dtype=\"no such type\"/></body></objectlist></head>";
    struct Case {
        const char* what;
        std::string text;
        int result;
        std::vector<std::string> names;       // devices present afterwards, in order
        std::vector<std::string> skipped;     // a part of each skipped line, in order
    };
    const std::vector<Case> cases = {
        {"not xml", "just text", -1, {}, {}},
        {"first element not root", "<system/><root>" + Device(110, "a") + "</root>", -1, {}, {}},
        {"cut inside the second device",
         FileWith("<devices>" + Device(110, "a") + Device(112, "b")).substr(0, 150), 0, {"a"}, {"damaged at byte"}},
        {"no designer part", FileWith("<devices>" + Device(110, "a") + "</devices>", ""), 0, {"a"}, {"GUI-Objects"}},
        {"unreadable device settings", FileWith("<devices>" + Device(110, "a", brokenList) + Device(112, "b") + "</devices>"),
         0, {"a", "b"}, {"device 'a' (T): its settings"}},
        {"unknown type and unknown elements",
         FileWith("<system x=\"1\"><device type=\"110\"/></system><devices><odd>" + Device(110, "hidden") + "</odd>" +
                  Device(100, "old") + "</devices><extra/><groups><odd/></groups><devices>" + Device(123, "c") +
                  "</devices>"),
         0, {"c"}, {"device 'old' (T): the device could not be added"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sysfile::IsSystemText(c.text), c.result == 0);
        const sysfile::SystemLoadReport report = file.LoadSystem(c.text);
        EXPECT_EQ(report.result, c.result);
        std::vector<std::string> names;
        for (auto& handler : system.handlers)
            names.push_back(handler->GetUserName());
        EXPECT_EQ(names, c.names);
        ASSERT_EQ(report.skipped.size(), c.skipped.size());
        for (size_t i = 0; i < c.skipped.size(); ++i)
            EXPECT_NE(report.skipped[i].find(c.skipped[i]), std::string::npos) << report.skipped[i];
        EXPECT_EQ(report.Message().empty(), c.result == 0 && c.skipped.empty());
    }
}

TEST_F(SystemFileTest, DevicesThatCouldNotBeAddedSurviveTheNextSave)
{
    system.refusedTypes = {112};
    const std::string kept = Device(112, "later", "<head/>");
    const auto report = file.LoadSystem(FileWith("<devices>" + Device(110, "a") + kept + "</devices>"));
    EXPECT_EQ(report.devicesAdded, 1);
    const std::string saved = file.SaveSystemFile(true);
    EXPECT_NE(saved.find("DeviceName=\"a\""), std::string::npos);
    EXPECT_NE(saved.find("DeviceName=\"later\""), std::string::npos);

    system.refusedTypes.clear();
    const auto again = file.LoadSystem(saved);
    EXPECT_TRUE(again.IsComplete()) << again.Message();
    EXPECT_EQ(system.handlers.size(), 2u);
    file.ClearSystem();
    EXPECT_EQ(file.SaveSystemFile(true).find("later"), std::string::npos) << "a cleared system keeps nothing";
}

// A file of many parts that cannot be loaded still tells the user in one box of some lines.
TEST_F(SystemFileTest, TheMessageShowsTheFirstLinesAndCountsTheRest)
{
    system.refusedTypes = {112};
    std::string devices;
    for (int i = 0; i < 40; ++i)
        devices += Device(112, "d" + std::to_string(i));
    const auto report = file.LoadSystem(FileWith("<devices>" + devices + Device(110, "a") + "</devices>"));
    EXPECT_EQ(report.devicesAdded, 1);
    ASSERT_EQ(report.skipped.size(), 40u);
    const std::string message = report.Message();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 26) << message;
    EXPECT_NE(message.find("device 'd24' (T)"), std::string::npos);
    EXPECT_EQ(message.find("device 'd25' (T)"), std::string::npos);
    EXPECT_EQ(message.substr(message.rfind('\n') + 1), "... and 15 more");
}

TEST_F(SystemFileTest, ReadsGroupsAndRefusedGroupsAreKept)
{
    const auto report = file.LoadSystem(FileWith(
        "<groups><group type=\"1102\" name=\"front\" GroupTypeName=\"Group1CH\"/><group type=\"77\" name=\"odd\"/></groups>"));
    ASSERT_EQ(system.groups.size(), 1u);
    EXPECT_EQ(system.groups[0]->GetInfo().UserName, "front");
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_NE(report.skipped[0].find("group 'odd'"), std::string::npos);
    EXPECT_NE(file.SaveSystemFile(true).find("name=\"odd\""), std::string::npos);
}

} // namespace
} // namespace systests
