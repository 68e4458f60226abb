// The slider kinds over every element type: values from the device move the slider without
// publishing; a user's key step publishes the raw value of the new position; a page's zoom
// moves an image slider and leaves it at the size of its pictures.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/CFactory.h"
#include "guiobj/SliderKinds.h"

#include <QTest>

namespace guitest {
namespace {

using guiobj::CInit;
using guiobj::RawOf;

// The using lines are needed because names of a base that depends on T are not found unqualified.
// A test works in shown units and multiplies by kScale wherever it meets a raw value, so the same
// numbers serve scaled and unscaled types.
template <typename T>
class SliderKindsTest : public TypedKindTest<T> {
protected:
    using typename TypedKindTest<T>::U;
    using typename TypedKindTest<T>::Raw;
    using TypedKindTest<T>::kId;
    using TypedKindTest<T>::kScale;

    // The range is in shown units; after Refresh the slider has to report it as raw limits, -50
    // and 50 times kScale.
    SliderKindsTest() : TypedKindTest<T>(-50, 50) {}

    // keyStep: the widget's own key step after the kind's reader.
    template <template <typename, typename> class K>
    void CheckValuesBothWays(int keyStep)
    {
        auto slider = this->template Make<K<T, U>>(kId);
        // The spy is a second object on the same id, so it hears what the hub sends out and shows
        // whether the slider really published.
        auto spy = this->template Make<TestValueObj<T, U>>(kId);
        slider->Refresh();
        EXPECT_EQ(slider->GetMin(), static_cast<Raw>(-50 * kScale));
        EXPECT_EQ(slider->GetMax(), static_cast<Raw>(50 * kScale));

        // The device's value is raw: at a scale of 10, 70 arrives, the widget stands at 7 and
        // GetValue turns the position back into 70.
        this->template Publish<U>(kId, {static_cast<U>(7 * kScale)});
        EXPECT_EQ(slider->GetData().toInt(), 7);
        EXPECT_EQ(slider->GetValue(), static_cast<Raw>(7 * kScale));
        // The count is taken after the device's own value has gone out, so that only updates
        // caused by the slider are measured from here.
        const int heard = spy->updates;

        // From 7 the key leads to 9 with a step of 2 and to 8 with a step of 1. The hub must store
        // that position times kScale, and the spy must hear it exactly once, with no echo.
        QTest::keyClick(slider.get(), Qt::Key_Up);
        EXPECT_EQ(this->template Stored<U>(kId).data[0], static_cast<U>((7 + keyStep) * kScale));
        EXPECT_EQ(spy->GetValue(), static_cast<Raw>((7 + keyStep) * kScale));
        EXPECT_EQ(spy->updates, heard + 1);

        // A value set in code is shown and published once; limits publish nothing.
        slider->SetMax(static_cast<Raw>(40 * kScale));
        // The position is 9 or 8 by now and lies within -40 to 40, so neither limit has a reason
        // to move it and the spy's count must stay as it was.
        slider->SetMin(static_cast<Raw>(-40 * kScale));
        EXPECT_EQ(spy->updates, heard + 1);
    }
};
TYPED_TEST_SUITE(SliderKindsTest, ElementTypes);

TYPED_TEST(SliderKindsTest, NewSlidersRunFromZeroToAHundredShownUnits)
{
    using U = guiobj::DispatchOf<TypeParam>;
    // Both are built directly, without Make or Init, so these are the constructors' own defaults,
    // before any reader or device has set a range.
    guiobj::CSliderObj<TypeParam, U> plain;
    guiobj::CSlider2Obj<TypeParam, U> image;
    const auto top = static_cast<RawOf<TypeParam>>(100 * this->kScale);
    EXPECT_EQ(plain.GetMax(), top);
    EXPECT_EQ(image.GetMax(), top);
    EXPECT_EQ(plain.GetValue(), RawOf<TypeParam>{});
    EXPECT_EQ(plain.GetTypeName(), "SLIDER");
    EXPECT_EQ(image.GetTypeName(), "SLIDER2");
}

TYPED_TEST(SliderKindsTest, PlainSliderShowsAndPublishes) { this->template CheckValuesBothWays<guiobj::CSliderObj>(2); }

TYPED_TEST(SliderKindsTest, ImageSliderShowsAndPublishes) { this->template CheckValuesBothWays<guiobj::CSlider2Obj>(1); }

class SliderKindsOwnTest : public ::testing::Test, public KindFixture {};

TEST_F(SliderKindsOwnTest, ScaledValuesMoveInWholeUnitsAndStepsStayRaw)
{
    // The limits are raw, ten to a shown unit, so the slider itself runs from -80 to 10.
    Stored<int>(2).min = -800;
    Stored<int>(2).max = 100;
    auto gain = Make<guiobj::CSlider2Obj<spec_dataobj::gain, int>>(2);
    gain->Refresh();
    EXPECT_EQ(gain->GetMin(), -800);
    EXPECT_EQ(gain->GetMax(), 100);
    // -35 is -3.5 shown units; the position drops the fraction towards zero and becomes -3, so
    // reading the slider gives -30 and not the -35 that was sent.
    Publish<int>(2, {-35});
    EXPECT_EQ(gain->GetData().toInt(), -3);
    EXPECT_EQ(gain->GetValue(), -30);
    gain->SetValue(30);
    // The step is in shown units: 0.5 is 5 raw, which makes 35 out of 30. The slider can't show
    // the half, so Increment returns the 30 of its position while the hub stores 35.
    gain->guiobj::CObjectBase<spec_dataobj::gain>::step = 0.5f;
    EXPECT_EQ(gain->Increment(), 30); // publishes 35, the slider stays at 3
    EXPECT_EQ(Stored<int>(2).data[0], 35);

    auto chars = Make<guiobj::CSliderObj<char, char>>(5);
    // The qualified calls go to the widget, whose int range may exceed the element type. Position
    // 200 doesn't fit a signed char and reads back as 200 - 256 = -56.
    chars->CSlider::MinMax(-100, 300);
    chars->CSlider::SetData(QVariant(200));
    EXPECT_EQ(chars->GetValue(), char(-56));
    auto floats = Make<guiobj::CSlider2Obj<float, float>>(4);
    floats->Refresh();
    Publish<float>(4, {-3.5f});
    EXPECT_EQ(floats->GetData().toInt(), -3);
}

TEST_F(SliderKindsOwnTest, PlainAndImageSlidersTakeAnUpwardRangeDifferently)
{
    Stored<int>(1).min = 100;
    Stored<int>(1).max = 200;
    guiobj::CSliderObj<int, int> plain;
    guiobj::CSlider2Obj<int, int> image;
    for (guiobj::CObjectBase<int>* object : {static_cast<guiobj::CObjectBase<int>*>(&plain),
                                             static_cast<guiobj::CObjectBase<int>*>(&image)}) {
        // The minimum comes first, while the default maximum of 100 still stands, so for a moment
        // both limits would be equal. The plain slider stays at 0, the image slider takes the 100;
        // swapping the two calls would test another case.
        object->SetMin(100);
        object->SetMax(200);
    }
    EXPECT_EQ(plain.GetMin(), 0);
    EXPECT_EQ(image.GetMin(), 100);
    EXPECT_EQ(plain.GetMax(), 200);
}

TEST_F(SliderKindsOwnTest, ReadersLeaveTheirMarksValueAndRange)
{
    CInit init;
    init.params = {{"SetMax", "20"}};
    auto plain = Make<guiobj::CSliderObj<int, int>>(99, init);
    plain->Init(device, init); // a second reading keeps three marks
    // An assertion that stops the test, because the next lines index the three marks.
    ASSERT_EQ(plain->GetMarks().size(), 3u);
    EXPECT_EQ(plain->GetMarks()[0], std::make_pair(0, QColor(128, 0, 0)));
    EXPECT_EQ(plain->GetMarks()[1], std::make_pair(100, QColor(0, 0, 128)));
    EXPECT_EQ(plain->GetMarks()[2], std::make_pair(50, QColor(0, 128, 0)));
    // The plain reader starts in the middle of the widget's 0 to 100 and lets SetMax of 20 change
    // neither the position nor the range; the key step then goes from 50 to 52.
    EXPECT_EQ(plain->GetData().toInt(), 50);
    EXPECT_EQ(plain->CSlider::GetMax(), 100);
    QTest::keyClick(plain.get(), Qt::Key_Up);
    EXPECT_EQ(plain->GetData().toInt(), 52);

    // Without a parameter the attribute's maximum bounds the reader's start value.
    auto image = Make<guiobj::CSlider2Obj<int, int>>(99, init);
    EXPECT_EQ(image->GetData().toInt(), 20);
    EXPECT_EQ(image->CSliderCtrl::GetMax(), 100);
}

TEST_F(SliderKindsOwnTest, ReadOnlySlidersIgnoreKeys)
{
    CInit init;
    init.params = {{"Readonly", "1"}};
    auto slider = Make<guiobj::CSlider2Obj<int, int>>(1, init);
    slider->Refresh();
    // The stored value is compared, not the slider's position, so the test proves that the key
    // sent nothing to the hub.
    const int before = Stored<int>(1).data[0];
    QTest::keyClick(slider.get(), Qt::Key_Up);
    EXPECT_EQ(Stored<int>(1).data[0], before);
}

// A page's zoom moves an image slider with the page and leaves it as large as its pictures, as
// the faders of the device pages are at every screen scale; its knob stays on it at both ends.
TEST_F(SliderKindsOwnTest, APageZoomMovesAnImageSliderAndLeavesItAtItsPictureSize)
{
    guiobj::CFactory page;
    const CInit init(guiobj::GuiType::Slider2, guiobj::kDefaultLogPos, guiobj::kDefaultLogPos, "Fader", 1, 0);
    guiobj::CBase* object = page.CreateObjectOf(guiobj::ElementType::Int, init, false);
    ASSERT_NE(object, nullptr);
    object->SetDispatcher(&hub);
    object->Init(device, init);
    auto* slider = dynamic_cast<CSliderCtrl*>(&object->GetWidget());
    ASSERT_NE(slider, nullptr);
    // As a child of the page the slider has its position in page coordinates, which is what the
    // zoom scales.
    slider->setParent(&page);
    // The knob is smaller than the groove both ways, so it can lie wholly inside the slider at
    // either end of the range.
    QImage groove(30, 150, QImage::Format_ARGB32);
    groove.fill(Qt::lightGray);
    QImage knob(26, 12, QImage::Format_ARGB32);
    knob.fill(Qt::darkGray);
    ASSERT_EQ(slider->SetBackImages(groove), 0);
    ASSERT_EQ(slider->SetKnobImages(knob), 0);
    slider->MinMax(-120, 20);
    slider->move(20, 40);

    // Each zoom applies to the position the last one left, so the factors multiply: (20,40)
    // becomes (40,80), then (60,120), then (30,60). The expected point is cut to whole pixels at
    // every step, as rounding only at the end could differ for other start values.
    QPoint at = slider->pos();
    for (const float zoom : {2.0f, 1.5f, 0.5f}) {
        page.Zoom(zoom);
        at = QPoint(static_cast<int>(at.x() * zoom), static_cast<int>(at.y() * zoom));
        EXPECT_EQ(slider->pos(), at) << "zoom " << zoom;
        EXPECT_EQ(slider->size(), groove.size()) << "zoom " << zoom;
        EXPECT_EQ(slider->GetBackImage().size(), groove.size());
        EXPECT_EQ(slider->GetKnobSize(), knob.size());
        // Both ends of the range are tried after each zoom, since a knob travel computed from a
        // scaled size would push the knob out there first.
        for (const int value : {-120, 20}) {
            slider->CSliderCtrl::SetData(value);
            ASSERT_TRUE(slider->KnobRect()) << value;
            EXPECT_TRUE(slider->rect().contains(*slider->KnobRect())) << "zoom " << zoom << ", value " << value;
        }
    }
}

} // namespace
} // namespace guitest
