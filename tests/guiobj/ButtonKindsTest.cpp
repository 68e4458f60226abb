// The button kinds over every element type: presses publish the press value, a value list,
// two values or steps; option buttons follow the device's value or bit and publish toggles;
// transparent buttons publish a value or their device's key; values from the device publish
// nothing.
#include "KindFixture.h"

#include "guiobj/ButtonKinds.h"
#include "guiobj/TextKinds.h"

#include <QTest>

namespace guitest {
namespace {

using guiobj::CInit;
using guiobj::RawOf;

// Runs the tests below once for each entry of ElementTypes. U is the type the parameter stores and
// publishes, Raw the type a button holds, so comparisons against the store cast to U.
template <typename T>
class ButtonKindsTest : public ::testing::Test, public KindFixture {
protected:
    using U = guiobj::DispatchOf<T>;
    using Raw = RawOf<T>;
    static constexpr uint16_t kId = KindParam<T>::id;
    static constexpr int kScale = guiobj::ValueTraits<T>::kScale;
    // Turns a shown number into the raw one by the type's scale: a gain counts in tenths, so R(5)
    // is 50 there.
    static Raw R(int shown) { return static_cast<Raw>(shown * kScale); }
    U Sent() { return Stored<U>(kId).data[0]; }

    template <typename K>
    std::unique_ptr<K> MakeWith(std::vector<std::pair<std::string, std::string>> params)
    {
        CInit init;
        init.name = "Go";
        init.params = std::move(params);
        return this->template Make<K>(kId, init);
    }
};
TYPED_TEST_SUITE(ButtonKindsTest, ElementTypes);

TYPED_TEST(ButtonKindsTest, PushButtonsPublishTheirValueTwoValuesOrSteps)
{
    using U = typename TestFixture::U;
    using Button = guiobj::CButtonObj<TypeParam, U>;
    // Listens on the buttons' own parameter, so its update count reveals publishes that leave the
    // stored value unchanged.
    auto spy = this->template Make<TestValueObj<TypeParam, U>>(this->kId);

    auto single = this->template MakeWith<Button>({{"SetValue", "5"}});
    EXPECT_EQ(single->text(), "Go");
    // Taken once both objects exist, so updates during setup do not count.
    const int heard = spy->updates;
    // Stands for a value from the device. The spy hears this one publish; an echo from the button
    // would make it two.
    this->template Publish<U>(this->kId, {static_cast<U>(this->R(3))});
    EXPECT_EQ(single->GetValue(), this->R(3)); // kept, nothing published back
    EXPECT_EQ(spy->updates, heard + 1);
    single->click();
    EXPECT_EQ(this->Sent(), static_cast<U>(this->R(5)));
    EXPECT_EQ(single->GetValue(), this->R(5));
    EXPECT_EQ(spy->updates, heard + 2);

    // The keys stand in reverse on purpose: SetValue2 still goes out first, so the store ends with
    // SetValue's 1.
    auto twice = this->template MakeWith<Button>({{"SetValue2", "0"}, {"SetValue", "1"}});
    twice->click();
    EXPECT_EQ(spy->updates, heard + 4);
    EXPECT_EQ(this->Sent(), static_cast<U>(this->R(1)));

    // A step runs up to the parameter's maximum, then keeps publishing it.
    this->template Stored<U>(this->kId).max = static_cast<U>(this->R(2));
    // From 1 the first click reaches the maximum of 2. The other two would give 3 and 4 but stay
    // at 2.
    auto stepper = this->template MakeWith<Button>({{"SetIncDec", "1"}});
    this->template Publish<U>(this->kId, {static_cast<U>(this->R(1))});
    for (int i = 0; i < 3; ++i)
        stepper->click();
    EXPECT_EQ(this->Sent(), static_cast<U>(this->R(2)));

    // A simulated mouse click goes through the widget's event handling, which click() bypasses.
    // Read-only must stop it without disabling the button.
    stepper->SetReadOnly(true);
    const int before = spy->updates;
    QTest::mouseClick(stepper.get(), Qt::LeftButton);
    EXPECT_EQ(spy->updates, before);
    EXPECT_TRUE(stepper->IsEnabled());
}

TYPED_TEST(ButtonKindsTest, OptionButtonsShowAndToggleTheOnValue)
{
    using U = typename TestFixture::U;
    // SetValue is the on value: 3 checks the button, 2 does not. Toggling publishes 3 for on and 0
    // for off, not the value held before.
    auto option = this->template MakeWith<guiobj::CButtonOptionObj<TypeParam, U>>({{"SetValue", "3"}});
    this->template Publish<U>(this->kId, {static_cast<U>(this->R(3))});
    EXPECT_TRUE(option->isChecked());
    this->template Publish<U>(this->kId, {static_cast<U>(this->R(2))});
    EXPECT_FALSE(option->isChecked());
    option->click();
    EXPECT_TRUE(option->isChecked());
    EXPECT_EQ(this->Sent(), static_cast<U>(this->R(3)));
    option->click();
    EXPECT_EQ(this->Sent(), U{0});
}

// For cases tied to one type. The caller passes the id of a parameter that stores it: 1 int, 2
// gain, 3 quali, 4 float, 5 char.
class ButtonOwnTest : public ::testing::Test, public KindFixture {
protected:
    template <typename K>
    std::unique_ptr<K> MakeWith(uint16_t id, std::vector<std::pair<std::string, std::string>> params)
    {
        CInit init;
        init.params = std::move(params);
        return Make<K>(id, init);
    }
};

TEST_F(ButtonOwnTest, ValueListsGoOutInOneWrite)
{
    // The empty part between the two commas is skipped, not read as 0, so three values remain.
    auto list = MakeWith<guiobj::CButtonObj<float, float>>(4, {{"SetValue", "0,,1.5,2"}, {"SetValue2", "9"}});
    EXPECT_EQ(list->ValueList(), (std::vector<float>{0.0f, 1.5f, 2.0f}));
    auto spy = Make<TestValueObj<float, float>>(4);
    const int heard = spy->updates;
    list->click();
    EXPECT_EQ(Stored<float>(4).data, (std::vector<float>{0.0f, 1.5f, 2.0f}));
    // After sending a list the button itself holds the list's first value.
    EXPECT_EQ(list->GetValue(), 0.0f);
    EXPECT_EQ(spy->updates, heard + 2); // the second value, then the list

    // 1.5 is kept in tenths, hence 15; the value is ready before any press.
    auto gain = MakeWith<guiobj::CButtonObj<spec_dataobj::gain, int>>(2, {{"SetValue", "1.5"}});
    EXPECT_EQ(gain->PressValue(), 15);
}

TEST_F(ButtonOwnTest, OptionBitsFollowTheMemberConversion)
{
    // One incoming value, whether it shows as on, and what the store holds after a single click.
    struct Case {
        const char* bit;
        int incoming;
        bool on;
        int afterToggle;
    };
    // int, bit 3: 8 shows on; 7 toggled on gives 15; 15 toggled off gives 7.
    for (const Case& c : {Case{"3", 8, true, 0}, Case{"3", 7, false, 15}, Case{"3", 15, true, 7}, Case{"35", 7, false, 15}}) {
        // Bit 35 acts like bit 3 (35 - 32), so the last row repeats the second row's result. In
        // the first row, clearing bit 3 of 8 leaves 0.
        auto option = MakeWith<guiobj::CButtonOptionObj<int, int>>(1, {{"bit_elem", c.bit}});
        Publish<int>(1, {c.incoming});
        EXPECT_EQ(option->isChecked(), c.on) << c.bit << " " << c.incoming;
        option->click();
        EXPECT_EQ(Stored<int>(1).data[0], c.afterToggle) << c.bit << " " << c.incoming;
    }
    // char, bit 9: on exactly for negative values; toggling keeps the value and still sends it.
    auto byte = MakeWith<guiobj::CButtonOptionObj<char, char>>(5, {{"bit_elem", "9"}});
    // Widened to int, a negative char has its upper bits filled with ones, bit 9 among them; 5 has
    // that bit clear.
    Publish<char>(5, {static_cast<char>(-3)});
    EXPECT_TRUE(byte->isChecked());
    Publish<char>(5, {5});
    EXPECT_FALSE(byte->isChecked());
    auto spy = Make<TestValueObj<char, char>>(5);
    const int heard = spy->updates;
    // 5 with bit 9 set is 517, whose low byte is 5 again. Only the update count can show that
    // something was sent.
    byte->click();
    EXPECT_EQ(spy->updates, heard + 1);
    EXPECT_EQ(spy->GetValue(), 5);
    // gain 1.5 with bit 1 set on becomes 3.0.
    auto gain = MakeWith<guiobj::CButtonOptionObj<spec_dataobj::gain, int>>(2, {{"bit_elem", "1"}});
    // The bit works on the shown number without its fraction: 1.5 gives 1, with bit 1 set 3,
    // stored as 30. The raw 15 already has bit 1 set, so toggling that would give 13.
    Publish<int>(2, {15});
    gain->click();
    EXPECT_EQ(Stored<int>(2).data[0], 30);
    // float compares exactly with the on value.
    auto exact = MakeWith<guiobj::CButtonOptionObj<float, float>>(4, {{"SetValue", "1"}});
    Publish<float>(4, {0.9999f});
    EXPECT_FALSE(exact->isChecked());
}

TEST_F(ButtonOwnTest, TransparentButtonsPublishTheirValueOrTheirDeviceKey)
{
    // The key's presence switches button mode on, even with the value 0. The quali scale of 1000
    // turns 0.7071 into 707.
    auto pressing = MakeWith<guiobj::CTransparentButtonObj<spec_dataobj::quali, int>>(3, {{"IsButton", "0"}, {"SetValue", "0.7071"}});
    EXPECT_TRUE(pressing->IsButtonMode());
    pressing->click();
    EXPECT_EQ(Stored<int>(3).data[0], 707);

    // Outside button mode, object 10: the key goes under device key 0 to its listeners there.
    auto keyButton = MakeWith<guiobj::CTransparentButtonObj<int, int>>(1, {{"SetValue", "4"}});
    EXPECT_FALSE(keyButton->IsButtonMode());
    // Set up by hand, because it must listen under device key 0 instead of the fixture's device.
    // It needs its dispatcher and id before it subscribes.
    TestValueObj<int, int> listener;
    listener.SetDispatcher(&hub);
    CInit at;
    at.id = 1;
    listener.Init(0, at);
    listener.SubscribeAll();
    keyButton->click();
    // What arrives is the device's key, not the 4 from SetValue, and the device's own parameter 1
    // stays at 0.
    EXPECT_EQ(listener.GetValue(), device);
    EXPECT_EQ(Stored<int>(1).data[0], 0);

    // The group object of the device itself takes the key.
    AddParameter<int>(*list, 62003, 0, model::DtypePlain, 1, 0);
    // No SetValue is given, so the key is the value. As a gain it is stored in tenths, hence
    // device * 10.
    auto group = MakeWith<guiobj::CTransparentButtonObj<spec_dataobj::gain, int>>(62003, {});
    group->click();
    EXPECT_EQ(Stored<int>(62003).data[0], device * 10);
}

TEST_F(ButtonOwnTest, ReadersTakeFontsColoursAndLooks)
{
    // Look keys count from 1, so color2 fills Looks()[1] and leaves the first look unset. Colours
    // may be written as hex or as three decimal parts.
    auto button = MakeWith<guiobj::CButtonObj<int, int>>(1, {{"color2", "0xFF0000"}, {"Fontsize", "12"}, {"Color", "0,0,255"}});
    EXPECT_EQ(button->Looks()[1].color, QColor(255, 0, 0));
    EXPECT_FALSE(button->Looks()[0].IsSet());
    EXPECT_EQ(button->Inks()[3], QColor(0, 0, 255));
    EXPECT_EQ(button->font().pixelSize(), 12);
    // The zoom multiplies the configured size: 12 * 1.5 = 18.
    button->SetZoom(1.5f);
    EXPECT_EQ(button->font().pixelSize(), 18);
    // A size of 200 is refused rather than clamped, so the standard height applies.
    auto ignored = MakeWith<guiobj::CButtonObj<int, int>>(1, {{"Fontsize", "200"}});
    EXPECT_EQ(ignored->font().pixelSize(), guiobj::StandardFontHeight());
    // A picture that cannot be found leaves the icon null; the button is still created.
    auto missing = MakeWith<guiobj::CButtonObj<int, int>>(1, {{"Imagepath", "no-such-button.png"}});
    EXPECT_TRUE(missing->icon().isNull());
}

} // namespace
} // namespace guitest
