// The edit kind over every element type: values from the device, the commit on focus loss
// (clamped to the range), steps from the spin buttons, keys and wheel, units and the reader.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"
#include "UserEntry.h"

#include "guiobj/EditKind.h"
#include "guiobj/TextKinds.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QTest>

namespace guitest {
namespace {

using guiobj::CInit;

template <typename T>
class EditKindTest : public TypedKindTest<T> {
protected:
    EditKindTest() : TypedKindTest<T>(-50, 50) {}
};
TYPED_TEST_SUITE(EditKindTest, ElementTypes);

TYPED_TEST(EditKindTest, ShowsValuesCommitsOnFocusLossAndClampsToTheRange)
{
    using U = typename TestFixture::U;
    using Raw = typename TestFixture::Raw;
    const int scale = this->kScale;
    CInit init;
    init.params = {{"SetIncDec", "1"}};
    auto edit = this->template Make<guiobj::CEditObj<TypeParam, U>>(this->kId, init);
    auto spy = this->template Make<TestValueObj<TypeParam, U>>(this->kId);
    EXPECT_TRUE(edit->IsSpinShown());

    this->template Publish<U>(this->kId, {static_cast<U>(-7 * scale)});
    EXPECT_EQ(edit->text(), "-7");
    const int heard = spy->updates;

    // Typing publishes nothing; the focus loss does, clamped to the maximum.
    UserTypes(*edit, "75");
    EXPECT_EQ(spy->updates, heard);
    LoseFocus(*edit);
    EXPECT_EQ(edit->text(), "50");
    EXPECT_EQ(this->template Stored<U>(this->kId).data[0], static_cast<U>(50 * scale));
    EXPECT_EQ(spy->updates, heard + 1);

    // A text that is no number writes nothing and shows the value again.
    UserTypes(*edit, "abc");
    LoseFocus(*edit);
    EXPECT_EQ(edit->text(), "50");
    EXPECT_EQ(spy->updates, heard + 1);
    UserTypes(*edit, "-50");
    LoseFocus(*edit);
    EXPECT_EQ(spy->GetValue(), static_cast<Raw>(-50 * scale));

    // Spin buttons, keys and the wheel step by the step and publish each step.
    edit->UpButton().click();
    EXPECT_EQ(spy->GetValue(), static_cast<Raw>(-49 * scale));
    QTest::keyClick(edit.get(), Qt::Key_Up);
    EXPECT_EQ(spy->GetValue(), static_cast<Raw>(-48 * scale));
    QTest::keyClick(edit.get(), Qt::Key_Down);
    EXPECT_EQ(spy->GetValue(), static_cast<Raw>(-49 * scale));
    EXPECT_EQ(spy->updates, heard + 5);
}

class EditKindOwnTest : public ::testing::Test, public KindFixture {};

TEST_F(EditKindOwnTest, UnitsChooseHowValuesShowAndRead)
{
    struct Case {
        const char* unit;
        float value; // given through the value interface (float parameter)
        const char* shown;
        const char* typed;
        double read;
    };
    const std::vector<Case> cases = {
        {"dB", -6.0f, "-6.0 dB", "-6", -6.0},
        {"DB", -3.5f, "-3.5 DB", "-3.5 DB", -3.5},
        {"ms", 12.5f, "12.50 ms", "12.5", 12.5},
        {"Delay", 2.5f, "2.5", "3", 3.0},
        {"dbf", 2.0f, "6.02 dB", "abc", 1.0},
        {"dbs_96k", 1.0f, "99.65 dB/s", "-20", 9.0 / 96000},
    };
    for (const Case& c : cases) {
        CInit init;
        init.params = {{"Unit", c.unit}};
        auto edit = Make<guiobj::CEditObj<float, float>>(4, init);
        edit->ShowRaw(c.value);
        EXPECT_EQ(edit->text().toStdString(), c.shown) << c.unit;
        edit->setText(QString::fromLatin1(c.typed));
        EXPECT_NEAR(edit->GetNumber(), c.read, 1e-6 * std::max(1.0, std::fabs(c.read))) << c.unit;
    }
}

TEST_F(EditKindOwnTest, HexAndAddressFieldsRefuseOtherCharacters)
{
    CInit init;
    init.params = {{"Unit", "hex"}};
    auto hex = Make<guiobj::CEditObj<int, int>>(1, init);
    hex->ShowRaw(255);
    EXPECT_EQ(hex->text(), "FF");
    hex->clear();
    QTest::keyClicks(hex.get(), "1fg");
    EXPECT_EQ(hex->text(), "1F");
    EXPECT_EQ(hex->GetValue(), 31);

    init.params = {{"Unit", "ip"}};
    auto ip = Make<guiobj::CEditObj<int, int>>(1, init);
    ip->clear();
    QTest::keyClicks(ip.get(), "192.168.x1.10");
    EXPECT_EQ(ip->text(), "192.168.1.10");
    EXPECT_EQ(static_cast<uint32_t>(ip->GetValue()), 0xC0A8010Au);
    ip->ShowRaw(static_cast<int>(0xC0A8010Au));
    EXPECT_EQ(ip->text(), "192.168.1.10");
}

TEST_F(EditKindOwnTest, ReadOnlyEnableFlagsAndLook)
{
    CInit init;
    init.params = {{"Readonly", ""}, {"PaperCol", "0,0,255"}, {"DisabledCol", "0,255,0"},
                   {"Fontsize", "200"}, {"Fontmode", "Bold, Italic"}};
    auto edit = Make<guiobj::CEditObj<int, int>>(1, init);
    EXPECT_FALSE(edit->IsSpinShown());
    EXPECT_TRUE(edit->IsEnabled());
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_TRUE(edit->font().bold());
    EXPECT_FALSE(edit->font().italic());
    EXPECT_EQ(edit->font().pixelSize(), guiobj::StandardFontHeight());
    auto spy = Make<TestValueObj<int, int>>(1);
    const int heard = spy->updates;
    QTest::keyClick(edit.get(), Qt::Key_Up);
    EXPECT_EQ(spy->updates, heard);

    Publish<int>(1, {3}, 0x2);
    EXPECT_FALSE(edit->isEnabled());
    Publish<int>(1, {4}, 0x8);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->text(), "4");
    SaveGuiObjSnapshot(*edit, QStringLiteral("edit-kind"));
}

// A value the device reports shows on the window's face, not as a white field to type in; a
// field to type in keeps the base colour.
TEST_F(EditKindOwnTest, AReadingWithoutColoursOfItsOwnShowsOnTheFace)
{
    const QPalette standard = QApplication::palette();
    ASSERT_NE(standard.color(QPalette::Window), standard.color(QPalette::Base));
    CInit reading;
    reading.params = {{"Readonly", ""}, {"Unit", "V"}};
    auto shown = Make<guiobj::CEditObj<float, float>>(1, reading);
    EXPECT_EQ(shown->palette().color(QPalette::Base), standard.color(QPalette::Window));
    auto typed = Make<guiobj::CEditObj<float, float>>(1, CInit{});
    EXPECT_EQ(typed->palette().color(QPalette::Base), standard.color(QPalette::Base));
}

} // namespace
} // namespace guitest
