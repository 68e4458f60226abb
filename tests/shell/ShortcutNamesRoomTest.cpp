// Shortcut names are taken only while they leave room for the other texts the user sets (the
// default device name, the scan range, the file dialog folder) at their longest, so that none of
// those set later pushes "config.bin" past what a start reads.

#include "shell/MainSettings.h"
#include "shell/SettingsRecords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

shell::SystemShortcutsRecord NamesOf(std::size_t length)
{
    shell::SystemShortcutsRecord record;
    record.names.fill(std::string(length, 'n'));
    return record;
}

TEST(ShortcutNamesRoomTest, NamesThatFitLeaveRoomForEveryTextSetLater)
{
    shell::MainSettings settings;
    settings.SystemSlotNames.resize(shell::kSystemSlots);
    // Past 126 bytes a name's length takes 5 bytes, so every longer name adds its own bytes.
    constexpr std::size_t kBase = 200;
    const std::uint64_t baseBytes = shell::ConfigBytesWithNames(NamesOf(kBase), settings);
    const std::size_t longest = kBase + (shell::kMaxConfigFileBytes - baseBytes) / shell::kSystemSlots;
    ASSERT_LE(shell::ConfigBytesWithNames(NamesOf(longest), settings), shell::kMaxConfigFileBytes);
    ASSERT_GT(shell::ConfigBytesWithNames(NamesOf(longest + 1), settings), shell::kMaxConfigFileBytes);

    shell::ApplySystemShortcutNames(NamesOf(longest), settings);
    const std::string fourteenWide(14, 'W');
    std::string fourteenHan;
    for (int i = 0; i < 14; ++i)
        fourteenHan += "\xE4\xB8\xAD"; // 3 bytes each
    const std::string folder = "/" + std::string(4094, 'f');
    const struct {
        const char* what;
        std::string defaultName;
        std::string from;
        std::string to;
        std::string folder;
    } rows[] = {
        {"as they were", "DEVICE", "192.168.10.10", "192.168.10.20", ""},
        {"longest name", fourteenHan, "192.168.10.10", "192.168.10.20", ""},
        {"longest range", fourteenWide, "255.255.255.255", "255.255.255.255", ""},
        {"longest folder", "DEVICE", "192.168.10.10", "192.168.10.20", folder},
        {"all at once", fourteenHan, "255.255.255.255", "255.255.255.255", folder},
    };
    for (const auto& row : rows) {
        shell::MainSettings set = settings;
        set.DefaultDeviceName = row.defaultName;
        set.scanFrom = row.from;
        set.scanTo = row.to;
        set.systemFileSelector.Remember(row.folder);
        ASSERT_EQ(set.systemFileSelector.folder, row.folder) << row.what;
        EXPECT_LE(shell::EncodeMainSettings(set).size(), shell::kMaxConfigFileBytes) << row.what;
    }
}

// The folder of the file dialogs is kept up to the longest path the system opens; a longer one
// leaves the last folder kept.
TEST(ShortcutNamesRoomTest, AFolderLongerThanAPathIsNotKept)
{
    shell::FileSelectorState state;
    state.Remember("/home/user/systems");
    const std::string longest = "/" + std::string(4094, 'f');
    state.Remember("/" + std::string(4095, 'f'));
    EXPECT_EQ(state.folder, "/home/user/systems");
    state.Remember(longest);
    EXPECT_EQ(state.folder, longest);
}

} // namespace
