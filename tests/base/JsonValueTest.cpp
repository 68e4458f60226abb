// The JSON reader: the value kinds, text escapes, and the malformed texts it refuses.

#include "base/JsonValue.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonValueTest, ReadsEveryKindAndKeepsMemberOrder)
{
    base::JsonValue value;
    ASSERT_TRUE(base::ParseJson("\xEF\xBB\xBF { \"b\": [1, -2.5e2, true, false, null], \"a\": \"x\\n\\u00e9\\ud83d\\ude00\","
                                " \"a\": 2 }",
                                value));
    ASSERT_TRUE(value.IsObject());
    EXPECT_EQ(value.Members()[0].first, "b");
    const auto& items = value["b"].Items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1].AsNumber(), -250);
    EXPECT_TRUE(items[2].AsBool());
    EXPECT_TRUE(items[4].IsNull());
    EXPECT_EQ(value["a"].AsString(), "x\n\xC3\xA9\xF0\x9F\x98\x80") << "the first member of a name wins";
    EXPECT_TRUE(value["missing"].IsNull());
    // Asking an array for a member by name gives null instead of failing, so lookups can be
    // chained.
    EXPECT_TRUE(value["b"]["x"].IsNull());
}

TEST(JsonValueTest, RefusesMalformedTextWithAReason)
{
    // The last but one has a high surrogate followed by a plain letter instead of a low surrogate;
    // 1e999 is well formed but too large for a double.
    const char* texts[] = {"",          "{",        "[1,]",       "{\"a\" 1}",   "01x",       "1 2",
                           "\"\\q\"",   "\"\x01\"", "tru",        "1e",          "-",         "1e999",
                           "{\"a\":1,}", "\"\\ud83d\\u0041\"", "[\"unterminated"};
    for (const char* text : texts) {
        // Starting from a number shows that a refused text resets the output to null instead of
        // leaving the earlier value.
        base::JsonValue value = base::JsonValue::Number(1);
        const auto result = base::ParseJson(text, value);
        EXPECT_FALSE(result.ok) << text;
        EXPECT_FALSE(result.error.empty()) << text;
        EXPECT_TRUE(value.IsNull()) << text;
    }
    // Nesting beyond the bound is refused instead of running the stack out.
    base::JsonValue value;
    EXPECT_FALSE(base::ParseJson(std::string(100000, '['), value).ok);
    // Nesting of exactly kJsonMaxDepth is still accepted.
    EXPECT_TRUE(base::ParseJson(std::string(base::kJsonMaxDepth, '[') + std::string(base::kJsonMaxDepth, ']'), value).ok);
}

} // namespace
