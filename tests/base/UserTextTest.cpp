#include "base/UserText.h"

#include <gtest/gtest.h>

namespace {

// Values fill their places in one pass: a value holding "%2" stays as it is, and a place
// without its value is shown as it stands.
TEST(UserTextTest, ValuesFillTheirPlacesOnce)
{
    const struct {
        const char* text;
        std::vector<std::string> args;
        const char* filled;
    } rows[] = {
        {"%1 is too large: %2 bytes", {"/x/a%2.bin", "9"}, "/x/a%2.bin is too large: 9 bytes"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1 and %3", {"a"}, "a and %3"},
        {"100% sure, %", {}, "100% sure, %"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(base::FillArgs(row.text, row.args), row.filled) << row.text;
}

} // namespace
