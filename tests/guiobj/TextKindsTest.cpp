// The text display kinds: every value of the parameter as one text, captions, fonts and the
// text area's own painting.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/TextKinds.h"

#include <QImage>

namespace guitest {
namespace {

using guiobj::CInit;

// Each element type gets its own raw values and the exact string a text kind must build from them,
// so the typed tests run the same steps for every type. The primary template stays undefined, so
// an element type added to ElementTypes without a specialisation here fails to compile instead of
// being tested against nothing.
template <typename T>
struct TextCase;
// Raw values published and the text a text kind shows for them.
template <>
struct TextCase<char> {
    static std::vector<char> Values() { return {'O', 'K'}; }
    static constexpr const char* text = "OK";
};
// Several values are joined with no separator, so 1, 2, 3 reads as "123".
template <>
struct TextCase<int> {
    static std::vector<int> Values() { return {1, 2, 3}; }
    static constexpr const char* text = "123";
};
// The float 0.1f is shown with 15 significant digits, which reveals its rounding as
// 0.100000001490116, and -2.5 follows directly after it.
template <>
struct TextCase<float> {
    static std::vector<float> Values() { return {0.1f, -2.5f}; }
    static constexpr const char* text = "0.100000001490116-2.5";
};
// The raw numbers are tenths: 55 shows as 5.5, and -10 keeps its decimal as -1.0.
template <>
struct TextCase<spec_dataobj::gain> {
    static std::vector<int> Values() { return {55, -10}; }
    static constexpr const char* text = "5.5-1.0";
};
// Here the raw number counts thousandths, so 707 becomes 0.707.
template <>
struct TextCase<spec_dataobj::quali> {
    static std::vector<int> Values() { return {707}; }
    static constexpr const char* text = "0.707";
};
// A raw -3 in tenths has a whole part of zero, so this case checks that the minus sign survives in
// -0.3.
template <>
struct TextCase<spec_dataobj::temp> {
    static std::vector<int> Values() { return {-3}; }
    static constexpr const char* text = "-0.3";
};
// Raw hundredths: -5 needs both the sign and a padding zero, giving -0.05.
template <>
struct TextCase<spec_dataobj::voltage> {
    static std::vector<int> Values() { return {-5}; }
    static constexpr const char* text = "-0.05";
};

// U is the type the hub dispatches and stores, which for the scaled element types is int. That is
// why their cases publish int values although the objects are made for T.
template <typename T>
class TextKindsTest : public ::testing::Test, public KindFixture {
protected:
    using U = guiobj::DispatchOf<T>;
    static constexpr uint16_t kId = KindParam<T>::id;

    // Sizes the parameter to the case's values, so every one of them is stored.
    void PublishCase()
    {
        Stored<U>(kId).data.resize(TextCase<T>::Values().size());
        Publish<U>(kId, TextCase<T>::Values());
    }
};
TYPED_TEST_SUITE(TextKindsTest, ElementTypes);

// The name from the init data stands in the control until the first value arrives, and the
// published values then replace it altogether. The check on the name must therefore come before
// PublishCase.
TYPED_TEST(TextKindsTest, ShowTheControlNameThenEveryValueOfTheParameter)
{
    using U = guiobj::DispatchOf<TypeParam>;
    CInit init;
    init.name = "Gain";
    // The base class depends on the type parameter, so its members need this-> to be found, and
    // its member templates need the extra template keyword to parse.
    auto label = this->template Make<guiobj::CLabelObj<TypeParam, U>>(this->kId, init);
    auto stat = this->template Make<guiobj::CStaticObj<TypeParam, U>>(this->kId, init);
    auto text = this->template Make<guiobj::CTextObj<TypeParam, U>>(this->kId, init);
    EXPECT_EQ(label->text().toStdString(), "Gain");
    EXPECT_EQ(stat->text().toStdString(), "Gain");
    EXPECT_EQ(text->Text(), "Gain");

    this->PublishCase();
    EXPECT_EQ(label->text().toStdString(), TextCase<TypeParam>::text);
    EXPECT_EQ(stat->text().toStdString(), TextCase<TypeParam>::text);
    EXPECT_EQ(text->Text(), TextCase<TypeParam>::text);
    EXPECT_EQ(std::string(text->GetLabel()), TextCase<TypeParam>::text);
    // The text area hands out its text through GetLabel, while the label kind answers with a null
    // pointer, so a caller has to check the result before reading it as a string.
    EXPECT_EQ(label->GetLabel(), nullptr);

    // Limits of a full update do not reach these kinds.
    label->Refresh();
    EXPECT_EQ(label->GetMax(), guiobj::RawOf<TypeParam>{});
}

// The label shows the single value it was given, even where the parameter holds several elements,
// and the raw number lands in element 0. For gain the last case value is -10, so the label reads
// -1.0 and the store holds -10.
TYPED_TEST(TextKindsTest, SetValueShowsOneValueAndPublishesItRaw)
{
    using U = guiobj::DispatchOf<TypeParam>;
    auto label = this->template Make<guiobj::CLabelObj<TypeParam, U>>(this->kId);
    auto other = this->template Make<guiobj::CTextObj<TypeParam, U>>(this->kId);
    const auto raw = static_cast<guiobj::RawOf<TypeParam>>(TextCase<TypeParam>::Values().back());
    label->SetValue(raw);
    EXPECT_EQ(label->text().toStdString(), guiobj::KindValueText<TypeParam>(raw));
    EXPECT_EQ(this->template Stored<U>(this->kId).data[0], static_cast<U>(raw));
    // The other object shows the parameter's values, the new one first.
    EXPECT_EQ(other->Text().rfind(guiobj::KindValueText<TypeParam>(raw), 0), 0u) << other->Text();
}

class TextKindsOwnTest : public ::testing::Test, public KindFixture {};

// Parameter 5 is filled directly in the store and read by Refresh, so no publishing is involved.
// The text area keeps all three characters in Text(), while the label ends at the zero byte.
TEST_F(TextKindsOwnTest, LabelAndStaticStopAtAZeroCharacterTheTextAreaKeepsIt)
{
    Stored<char>(5).data.assign({'A', '\0', 'B'});
    auto label = Make<guiobj::CLabelObj<char, char>>(5);
    auto text = Make<guiobj::CTextObj<char, char>>(5);
    label->Refresh();
    text->Refresh();
    EXPECT_EQ(label->text().toStdString(), "A");
    // The explicit length of 3 is needed, because a string built from the bare literal would end
    // at the zero and equal "A".
    EXPECT_EQ(text->Text(), std::string("A\0B", 3));
    // A 16-byte device name paints as the name alone, not with a box per zero byte.
    std::vector<char> name(16, '\0');
    name[0] = 'A';
    name[1] = 'B';
    Stored<char>(5).data = name;
    text->Refresh();
    // Both objects need the same size, since images of different sizes never compare equal.
    text->resize(200, 30);
    auto plain = Make<guiobj::CTextObj<char, char>>(5);
    plain->SetLabel("AB");
    plain->resize(200, 30);
    EXPECT_EQ(text->grab().toImage(), plain->grab().toImage());
    // A device text is never read as markup.
    Stored<char>(5).data.assign({'<', 'b', '>', 'x'});
    label->Refresh();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), "<b>x");
}

// Each row makes a fresh static object from its reader keys and compares colour, font and
// alignment with what the row expects. Keys that cannot be read leave the default in place rather
// than failing.
TEST_F(TextKindsOwnTest, StaticAttributes)
{
    struct Case {
        std::vector<CInit::Param> params;
        QColor ink;
        int height; // 0: the standard height
        bool bold, italic;
        Qt::Alignment align;
    };
    const int standard = guiobj::StandardFontHeight();
    // The limits lie between neighbours: a Fontsize of 199 is taken, while 0, 200 and "abc" give
    // the standard height. Fontmode words must match exactly, so "bold" and " Italic" with its
    // leading space are ignored, but the empty word in "Bold,,Italic" does no harm. With Align
    // given twice, the first one, ALIGN_RIGHT, is expected to hold.
    const std::vector<Case> cases = {
        {{}, QColor(255, 255, 255), 0, false, false, Qt::AlignLeft},
        {{{"Color", "0,128,255"}, {"Fontsize", "199"}}, QColor(0, 128, 255), 199, false, false, Qt::AlignLeft},
        {{{"Color", "nocolour"}, {"Fontsize", "0"}}, QColor(255, 255, 255), 0, false, false, Qt::AlignLeft},
        {{{"Fontsize", "200"}, {"Fontmode", "Bold,,Italic"}}, QColor(255, 255, 255), 0, true, true, Qt::AlignLeft},
        {{{"Fontsize", "abc"}, {"Fontmode", "bold, Italic"}}, QColor(255, 255, 255), 0, false, false,
         Qt::AlignLeft},
        {{{"Align", "ALIGN_CENTER"}}, QColor(255, 255, 255), 0, false, false, Qt::AlignHCenter},
        {{{"Align", "ALIGN_RIGHT"}, {"Align", "ALIGN_CENTER"}}, QColor(255, 255, 255), 0, false, false,
         Qt::AlignRight},
        {{{"Align", "center"}}, QColor(255, 255, 255), 0, false, false, Qt::AlignLeft},
    };
    for (const Case& c : cases) {
        CInit init;
        init.params = c.params;
        auto object = Make<guiobj::CStaticObj<int, int>>(1, init);
        EXPECT_EQ(object->Ink(), c.ink);
        // Qt keeps separate colours for each palette group, so the ink must also be set for the
        // disabled state or a disabled control would turn to the style's grey.
        EXPECT_EQ(object->palette().color(QPalette::Disabled, QPalette::WindowText), c.ink);
        EXPECT_EQ(object->TextFont().pixelSize(), c.height ? c.height : standard);
        EXPECT_EQ(object->TextFont().bold(), c.bold);
        EXPECT_EQ(object->TextFont().italic(), c.italic);
        // The alignment also carries vertical flags, so the expected horizontal bit is masked out
        // instead of comparing the whole value.
        EXPECT_TRUE(object->alignment() & c.align) << c.params.size();
    }
}

TEST_F(TextKindsOwnTest, ZoomScalesTheBaseHeightOncePerNewFactor)
{
    CInit init;
    init.params = {{"Fontsize", "13"}};
    auto stat = Make<guiobj::CStaticObj<int, int>>(1, init);
    auto text = Make<guiobj::CTextObj<int, int>>(1, init);
    for (auto [factor, height] : {std::pair{2.0f, 26}, {2.0f, 26}, {1.5f, 19}, {1.0f, 13}}) {
        stat->SetZoom(factor);
        text->SetZoom(factor);
        EXPECT_EQ(stat->TextFont().pixelSize(), height);
        EXPECT_EQ(text->TextFont().pixelSize(), height);
    }
    // A later Fontsize outside 1..199 keeps the kept size.
    init.params = {{"Fontsize", "12"}};
    // The last zoom factor was 1.0, so the new size shows unscaled as 12. The following 300 then
    // leaves 12 standing, where a new object would take the standard height.
    stat->Init(device, init);
    init.params = {{"Fontsize", "300"}};
    stat->Init(device, init);
    EXPECT_EQ(stat->TextFont().pixelSize(), 12);
}

TEST_F(TextKindsOwnTest, TextAreaPaintsItsBackgroundUnlessTransparent)
{
    CInit init;
    init.name = "W";
    init.params = {{"Color", "0,0,0"}, {"Fontsize", "20"}};
    auto opaque = Make<guiobj::CTextObj<int, int>>(1, init);
    // The opaque object was already made from the shorter list, so adding the key now affects just
    // the second one.
    init.params.push_back({"Fontmode", "Transparent,Underline"});
    auto clear = Make<guiobj::CTextObj<int, int>>(1, init);
    EXPECT_FALSE(opaque->IsTransparent());
    EXPECT_TRUE(clear->IsTransparent());
    EXPECT_TRUE(clear->TextFont().underline());
    QWidget back;
    back.resize(160, 40);
    back.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::yellow);
    back.setPalette(palette);
    clear->setParent(&back);
    const QImage opaqueImage = opaque->grab().toImage();
    const QImage clearImage = back.grab().toImage();
    // The pixel near the lower right corner lies away from the single 20-pixel letter, so it shows
    // background and no ink.
    EXPECT_EQ(opaqueImage.pixelColor(150, 35), QColor(0, 0, 96));
    EXPECT_EQ(clearImage.pixelColor(150, 35), QColor(Qt::yellow));
    SaveGuiObjSnapshot(*opaque, QStringLiteral("text-kind"));
    // The parent widget is declared last and so destroyed first, and a QWidget deletes its
    // children. Without this line the object would be deleted by the parent and again by its own
    // smart pointer.
    clear->setParent(nullptr);
}

} // namespace
} // namespace guitest
