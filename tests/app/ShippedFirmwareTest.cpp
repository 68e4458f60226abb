// The firmware releases the program folder ships and the simulated devices of the product line
// work together as a real product line's do: every product finds the release of its type's
// description (products that share a description share it) wherever the running
// program looks (the "Library Overview" grid, the updater's rows and its firmware run, the release
// the device list and a tile's "Update Firmware" load), a device delivered with the firmware its
// description was made for is rated "update available" and taken in every user mode, and User
// mode refuses to flash a device that already runs the release.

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
#include "platform/Ipv4Address.h"
#include "shell/UserModes.h"
#include "sim/ProbeIdentity.h"
#include "support/LogCapture.h"
#include "support/LoopbackBlock.h"
#include "widgets/CProgressCtrl.h"

#include <QTableWidget>

#include <algorithm>
#include <map>
#include <numeric>

namespace shipped_firmware {

namespace {

using app::UpdaterC;

constexpr int kOverviewFirmwareColumn = 7;

struct Product {
    std::string name; // product name
    int32_t type = 0;
    std::string firmware; // the name of its type's description, and of its release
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

    void LogIn(int level, bool debug = false)
    {
        mode_ = std::make_unique<ModeAnswers>(level, debug);
        login_.State().ModeDialog(*mode_, identity_);
        shell::SetLoginObject(&login_.State());
    }

    void StartSimulator()
    {
        std::string error;
        ASSERT_TRUE(description_.Load(SONVARD_SOURCE_DIR "/data/dspobj.xml", error)) << error;
        simulator_ = std::make_unique<sim::Simulator>(description_);
        simulator_->UseDeviceModels();
    }

    // A simulated device of the product on the update port, answering the scan's probe as devsim
    // does (the firmware its description was made for), and expecting the shipped binary.
    sim::ProbeIdentity AddProductDevice(const Product& product, const std::string& address, int serial)
    {
        std::string error;
        sim::SimDevice* device = simulator_->AddDevice(address, firmware::kUpdatePort, product.type, error);
        EXPECT_NE(device, nullptr) << error;
        if (!device)
            return {};
        sim::ProbeIdentity identity =
            sim::DefaultProbeIdentity(simulator_->DeviceCount() - 1, platform::ParseIpv4(address).value_or(0),
                                      product.name, identity_.ManufacturerId,
                                      {product.firmware, description_.ProfileOf(product.type).software});
        identity.serial = serial;
        sim::PutProbeIdentity(device->Store(), identity);
        device->Firmware().ExpectImage(product.binary);
        return identity;
    }

    // The simulator's description must be loaded.
    Product ShippedProduct(const std::string& name, int32_t type)
    {
        Product product{name, type, description_.ProfileOf(type).name, {}, 0};
        EXPECT_TRUE(model::ReadFileBytes(FirmwareFolder() + "/" + product.firmware + ".bin", product.binary)) << name;
        return product;
    }

    // Answers the updater's boxes: the firmware question with Ok, the exit question with No;
    // each summary keeps the rows' texts as they were then.
    void AnswerUpdaterBoxes()
    {
        app::UpdaterTools& updater = window_->Updater();
        updater.SetTimings(firmware::FirmwareTimings{}.Scaled(4));
        updater.SetPrompts({[this, &updater](const QString& title, const QString&) {
                                summaries_.push_back(title);
                                QTableWidget& grid = *updater.Window().Grid();
                                for (int r = 0; r < grid.rowCount(); ++r) {
                                    const int devid = grid.item(r, UpdaterC::ColDevId)->text().toInt();
                                    outcomes_[devid] = updater.Window().ProgressOf(devid)->ShownText().toStdString();
                                }
                            },
                            [](const QString& title, const QString&, const QString&, const QString&) {
                                return title == "Firmware Update";
                            }});
    }

    // "Mark" and "Firmware" in the updater, until the summary.
    void UpdateAllFromTheUpdater()
    {
        app::UpdaterTools& updater = window_->Updater();
        updater.Window().MarkAllCB(true);
        updater.UpdateFirmware();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !summaries_.empty(); }, 60000));
    }

    // The updater's grid cell of the device's row.
    std::string Cell(int devid, int column)
    {
        QTableWidget& grid = *window_->Updater().Window().Grid();
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.item(r, UpdaterC::ColDevId)->text().toInt() == devid)
                return grid.item(r, column)->text().toStdString();
        return "no row";
    }

    static std::string Padded(std::string bytes)
    {
        bytes.resize((bytes.size() + 255) / 256 * 256, '\0');
        return bytes;
    }

    std::unique_ptr<ModeAnswers> mode_;
    std::vector<QString> summaries_;
    std::map<int, std::string> outcomes_;
};

TEST_F(ShippedFirmwareTest, EveryShippedProductFindsItsReleaseWhereverTheProgramLooks)
{
    std::vector<Product> products;
    ASSERT_NO_FATAL_FAILURE(StartSimulator());
    for (const libraries::ProductEntry& entry : shippedlibraries::Products())
        products.push_back(ShippedProduct(entry.ProductName, entry.Type));
    ASSERT_GT(products.size(), 20u);
    for (size_t i = 0; i < products.size(); ++i)
        AddProductDevice(products[i], testsupport::LoopbackAddress(40, int(i) + 1), 7000 + int(i));
    simulator_->Start();
    // Manufacturer mode: the same version is asked for, the revision not.
    LogIn(shell::LevelManufacturer);
    window_ = open();
    std::vector<int> indexes(products.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    const std::vector<int> devids = AddScanned(indexes);
    for (size_t i = 0; i < products.size(); ++i)
        products[i].devid = devids[i];
    const auto index = window_->Libraries().Overview().Index();
    ASSERT_TRUE(index);

    app::LibraryInfoC overview(window_.get());
    overview.Fill(index.get());
    std::map<std::string, std::string> overviewFirmware;
    for (int r = 0; r < overview.Grid()->rowCount(); ++r)
        overviewFirmware[overview.Grid()->item(r, 1)->text().toStdString()] =
            overview.Grid()->item(r, kOverviewFirmwareColumn)->text().toStdString();

    AnswerUpdaterBoxes();
    window_->Updater().ShowUpdateDlg();
    testsupport::LogCapture log(base::LogWarning);
    ASSERT_EQ(window_->Updater().Window().Grid()->rowCount(), int(products.size()));
    for (size_t i = 0; i < products.size(); ++i) {
        const Product& product = products[i];
        SCOPED_TRACE(product.name);
        EXPECT_EQ(overviewFirmware[product.name], product.firmware + " V2.1");
        EXPECT_EQ(Cell(product.devid, UpdaterC::ColFirmware), product.firmware + " V2.0") << "as delivered";
        EXPECT_EQ(Cell(product.devid, UpdaterC::ColFirmwareState), "UPDATE");
    }
    ASSERT_NO_FATAL_FAILURE(UpdateAllFromTheUpdater());

    app::FirmwareFiles& chosen = window_->FirmwareDeviceList().Files();
    for (size_t i = 0; i < products.size(); ++i) {
        const Product& product = products[i];
        SCOPED_TRACE(product.name);
        EXPECT_EQ(outcomes_[product.devid], "OK");
        const sim::FirmwareReceiver& taken = simulator_->Device(int(i)).Firmware();
        EXPECT_EQ(taken.ImagesTaken(), 1);
        EXPECT_TRUE(taken.LastImage() == Padded(product.binary)) << "the release, byte for byte";
        EXPECT_EQ(taken.LastHeader().name, product.firmware);
        EXPECT_EQ(std::make_pair(taken.LastHeader().version, taken.LastHeader().revision), std::make_pair(2, 1));
        // The device list and the tile load the configuration the user picks.
        firmware::FirmwareImage image;
        ASSERT_EQ(chosen.LoadFirmwareConfig(image, FirmwareFolder() + "/" + product.firmware + ".cfg"), 0);
        EXPECT_EQ(image.name, product.firmware);
        EXPECT_EQ(std::make_pair(image.FwVersion, image.FwRevision), std::make_pair(2, 1));
        EXPECT_TRUE(image.binary == product.binary);
    }
    EXPECT_EQ(summaries_.front(), "successful Firmware Update");
    EXPECT_FALSE(log.Contains("GuiExecutor::CallAndWait")) << "no part of the run waited long for the GUI thread";
    EXPECT_FALSE(log.Contains("Error. IP=")) << "no device refused its release";

    // The product whose name holds a dot, flashed once more from its tile.
    const auto dotted = std::find_if(products.begin(), products.end(),
                                     [](const Product& p) { return p.name.find('.') != std::string::npos; });
    ASSERT_NE(dotted, products.end());
    const sim::FirmwareReceiver& taken = simulator_->Device(int(dotted - products.begin())).Firmware();
    chosen.SetChooser([&] { return FirmwareFolder() + "/" + dotted->firmware + ".cfg"; });
    const qsizetype shown = prompter_.Shown().size();
    window_->UpdateSingleFirmwareCB(dotted->devid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter_.Shown().size() > shown; }, 30000));
    EXPECT_EQ(prompter_.Shown().back(), "Update Done");
    EXPECT_EQ(taken.ImagesTaken(), 2);
    EXPECT_TRUE(taken.LastImage() == Padded(dotted->binary));
    EXPECT_EQ(taken.LastHeader().name, dotted->firmware);
}

// Two devices of a product: one as delivered, one that took the release already. User mode asks
// for the same version and a newer revision: the first is rated "update available" and flashed
// with the shipped release, the second is current and refused before anything is written to it.
TEST_F(ShippedFirmwareTest, UserModeUpdatesAnOlderRevisionAndRefusesTheCurrentOne)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulator());
    const Product product = ShippedProduct("NV-P44", 120);
    const std::string olderIp = testsupport::LoopbackAddress(42, 1);
    const std::string currentIp = testsupport::LoopbackAddress(42, 2);
    const sim::ProbeIdentity delivered = AddProductDevice(product, olderIp, 7100);
    sim::ProbeIdentity updated = AddProductDevice(product, currentIp, 7101);
    simulator_->Start();
    LogIn(shell::LevelUser);
    window_ = open();
    const auto index = window_->Libraries().Overview().Index();
    ASSERT_TRUE(index);
    const libraries::FirmwareInfo* release = index->FindFirmwareOfType(product.type);
    ASSERT_NE(release, nullptr);
    // The simulated product line: delivered with an older revision of the shipped version.
    EXPECT_EQ(delivered.hardwareVersion, release->FwVersion);
    EXPECT_LT(delivered.softwareVersion, release->FwRevision);
    updated.softwareVersion = static_cast<uint16_t>(release->FwRevision);
    sim::PutProbeIdentity(simulator_->Device(1).Store(), updated);

    const std::vector<int> devids = AddScanned({0, 1});
    const int older = devids[0];
    const int current = devids[1];
    AnswerUpdaterBoxes();
    window_->Updater().ShowUpdateDlg();
    EXPECT_EQ(Cell(older, UpdaterC::ColFirmwareState), "UPDATE");
    EXPECT_EQ(Cell(current, UpdaterC::ColFirmwareState), "ACTUAL");
    testsupport::LogCapture log(base::LogWarning);
    ASSERT_NO_FATAL_FAILURE(UpdateAllFromTheUpdater());

    EXPECT_EQ(summaries_.front(), "Error Firmware Update") << "one marked device was refused";
    EXPECT_EQ(outcomes_[older], "OK");
    const sim::FirmwareReceiver& flashed = simulator_->Device(0).Firmware();
    EXPECT_EQ(flashed.ImagesTaken(), 1);
    EXPECT_TRUE(flashed.LastImage() == Padded(product.binary)) << "the release, byte for byte";
    const uint32_t reported = uint32_t(release->FwVersion) << 16 | uint32_t(release->FwRevision);
    EXPECT_EQ(simulator_->Device(0).Store().Read(1, 12)->value,
              (std::vector<uint8_t>{uint8_t(reported), uint8_t(reported >> 8), uint8_t(reported >> 16),
                                    uint8_t(reported >> 24)}))
        << "the device reports the release";

    EXPECT_EQ(outcomes_[current], "ERROR");
    EXPECT_TRUE(log.Contains("FwUpdateBase::UpdateFirmware: Revision Error. IP=" + currentIp));
    EXPECT_FALSE(log.Contains("FwUpdateBase::UpdateFirmware: Version Error."));
    const sim::FirmwareReceiver& refused = simulator_->Device(1).Firmware();
    EXPECT_EQ(refused.ImagesTaken(), 0);
    EXPECT_EQ(refused.Erases(), 0) << "refused before anything was written";
}

} // namespace

} // namespace shipped_firmware
