/*
 * Checks how ReadStyle turns a style text into StyleSettings: the named colours, the colour table,
 * the button and the logo. Settings are passed in and changed in place, so several tests read
 * twice into the same object to show what a later text leaves alone. The last test reads the style
 * file from the source tree.
 */
#include "shell/StyleFile.h"

#include "model/DescriptionFiles.h"

#include <gtest/gtest.h>

using namespace shell;

namespace {

// Puts the style below a root element, since ReadStyle does not accept it as the root itself.
std::string Styled(const std::string& inner) { return "<?xml version=\"1.0\"?><skin><style>" + inner + "</style></skin>"; }

TEST(StyleFileTest, ColoursOfTheSetAndTheTable)
{
    StyleSettings settings;
    const StyleSettings initial;
    // The edit and button elements go to the table: editpaper to entry 0, edittext to 1,
    // buttonface to 4. An element without red changes nothing; with red, missing channels become
    // 0. For buttonface, "x" gives 0, 300 is limited to 255 and the missing blue is 0.
    ASSERT_TRUE(ReadStyle(Styled("<face red=\"1\" green=\"2\" blue=\"3\"/><text red=\"10\"/>"
                                 "<editpaper green=\"9\" blue=\"9\"/><edittext red=\"10\"/>"
                                 "<buttonface red=\"x\" green=\"300\"/>"),
                          settings));
    EXPECT_EQ(settings.colours.Get("face"), (Rgb{1, 2, 3}));
    EXPECT_EQ(settings.colours.Get("text"), (Rgb{10, 0, 0}));
    EXPECT_FALSE(settings.colours.Get("paper"));
    EXPECT_EQ(settings.table[0], initial.table[0]) << "no red: unchanged";
    EXPECT_EQ(settings.table[1], (Rgb{10, 0, 0}));
    EXPECT_EQ(settings.table[4], (Rgb{0, 255, 0})) << "not a number gives 0, a channel stays in 0..255";

    // A later style keeps the colours, table, button and logo where it is silent.
    ASSERT_TRUE(ReadStyle(Styled("<paper red=\"5\"/>"), settings));
    EXPECT_EQ(settings.colours.Get("paper"), (Rgb{5, 0, 0}));
    EXPECT_EQ(settings.colours.Get("face"), (Rgb{1, 2, 3}));
    EXPECT_EQ(settings.table[1], (Rgb{10, 0, 0}));
}

TEST(StyleFileTest, WhereTheStyleElementIsLookedFor)
{
    StyleSettings settings;
    EXPECT_FALSE(ReadStyle("<style><face red=\"1\"/></style>", settings)) << "the root itself is not looked at";
    EXPECT_FALSE(ReadStyle("<skin><style><face red=\"1\"/></skin>", settings)) << "not well-formed";
    // Neither failed read may leave a colour behind.
    EXPECT_EQ(settings.colours, SkinColors{});
    EXPECT_FALSE(ReadStyle("", settings));
    // Several elements may stand at the top level: the search passes the comment and the empty
    // first element and finds the style inside the second.
    EXPECT_TRUE(ReadStyle("<!-- c --><a/><b><style><face red=\"7\"/></style></b>", settings));
    EXPECT_EQ(settings.colours.Get("face"), (Rgb{7, 0, 0}));
}

TEST(StyleFileTest, ButtonAndLogo)
{
    StyleSettings settings;
    // The prefix chooses the base of a colour number: 0x is hexadecimal, a leading 0 octal, so
    // "010" is 8, and "77" is decimal. The fourth colour is not given and stays unset.
    ASSERT_TRUE(ReadStyle(Styled("<Button im1=\"a.png\" color1=\"0x123456\" color2=\"010\" color3=\"77\" OffsetX=\"2\"/>"
                                 "<Logo image=\"logo.png\"/>"),
                          settings));
    EXPECT_EQ(settings.button.images[0], "a.png");
    EXPECT_EQ(settings.button.colours[0], 0x123456u);
    EXPECT_EQ(settings.button.colours[1], 8u) << "octal";
    EXPECT_EQ(settings.button.colours[2], 77u);
    EXPECT_FALSE(settings.button.colours[3]);
    EXPECT_EQ(settings.button.offsetX, 2);
    EXPECT_EQ(settings.button.offsetY, 0);
    EXPECT_EQ(settings.logoImage, "logo.png");
    ASSERT_TRUE(ReadStyle(Styled("<Logo image=\"\"/>"), settings));
    EXPECT_EQ(settings.logoImage, "logo.png") << "an empty name keeps the earlier logo";
}

TEST(StyleFileTest, TheShippedStyleReads)
{
    std::string text;
    ASSERT_TRUE(model::ReadFileBytes(SONVARD_SOURCE_DIR "/data/style.xml", text));
    StyleSettings settings;
    ASSERT_TRUE(ReadStyle(text, settings));
    int stored = 0;
    for (std::string_view key : kSkinColourKeys)
        stored += settings.colours.Get(key) ? 1 : 0;
    // The number of known keys that the shipped style sets; it has to change together with that
    // file.
    EXPECT_EQ(stored, 12);
    EXPECT_FALSE(settings.logoImage.empty());
}

} // namespace
