// The delay kind: conversions between samples and metres, feet, milliseconds and samples at
// the device's rate; values shown in the selected unit and published in samples; the unit list.
#include "GuiObjSnapshot.h"
#include "support/CutTexts.h"
#include "KindFixture.h"
#include "UserEntry.h"

#include "guiobj/DelayKind.h"

#include <QCoreApplication>
#include <QFocusEvent>

#include <cmath>

namespace guitest {
namespace {

using guiobj::CInit;

template <typename T>
class DelayKindTest : public TypedKindTest<T> {
protected:
    // Sample counts up to 120 fit every type, the char one included.
    DelayKindTest() : TypedKindTest<T>(0, 120) {}
};
TYPED_TEST_SUITE(DelayKindTest, ElementTypes);

TYPED_TEST(DelayKindTest, ShowsSamplesInTheUnitAndPublishesSamples)
{
    using U = typename TestFixture::U;
    CInit init;
    init.vpos = guiobj::PackLogPos(guiobj::LogAlign::Begin, 0, 24);
    auto delay = this->template Make<guiobj::CDelayObj<TypeParam, U>>(this->kId, init);
    auto spy = this->template Make<TestValueObj<TypeParam, U>>(this->kId);
    EXPECT_EQ(delay->SelectedUnit(), maths::kDelayMilliseconds);
    EXPECT_FALSE(delay->UnitList().isHidden());

    this->template Publish<U>(this->kId, {static_cast<U>(96 * this->kScale)});
    EXPECT_EQ(delay->text(), "1.00");
    const int heard = spy->updates;

    UserTypes(*delay, "0.5");
    LoseFocus(*delay);
    EXPECT_EQ(this->template Stored<U>(this->kId).data[0], static_cast<U>(48 * this->kScale));
    EXPECT_EQ(spy->updates, heard + 1);

    // Another unit keeps the delay's length and publishes nothing; 48 samples are 0.17 m.
    delay->UnitList().setCurrentIndex(maths::kDelayMetres);
    emit delay->UnitList().activated(maths::kDelayMetres);
    EXPECT_EQ(delay->text(), "0.17");
    EXPECT_EQ(spy->updates, heard + 1);
    SaveGuiObjSnapshot(*delay, QStringLiteral("delay_%1").arg(this->kId));
}

class DelayOwnTest : public ::testing::Test, public KindFixture {};

// A short field shows its unit list at its left: the text, and the decrement button of a field
// with a step, start right of the list at every size, also after the field is resized.
TEST_F(DelayOwnTest, SideUnitListKeepsButtonsAndTextClear)
{
    for (const bool withStep : {false, true}) {
        CInit init;
        init.vpos = guiobj::PackLogPos(guiobj::LogAlign::Begin, 0, 22);
        if (withStep)
            init.params = {{"SetIncDec", "0.1"}};
        auto delay = Make<guiobj::CDelayObj<int, int>>(1, init);
        delay->SetValue(48);
        delay->show();
        ASSERT_EQ(delay->IsSpinShown(), withStep);
        for (const QSize size : {QSize(160, 22), QSize(120, 22), QSize(200, 30)}) {
            delay->resize(size);
            QCoreApplication::processEvents();
            const QRect list = delay->UnitList().geometry();
            ASSERT_FALSE(delay->UnitList().isHidden());
            EXPECT_EQ(list.left(), 0);
            const int textLeft = delay->textMargins().left();
            if (withStep) {
                EXPECT_GE(delay->DownButton().geometry().left(), list.right() + 1) << size.width();
                EXPECT_GE(textLeft, delay->DownButton().geometry().right() - 2) << size.width();
            } else {
                EXPECT_GE(textLeft, list.width()) << size.width();
            }
        }
        SaveGuiObjSnapshot(*delay, QStringLiteral("delay_side_list_%1").arg(withStep ? "step" : "plain"));
    }
}

// The page's zoom (the screen scale) grows the unit list with its font: no unit is cut to "m:".
TEST_F(DelayOwnTest, SideUnitListShowsItsEntriesWholeAtEveryZoom)
{
    CInit init;
    init.vpos = guiobj::PackLogPos(guiobj::LogAlign::Begin, 0, 24);
    init.params = {{"Unit", "ms"}};
    auto delay = Make<guiobj::CDelayObj<int, int>>(1, init);
    delay->resize(152, 24);
    delay->show();
    for (const float zoom : {1.0f, 1.5f, 2.0f, 1.0f}) {
        delay->SetZoom(zoom);
        delay->resize(QSize(152, 24) * zoom);
        QCoreApplication::processEvents();
        const auto& list = delay->UnitList();
        ASSERT_FALSE(list.isHidden());
        EXPECT_GE(list.width(), ListWidthNeeded(list)) << "zoom " << zoom;
        EXPECT_GE(delay->textMargins().left(), list.width()) << "zoom " << zoom;
        if (zoom == 2.0f)
            SaveGuiObjSnapshot(*delay, QStringLiteral("delay_side_list_zoom2"));
    }
}

TEST_F(DelayOwnTest, RateStepUnitsAndFixedUnits)
{
    AddParameter<int>(*list, 10, 10, model::DtypePlain, 1, 48000);
    Stored<float>(4).max = 1000.0f;
    CInit init;
    init.params = {{"SetIncDec", "1"}, {"Unit", "m"}};
    auto delay = Make<guiobj::CDelayObj<float, float>>(4, init);
    EXPECT_EQ(delay->SampleRate(), 48000.0);
    EXPECT_EQ(delay->SelectedUnit(), maths::kDelayMetres);
    EXPECT_FLOAT_EQ(delay->step, 48.0f); // 1 ms before the unit was chosen

    // A float parameter takes fractional samples.
    UserTypes(*delay, "1");
    LoseFocus(*delay);
    EXPECT_FLOAT_EQ(Stored<float>(4).data[0], static_cast<float>(48000.0 / 343.0));
    // The rate parameter is no delay.
    hub.PublishValue<int>(device, model::Obj(10, 10), {96000}, 0, nullptr);
    EXPECT_EQ(delay->text(), "1.00");

    init.params = {{"Unit", "ft"}, {"HideUnit", "m"}};
    auto fixed = Make<guiobj::CDelayObj<spec_dataobj::gain, int>>(2, init);
    EXPECT_TRUE(fixed->UnitList().isHidden());
    fixed->SetValue(279 * 10);
    EXPECT_EQ(fixed->text(), "1.00 m"); // 279 samples at the rate the device reports now
    EXPECT_EQ(Stored<int>(2).data[0], 2790);

    init.params = {{"HideUnit", "parsec"}};
    auto unknown = Make<guiobj::CDelayObj<int, int>>(1, init);
    unknown->SetValue(48);
    EXPECT_EQ(unknown->text(), "0.50 ms");
    EXPECT_EQ(unknown->GetTypeName(), "DELAY");
    const std::unique_ptr<guiobj::CBase> copy = unknown->Clone();
    EXPECT_NE((dynamic_cast<guiobj::CDelayObj<int, int>*>(copy.get())), nullptr);
}

} // namespace
} // namespace guitest
