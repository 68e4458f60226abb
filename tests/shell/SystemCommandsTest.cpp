#include "shell/SystemCommands.h"

#include "model/DescriptionFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using shell::ClearAnswer;

const std::string kSystem = "<?xml version=\"1.0\"?><root><devices><device type=\"110\"/></devices></root>";

// A main window that records what the commands did to its system.
class FakeSystemHost final : public shell::SystemCommandHost {
public:
    ClearAnswer AskClearSystem() override { return answer; }
    std::optional<std::string> ChooseSystemFile(bool save) override
    {
        lastSave = save;
        return file;
    }
    void ReportError(const std::string& text) override { errors.push_back(text); }
    void Inform(const std::string& text) override { infos.push_back(text); }
    void SetMouseLock(bool on) override { mouseLock = on; }
    void StoreAllDevices() override { ++stores; }
    std::string SaveSystemFile() override { return system; }
    void ClearSystem(ClearAnswer how) override
    {
        cleared = how;
        system.clear();
    }
    void LoadSystemWithProgress(const std::string& text) override
    {
        EXPECT_TRUE(mouseLock);
        system = text;
        ++loads;
    }
    void SendConfigToNetwork() override { ++sends; }

    ClearAnswer answer = ClearAnswer::No;
    std::optional<std::string> file;
    bool lastSave = false;
    std::vector<std::string> errors;
    std::vector<std::string> infos;
    bool mouseLock = false;
    int stores = 0;
    int loads = 0;
    int sends = 0;
    std::optional<ClearAnswer> cleared;
    std::string system = kSystem;
};

class SystemCommandsTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("systemcommands-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    FakeSystemHost host;
    shell::SystemFileKeys keys{"Nordvik file key 1", false};
};

TEST_F(SystemCommandsTest, ExportThenImportRoundTripsEncipheredOrPlainByMode)
{
    for (bool debug : {false, true}) {
        FakeSystemHost h;
        shell::SystemCommands commands(h, {keys.fileKey, debug});
        h.file = Path(debug ? "plain.dsy" : "coded.dsy");
        ASSERT_TRUE(commands.ExportSystem());
        EXPECT_TRUE(h.lastSave);
        std::string bytes;
        ASSERT_TRUE(model::ReadFileBytes(*h.file, bytes));
        EXPECT_EQ(bytes == kSystem, debug) << "plain only in debug mode";

        h.answer = ClearAnswer::Yes;
        ASSERT_TRUE(commands.ImportSystem());
        EXPECT_EQ(h.cleared, ClearAnswer::Yes);
        EXPECT_EQ(h.system, kSystem);
        EXPECT_FALSE(h.mouseLock);
    }
    // A file of the other mode does not read as a system: nothing is cleared.
    shell::SystemCommands debugCommands(host, {keys.fileKey, true});
    host.file = Path("coded.dsy");
    EXPECT_FALSE(debugCommands.ImportSystem());
    EXPECT_EQ(host.errors, std::vector<std::string>{"Error on loading system file"});
    EXPECT_EQ(host.system, kSystem);
}

TEST_F(SystemCommandsTest, CancelledOrUnreadableImportChangesNothing)
{
    std::ofstream(Path("garbage.dsy")) << "\x01\x02 not a system";
    std::ofstream(Path("empty.dsy"));
    struct Case {
        const char* name;
        ClearAnswer answer;
        std::optional<std::string> file;
        bool reported;
    } cases[] = {
        {"cancel in the question", ClearAnswer::Cancel, Path("x.dsy"), false},
        {"cancel in the file dialog", ClearAnswer::Yes, std::nullopt, false},
        {"missing file", ClearAnswer::Yes, Path("missing.dsy"), true},
        {"empty file", ClearAnswer::No, Path("empty.dsy"), true},
        {"garbage", ClearAnswer::No, Path("garbage.dsy"), true},
    };
    for (const Case& c : cases) {
        FakeSystemHost h;
        h.answer = c.answer;
        h.file = c.file;
        EXPECT_FALSE(shell::SystemCommands(h, keys).ImportSystem()) << c.name;
        EXPECT_FALSE(h.cleared.has_value()) << c.name;
        EXPECT_EQ(h.system, kSystem) << c.name;
        EXPECT_EQ(h.loads, 0) << c.name;
        EXPECT_EQ(h.errors.size(), c.reported ? 1u : 0u) << c.name;
    }
}

TEST_F(SystemCommandsTest, ExportStoresDeviceValuesFirstAndReportsAFailedWrite)
{
    shell::SystemCommands commands(host, keys);
    EXPECT_FALSE(commands.ExportSystem()); // cancelled
    EXPECT_EQ(host.stores, 1);
    host.file = Path("no-such-folder/system.dsy");
    EXPECT_FALSE(commands.ExportSystem());
    EXPECT_EQ(host.errors, std::vector<std::string>{"Error on storing system file"});

    // The old file stays when a write fails.
    host.file = Path("kept.dsy");
    ASSERT_TRUE(commands.ExportSystem());
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    host.system = "<system/>";
    const bool written = commands.ExportSystem();
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    if (!written) { // root may write anyway
        std::string bytes;
        model::ReadFileBytes(*host.file, bytes);
        EXPECT_EQ(commands.Encode(bytes), kSystem);
        EXPECT_EQ(host.errors.size(), 2u);
    }
}

TEST_F(SystemCommandsTest, ShortcutSlotsLoadWithoutQuestionAndMergeWithAutoUpdate)
{
    shell::SystemCommands commands(host, keys);
    host.file = Path("slot.dsy");
    ASSERT_TRUE(commands.ExportSystem());
    host.system = "<system/>";
    const std::vector<std::string> slots{*host.file, "", Path("missing.dsy"), "", "", "", "", ""};

    EXPECT_FALSE(commands.LoadSystemSlot(0, slots, false));
    EXPECT_FALSE(commands.LoadSystemSlot(9, slots, false));
    EXPECT_FALSE(commands.LoadSystemSlot(2, slots, false));
    EXPECT_FALSE(commands.LoadSystemSlot(3, slots, false));
    EXPECT_EQ(host.infos, (std::vector<std::string>{"Empty Slot", "System File Not Found"}));
    EXPECT_EQ(host.system, "<system/>");

    EXPECT_TRUE(commands.LoadSystemSlot(1, slots, false));
    EXPECT_EQ(host.system, kSystem);
    EXPECT_EQ(host.sends, 0);
    EXPECT_FALSE(host.cleared.has_value()) << "no clearing question";
    EXPECT_TRUE(commands.LoadSystemSlot(1, slots, true));
    EXPECT_EQ(host.sends, 1);
    EXPECT_TRUE(host.mouseLock) << "the merge releases the lock when it ends";
}

} // namespace
