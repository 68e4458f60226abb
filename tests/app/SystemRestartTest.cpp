// The program's system kept across a restart: planned devices of several families and groups
// are exported through the window's own dialogs, the window is destroyed, a new one imports the
// file and shows the same devices and groups. A screenshot of the restored window goes to the
// build tree.

#include "MainWindowFixture.h"
#include "ModalAnswers.h"
#include "device/CDeviceHandler.h"
#include "device/CGroupHandler2.h"
#include "device/NewBar_Group.h"
#include "designer/DCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "models/ModelFactory.h"
#include "shell/DeviceSystem.h"
#include "shell/GroupSystem.h"
#include "shell/StartupLoading.h"
#include "support/GoldenFiles.h"
#include "support/UserValues.h"

#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

struct SystemPicture {
    std::vector<std::string> devices; // "type product name", sorted
    std::vector<std::string> groups;  // "name: member names", sorted
    bool operator==(const SystemPicture&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SystemPicture& picture)
{
    for (const auto& line : picture.devices)
        out << line << "; ";
    out << "| ";
    for (const auto& line : picture.groups)
        out << line << "; ";
    return out;
}

class SystemRestartTest : public MainWindowTest {
protected:
    static SystemPicture Picture(app::Sonvard3& window)
    {
        SystemPicture picture;
        window.Devices().ForEachHandler([&](device::CDeviceHandler& handler) {
            const device::DeviceInfo info = handler.GetDeviceInfo();
            picture.devices.push_back(std::to_string(info.Type) + " " + info.DevName + " " + handler.GetUserName());
        });
        for (int groupid : window.Groups().GetGroupIds()) {
            device::GroupInfo info;
            window.Groups().GetGroupInfo(groupid, info);
            std::vector<int> members;
            window.Groups().FindGroupHandler(groupid)->GetDevices(members);
            std::vector<std::string> names;
            for (int devid : members)
                names.push_back(window.Devices().FindDeviceHandler(devid)->GetUserName());
            std::sort(names.begin(), names.end());
            std::string line = info.UserName + ":";
            for (const auto& name : names)
                line += " " + name;
            picture.groups.push_back(line);
        }
        std::sort(picture.devices.begin(), picture.devices.end());
        std::sort(picture.groups.begin(), picture.groups.end());
        return picture;
    }

    static int AddPlanned(app::Sonvard3& window, int type, const char* product, const char* name)
    {
        const int devid = PlanDevice(window, type, product, name);
        EXPECT_NE(devid, -1) << product;
        return devid;
    }

    static device::GroupInfo AddGroup(app::Sonvard3& window, const char* name, device::DUID duid)
    {
        device::GroupInfo group;
        group.Type = device::kGroupType1Ch;
        group.TypeName = "Group1CH";
        group.UserName = name;
        group.duid = duid;
        EXPECT_EQ(window.Groups().GUI_AddGroup(group), 0) << name;
        return group;
    }
};

TEST_F(SystemRestartTest, DevicesAndGroupsComeBackAfterExportRestartAndImport)
{
    prompter_ = app::Prompter(false); // the window's own dialogs, answered below
    const std::string file = userDir_.path().toStdString() + "/tour.dsy";
    auto window = open();
    window->resize(1200, 800);
    const int stageLeft = AddPlanned(*window, 110, "NV-P12", "stage left");
    AddPlanned(*window, 120, "NV-P44", "front fill");
    AddPlanned(*window, 116, "RWB200", "balcony");
    AddPlanned(*window, 125, "VORQ8.4", "delay tower");
    // Groups without members are stored with the system; those with members are rebuilt from
    // the group tables the devices store on their devices.
    const device::GroupInfo front = AddGroup(*window, "front", device::DUID(3, 1, 4, 1));
    AddGroup(*window, "spare", device::DUID(2, 7, 1, 8));
    device::_GroupInfoGui frontGui;
    frontGui.typeText = front.TypeName;
    frontGui.name = front.UserName;
    frontGui.id = front.duid;
    frontGui.typeId = front.Type;
    frontGui.features = device::GroupFeature::FromDevice;
    EXPECT_GE(window->Groups().Group_AddDevice(stageLeft, frontGui, 0), 0);
    const SystemPicture planned = Picture(*window);
    ASSERT_EQ(planned.devices.size(), 4u);

    ModalAnswers save;
    save.File(file);
    window->ExportImportSystem(true);
    ASSERT_TRUE(save.AllAnswered());
    ASSERT_TRUE(std::filesystem::exists(file));
    window->EarlyClose();
    window.reset();

    window = open();
    window->resize(1200, 800);
    ASSERT_EQ(window->Devices().GetCount(), 0);
    ModalAnswers load;
    load.Box(QMessageBox::No).File(file);
    window->ExportImportSystem(false);
    EXPECT_TRUE(load.AllAnswered()) << window->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(load.Unexpected(), 0);
    EXPECT_EQ(Picture(*window), planned);

    std::filesystem::create_directories(SONVARD_BINARY_DIR "/test-output/app");
    EXPECT_TRUE(window->grab().save(SONVARD_BINARY_DIR "/test-output/app/system-restart.png"));
    window->EarlyClose();
}

// Every product of the window's table that the program drives, planned with its tile as the
// designer's Add menu does, with a value of the user's in every object its entry stores (the
// limiter thresholds apart from their levels), and one tile moved afterwards: the system saved,
// the program started anew and the file loaded, every device holds every value as saved, and
// saving again writes the same file to the byte.
TEST_F(SystemRestartTest, EveryStoredValueOfEveryPlannedProductComesBackAfterARestart)
{
    std::string text;
    std::vector<std::string> names;
    std::vector<std::vector<std::unique_ptr<model::ObjectO>>> saved;
    {
        auto window = open();
        // The file names each device by its key, which a program gives anew from the first on:
        // the products the program cannot drive are tried last, so that their refused adds take
        // no key before the planned devices'.
        std::vector<shell::PRODUCTNAME> products = window->Catalog().Products().products;
        std::stable_partition(products.begin(), products.end(),
                              [](const shell::PRODUCTNAME& product) { return models::HasModelHandler(product.Type); });
        for (const shell::PRODUCTNAME& product : products) {
            const int devid = PlanDevice(*window, product.Type, product.ProductName, product.ProductName + " planned");
            if (!models::HasModelHandler(product.Type)) {
                EXPECT_EQ(devid, -1) << product.ProductName << ": the program drives no such device";
                continue;
            }
            ASSERT_NE(devid, -1) << product.ProductName;
            uservalues::PublishUserValues(window->Hub(), devid);
            uservalues::SetLimitersApartFromLevels(window->Hub(), devid);
            names.push_back(product.ProductName);
        }
        ASSERT_FALSE(names.empty());
        window->Designer().Designer().Tiles().front()->SetPos(3.25f, 0.5f);
        text = window->SaveSystemFile();
        for (int devid : window->Devices().GetDeviceIds())
            saved.push_back(uservalues::StoredObjects(window->Hub(), devid));
        window->EarlyClose();
    }

    auto window = open();
    const sysfile::SystemLoadReport report = window->LoadSystemText(text);
    EXPECT_TRUE(report.IsComplete()) << report.Message();
    const std::vector<int> devids = window->Devices().GetDeviceIds();
    ASSERT_EQ(devids.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(uservalues::Differences(window->Hub(), devids[i], saved[i]), std::vector<std::string>()) << names[i];
    EXPECT_EQ(golden::FirstDifference(window->SaveSystemFile(), text), "");
    window->EarlyClose();
}

} // namespace
