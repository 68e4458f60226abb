// Style attributes of buttons and edit fields: colour numbers, style paths, image sets with hot
// spots, the edit's edge and spin-button images; and the hub's collection of the value
// interfaces that take limit changes.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/EditKind.h"
#include "guiobj/EditTextObj.h"
#include "guiobj/ImageCache.h"
#include "guiobj/SliderKinds.h"
#include "guiobj/StyleAttributes.h"

#include <QPainter>
#include <QTemporaryDir>

namespace guitest {
namespace {

using guiobj::CInit;

TEST(StyleAttributesTest, ColourNumbersAndStylePathsReadAsCLiterals)
{
    // The prefix chooses the base: 0x is hexadecimal, a leading 0 octal. Reading stops at the
    // first character that doesn't fit, so "09" gives 0, as do text without digits and the empty
    // string; a number too large for int ends at 2147483647.
    const std::vector<std::pair<const char*, int>> numbers = {
        {"0xFF0000", 0xFF0000}, {"16711680", 0xFF0000}, {"0377", 255}, {" -12", -12}, {"#FF", 0},
        {"0x", 0},              {"99999999999", 2147483647}, {"09", 0}, {"", 0},
    };
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(guiobj::ScanCInteger(text), value) << text;
    // Only the lower three bytes count, as red, green and blue; the 0x12 on top is dropped and
    // doesn't become transparency.
    EXPECT_EQ(guiobj::ColorOfNumber(0x12345678), QColor(0x34, 0x56, 0x78));

    // The name is followed by x and y of the two hot spots. "x5" is no number and reads as 0,
    // which makes the second spot (5,0).
    const auto full = guiobj::ParseStylePath("img/btn,4,4,5,x5");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->base, "img/btn");
    EXPECT_EQ(full->hot1, QPoint(4, 4));
    EXPECT_EQ(full->hot2, QPoint(5, 0));
    // Empty fields are skipped and do not count as zero, so the 2 becomes the x of the first hot
    // spot; the missing y is 0. With nothing but commas there is no name and hence no result.
    const auto bare = guiobj::ParseStylePath(",img/b,,2");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->base, "img/b");
    EXPECT_EQ(bare->hot1, QPoint(2, 0));
    EXPECT_FALSE(guiobj::ParseStylePath(",,"));
}

// An image folder holding prefix_1.png (red) and prefix_2.png (green) of 12 x 12 pixels.
class StyleImagesTest : public ::testing::Test, public KindFixture {
protected:
    // The number in a file name is one higher than the index of the look it fills: edge_1 goes to
    // look 0, look_3 to look 2. The gaps in the sets are intended, as the tests check what happens
    // to looks without a file.
    StyleImagesTest()
    {
        guiobj::SetImageFolder(folder.path().toStdString());
        Save("edge_1.png", Qt::red);
        Save("spin_1.png", Qt::red);
        Save("spin_2.png", Qt::green);
        Save("look_3.png", Qt::blue);
    }
    void Save(const QString& name, QColor color)
    {
        // Only the outline is coloured. With a one pixel pen, a rectangle of width 11 covers the
        // columns 0 to 11, so pixel (0,0) carries the colour the tests look for.
        QImage image(12, 12, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(color);
        painter.drawRect(0, 0, 11, 11);
        // Painting has to be finished before the image is saved.
        painter.end();
        ASSERT_TRUE(image.save(folder.filePath(name)));
    }
    QTemporaryDir folder;
};

TEST_F(StyleImagesTest, EditLoadsEdgeAndSpinImagesKeepingMissingLooks)
{
    CInit init;
    // SetIncDec asks for the spin buttons; the four numbers are the hot spots (2,2) and (3,3).
    init.params = {{"SetIncDec", "1"}, {"EdgeStylepath", "edge"}, {"SpinStylepath", "spin,2,2,3,3"}};
    auto edit = Make<guiobj::CEditObj<int, int>>(1, init);
    EXPECT_FALSE(edit->GetLook().edges[0].isNull());
    EXPECT_TRUE(edit->GetLook().edges[1].isNull());

    // Both buttons draw on the same image set: spin_1 is look 0 and spin_2 look 1 for each. There
    // is no spin_3 or spin_4, so looks 2 and 3 stay unset.
    const StyleLooks& up = edit->UpButton().GetLooks();
    const StyleLooks& down = edit->DownButton().GetLooks();
    EXPECT_EQ(up[0].image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(down[1].image.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(up[0].hot1, QPoint(2, 2));
    EXPECT_EQ(up[0].hot2, QPoint(3, 3));
    EXPECT_FALSE(up[0].overlay.isNull()); // the standard arrow without spin_inc.png
    EXPECT_FALSE(up[2].IsSet());
    EXPECT_FALSE(down[3].IsSet());

    // The field paints its edge: the top left pixel is the edge image's red.
    edit->resize(80, 24);
    const QImage shown = edit->grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
    SaveGuiObjSnapshot(*edit, "edit_style_images");

    // Without the attributes the field keeps its plain frame and buttons.
    auto plain = Make<guiobj::CEditObj<int, int>>(1);
    EXPECT_TRUE(plain->GetLook().edges[0].isNull());
    EXPECT_FALSE(plain->UpButton().GetLooks()[0].IsSet());
}

// The text field reads the edit field's look: the colours of every state and the edge images
// that exist (here only the normal one).
TEST_F(StyleImagesTest, TextFieldReadsTheEditLook)
{
    CInit init;
    init.params = {{"PaperCol", "0x102030"}, {"DisabledCol", "0x404040"}, {"FocusCol", "0x00FF00"},
                   {"InvalidCol", "0xFF0000"}, {"EdgeStylepath", "edge"}};
    // Unlike the edit above, this kind takes only the one template-free type, yet GetLook returns
    // the same EditLook.
    auto field = Make<guiobj::CEditTextObj>(1, init);
    const guiobj::EditLook& look = field->GetLook();
    EXPECT_EQ(look.paper, QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(look.disabled, QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(look.focus, QColor(0, 255, 0));
    EXPECT_EQ(look.invalid, QColor(255, 0, 0));
    EXPECT_FALSE(look.edges[0].isNull());
    EXPECT_TRUE(look.edges[1].isNull());
    EXPECT_EQ(field->palette().color(QPalette::Base), look.paper);

    // Read-only switches to the disabled state: the paper becomes 0x404040 and the red edge of the
    // normal state must not be kept in place of the missing image. Switching back has to bring it
    // back.
    field->SetReadOnly(true);
    EXPECT_EQ(field->palette().color(QPalette::Base), look.disabled);
    const QImage shown = field->grab().toImage();
    EXPECT_NE(shown.pixelColor(0, 0), QColor(Qt::red)) << "a disabled field has no disabled edge image here";
    field->SetReadOnly(false);
    EXPECT_EQ(field->grab().toImage().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(StyleImagesTest, ColourLooksThenImagesForTheSameLook)
{
    CInit init;
    // color1 is left out, so look 0 stays unset. 0xFF and octal 0377 are both 255, pure blue; "zz"
    // reads as 0, which still sets look 3, to black.
    init.params = {{"color2", "0xFF"}, {"color3", "0377"}, {"color4", "zz"}};
    StyleLooks looks;
    guiobj::ReadColorLooks(init, looks);
    EXPECT_FALSE(looks[0].IsSet());
    EXPECT_EQ(looks[1].color, QColor(0, 0, 255));
    EXPECT_EQ(looks[2].color, QColor(0, 0, 255));
    EXPECT_EQ(looks[3].color, QColor(0, 0, 0));
    // The images are added to looks that already have colours. Only look_3.png exists, so look 2
    // gains a picture and its hot spots while look 1 remains without one.
    guiobj::LoadStyleLooks({"look", {4, 4}, {5, 5}}, looks);
    EXPECT_EQ(looks[2].image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(looks[2].hot2, QPoint(5, 5));
    EXPECT_TRUE(looks[1].image.isNull());
}

TEST(RangeViewsTest, TheHubCollectsThePlainIntAndFloatKinds)
{
    KindFixture fixture;
    auto intEdit = fixture.Make<guiobj::CEditObj<int, int>>(1);
    // This slider is dispatched as int too, but its value type is gain, so it is no
    // ValueRangeView<int>; the search on object 2 below must fail although a subscriber exists.
    auto gainSlider = fixture.Make<guiobj::CSliderObj<spec_dataobj::gain, int>>(2);
    auto floatEdit = fixture.Make<guiobj::CEditObj<float, float>>(4);
    std::vector<model::ValueRangeView<int>*> ints;
    std::vector<model::ValueRangeView<float>*> floats;

    ASSERT_TRUE(fixture.hub.GetIntSubscribers(fixture.device, model::Obj(1, 0), ints));
    ASSERT_EQ(ints.size(), 1u);
    // The collected pointer is the edit itself seen through its interface, so a limit set here
    // shows in intEdit at once.
    ints[0]->SetMax(7);
    EXPECT_EQ(intEdit->GetMax(), 7);
    EXPECT_FALSE(fixture.hub.GetIntSubscribers(fixture.device, model::Obj(2, 0), ints));

    ASSERT_TRUE(fixture.hub.GetFloatSubscribers(fixture.device, model::Obj(4, 0), floats));
    floats[0]->SetMin(-2.5f);
    EXPECT_EQ(floatEdit->GetMin(), -2.5f);

    // The handler's step down publishes like a spin button.
    intEdit->step = 1.0f;
    intEdit->SetMin(-10);
    intEdit->SetValue(3);
    // Emptied first, so that ints[0] can only come from the search that follows. From 3, one step
    // of 1 down stays above the minimum of -10 and stores 2.
    ints.clear();
    fixture.hub.GetIntSubscribers(fixture.device, model::Obj(1, 0), ints);
    ints[0]->StepDown();
    EXPECT_EQ(fixture.Stored<int>(1).data[0], 2);
    (void)gainSlider;
}

} // namespace
} // namespace guitest
