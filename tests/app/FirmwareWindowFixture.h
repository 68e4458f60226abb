#pragma once

// A main window with simulated devices that take firmware updates on the update port of their
// own loopback addresses, and a firmware release of the tests' own in its program folder
// (NV-P44, version 2, revision 5) that the devices (reporting 2.3) may take in any user mode.

#include "SimWindowFixture.h"

#include "LibraryData.h"
#include "firmware/FirmwareConstants.h"
#include "model/CipherKeys.h"
#include "model/DescriptionFiles.h"
#include "sim/ProbeIdentity.h"
#include "support/LoopbackBlock.h"

#include <string>
#include <vector>

class FirmwareWindowTest : public SimWindowTest {
protected:
    static constexpr int kType = 120;
    static constexpr const char* kProduct = "NV-P44";
    static constexpr size_t kImageBytes = 3000;

    void SetUp() override
    {
        SimWindowTest::SetUp();
        const datatool::ShippedFiles files{programDir_.path().toStdString() + "/data", identity_.FileKey,
                                           model::CipherKeys{}.AesKey()};
        std::string error;
        ASSERT_TRUE(datatool::WriteFirmwareRelease(files, "NV-P44.cfg", kProduct, 2, 5, kImageBytes, error)) << error;
        ASSERT_TRUE(model::ReadFileBytes(ConfigPath().substr(0, ConfigPath().size() - 4) + ".bin", binary_));
    }

    std::string ConfigPath() const { return programDir_.path().toStdString() + "/data/Firmware/NV-P44.cfg"; }

    // count devices of the product (or of types, one per device) on the subnet of this process's
    // loopback block, on the update port, then the window.
    void OpenWithUpdatableDevices(int count, int subnet, const std::vector<int>& types = {})
    {
        std::string error;
        ASSERT_TRUE(description_.Load(SONVARD_SOURCE_DIR "/data/dspobj.xml", error)) << error;
        simulator_ = std::make_unique<sim::Simulator>(description_);
        simulator_->UseDeviceModels();
        for (int i = 0; i < count; ++i) {
            const std::string address = testsupport::LoopbackAddress(subnet, i + 1);
            const int type = i < int(types.size()) ? types[size_t(i)] : kType;
            sim::SimDevice* device = simulator_->AddDevice(address, firmware::kUpdatePort, type, error);
            ASSERT_NE(device, nullptr) << error;
            sim::ProbeIdentity identity;
            identity.serial = 5000 + i;
            identity.manufacturerId = identity_.ManufacturerId;
            identity.hardwareVersion = 2;
            identity.softwareVersion = 3;
            sim::PutProbeIdentity(device->Store(), identity);
            device->Firmware().ExpectImage(binary_);
        }
        simulator_->Start();
        window_ = open();
    }

    // The image a device took, as whole pages.
    std::string Padded() const
    {
        std::string bytes = binary_;
        bytes.resize((bytes.size() + 255) / 256 * 256, '\0');
        return bytes;
    }

    std::string binary_;
};
