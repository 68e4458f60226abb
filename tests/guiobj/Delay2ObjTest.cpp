// The delay field with a fixed unit: the worked conversions between samples and metres, feet,
// milliseconds and samples, the device's sample rate, limits, steps, and what leaving writes.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/Delay2Obj.h"
#include "maths/DelayUnits.h"

#include <QApplication>
#include <QTest>

namespace guitest {
namespace {

using guiobj::CDelay2Obj;

constexpr uint16_t kDelayId = 40;

// Gives the device two parameters: the delay in samples, limited to 0 to 96000, and the sample
// rate, object 10 with element 10, starting at 96000.
class Delay2ObjTest : public ::testing::Test, public KindFixture {
protected:
    Delay2ObjTest()
    {
        auto& delay = AddParameter<int>(*list, kDelayId, 0, model::DtypePlain, 1, 0);
        delay.min = 0;
        delay.max = 96000;
        AddParameter<int>(*list, 10, 10, model::DtypePlain, 1, 96000);
    }

    std::unique_ptr<CDelay2Obj> MakeOnPage(std::vector<std::pair<std::string, std::string>> params)
    {
        // The base is named because this method hides the fixture's own MakeOnPage.
        return KindFixture::MakeOnPage<CDelay2Obj>(page, kDelayId, WithParams(std::move(params)));
    }

    // The rate travels through the hub like any other published value.
    void SetRate(int rate) { hub.PublishValue<int>(device, model::Obj(10, 10), std::vector<int>{rate}, 0, nullptr); }

    // Fields are placed on this page but owned by the tests' local pointers, which release them
    // before the page goes.
    QWidget page;
};

TEST_F(Delay2ObjTest, WorkedValuesInEveryUnit)
{
    struct Row {
        const char* unit;
        int rate;
        int samples;        // a device value ...
        const char* shown;  // ... and how it shows
        const char* typed;  // a typed value ...
        int written;        // ... the samples it writes
        const char* after;  // ... and how they show
    };
    // Writing drops the fraction: 1 m at 96000 is 96000 / 343 = 279.88, written as 279, which
    // still shows as 1.00 m. Likewise 1.23 ms at 48000 is 59.04, so 59.
    const Row rows[] = {
        {"ms", 48000, 96, "2.00 ms", "1.23", 59, "1.23 ms"},
        {"m", 96000, 1000, "3.57 m", "1", 279, "1.00 m"},
        {"ft", 96000, 853, "10.00 ft", "10", 853, "10.00 ft"},
        {"FS", 96000, 12, "12.00 FS", "12.9", 12, "12.00 FS"},
        {"ms", 192000, 192, "1.00 ms", "0.5", 96, "0.50 ms"},
        {"xx", 96000, 96, "1.00 ms", "2", 192, "2.00 ms"}, // an unknown unit stays milliseconds
    };
    for (const Row& row : rows) {
        // The rate is set before the field is made, so each row starts at its own rate.
        SetRate(row.rate);
        auto field = MakeOnPage({{"Unit", row.unit}});
        Publish<int>(kDelayId, {row.samples});
        EXPECT_EQ(field->text().toStdString(), row.shown) << row.unit << " " << row.rate;
        TypeAndLeave(*field, row.typed);
        EXPECT_EQ(Stored<int>(kDelayId).data[0], row.written) << row.unit << " " << row.typed;
        EXPECT_EQ(field->text().toStdString(), row.after) << row.unit << " " << row.typed;
    }
    SaveGuiObjSnapshot(*MakeOnPage({{"Unit", "m"}}), "Delay2Obj");
}

TEST_F(Delay2ObjTest, UnitKeysAndTheStepInSamples)
{
    struct Row {
        std::vector<std::pair<std::string, std::string>> params;
        int unit;
        float step;
    };
    // 0.5 m is 139.9 samples, cut to 139, while 0.5 ms is 48. A known HideUnit overrides Unit, an
    // unknown one leaves it alone, and without SetIncDec the step is 0.
    const Row rows[] = {
        {{{"Unit", "m"}, {"SetIncDec", "0.5"}}, maths::kDelayMetres, 139.0f}, // 0.5 m, not 0.5 ms
        {{{"SetIncDec", "0.5"}}, maths::kDelayMilliseconds, 48.0f},
        {{{"Unit", "m"}, {"HideUnit", "ft"}}, maths::kDelayFeet, 0.0f},
        {{{"Unit", "FS"}, {"HideUnit", "yard"}}, maths::kDelaySamples, 0.0f},
    };
    for (const Row& row : rows) {
        auto field = Make<CDelay2Obj>(kDelayId, WithParams(row.params));
        EXPECT_EQ(field->GetUnit(), row.unit);
        EXPECT_EQ(field->step, row.step);
    }
}

TEST_F(Delay2ObjTest, SampleRateBandsAndARateChangeShowAtTheNextRefresh)
{
    auto field = Make<CDelay2Obj>(kDelayId, WithParams({{"Unit", "ms"}}));
    Publish<int>(kDelayId, {96});
    // Reported rates are mapped to 48000, 96000 or 192000, and not to the nearest: 95000 still
    // counts as 48000. A rate of 0 gives 96000.
    for (const auto& [rate, expected] : {std::pair{47001, 48000.0}, {95000, 48000.0}, {192999, 192000.0},
                                         {96999, 96000.0}, {0, 96000.0}}) {
        SetRate(rate);
        EXPECT_TRUE(field->Refresh());
        EXPECT_EQ(field->GetSampleRate(), expected) << rate;
    }
    // The rate 0 before this counted as 96000, where 96 samples are 1 ms; at 48000 they are 2 ms.
    SetRate(48000);
    field->Refresh();
    EXPECT_EQ(field->text(), QStringLiteral("2.00 ms")); // the new rate, at once

    // Without a device there is nothing to refresh, and the rate stays at its default.
    CDelay2Obj unbound;
    EXPECT_FALSE(unbound.Refresh());
    EXPECT_EQ(unbound.GetSampleRate(), 96000.0);
}

TEST_F(Delay2ObjTest, LimitsClampTypingAndStepsAndLeavingUntouchedWritesNothing)
{
    Stored<int>(kDelayId).max = 9600;
    auto field = MakeOnPage({{"Unit", "ms"}, {"SetIncDec", "1"}});
    EXPECT_EQ(field->GetMax(), 9600);
    // Counts what goes out for the parameter. The publish below is the first call, so any write by
    // the field would be a second.
    Recorder<int> other(hub, device, kDelayId);
    Publish<int>(kDelayId, {1000});
    ASSERT_EQ(other.calls, 1);

    field->setFocus();
    QTest::keyClick(field.get(), Qt::Key_Return); // left without an edit: "10.42 ms" is not written back
    // The count matters here: 10.42 ms is 1000.32 samples, so writing it back would store 1000
    // again unnoticed.
    EXPECT_EQ(other.calls, 1);
    EXPECT_EQ(Stored<int>(kDelayId).data[0], 1000);

    // 150 ms would be 14400 samples. The limit of 9600 applies to the text as well as to the
    // stored value.
    TypeAndLeave(*field, "150");
    EXPECT_EQ(field->text(), QStringLiteral("100.00 ms"));
    EXPECT_EQ(Stored<int>(kDelayId).data[0], 9600);
    EXPECT_EQ(other.lastFlags, 0);

    // 9590 + 96 is 9686, above the limit, so 9600 is stored. One step down from there is 9504, or
    // 99 ms.
    Publish<int>(kDelayId, {9590});
    field->UpButton().click(); // 96 samples up, clamped to the limit
    EXPECT_EQ(Stored<int>(kDelayId).data[0], 9600);
    field->DownButton().click();
    EXPECT_EQ(Stored<int>(kDelayId).data[0], 9504);
    EXPECT_EQ(field->text(), QStringLiteral("99.00 ms"));

    model::ObjectT<int> beyond(kDelayId, 0);
    // The field now looks for element 1, which the arriving object does not have. It answers -1
    // and keeps its text.
    field->elem = 1;
    EXPECT_EQ(field->OnGuiDispatch(device, beyond, 0), -1);
    EXPECT_EQ(field->text(), QStringLiteral("99.00 ms"));
}

} // namespace
} // namespace guitest
