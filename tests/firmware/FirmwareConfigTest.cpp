// Firmware configuration files: the checksum examples, our shipped enciphered configurations,
// and damaged, foreign or wrongly keyed files refused.

#include "firmware/FirmwareConfigDecoder.h"
#include "firmware/FirmwareConstants.h"
#include "firmware/FirmwareRelease.h"
#include "model/CipherKeys.h"
#include "model/CRijndael.h"
#include "model/DescriptionFiles.h"
#include "support/PipeWatch.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// Shared by both groups of tests: it opens the shipped configurations and seals those written
// here.
const std::string kAesKey = model::CipherKeys{}.AesKey();

TEST(FirmwareConfigTest, ChecksumShiftsEachSignedByteByItsRemainder)
{
    // The byte 5 is shifted left by 5, its remainder modulo 32: 5 * 32 = 160.
    EXPECT_EQ(firmware::BinaryChecksum(std::string(1, '\x05')), 160);
    // 0xFF counts as -1, whose low five bits are 31; -1 shifted by 31 leaves only the top bit,
    // which is INT_MIN.
    EXPECT_EQ(firmware::BinaryChecksum(std::string(1, '\xFF')), INT_MIN);
    EXPECT_EQ(firmware::BinaryChecksum(std::string(1, '\xF9')), int32_t(uint32_t(-7) << 25)) << "v = -7 shifts by 25";
    // Each byte adds 0x80000000, and twice that is 2^32, which is 0 in 32 bits.
    EXPECT_EQ(firmware::BinaryChecksum(std::string(2, '\xFF')), 0) << "the sum wraps";
    EXPECT_EQ(firmware::BinaryChecksum(""), 0);
}

TEST(FirmwareConfigTest, ShippedConfigurationsDecodeAndNameTheirBinary)
{
    const std::string folder = SONVARD_BINARY_DIR "/data/Firmware";
    firmware::FirmwareConfigDecoder decoder(kAesKey);
    // Asserted, not just expected, because the file name decoded here is used below to find the
    // binary.
    ASSERT_EQ(decoder.Load(folder + "/NV-P44.cfg"), 0);
    EXPECT_EQ(decoder.Filename, "NV-P44.bin");
    EXPECT_EQ(decoder.DSPVersion, 3);
    EXPECT_EQ(decoder.FwVersion, 2);
    std::string binary;
    ASSERT_TRUE(model::ReadFileBytes(folder + "/" + decoder.Filename, binary));
    // Ties each shipped pair together: a new binary needs a configuration with its new checksum.
    EXPECT_EQ(firmware::BinaryChecksum(binary), decoder.Checksum);
}

TEST(FirmwareConfigTest, DamagedForeignOrWronglyKeyedFilesAreRefused)
{
    const std::string temp = (std::filesystem::temp_directory_path() / "sv_firmware_config_test").string();
    std::filesystem::create_directories(temp);
    // Seals the text into the same x.cfg each time and returns the path, so a call can stand
    // inside Load. The unnamed stream closes at the end of its statement, so the file is complete
    // before it is read.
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
    // The value is "12x": the leading digits are taken and the rest is ignored.
    EXPECT_EQ(decoder.Checksum, 12);
    EXPECT_EQ(decoder.FwVersion, INT_MIN) << "a value that is no number";
    EXPECT_EQ(decoder.FwRevision, 0) << "a missing element";
    struct Row {
        const char* what;
        std::string plain;
        std::string key;
    };
    // The truncated row keeps 30 characters and so ends inside the DSPVersion tag.
    const Row rows[] = {
        {"other key", good, "ANOTHER-KEY-0123"},
        {"no DSPVersion", "<Configuration><Filename>a.bin</Filename></Configuration>", kAesKey},
        {"other root", "<Config><DSPVersion value=\"1\"/></Config>", kAesKey},
        {"truncated", good.substr(0, 30), kAesKey},
    };
    // The decoder starts out loaded with the good file, so the first row also shows that a failed
    // load clears the loaded state.
    for (const Row& row : rows) {
        EXPECT_EQ(decoder.Load(write(row.plain, row.key)), -1) << row.what;
        EXPECT_FALSE(decoder.IsLoaded()) << row.what;
    }
    EXPECT_EQ(decoder.Load(temp + "/missing.cfg"), -1);
    std::filesystem::remove_all(temp);
}

} // namespace

namespace {

// A folder of releases: enciphered configurations naming binaries beside them.
class FirmwareReleaseTest : public ::testing::Test {
protected:
    // Creating the sub-folder creates folder_ itself as well.
    void SetUp() override { std::filesystem::create_directories(folder_ + "/sub"); }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The checksum argument is the whole element, not just its number, so an empty string leaves
    // the element out. The returned path can be passed directly to the loader.
    std::string Config(const std::string& name, const std::string& filename, const std::string& checksum)
    {
        std::string plain = "<?xml version=\"1.0\" ?>\r\n<Configuration><DSPVersion value=\"3\"/><Filename>" +
                            filename + "</Filename>" + checksum +
                            "<FwVersion value=\"2\"/><FwRevision value=\"7\"/></Configuration>";
        std::string sealed;
        model::EncryptAesWithKey(sealed, plain, kAesKey);
        Write(name, sealed);
        return folder_ + "/" + name;
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder_ + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Checksum(const std::string& binary)
    {
        return "<Checksum value=\"" + std::to_string(firmware::BinaryChecksum(binary)) + "\"/>";
    }

    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes.
    const std::string folder_ =
        (std::filesystem::temp_directory_path() / ("sv_firmware_release_" + std::to_string(::getpid()))).string();
};

TEST_F(FirmwareReleaseTest, AReleaseLoadsItsBinaryFromTheConfigurationsFolderOnly)
{
    // The space after \x80 ends the escape; without it the f of "firmware" would be read as
    // another hex digit.
    const std::string binary = "\x05\xFF\x10\x80 firmware";
    Write("NV-P12.bin", binary);
    // Holds the same bytes as the binary above, so when it is not found the reason is its folder
    // and not its content.
    Write("sub/deep.bin", binary);
    // Opening a pipe for reading normally blocks until a writer comes, so a loader that did not
    // check the file type could hang here.
    testsupport::PipeWatch pipe(folder_ + "/pipe.bin");
    ASSERT_TRUE(pipe.IsMade());
    firmware::FirmwareConfigDecoder decoder(kAesKey);
    struct Row {
        const char* what;
        std::string filename;
        std::string checksum;
        int result;
    };
    // Only the part after the last slash or backslash counts: "sub/../NV-P12.bin" gives
    // NV-P12.bin, "sub\deep.bin" gives deep.bin, which is not in the main folder, and "sub\" gives
    // nothing.
    const Row rows[] = {
        {"plain name", "NV-P12.bin", Checksum(binary), firmware::ReleaseLoaded},
        {"folder part cut off", "C:\\Releases\\NV-P12.bin", Checksum(binary), firmware::ReleaseLoaded},
        {"forward slashes too", "sub/../NV-P12.bin", Checksum(binary), firmware::ReleaseLoaded},
        {"a sub-folder is not searched", "sub\\deep.bin", Checksum(binary), firmware::ReleaseNoBinary},
        {"parent folder", "..", Checksum(binary), firmware::ReleaseNoBinary},
        {"ends in a separator", "sub\\", Checksum(binary), firmware::ReleaseNoBinary},
        {"missing binary", "other.bin", Checksum(binary), firmware::ReleaseNoBinary},
        {"the binary's name is a folder", "sub", Checksum(binary), firmware::ReleaseNoBinary},
        {"the binary is a pipe", "pipe.bin", Checksum(binary), firmware::ReleaseNoBinary},
        {"wrong checksum", "NV-P12.bin", "<Checksum value=\"12\"/>", firmware::ReleaseBadChecksum},
        {"no checksum: only a binary summing to 0 passes", "NV-P12.bin", "", firmware::ReleaseBadChecksum},
    };
    for (const Row& row : rows) {
        firmware::FirmwareImage image;
        // Both fields are given known values beforehand, so that the checks below can tell whether
        // the loader touched them.
        image.Kennung = 2;
        image.name = "before";
        const int result =
            firmware::LoadFirmwareConfig(decoder, Config("r.cfg", row.filename, row.checksum), 0x0105'07E8, image);
        EXPECT_EQ(result, row.result) << row.what;
        EXPECT_EQ(image.Kennung, 2) << "the caller's";
        if (result != firmware::ReleaseLoaded) {
            EXPECT_EQ(image.name, "before") << row.what << ": the image stays as it was";
            continue;
        }
        EXPECT_EQ(image.name, "NV-P12") << row.what;
        EXPECT_EQ(image.binary, binary);
        EXPECT_EQ(image.FwVersion, 2);
        EXPECT_EQ(image.FwRevision, 7);
        EXPECT_EQ(image.date, 0x0105'07E8);
        EXPECT_EQ(image.serial, -1);
    }
    // Zero bytes add nothing to the sum, so the checksum is 0, the same as the value read for a
    // missing element.
    Write("zero.bin", std::string(3, '\0'));
    firmware::FirmwareImage image;
    EXPECT_EQ(firmware::LoadFirmwareConfig(decoder, Config("z.cfg", "zero.bin", ""), 0, image), firmware::ReleaseLoaded)
        << "a configuration without a checksum takes a binary whose checksum is 0";
    // The largest binary the device's pages take loads; a byte more is refused before it is read,
    // and the message names the file, its size and the bound (sparse files of zeros, whose checksum
    // is 0).
    for (const auto& [bytes, result] : {std::pair{firmware::kMaxImageBytes, firmware::ReleaseLoaded},
                                        std::pair{firmware::kMaxImageBytes + 1, firmware::ReleaseTooLarge}}) {
        // Creates the file or cuts it back to nothing, since resize_file needs an existing file;
        // growing it then fills it with zeros.
        Write("large.bin", "");
        std::filesystem::resize_file(folder_ + "/large.bin", bytes);
        firmware::FirmwareImage large;
        base::UserText message;
        EXPECT_EQ(firmware::LoadFirmwareConfig(decoder, Config("l.cfg", "large.bin", ""), 0, large, &message), result)
            << bytes;
        // A refused binary leaves the image's bytes empty, so nothing is kept of a file that is
        // one byte too long.
        EXPECT_EQ(large.binary.size(), result == firmware::ReleaseLoaded ? bytes : 0u);
        const std::vector<std::string> told = result == firmware::ReleaseLoaded
            ? std::vector<std::string>{}
            : std::vector<std::string>{folder_ + "/large.bin", std::to_string(bytes), std::to_string(firmware::kMaxImageBytes)};
        EXPECT_EQ(message.args, told) << bytes;
    }
    // The stated checksum of 0 is correct for no bytes, so it is the emptiness that is refused and
    // not a mismatch.
    Write("empty.bin", "");
    EXPECT_EQ(firmware::LoadFirmwareConfig(decoder, Config("e.cfg", "empty.bin", Checksum("")), 0, image),
              firmware::ReleaseNoBinary)
        << "an empty binary";
    EXPECT_EQ(firmware::LoadFirmwareConfig(decoder, folder_ + "/none.cfg", 0, image), firmware::ReleaseNoConfig);
    EXPECT_EQ(firmware::LoadFirmwareConfig(decoder, "", 0, image), firmware::ReleaseNoConfig) << "nothing chosen";
    EXPECT_EQ(firmware::LoadFirmwareConfig(decoder, folder_ + "/sub", 0, image), firmware::ReleaseNoConfig)
        << "a folder chosen as configuration";
    EXPECT_EQ(firmware::LoadFirmwareConfig(decoder, folder_ + "/pipe.bin", 0, image), firmware::ReleaseNoConfig)
        << "a pipe chosen as configuration";
    // Asked only after the pipe has been tried both as a binary and as a configuration, so it
    // covers both.
    EXPECT_FALSE(pipe.ReaderWaited()) << "a pipe is refused, not waited on";
    // The boxes a failure asks for: none for a configuration that cannot be read.
    const std::pair<std::string, const char*> told[] = {
        {Config("m.cfg", "other.bin", Checksum(binary)), "binary - File not found"},
        {Config("c.cfg", "NV-P12.bin", "<Checksum value=\"12\"/>"), "invalid binary"},
        {folder_ + "/none.cfg", ""},
    };
    // The configurations were written while the array was being built, before the first load, so
    // each needs its own file name; a shared one would hold only the last text.
    for (const auto& [config, text] : told) {
        // Starts with a text, so the row that expects an empty key shows that the loader clears an
        // old message.
        base::UserText message(std::string("before"));
        firmware::LoadFirmwareConfig(decoder, config, 0, image, &message);
        EXPECT_EQ(message.key, text) << config;
    }
}

TEST(FirmwareImageTest, WordsReverseEachBytesBitsFirstByteOnTop)
{
    std::vector<int32_t> words;
    // Reversed bit by bit, 01 becomes 80, 02 becomes 40, 03 becomes C0 and 04 becomes 20; the
    // first byte goes on top, giving 0x8040C020.
    firmware::BinaryToWords(std::string("\x01\x02\x03\x04", 4), words);
    EXPECT_EQ(words, std::vector<int32_t>{int32_t(0x8040C020)});
    firmware::BinaryToWords(std::string("\x01\x02\x03\x04\x81", 5), words);
    // 0x81 reads the same in both directions, and the three bytes missing from the second word are
    // zero.
    EXPECT_EQ(words, (std::vector<int32_t>{int32_t(0x8040C020), int32_t(0x81000000)}))
        << "5 bytes: the fifth reversed on top of a second word";
    // The vector still holds two words from the call before, so this also checks that old content
    // is removed.
    firmware::BinaryToWords("", words);
    EXPECT_TRUE(words.empty());
    // The day is in the top byte, the month in the next and the year in the low 16 bits: 31 is 1F,
    // 12 is 0C and 2024 is 07E8.
    EXPECT_EQ(firmware::PackFirmwareDate(2024, 12, 31), int32_t(0x1F0C07E8));
}

} // namespace
