/*
 * Builds XML text with the writer helpers and checks it in two ways: against exact expected bytes,
 * and by parsing it with the reading helpers and comparing what comes back. The byte checks fix
 * escaping, tab and CRLF layout, and the equality of nesting strings with appending to a buffer at
 * a depth. The round trips fix what callers rely on: text survives indentation, and a setting that
 * is present but empty differs from one without a value. The last test feeds handwritten input,
 * well formed or broken, straight to the loader. The tests share no state.
 */
#include "base/XmlReading.h"
#include "base/XmlWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

TEST(XmlWriterTest, EscapesTextAndAttributes)
{
    struct Row {
        std::string in;
        std::string text;
        std::string attribute;
    };
    // Tab, line feed and carriage return stay raw in text but become character references in
    // attributes, because an XML parser turns raw ones in an attribute value into spaces. Other
    // control characters are escaped in both. Bytes from 0x80 up pass through untouched, even
    // \xff\x80, which is not valid UTF-8.
    const Row rows[] = {
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"t\tl\nc\r", "t\tl\nc\r", "t&#x09;l&#x0a;c&#x0d;"},
        {std::string("\x01\x1f", 2), "&#x01;&#x1f;", "&#x01;&#x1f;"},
        {"\xc3\xa9\xff\x80 plain", "\xc3\xa9\xff\x80 plain", "\xc3\xa9\xff\x80 plain"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(base::XmlEscapeText(row.in), row.text) << row.in;
        EXPECT_EQ(base::XmlEscapeAttribute(row.in), row.attribute) << row.in;
    }
}

TEST(XmlWriterTest, DocumentLayoutUsesTabsAndCrLf)
{
    // Children are joined with a bare "\n"; nesting turns these into CRLF and adds the tabs.
    const std::string head = base::XmlTag("head").Nested(base::XmlTag("title").Text("A&B") + "\n"
                                                          + base::XmlTag("version").Text("1"));
    // Here the content ends with "\n", unlike that of head, yet both must put exactly one line end
    // before the closing tag.
    const std::string body = base::XmlTag("body").Nested(base::XmlTag("object").Attr("name", "x\"y").Attr("id", -5).Nested(
        base::XmlTag("readable").Empty() + "\n" + base::XmlTag("count").Text("2") + "\n"));
    // One tab is added per nesting: readable passes through object, body and root and ends up with
    // three. Content of only a line end counts as none, so empty stays on one line.
    const std::string document = base::XmlHeader() + base::XmlDocType("root")
        + base::XmlTag("root").Nested(head + "\n" + body + "\n" + base::XmlTag("empty").Nested("\n"));
    EXPECT_EQ(document,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
              "<!DOCTYPE root>\r\n"
              "<root>\r\n"
              "\t<head>\r\n"
              "\t\t<title>A&amp;B</title>\r\n"
              "\t\t<version>1</version>\r\n"
              "\t</head>\r\n"
              "\t<body>\r\n"
              "\t\t<object name=\"x&quot;y\" id=\"-5\">\r\n"
              "\t\t\t<readable/>\r\n"
              "\t\t\t<count>2</count>\r\n"
              "\t\t</object>\r\n"
              "\t</body>\r\n"
              "\t<empty></empty>\r\n"
              "</root>");
}

// Large documents are written into one buffer at their final depth: the bytes must be those of
// nesting the same element in that many outer elements.
TEST(XmlWriterTest, AppendingAtADepthWritesWhatNestingThatDeepWrites)
{
    // The contents mix line ends inside an element's text, which belong to the data, with blanks
    // and blank lines between elements, which are layout. The last two have no element at all.
    const std::string contents[] = {
        base::XmlTag("a").Text("line one\nline two\n") + "\n" + base::XmlTag("b").Empty(),
        "\n  " + base::XmlTag("blank").Text("\n\t ") + "\n\n" + base::XmlTag("c").Attr("v", "x\ny").Empty() + "  \n",
        base::XmlTag("p").Empty() + " " + base::XmlTag("q").Empty(),
        base::XmlTag("inner").Nested(base::XmlTag("x").Text("1") + "\n" + base::XmlTag("y").Text("  ")),
        "",
        " \r\n ",
    };
    for (const std::string& content : contents) {
        for (int depth = 0; depth <= 3; ++depth) {
            std::string expected = base::XmlTag("e").Attr("k", 1).Nested(content);
            // At depth 0 this loop does not run, and e is compared without any outer element.
            for (int level = 0; level < depth; ++level)
                expected = base::XmlTag("outer").Nested(expected);
            // A std::function, since the lambda has to call itself by name. With depth 2 it opens
            // outer at levels 0 and 1, then e at level 2.
            std::function<void(std::string&, int)> write = [&](std::string& out, int level) {
                if (level == depth)
                    base::XmlTag("e").Attr("k", 1).AppendNested(out, depth, [&](std::string& inner) {
                        // The content sits one level below e, hence depth + 1.
                        base::AppendIndentedXml(inner, content, depth + 1);
                    });
                else
                    base::XmlTag("outer").AppendNested(out, level, [&](std::string& inner) { write(inner, level + 1); });
            };
            // The buffer starts non-empty to show that appending keeps what is already there.
            std::string appended = "before";
            write(appended, 0);
            EXPECT_EQ(appended, "before" + expected) << "depth " << depth << " content " << content;
        }
    }
}

// Two levels of nesting indent the comment element, but its text must come back without added
// tabs, lost blanks or changed line ends.
TEST(XmlWriterTest, TextWithLineEndsAndBlanksReadsBackUnchanged)
{
    const std::string texts[] = {"line one\nline two\n", "\n\tindented\n\n", "  blanks around  ", "x\x7f\xfe"};
    for (const auto& text : texts) {
        const std::string inner = base::XmlTag("outer").Nested(base::XmlTag("comment").Text(text));
        const std::string document = base::XmlHeader() + base::XmlTag("root").Nested(inner);
        pugi::xml_document parsed;
        ASSERT_TRUE(base::LoadXml(parsed, document));
        EXPECT_EQ(base::XmlText(parsed.child("root").child("outer").child("comment")), text);
    }
}

TEST(XmlWriterTest, SettingsElementsReadBackAndEmptyOnesKeepDefaults)
{
    const std::string document = base::XmlTag("settings").Nested(
        base::XmlSettingValue("count", -12) + "\n" + base::XmlSettingBool("on", true) + "\n"
        + base::XmlSettingValue("null", "") + "\n" + base::XmlSettingText("name", "a<b") + "\n"
        + base::XmlTag("bare").Empty() + "\n" + base::XmlTag("list").Nested(base::XmlSettingText("item", "x")));
    // The raw text is checked as well as the parsed values: numbers and flags go into a value
    // attribute, with true written as 1.
    EXPECT_NE(document.find("<count value=\"-12\"/>"), std::string::npos);
    EXPECT_NE(document.find("<on value=\"1\"/>"), std::string::npos);
    pugi::xml_document parsed;
    ASSERT_TRUE(base::LoadXml(parsed, document));
    // Node handles point into parsed, which must outlive them.
    const auto root = parsed.document_element();
    std::string value = "default";
    EXPECT_TRUE(base::ReadSettingValue(root, "count", value));
    EXPECT_EQ(value, "-12");
    // An empty value still counts as present: the call succeeds and replaces the "-12" left from
    // the read before.
    EXPECT_TRUE(base::ReadSettingValue(root, "null", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(base::ReadSettingText(root, "name", value));
    EXPECT_EQ(value, "a<b");
    // Set again so that the two failing reads can show they leave the caller's default alone. The
    // element bare exists but has no value, and missing does not exist; both return false.
    value = "default";
    EXPECT_FALSE(base::ReadSettingValue(root, "bare", value));
    EXPECT_FALSE(base::ReadSettingText(root, "missing", value));
    EXPECT_EQ(value, "default");
    EXPECT_EQ(base::XmlText(root.child("list").child("item")), "x");
}

TEST(XmlWriterTest, SettingsListsAndMapsReadBackInOrder)
{
    // A map entry is a pair of finished elements, key first, so values of different kinds can
    // share one map.
    const std::string document = base::XmlTag("settings").Nested(
        base::XmlSettingList("recent", {base::XmlSettingText("item", "a.dsy"), base::XmlSettingText("item", "b&c.dsy")})
        + "\n"
        + base::XmlSettingMap("widths", {{base::XmlSettingText("key", "name"), base::XmlSettingValue("value", 120)},
                                          {base::XmlSettingText("key", "type"), base::XmlSettingReal("value", 0.5)}})
        + "\n" + base::XmlSettingReal("gain", std::nan("")) + "\n" + base::XmlSettingList("empty", {}));
    pugi::xml_document parsed;
    ASSERT_TRUE(base::LoadXml(parsed, document));
    const auto root = parsed.document_element();
    const auto items = base::ReadSettingList(root, "recent");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(base::XmlText(items[1]), "b&c.dsy");
    const auto entries = base::ReadSettingMap(root, "widths");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(base::XmlText(entries[0].first), "name");
    EXPECT_STREQ(entries[0].second.attribute("value").value(), "120");
    EXPECT_STREQ(entries[1].second.attribute("value").value(), "0.5");
    std::string gain = "default";
    // NaN is written as an empty value, so the read succeeds and yields "" instead of keeping the
    // default.
    EXPECT_TRUE(base::ReadSettingValue(root, "gain", gain));
    EXPECT_EQ(gain, "");
    // A list without items and a map that is absent both read as empty, without an error.
    EXPECT_TRUE(base::ReadSettingList(root, "empty").empty());
    EXPECT_TRUE(base::ReadSettingMap(root, "missing").empty());
}

TEST(XmlReadingTest, AcceptsWhatOldFilesHoldAndRejectsBrokenText)
{
    struct Row {
        std::string bytes;
        bool ok;
        std::string rootText;
    };
    // The loader skips a byte order mark and text before the root. A declared ISO-8859-1 encoding
    // causes no conversion: \xE9\xFE come back as the same two bytes. References are decoded, so
    // &#65; gives A and &#x42; gives B, and blanks around text are kept. Unclosed or mismatched
    // tags and input without an element fail.
    const Row rows[] = {
        {"\xEF\xBB\xBF<root>a</root>", true, "a"},
        {"junk before <root>b</root>", true, "b"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><root>\xE9\xFE</root>", true, "\xE9\xFE"},
        {"<root>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;</root>", true, "<>&\"'AB"},
        {"<!DOCTYPE root>\r\n<root>  kept  </root>", true, "  kept  "},
        {"<root><a>", false, ""},
        {"<root></wrong>", false, ""},
        {"", false, ""},
        {"only text", false, ""},
    };
    for (const auto& row : rows) {
        pugi::xml_document document;
        const auto result = base::LoadXml(document, row.bytes);
        EXPECT_EQ(result.ok, row.ok) << row.bytes;
        // The error text is empty exactly when loading succeeded.
        EXPECT_EQ(result.error.empty(), row.ok) << row.bytes;
        if (row.ok) {
            EXPECT_EQ(base::XmlText(document.document_element()), row.rootText);
        }
    }
    pugi::xml_document document;
    ASSERT_TRUE(base::LoadXml(document, "<root><x>  </x><y> y </y></root>"));
    // Two blanks alone do not count as text, while one letter between blanks does.
    EXPECT_FALSE(base::HasNonBlankText(document.child("root").child("x")));
    EXPECT_TRUE(base::HasNonBlankText(document.child("root").child("y")));
}

} // namespace
