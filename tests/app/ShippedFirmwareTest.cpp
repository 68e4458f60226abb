// Every product the program folder ships a firmware release for finds it wherever the running
// program looks: the "Library Overview" grid, the updater's rows and its firmware run into a
// simulated device of each product, and the release that the device list and a tile's "Update
// Firmware" load from the configuration file the user picks.

#include "ModeAnswers.h"
#include "ShippedLibraryData.h"
#include "SimWindowFixture.h"

#include "app/DeviceListTools.h"
#include "app/FirmwareFiles.h"
#include "app/LibraryInfoC.h"
#include "app/LibraryTools.h"
#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "firmware/FirmwareConstants.h"
#include "libraries/LibraryIndex.h"
#include "model/DescriptionFiles.h"
#include "shell/UserModes.h"
#include "sim/ProbeIdentity.h"
#include "support/LoopbackBlock.h"
#include "widgets/CProgressCtrl.h"

#include <QTableWidget>

#include <algorithm>
#include <map>

namespace {

using app::UpdaterC;

constexpr int kNoReleaseType = 99; // the product without default libraries ships no firmware either
constexpr int kOverviewFirmwareColumn = 7;

struct Product {
    std::string name; // product and description name
    int32_t type = 0;
    std::string binary;
    int devid = 0;
};

class ShippedFirmwareTest : public SimWindowTest {
protected:
    void TearDown() override
    {
        SimWindowTest::TearDown();
        shell::SetLoginObject(nullptr);
    }

    std::string FirmwareFolder() const { return programDir_.path().toStdString() + "/data/Firmware"; }

    // The products with a release, each with a simulated device that reports the release's version
    // and the program's manufacturer; then the window in Manufacturer mode, whose target check
    // asks for exactly these.
    void OpenWithAProductDeviceEach()
    {
        for (const libraries::ProductEntry& entry : shippedlibraries::Products())
            if (entry.Type != kNoReleaseType)
                products_.push_back({entry.ProductName, entry.Type, {}, 0});
        std::string error;
        ASSERT_TRUE(description_.Load(SONVARD_SOURCE_DIR "/data/dspobj.xml", error)) << error;
        simulator_ = std::make_unique<sim::Simulator>(description_);
        simulator_->UseDeviceModels();
        for (size_t i = 0; i < products_.size(); ++i) {
            Product& product = products_[i];
            ASSERT_TRUE(model::ReadFileBytes(FirmwareFolder() + "/" + product.name + ".bin", product.binary))
                << product.name;
            sim::SimDevice* device = simulator_->AddDevice(testsupport::LoopbackAddress(40, int(i) + 1),
                                                           firmware::kUpdatePort, product.type, error);
            ASSERT_NE(device, nullptr) << error;
            sim::ProbeIdentity identity;
            identity.serial = 7000 + int(i);
            identity.manufacturerId = identity_.ManufacturerId;
            identity.hardwareVersion = 2;
            identity.softwareVersion = 3;
            sim::PutProbeIdentity(device->Store(), identity);
            device->Firmware().ExpectImage(product.binary);
        }
        simulator_->Start();
        ModeAnswers manufacturer(shell::LevelManufacturer);
        login_.State().ModeDialog(manufacturer, identity_);
        shell::SetLoginObject(&login_.State());
        window_ = open();
        for (size_t i = 0; i < products_.size(); ++i)
            products_[i].devid = AddFound(int(i), products_[i].name, 7000 + int(i));
    }

    static std::string Padded(std::string bytes)
    {
        bytes.resize((bytes.size() + 255) / 256 * 256, '\0');
        return bytes;
    }

    std::vector<Product> products_;
};

TEST_F(ShippedFirmwareTest, EveryShippedProductFindsItsReleaseWhereverTheProgramLooks)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithAProductDeviceEach());
    ASSERT_GT(products_.size(), 20u);
    const auto index = window_->Libraries().Overview().Index();
    ASSERT_TRUE(index);

    app::LibraryInfoC overview(window_.get());
    overview.Fill(index.get());
    std::map<std::string, std::string> overviewFirmware;
    for (int r = 0; r < overview.Grid()->rowCount(); ++r)
        overviewFirmware[overview.Grid()->item(r, 1)->text().toStdString()] =
            overview.Grid()->item(r, kOverviewFirmwareColumn)->text().toStdString();

    app::UpdaterTools& updater = window_->Updater();
    updater.SetTimings(firmware::FirmwareTimings{}.Scaled(4));
    std::vector<QString> summaries;
    std::map<int, std::string> outcomes;
    updater.SetPrompts({[&](const QString& title, const QString&) {
                            summaries.push_back(title);
                            for (const Product& product : products_)
                                outcomes[product.devid] = updater.Window().ProgressOf(product.devid)->ShownText().toStdString();
                        },
                        [](const QString& title, const QString&, const QString&, const QString&) {
                            return title == "Firmware Update";
                        }});
    updater.ShowUpdateDlg();
    QTableWidget& rows = *updater.Window().Grid();
    ASSERT_EQ(rows.rowCount(), int(products_.size()));
    updater.Window().MarkAllCB(true);
    updater.UpdateFirmware();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !summaries.empty(); }, 60000));

    app::FirmwareFiles& chosen = window_->FirmwareDeviceList().Files();
    for (size_t i = 0; i < products_.size(); ++i) {
        const Product& product = products_[i];
        SCOPED_TRACE(product.name);
        EXPECT_EQ(overviewFirmware[product.name], product.name + " V2.0");
        EXPECT_NE(rows.item(int(i), UpdaterC::ColFirmwareState)->text(), "") << "the updater rates the firmware";
        EXPECT_EQ(outcomes[product.devid], "OK");
        const sim::FirmwareReceiver& taken = simulator_->Device(int(i)).Firmware();
        EXPECT_EQ(taken.ImagesTaken(), 1);
        EXPECT_TRUE(taken.LastImage() == Padded(product.binary)) << "the release, byte for byte";
        EXPECT_EQ(taken.LastHeader().name, product.name);
        // The device list and the tile load the configuration the user picks.
        firmware::FirmwareImage image;
        ASSERT_EQ(chosen.LoadFirmwareConfig(image, FirmwareFolder() + "/" + product.name + ".cfg"), 0);
        EXPECT_EQ(image.name, product.name);
        EXPECT_EQ(image.FwVersion, 2);
        EXPECT_TRUE(image.binary == product.binary);
    }
    EXPECT_EQ(summaries.front(), "successful Firmware Update");

    // The product whose name holds a dot, flashed once more from its tile.
    const auto dotted = std::find_if(products_.begin(), products_.end(),
                                     [](const Product& p) { return p.name.find('.') != std::string::npos; });
    ASSERT_NE(dotted, products_.end());
    const sim::FirmwareReceiver& taken = simulator_->Device(int(dotted - products_.begin())).Firmware();
    chosen.SetChooser([&] { return FirmwareFolder() + "/" + dotted->name + ".cfg"; });
    const qsizetype shown = prompter_.Shown().size();
    window_->UpdateSingleFirmwareCB(dotted->devid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter_.Shown().size() > shown; }, 30000));
    EXPECT_EQ(prompter_.Shown().back(), "Update Done");
    EXPECT_EQ(taken.ImagesTaken(), 2);
    EXPECT_TRUE(taken.LastImage() == Padded(dotted->binary));
    EXPECT_EQ(taken.LastHeader().name, dotted->name);
}

} // namespace
