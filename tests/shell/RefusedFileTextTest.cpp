// A file that cannot be read is told in the user's language whole: the reason that kept it from
// being read is translated with the sentence around it, while the file's names stay as they are.
// Log lines stay English.

#include "model/BoundedFile.h"
#include "platform/RegularFile.h"
#include "shell/Translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class RefusedFileTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("refused-text-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        shell::SetLanguage(shell::Language::English);
        fs::remove_all(folder_);
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// Every reason a refused file is told with, in each language.
TEST(RefusedFileReasonTest, EveryReasonHasItsTextInEachLanguage)
{
    const struct {
        platform::FileRead read;
        const char* german;
        const char* russian;
        const char* chinese;
    } rows[] = {
        {platform::FileRead::DanglingLink, "eine Verknüpfung, die auf keine Datei zeigt", "ссылка, не ведущая ни на какой файл",
         "指向不存在文件的链接"},
        {platform::FileRead::NotRegular, "keine reguläre Datei", "не обычный файл", "不是普通文件"},
        {platform::FileRead::Denied, "keine Berechtigung, sie zu lesen", "нет прав на чтение", "没有读取权限"},
        {platform::FileRead::LinkLoop, "eine Schleife symbolischer Verknüpfungen", "цикл символических ссылок",
         "符号链接形成循环"},
        {platform::FileRead::Failed, "kann nicht gelesen werden", "не удаётся прочитать", "无法读取"},
    };
    for (const auto& row : rows) {
        const std::string reason = platform::FileReadText(row.read);
        EXPECT_EQ(shell::Translate(reason, shell::Language::German), row.german) << reason;
        EXPECT_EQ(shell::Translate(reason, shell::Language::Russian), row.russian) << reason;
        EXPECT_EQ(shell::Translate(reason, shell::Language::Chinese), row.chinese) << reason;
    }
}

// A user's file in whose place a folder or a loop of links stands is moved aside and told with
// its reason in German, Russian and Chinese; its names and the English log text stay as they are.
TEST_F(RefusedFileTextTest, TheReasonIsToldInTheUsersLanguage)
{
    fs::create_directories(Path("config.bin"));
    fs::create_symlink("login.bin", Path("login.bin"));
    struct Row {
        const char* name;
        shell::Language language;
        const char* told; // %1 the file, %3 where it is kept
    };
    const Row rows[] = {
        {"config.bin", shell::Language::German,
         "%1 kann nicht gelesen werden: keine reguläre Datei. Die Datei ist als %3 aufbewahrt."},
        {"login.bin", shell::Language::Russian,
         "Не удалось прочитать %1: цикл символических ссылок. Файл сохранён как %3."},
    };
    for (const Row& row : rows) {
        const std::string path = Path(row.name);
        std::string bytes;
        model::RefusedFile refused;
        ASSERT_EQ(model::ReadBoundedFile(path, 64, model::FilePlace::User, bytes, refused), model::BoundedRead::Refused);
        shell::SetLanguage(row.language);
        std::string told = row.told;
        told.replace(told.find("%1"), 2, path);
        told.replace(told.find("%3"), 2, path + ".unreadable");
        EXPECT_EQ(shell::Translate(refused.Message()), told) << row.name;
        EXPECT_EQ(base::EnglishText(refused.Message()).find("cannot be read: "), path.size() + 1) << row.name;
    }
    shell::SetLanguage(shell::Language::Chinese);
    const model::RefusedFile program{"/opt/sonvard/style.xml", 0, 64, {}, platform::FileReadText(platform::FileRead::Denied)};
    EXPECT_EQ(shell::Translate(program.Message()), "无法读取 /opt/sonvard/style.xml：没有读取权限。该文件保持原样，不会被覆盖。");
}

// A write over a file that cannot be read is refused with the reason in the user's language; its
// log text stays English.
TEST_F(RefusedFileTextTest, AWriteOverAnUnreadableFileTellsTheReasonInTheUsersLanguage)
{
    const std::string path = Path("docklayout.dat");
    fs::create_directories(path);
    model::NotWritten failure;
    ASSERT_FALSE(model::WriteBoundedFile(path, "layout", 64, failure));
    EXPECT_EQ(failure.LogText(), path + ": the file there cannot be read (not a regular file) and is kept");
    shell::SetLanguage(shell::Language::German);
    EXPECT_EQ(shell::Translate(failure.reason),
              "die vorhandene Datei kann nicht gelesen werden (keine reguläre Datei) und bleibt erhalten");
    shell::SetLanguage(shell::Language::Russian);
    EXPECT_EQ(shell::Translate(failure.reason), "имеющийся файл не удаётся прочитать (не обычный файл), он сохраняется");
}

// A value marked as a key is translated; the other values are kept even where they match a key.
TEST(UserTextKeyArgTest, OnlyMarkedValuesAreTranslated)
{
    const base::UserText text =
        base::UserText("%1 cannot be read: %2.", {"not a regular file", "not a regular file"}).TranslateArg(1);
    EXPECT_EQ(shell::Translate(text.key, shell::Language::German), "%1 kann nicht gelesen werden: %2.");
    const auto german = [](std::string_view key) { return shell::Translate(key, shell::Language::German); };
    EXPECT_EQ(base::LocalText(text, german), "not a regular file kann nicht gelesen werden: keine reguläre Datei.");
    EXPECT_EQ(base::EnglishText(text), "not a regular file cannot be read: not a regular file.");
}

} // namespace
