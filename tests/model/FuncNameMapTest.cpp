/*
 * Checks the function name table in both directions: from an exact name to its row and value, and
 * from a code back to a name.
 */
#include "model/FuncNameMap.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(FuncNameMapTest, NamesGiveShiftedCodes)
{
    const auto& map = model::GetFuncNameMap();
    struct Row {
        const char* name;
        int value;
    };
    // A value is the row's code shifted left by 16: firelm has code 49, which is 0x31, hence
    // 0x310000.
    const Row rows[] = {{"none", 0},           {"gain", 0x10000},    {"firelm", 0x310000}, {"firmode", 0x310000},
                        {"siggenmux", 0x640000}, {"grpnameiir", 0x8A0000}, {"grpbyp", 0x840000}};
    for (const auto& row : rows) {
        const int index = map.Find(row.name);
        ASSERT_GE(index, 0) << row.name;
        EXPECT_EQ(map.GetValue(index), row.value) << row.name;
    }
    for (const char* unknown : {"GAIN", "", "gain ", "grp"})
        EXPECT_EQ(map.Find(unknown), -1) << unknown;
    EXPECT_EQ(map.GetCount(), 50);
    EXPECT_EQ(map.GetRow(32).name, "siggen");
    EXPECT_EQ(map.GetRow(37).name, "fir");
}

TEST(FuncNameMapTest, CodesGiveTheFirstRowsName)
{
    const auto& map = model::GetFuncNameMap();
    EXPECT_EQ(map.NameOfCode(0), "none");
    // firelm and firmode both carry code 49; the earlier row supplies the name.
    EXPECT_EQ(map.NameOfCode(49), "firelm");
    EXPECT_EQ(map.NameOfCode(138), "grpnameiir");
    std::set<int> named;
    for (int i = 0; i < map.GetCount(); ++i)
        named.insert(map.GetRow(i).code);
    // Starts and ends one step outside a byte's range; codes without a row must give no name.
    for (int code = -1; code <= 256; ++code)
        EXPECT_EQ(map.NameOfCode(code).has_value(), named.contains(code)) << code;
}

} // namespace
