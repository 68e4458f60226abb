// The binary and XML codecs of the shell's files as tables: each file is written, read back,
// and truncated or wrongly keyed forms are refused with the target left as it was.

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "shell/LoginState.h"
#include "shell/MainSettings.h"
#include "shell/SuperUserPassword.h"
#include "shell/ManufacturerIdentity.h"
#include "shell/ProductTable.h"
#include "shell/ToolbarDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Walks the bytes as unsigned char: with a signed char a byte from 0x80 up would give a negative
// index into digits.
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(BinarySerialTest, EncodingsAreByteExact)
{
    struct Row {
        const char* name;
        std::function<void(base::BinaryWriter&)> write;
        const char* hex;
    };
    // A count is stored plus one, so 0 is 01 and 253 is fe. From 254 on, ff is followed by four
    // bytes, low byte first: 255 is ff000000. The envelope ends with the number of bytes before
    // that number: 4 for "data", 4 for the value and 4 for "end\0" make 12, or 0c.
    const Row rows[] = {
        {"count 0", [](auto& w) { w.PackedCount(0); }, "01"},
        {"count 253", [](auto& w) { w.PackedCount(253); }, "fe"},
        {"count 254", [](auto& w) { w.PackedCount(254); }, "ffff000000"},
        {"short string", [](auto& w) { w.String("ab"); }, "026162"},
        {"int value", [](auto& w) { w.IntValue(7); }, "0207000000"},
        {"envelope", [](auto& w) { w.BeginEnvelope(); w.Int32(1); w.EndEnvelope(); },
         "64617461" "01000000" "656e6400" "0c000000"},
    };
    for (const auto& row : rows) {
        base::BinaryWriter writer;
        row.write(writer);
        EXPECT_EQ(Hex(writer.Bytes()), row.hex) << row.name;
    }
    base::BinaryWriter writer;
    // At 127 characters the length already takes its long form: ff, then 127 as four bytes, low
    // byte first.
    writer.String(std::string(127, 'x'));
    EXPECT_EQ(Hex(writer.Bytes().substr(0, 5)), "ff7f000000");
}

TEST(BinarySerialTest, ReaderRefusesLengthsBeyondTheInput)
{
    std::string text;
    // The length reads as 0x7fffffff with two bytes behind it. The literal is split before "ab"
    // because those letters are hexadecimal digits and would otherwise be taken into the \x7f
    // escape.
    EXPECT_FALSE(base::BinaryReader(std::string("\xff\xff\xff\xff\x7f" "ab", 7)).String(text));
    std::size_t count = 0;
    // 05 stands for a count of 4.
    EXPECT_FALSE(base::BinaryReader(std::string("\x05", 1)).PackedCount(count, 3));
    EXPECT_FALSE(base::BinaryReader(std::string("\x00", 1)).PackedCount(count, 3)); // 0 is no count
    base::BinaryReader reader(std::string("\x01", 1));
    std::int32_t value = 0;
    // One byte is too short for an Int32. The failure also stays in the reader, so a caller may
    // check Ok() once after several reads.
    EXPECT_FALSE(reader.Int32(value));
    EXPECT_FALSE(reader.Ok());
}

// One file kind: how to write a sample, and how to read into a target that starts as `before`.
struct FileCodec {
    const char* name;
    std::function<std::string()> write;
    // Must set readBack on failure too, from a target filled beforehand; the damage test compares
    // that text to see that nothing changed.
    std::function<bool(const std::string& bytes, std::string& readBack)> read;
    std::string expected; // what a good read gives (compared as text)
};

// The system key is a parameter so that a test can try a file with a key it was not written with.
model::CipherKeys TestKeys(const char* systemKey = "TEST-KEY-0123456789")
{
    model::CipherKeys keys;
    keys.systemKey = systemKey;
    keys.guiFilesSalt = "salt123";
    return keys;
}

shell::ManufacturerTable SampleTable()
{
    return {{"ACME-KEY", {7, "Acme Audio", "acme-pw"}}, {"", {2, "Other", "x"}}};
}

// Turns the whole table into one line of text, so one comparison covers every entry and a failure
// prints what differs.
std::string Describe(const shell::ManufacturerTable& table)
{
    std::string text;
    for (const auto& entry : table)
        text += entry.key + "=" + std::to_string(entry.record.Id) + "/" + entry.record.Name + "/" + entry.record.Password + ";";
    return text;
}

// Only fields listed here are compared by the tests, so a new setting has to be added here as well
// or its loss in the file goes unseen.
std::string Describe(const shell::MainSettings& s)
{
    std::string text = s.systemFileSelector.folder + "|" + std::to_string(s.autoUpdate) + std::to_string(s.systemEditable) + "|";
    for (const auto& name : s.SystemSlotNames)
        text += name + ",";
    return text + "|" + s.DefaultDeviceName + "|" + std::to_string(s.hideToolbar) + "|" + s.scanFrom + "-" + s.scanTo + "|"
        + std::to_string(s.ThreadedLoad) + s.IpChangeAddress + "|" + std::to_string(s.UserCanEditSpeakerLibrary)
        + std::to_string(s.UserCanEditPresetLibrary) + std::to_string(s.MergeSpecialParameters)
        + std::to_string(s.InformUpdateRequired) + std::to_string(s.InformDevicesSameName) + "|"
        + std::to_string(s.DebugLevel) + std::to_string(s.LiteVersion);
}

shell::MainSettings SampleSettings()
{
    shell::MainSettings s;
    s.systemFileSelector.folder = "/home/u/systems";
    s.autoUpdate = 1;
    // A full, an empty and a 200-character name; the last is past the 127 characters at which the
    // string writer changes to the long length.
    s.SystemSlotNames = {"a.dsy", "", std::string(200, 'n')};
    s.DefaultDeviceName = "AMP";
    s.hideToolbar = 1;
    s.scanFrom = "10.0.0.1";
    s.scanTo = "10.0.0.9";
    s.ThreadedLoad = true;
    s.UserCanEditSpeakerLibrary = true;
    s.UserCanEditPresetLibrary = false;
    s.DebugLevel = 7;
    s.LiteVersion = true;
    return s;
}

// One row for each file kind. Every reader starts from a target of its own, so rows do not depend
// on each other or on their order.
std::vector<FileCodec> Codecs()
{
    return {
        {"ident.dat", [] { return shell::EncodeIdentFile("ACME-KEY"); },
         [](const std::string& bytes, std::string& out) {
             std::string key = "before";
             const bool ok = shell::DecodeIdentFile(bytes, key);
             out = key;
             return ok;
         },
         "ACME-KEY"},
        {"idents.dat$",
         [] { return shell::EncipherManufacturerTable(SampleTable(), TestKeys()); },
         [](const std::string& bytes, std::string& out) {
             // The entry "old" must survive a refused file and be gone after a good one, which
             // replaces the table and does not add to it.
             shell::ManufacturerTable table{{"old", {1, "kept", ""}}};
             const bool ok = shell::DecipherManufacturerTable(bytes, TestKeys(), table);
             out = Describe(table);
             return ok;
         },
         Describe(SampleTable())},
        {"config.bin",
         [] {
             // A named copy, because EncodeMainSettings may change the settings it is given.
             auto s = SampleSettings();
             return shell::EncodeMainSettings(s);
         },
         [](const std::string& bytes, std::string& out) {
             shell::MainSettings s;
             s.DefaultDeviceName = "BEFORE";
             const bool ok = shell::DecodeMainSettings(bytes, s);
             out = Describe(s);
             return ok;
         },
         [] {
             auto s = SampleSettings();
             s.ThreadedLoad = false; // never kept
             return Describe(s);
         }()},
        {"login.bin",
         [] {
             shell::LoginState login;
             login.SetSuperUserPassword("secret");
             return login.Encode();
         },
         [](const std::string& bytes, std::string& out) {
             shell::LoginState login;
             const bool ok = login.Decode(bytes);
             out = std::to_string(login.Flags()) + "/" + std::to_string(login.HasSuperUserPassword());
             return ok;
         },
         "0/1"},
    };
}

// Gets the text of the untouched target by reading an empty input, which every codec must refuse.
// The result is not checked here; the cut at 0 in the test below does that.
std::string BeforeRead(const FileCodec& codec)
{
    std::string out;
    codec.read(std::string(), out);
    return out;
}

TEST(ShellCodecTest, FilesReadBackAndDamagedFilesChangeNothing)
{
    for (const auto& codec : Codecs()) {
        SCOPED_TRACE(codec.name);
        const std::string bytes = codec.write();
        std::string out;
        ASSERT_TRUE(codec.read(bytes, out));
        EXPECT_EQ(out, codec.expected);

        const std::string before = BeforeRead(codec);
        // Cuts at nothing, just past the first four bytes, in the middle and one byte short. For
        // config.bin a cut of exactly eight bytes would not belong here: what remains is the older
        // form, which still reads.
        for (std::size_t cut : {std::size_t{0}, std::size_t{5}, bytes.size() / 2, bytes.size() - 1}) {
            EXPECT_FALSE(codec.read(bytes.substr(0, cut), out)) << "cut at " << cut;
            EXPECT_EQ(out, before);
        }
        // Changes the byte after the first four and the last byte together. In an envelope without
        // a check value the last byte belongs to the closing count, so the count no longer fits.
        std::string flipped = bytes;
        flipped[4] = static_cast<char>(flipped[4] ^ 0x40);
        flipped[bytes.size() - 1] = static_cast<char>(flipped.back() ^ 1);
        EXPECT_FALSE(codec.read(flipped, out));
        EXPECT_EQ(out, before);
    }
}

TEST(ShellCodecTest, IdentityFilesAreByteExactAndNeedTheirKey)
{
    // 4 "data", 1 length, key, 4 "end\0", 4 count.
    EXPECT_EQ(Hex(shell::EncodeIdentFile("K")), "64617461" "014b" "656e6400" "0a000000");
    const std::string longKey(127, 'k');
    EXPECT_EQ(Hex(shell::EncodeIdentFile(longKey).substr(4, 5)), "ff7f000000");

    const std::string file = shell::EncipherManufacturerTable(SampleTable(), TestKeys());
    EXPECT_EQ(file.size() % 16, 0u);
    shell::ManufacturerTable table{{"old", {1, "kept", ""}}};
    // With another key the file is refused as a whole and the table keeps its old entry.
    EXPECT_FALSE(shell::DecipherManufacturerTable(file, TestKeys("OTHER-KEY-0123456789"), table));
    EXPECT_EQ(Describe(table), "old=1/kept/;");
    // The map form: version 01, keys, index 02 with no unlinked keys, values.
    const std::string plain = shell::EncodeManufacturerTable({{"k", {7, "", ""}}});
    // Drops the "data" in front and the eight bytes of "end\0" and count behind. Counts are stored
    // plus one, so 02 is one key, 01 no unlinked keys and 02 one value; then come the id 7 and two
    // empty strings.
    EXPECT_EQ(Hex(plain.substr(4, plain.size() - 12)), "01" "02016b" "0201" "02" "07000000" "00" "00");
}

TEST(ShellCodecTest, LoginFileHoldsFlagsAndThePasswordRecord)
{
    // 4 "data", 4 flags, 1 length, the record (tag, work factor, 16 salt, 32 key), 4 "end\0", 4 count.
    shell::LoginState login;
    login.SetSuperUserPassword("pw");
    const std::string withPassword = login.Encode();
    // 4 + 4 + 1 + 56 + 4 + 4 = 73, where the record is 4 + 4 + 16 + 32 = 56. It starts at byte 9,
    // and the count at byte 69 holds 69.
    EXPECT_EQ(withPassword.size(), 73u);
    EXPECT_EQ(withPassword.substr(9, 4), "PBK2");
    EXPECT_EQ(static_cast<unsigned char>(withPassword[69]), 69);
    shell::LoginState bare;
    const std::string without = bare.Encode();
    // Without a password the record is empty but its length byte stays: 4 + 4 + 1 + 4 + 4 = 17.
    EXPECT_EQ(without.size(), 17u);
    EXPECT_EQ(static_cast<unsigned char>(without[13]), 13);

    // The scrambled form holds 16 characters, so the last three of the 19 are lost.
    EXPECT_EQ(shell::UnscramblePassword(shell::ScramblePassword("0123456789abcdefXYZ")), "0123456789abcdef");
    EXPECT_EQ(shell::UnscramblePassword("short"), "");
}

// An empty name and one that starts with a blank are replaced by "DEVICE" while encoding, in the
// caller's settings as well as in the bytes.
TEST(ShellCodecTest, SettingsMendTheDefaultDeviceName)
{
    for (const char* stored : {"", " X"}) {
        shell::MainSettings s;
        s.DefaultDeviceName = stored;
        const std::string bytes = shell::EncodeMainSettings(s);
        EXPECT_EQ(s.DefaultDeviceName, "DEVICE");
        shell::MainSettings read;
        // Differs from "DEVICE", so the check below passes only if the name really came from the
        // file.
        read.DefaultDeviceName = "OTHER";
        ASSERT_TRUE(shell::DecodeMainSettings(bytes, read));
        EXPECT_EQ(read.DefaultDeviceName, "DEVICE") << '"' << stored << '"';
    }
}

} // namespace

namespace {

TEST(ShellCodecTest, SettingsCarryACheckValueAndTheOlderFormStillReads)
{
    shell::MainSettings written = SampleSettings();
    const std::string bytes = shell::EncodeMainSettings(written);
    const std::string before = Describe(shell::MainSettings());
    // Every single-byte change anywhere in the file is refused as a whole.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // No mask is zero, so each one changes the byte: one low bit, another, the top bit, and
        // all eight.
        for (const unsigned char mask : {0x01, 0x04, 0x80, 0xFF}) {
            std::string damaged = bytes;
            damaged[at] = static_cast<char>(damaged[at] ^ mask);
            shell::MainSettings read;
            EXPECT_FALSE(shell::DecodeMainSettings(damaged, read)) << "byte " << at << " ^ " << int(mask);
            EXPECT_EQ(Describe(read), before) << "byte " << at;
        }
    }
    // A file of the older form, the envelope without the check value, reads once more.
    const std::string older = bytes.substr(0, bytes.size() - 8);
    EXPECT_EQ(Hex(bytes.substr(older.size(), 4)), "63686b01");
    shell::MainSettings read;
    ASSERT_TRUE(shell::DecodeMainSettings(older, read));
    // ThreadedLoad is not stored, so the settings read back hold false where the sample had true.
    written.ThreadedLoad = false;
    EXPECT_EQ(Describe(read), Describe(written));
    EXPECT_FALSE(shell::DecodeMainSettings(older + "x", read)) << "bytes after the envelope";
}

} // namespace
