// The skin colour set: the integer blend, the tint over the whole set, and the set's elements in
// a "style" node.

#include "shell/SkinColors.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

using namespace shell;

namespace {

constexpr Rgb kTint{141, 170, 200};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// A blend moves each channel by (to - from) * steps / 256, where steps is strength + strength/128.
// Strength 255 thus gives 256 steps and reaches the target exactly. For red at 180, 141 + 114 *
// 181 / 256 is 221.
TEST(SkinColorsTest, BlendRoundsDownAndCountsNullAsBlack)
{
    struct Case {
        SkinColour from, to;
        int strength;
        Rgb expected;
    };
    const Case cases[] = {
        {kTint, kWhite, 0, kTint},
        {kTint, kWhite, 255, kWhite},
        {kTint, kBlack, 255, kBlack},
        {kTint, kWhite, 300, kWhite},
        // 180 + 180/128 = 181 of 256 steps.
        {kTint, kWhite, 180, {221, 230, 238}},
        // Towards a darker colour the shift rounds towards minus infinity: 141 - 99.7 is 41.
        {kTint, kBlack, 180, {41, 49, 58}},
        {SkinColour(), kWhite, 128, {128, 128, 128}},
        {kTint, SkinColour(), 180, {41, 49, 58}},
        // A strength below zero pushes away from the target but never out of 0..255.
        {Rgb{10, 128, 250}, kWhite, -300, {0, 0, 244}},
        {Rgb{10, 128, 250}, kBlack, -300, {21, 255, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinBlend(c.from, c.to, c.strength), c.expected) << "strength " << c.strength;
}

// Fills every key with one dull colour first, so a key that the tint should derive but leaves
// alone shows up as 9, 9, 9. "highlight" and "menumark" get colours of their own because the tint
// must not change them.
SkinColors SetWithHighlight()
{
    SkinColors colours;
    for (std::string_view key : kSkinColourKeys)
        colours.Set(key, Rgb{9, 9, 9});
    colours.Set("highlight", Rgb{38, 110, 176});
    colours.Set("menumark", Rgb{1, 2, 3});
    return colours;
}

TEST(SkinColorsTest, TintDerivesTheSetFromOneColour)
{
    struct Case {
        int strength;
        Rgb face, paper, text, disabled, highlighttext;
    };
    // At strength 0 the face is the tint itself. From 255 on, face and paper have both reached
    // white and the text black, while disabled text takes the tint, so it still differs from the
    // paper.
    const Case cases[] = {
        {0, kTint, {158, 183, 208}, {118, 143, 168}, {11, 13, 15}, {167, 189, 212}},
        {180, {221, 230, 238}, {239, 243, 247}, {19, 23, 27}, {110, 133, 157}, {248, 250, 251}},
        {255, kWhite, kWhite, kBlack, kTint, kWhite},
        {300, kWhite, kWhite, kBlack, kTint, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        SkinColors colours = SetWithHighlight();
        ApplySkinTint(colours, kTint, c.strength, kWhite, kBlack);
        EXPECT_EQ(colours.Get("face"), c.face);
        EXPECT_EQ(colours.Get("paper"), c.paper);
        EXPECT_EQ(colours.Get("text"), c.text);
        EXPECT_EQ(colours.Get("disabled"), c.disabled);
        EXPECT_EQ(colours.Get("highlighttext"), c.highlighttext);
    }

    SkinColors colours = SetWithHighlight();
    ApplySkinTint(colours, kTint, 180, kWhite, kBlack);
    // The shadow is the tint blended towards black at the same strength, the result the blend test
    // lists for 180.
    EXPECT_EQ(colours.Get("shadow"), (Rgb{41, 49, 58}));
    EXPECT_EQ(colours.Get("ltface"), (Rgb{230, 236, 243}));
    EXPECT_EQ(colours.Get("dkshadow"), (Rgb{30, 36, 42}));
    // "light" and "labelbox" copy the highlight, which itself passes through the tint unchanged.
    for (const char* key : {"highlight", "light", "labelbox"})
        EXPECT_EQ(colours.Get(key), (Rgb{38, 110, 176})) << key;
    EXPECT_EQ(colours.Get("menumark"), (Rgb{1, 2, 3}));
    for (const char* key : {"menu", "info"})
        EXPECT_EQ(colours.Get(key), colours.Get("paper")) << key;
    for (const char* key : {"menutext", "infotext", "mark", "label", "labelboxtext"})
        EXPECT_EQ(colours.Get(key), colours.Get("text")) << key;

    // A Null highlight reaches the colours that follow it.
    SkinColors empty;
    ApplySkinTint(empty, kTint, 180, kWhite, kBlack);
    EXPECT_FALSE(empty.Get("light"));
    EXPECT_FALSE(empty.Get("labelbox"));
}

// The returned node is only a handle into the document, so the caller's document must outlive it.
pugi::xml_node StyleNode(pugi::xml_document& document, const std::string& inner)
{
    EXPECT_TRUE(document.load_string(("<skin><style>" + inner + "</style></skin>").c_str()));
    return document.child("skin").child("style");
}

TEST(SkinColorsTest, StoredSetRoundTripsAndMissingKeysKeepTheirColour)
{
    SkinColors written = SetWithHighlight();
    ApplySkinTint(written, kTint, 180, kWhite, kBlack);
    written.Set("menumark", SkinColour());
    const std::string text = XmlizeSkinColors(written);
    // Fixes the stored form: "face" comes directly before "shadow", with a carriage return and
    // line feed between the elements.
    EXPECT_NE(text.find("<face red=\"221\" green=\"230\" blue=\"238\"/>\r\n<shadow "), std::string::npos) << text;
    EXPECT_NE(text.find("<menumark/>"), std::string::npos) << "every key is written, a Null one too";

    pugi::xml_document document;
    SkinColors read;
    // A colour that the written set does not hold, so the comparison can tell a key left alone
    // from one overwritten with Null.
    read.Set("menumark", Rgb{7, 7, 7});
    XmlizeSkinColors(StyleNode(document, text), read);
    SkinColors expected = written;
    expected.Set("menumark", Rgb{7, 7, 7});
    EXPECT_EQ(read, expected) << "a stored Null leaves the colour";

    // A stored set without "menu" (and one whose "face" lacks red) over a tinted set.
    SkinColors tinted = SetWithHighlight();
    ApplySkinTint(tinted, kTint, 180, kWhite, kBlack);
    XmlizeSkinColors(StyleNode(document, "<face green=\"1\"/><paper red=\"1\"/><text red=\"x\" blue=\"300\"/>"), tinted);
    // "menu" keeps the colour the tint gave it and does not follow the paper read from the node;
    // colours are derived in ApplySkinTint, not while reading.
    EXPECT_EQ(tinted.Get("menu"), (Rgb{239, 243, 247}));
    // Without a red attribute the whole element is ignored, even though green is given. With red
    // present, as for "paper", missing channels count as 0.
    EXPECT_EQ(tinted.Get("face"), (Rgb{221, 230, 238}));
    EXPECT_EQ(tinted.Get("paper"), (Rgb{1, 0, 0}));
    EXPECT_EQ(tinted.Get("text"), (Rgb{0, 0, 255})) << "not a number is 0, a channel is cut to 255";
}

TEST(SkinColorsTest, KeysOutsideTheSetAreRefused)
{
    SkinColors colours;
    EXPECT_FALSE(colours.Set("editpaper", Rgb{1, 1, 1}));
    // A refused key leaves the set equal to a fresh one, and asking for it gives Null rather than
    // a failure.
    EXPECT_EQ(colours, SkinColors{});
    EXPECT_FALSE(colours.Get("editpaper"));
}

} // namespace
