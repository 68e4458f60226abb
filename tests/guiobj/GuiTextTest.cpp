// Texts of GUI description files that need no widget: positions, value and colour texts,
// type names, image names and the element type chosen for a parameter.
#include "guiobj/ColorText.h"
#include "guiobj/ElementType.h"
#include "guiobj/GuiReaderCodes.h"
#include "guiobj/GuiTypeNames.h"
#include "guiobj/ImagePath.h"
#include "guiobj/LogPos.h"
#include "guiobj/StrTo.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace guiobj {
namespace {

TEST(LogPosTest, PacksAlignmentAndSigned15BitFields)
{
    // Each field holds -16384 to 16383 and larger numbers lose their upper bits: 20000 reads back
    // as 20000 - 32768 = -12768. The low 15 bits of INT_MIN are all zero, so it reads back as 0.
    struct Row {
        LogAlign align;
        int a, b;
        int readA, readB;
    };
    const Row rows[] = {
        {LogAlign::Begin, 0, 0, 0, 0},         {LogAlign::End, 5, 40, 5, 40},
        {LogAlign::Fill, 3, 7, 3, 7},          {LogAlign::Center, -2, 16383, -2, 16383},
        {LogAlign::Begin, 20000, -16384, 20000 - 32768, -16384},
        {LogAlign::Begin, INT_MIN, INT_MIN, 0, 0},
    };
    for (const Row& row : rows) {
        const uint32_t word = PackLogPos(row.align, row.a, row.b);
        EXPECT_EQ(LogPosAlign(word), row.align);
        EXPECT_EQ(LogPosA(word), row.readA) << row.a;
        EXPECT_EQ(LogPosB(word), row.readB) << row.b;
    }
    // The two constants must equal what packing zeros gives, so a position that was not set
    // compares equal to one set to zeros.
    EXPECT_EQ(PackLogPos(LogAlign::Begin, 0, 0), kDefaultLogPos);
    EXPECT_EQ(PackLogPos(LogAlign::Fill, 0, 0), kFillLogPos);
}

TEST(LogPosTest, PlacesOnAnAxis)
{
    EXPECT_EQ(PlaceOnAxis(PackLogPos(LogAlign::Begin, 10, 100), 300).start, 10);
    // An End position counts from the far edge: 300 - 5 - 40 = 255.
    const AxisSpan right = PlaceOnAxis(PackLogPos(LogAlign::End, 5, 40), 300);
    EXPECT_EQ(right.start, 255);
    EXPECT_EQ(right.length, 40);
    // A Fill position takes both numbers as margins, so the length is 300 - 3 - 7 = 290.
    const AxisSpan fill = PlaceOnAxis(PackLogPos(LogAlign::Fill, 3, 7), 300);
    EXPECT_EQ(fill.start, 3);
    EXPECT_EQ(fill.length, 290);
    // A Center position shifts from the middle: (300 - 100) / 2 + 10 = 110.
    EXPECT_EQ(PlaceOnAxis(PackLogPos(LogAlign::Center, 10, 100), 300).start, 110);
}

TEST(StrToTest, ReadsShownUnitsAsRawValues)
{
    int raw = 0;
    struct Row {
        const char* text;
        int gain, quali, voltage, plain;
    };
    // One shown unit is 10 raw units for gain, 1000 for quali and 100 for voltage. The rest is cut
    // towards zero, so 0.7071 as a gain is 7 and -0.55 is -5. A comma works as the decimal point.
    // Text without a number gives INT_MIN, and so does a product too large for int, as with 1e9.
    // The plain int reading stops at the first character that is not a digit, hence 1 for that
    // row.
    const Row rows[] = {
        {"6", 60, 6000, 600, 6},
        {"6,5", 65, 6500, 650, 6},
        {"0.7071", 7, 707, 70, 0},
        {"-0.55", -5, -550, -55, 0},
        {" +2", 20, 2000, 200, 2},
        {"abc", INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {"1e9", INT_MIN, INT_MIN, INT_MIN, 1},
        // Products a hair below a whole raw unit in double precision are that unit.
        {"2.3", 23, 2300, 230, 2},
        {"1.001", 10, 1001, 100, 1},
        {"-0.29", -2, -290, -29, 0},
        {"0.57", 5, 570, 57, 0},
    };
    for (const Row& row : rows) {
        StrTo<spec_dataobj::gain>(row.text, raw);
        EXPECT_EQ(raw, row.gain) << row.text;
        StrTo<spec_dataobj::temp>(row.text, raw);
        EXPECT_EQ(raw, row.gain) << row.text;
        StrTo<spec_dataobj::quali>(row.text, raw);
        EXPECT_EQ(raw, row.quali) << row.text;
        StrTo<spec_dataobj::voltage>(row.text, raw);
        EXPECT_EQ(raw, row.voltage) << row.text;
        StrTo<int>(row.text, raw);
        EXPECT_EQ(raw, row.plain) << row.text;
    }
    char c = 0;
    // The number is cut to eight bits: 300 - 256 = 44.
    StrTo<char>("300", c);
    EXPECT_EQ(c, 44);
    float f = 0;
    StrTo<float>("0,5", f);
    EXPECT_EQ(f, 0.5f);
    // A float has its own mark for unreadable text, negative infinity, where the int readings use
    // INT_MIN.
    StrTo<float>("none", f);
    EXPECT_TRUE(std::isinf(f) && f < 0);
}

TEST(StrToTest, SplitsValueLists)
{
    using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
    // Both the value and its text need a closing slash, so the pair 1/On without one is dropped in
    // the next case. An empty text between two slashes still counts as a pair.
    EXPECT_EQ(SplitValueList("0/Off/1/On/"), (Pairs{{"0", "Off"}, {"1", "On"}}));
    EXPECT_EQ(SplitValueList("0/Off/1/On"), (Pairs{{"0", "Off"}}));
    EXPECT_EQ(SplitValueList("2//"), (Pairs{{"2", ""}}));
    EXPECT_TRUE(SplitValueList("no slash").empty());
    EXPECT_TRUE(SplitValueList("").empty());
}

TEST(StrToTest, FixedPointValueTexts)
{
    EXPECT_EQ(ValueToText<spec_dataobj::gain>(123), "12.3");
    // The whole part of -0.5 is zero and carries no sign, so the minus has to be written
    // separately.
    EXPECT_EQ(ValueToText<spec_dataobj::gain>(-5), "-0.5");
    EXPECT_EQ(ValueToText<spec_dataobj::temp>(415), "41.5");
    EXPECT_EQ(ValueToText<spec_dataobj::quali>(707), "0.707");
    EXPECT_EQ(ValueToText<spec_dataobj::voltage>(2300), "23.00");
    EXPECT_EQ(ValueToText<int>(-7), "-7");
}

TEST(ColorTextTest, ReadsTriplesNamesAndHex)
{
    struct Row {
        const char* text;
        std::optional<Rgb> rgb;
    };
    // Empty fields are skipped and numbers after the third are ignored, but fewer than three give
    // no colour. Each number keeps its low eight bits, so 300 becomes 44 and -1 becomes 255. Names
    // match in either case but must fit exactly, so a leading space fails. A hex prefix alone
    // gives nothing, while one followed by a letter that is no hex digit gives black.
    const Row rows[] = {
        {"255,128,0", Rgb{255, 128, 0}}, {"255,,128,0", Rgb{255, 128, 0}}, {"10,20", std::nullopt},
        {"300,0,0", Rgb{44, 0, 0}},       {" 1, -1,2,9", Rgb{1, 255, 2}},   {"LtBlue", Rgb{0, 0, 255}},
        {"LTBLUE", Rgb{0, 0, 255}},       {"red", Rgb{128, 0, 0}},          {"ltyan", Rgb{0, 255, 255}},
        {"ltcyan", std::nullopt},         {" red", std::nullopt},           {"0xFF8000", Rgb{255, 128, 0}},
        {"0Xff8000", Rgb{255, 128, 0}},   {"0x", std::nullopt},             {"0xg", Rgb{0, 0, 0}},
        {"", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParseColorText(row.text), row.rgb) << row.text;
}

TEST(GuiTypeNamesTest, NamesAndTheirIds)
{
    // SLIDER is a second name for the same id as SLIDER2.
    EXPECT_EQ(GuiTypeId("SLIDER"), GuiType::Slider2);
    EXPECT_EQ(GuiTypeId("SLIDER2"), GuiType::Slider2);
    EXPECT_EQ(GuiTypeId("BARLED"), GuiType::BarGraph);
    EXPECT_EQ(GuiTypeId("FIRViewer"), GuiType::FirViewer);
    EXPECT_EQ(GuiTypeId("MONOBITMAP"), GuiType::MonoBitmap);
    // Names are case sensitive, and 0 stands for an unknown one, which is why a control of type
    // slider fails to build.
    EXPECT_EQ(GuiTypeId("slider"), 0);
    EXPECT_EQ(GuiTypeId(""), 0);
}

TEST(ImagePathTest, KeepsNamesInsideTheFolder)
{
    EXPECT_EQ(ResolveImagePath("/prog", "warning2.png"), "/prog/warning2.png");
    // A slash already at the end of the folder is not doubled.
    EXPECT_EQ(ResolveImagePath("/prog/", "a b.png"), "/prog/a b.png");
    EXPECT_EQ(ResolveImagePath("/prog", "Grafik/Slider_back.png"), "/prog/Grafik/Slider_back.png");
    // A backslash separates folders as a slash does, and the same checks apply.
    EXPECT_EQ(ResolveImagePath("/prog", "Grafik\\Slider_back.png"), "/prog/Grafik/Slider_back.png");
    // A name is refused if it has an empty, single-dot or double-dot part, starts at the root or
    // contains a drive colon. The check looks at the parts, not at where the path would end. A
    // trailing slash counts as an empty last part.
    for (const char* refused : {"", "..", ".", "../x.png", "sub/../../x.png", "sub/./x.png", "sub//x.png", "sub/",
                                "/etc/passwd", "c:x.png", "..\\x.png", "\\etc\\passwd", "sub\\\\x.png",
                                "c:\\x.png"})
        EXPECT_FALSE(ResolveImagePath("/prog", refused)) << refused;
}

TEST(ElementTypeTest, ChoosesByTheParametersExactClass)
{
    // The class of the object decides first, and the dtype then tells the int parameters apart. An
    // int object marked as a string fits none of the element types, so it is the one case that
    // cannot be created.
    model::ObjectT<int> quali(1, 0);
    quali.dtype = model::DtypeQuali;
    model::ObjectT<int> odd(1, 0);
    odd.dtype = model::DtypeString;
    const model::ObjectT<float> real(1, 0);
    const model::ObjectT<char> text(1, 0);
    const model::ObjectO bare(1, 0);
    struct Row {
        const model::ObjectO* parameter;
        ElementType type;
        int code;
    };
    // A null parameter and a bare ObjectO both fall back to Int and stay creatable; only their
    // fail codes tell them apart.
    const Row rows[] = {
        {nullptr, ElementType::Int, kErrCreateMissing}, {&quali, ElementType::Quali, kErrCreateQualiVoltage},
        {&real, ElementType::Float, kErrCreateFloat},  {&text, ElementType::Char, kErrCreateChar},
        {&bare, ElementType::Int, kErrCreateOther},
    };
    for (const Row& row : rows) {
        const ElementChoice choice = ChooseElementType(row.parameter);
        EXPECT_EQ(choice.type, row.type);
        EXPECT_EQ(choice.failCode, row.code);
        EXPECT_TRUE(choice.creatable);
    }
    EXPECT_FALSE(ChooseElementType(&odd).creatable);
}

} // namespace
} // namespace guiobj
