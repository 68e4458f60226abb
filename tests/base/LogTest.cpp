#include "base/Log.h"

#include <gtest/gtest.h>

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

} // namespace
