/*
 * Parses one text that mixes comments, a section, padded lines and a line without an equals sign,
 * then looks keys up with a default.
 */
#include "base/IniSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(IniSettingsTest, ReadsKeyValueLinesAndFallsBackToDefaults)
{
    const auto settings = base::IniSettings::FromText(
        "; comment\n[section]\n  Name = two words \r\n# other\nEmpty=\nnoequals\nName2=a=b");
    struct Row {
        const char* key;
        const char* expected;
    };
    // "Empty=" is a present key with an empty value, so the default stays out; "noequals" is no
    // key at all and gets it.
    const Row rows[] = {{"Name", "two words"}, {"Empty", ""}, {"Name2", "a=b"}, {"noequals", "dflt"}, {"Missing", "dflt"}};
    for (const auto& row : rows)
        EXPECT_EQ(settings.Value(row.key, "dflt"), row.expected) << row.key;
    EXPECT_TRUE(settings.Contains("Empty"));
    EXPECT_FALSE(base::IniSettings::FromFile("/nonexistent/settings.ini").Contains("Name"));
}

} // namespace
