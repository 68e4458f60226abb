/*
 * Captures log lines through a sink that the fixture installs, and checks level filtering,
 * clamping and line ends; a separate test writes to a real file and reads it back. The sink and
 * the level are shared by the whole process, so the fixture resets both after each test.
 */
#include "base/Log.h"
#include "base/LogFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class LogTest : public testing::Test {
protected:
    void SetUp() override
    {
        base::SetLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        base::SetLogSink({});
        base::SetLogLevel(base::LogNone);
    }
    std::vector<std::string> lines;
};

TEST_F(LogTest, WritesOnlyLinesAtOrBelowTheGlobalLevel)
{
    base::SetLogLevel(base::LogWarning);
    SV_LOG(base::LogDebug, "Demo::Run: hidden");
    SV_LOG(base::LogWarning, "Demo::Run: value=", 42, " ratio=", 0.5);
    // A line logged at LogNone passes even though the level is only LogWarning.
    SV_LOG(base::LogNone, "Demo::Run: always");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Demo::Run: value=42 ratio=0.5\r\n");
    EXPECT_EQ(lines[1], "Demo::Run: always\r\n");
}

TEST_F(LogTest, LevelIsClampedToTheKnownRange)
{
    base::SetLogLevel(99);
    EXPECT_EQ(base::GetLogLevel(), base::LogDebug);
    base::SetLogLevel(-3);
    EXPECT_EQ(base::GetLogLevel(), base::LogNone);
}


TEST(LogFileTest, LinesGoToTheFileWhileItIsOpenAndTheFileStartsEmpty)
{
    const std::string path = testing::TempDir() + "/sv_logfile_test.log";
    {
        // Leaves an older line in the file, so the comparison below fails if opening appends
        // instead of starting empty.
        std::FILE* old = std::fopen(path.c_str(), "wb");
        std::fputs("a line of the last run\r\n", old);
        std::fclose(old);
    }
    {
        // The end of this scope closes the file, before it is read back.
        const base::LogFile log(path);
        ASSERT_TRUE(log.IsOpen());
        base::WriteLogLine("LogFileTest: first");
        base::WriteLogLine("LogFileTest: second");
    }
    base::WriteLogLine("LogFileTest: after the file closed"); // back on standard error
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[256] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, n), "LogFileTest: first\r\nLogFileTest: second\r\n");
    const base::LogFile missing(testing::TempDir() + "/no such folder/x.log");
    EXPECT_FALSE(missing.IsOpen());
    std::remove(path.c_str());
}

} // namespace
