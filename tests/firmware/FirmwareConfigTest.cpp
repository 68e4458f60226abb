// Firmware configuration files: the checksum examples, our shipped enciphered configurations,
// and damaged, foreign or wrongly keyed files refused.

#include "firmware/FirmwareConfigDecoder.h"
#include "model/CipherKeys.h"
#include "model/CRijndael.h"
#include "model/DescriptionFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace {

const std::string kAesKey = model::CipherKeys{}.AesKey();

TEST(FirmwareConfigTest, ChecksumShiftsEachSignedByteByItsRemainder)
{
    EXPECT_EQ(firmware::BinaryChecksum(std::string(1, '\x05')), 160);
    EXPECT_EQ(firmware::BinaryChecksum(std::string(1, '\xFF')), INT_MIN);
    EXPECT_EQ(firmware::BinaryChecksum(std::string(1, '\xF9')), int32_t(uint32_t(-7) << 25)) << "v = -7 shifts by 25";
    EXPECT_EQ(firmware::BinaryChecksum(std::string(2, '\xFF')), 0) << "the sum wraps";
    EXPECT_EQ(firmware::BinaryChecksum(""), 0);
}

TEST(FirmwareConfigTest, ShippedConfigurationsDecodeAndNameTheirBinary)
{
    const std::string folder = SONVARD_BINARY_DIR "/data/Firmware";
    firmware::FirmwareConfigDecoder decoder(kAesKey);
    ASSERT_EQ(decoder.Load(folder + "/NV-P44.cfg"), 0);
    EXPECT_EQ(decoder.Filename, "NV-P44.bin");
    EXPECT_EQ(decoder.DSPVersion, 3);
    EXPECT_EQ(decoder.FwVersion, 2);
    std::string binary;
    ASSERT_TRUE(model::ReadFileBytes(folder + "/" + decoder.Filename, binary));
    EXPECT_EQ(firmware::BinaryChecksum(binary), decoder.Checksum);
}

TEST(FirmwareConfigTest, DamagedForeignOrWronglyKeyedFilesAreRefused)
{
    const std::string temp = (std::filesystem::temp_directory_path() / "sv_firmware_config_test").string();
    std::filesystem::create_directories(temp);
    const auto write = [&](const std::string& plain, const std::string& key) {
        std::string sealed;
        model::EncryptAesWithKey(sealed, plain, key);
        std::ofstream(temp + "/x.cfg", std::ios::binary | std::ios::trunc) << sealed;
        return temp + "/x.cfg";
    };
    const std::string good = "<Configuration><DSPVersion value=\"4\"/><Filename>a.bin</Filename>"
                             "<Checksum value=\"12x\"/><FwVersion value=\"abc\"/></Configuration>";
    firmware::FirmwareConfigDecoder decoder(kAesKey);
    ASSERT_EQ(decoder.Load(write(good, kAesKey)), 0);
    EXPECT_EQ(decoder.Checksum, 12);
    EXPECT_EQ(decoder.FwVersion, INT_MIN) << "a value that is no number";
    EXPECT_EQ(decoder.FwRevision, 0) << "a missing element";
    struct Row {
        const char* what;
        std::string plain;
        std::string key;
    };
    const Row rows[] = {
        {"other key", good, "ANOTHER-KEY-0123"},
        {"no DSPVersion", "<Configuration><Filename>a.bin</Filename></Configuration>", kAesKey},
        {"other root", "<Config><DSPVersion value=\"1\"/></Config>", kAesKey},
        {"truncated", good.substr(0, 30), kAesKey},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(decoder.Load(write(row.plain, row.key)), -1) << row.what;
        EXPECT_FALSE(decoder.IsLoaded()) << row.what;
    }
    EXPECT_EQ(decoder.Load(temp + "/missing.cfg"), -1);
    std::filesystem::remove_all(temp);
}

} // namespace
