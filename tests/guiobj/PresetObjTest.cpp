// The preset selector: its 99 slots, the used flags and slot texts from the device, the shown
// preset, what a pick or a click writes, and the delayed request after change indicators.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/PresetObj.h"

#include <QTest>

#include <functional>

namespace guitest {
namespace {

using guiobj::CPresetObj;

// A one-shot timer on a clock the test moves.
class FakeTimer : public guiobj::OneShotTimer {
public:
    explicit FakeTimer(int& clock) : clock(clock) {}
    void Start(int milliseconds, std::function<void()> newFire) override
    {
        // The deadline is a time on the shared clock. A further Start overwrites both deadline and
        // callback, which restarts the wait.
        deadline = clock + milliseconds;
        fire = std::move(newFire);
    }
    // -1 stands for idle; the clock starts at 0 and moves forward, so a real deadline is never
    // negative.
    bool IsPending() const override { return deadline >= 0; }
    void Advance(int milliseconds)
    {
        clock += milliseconds;
        if (deadline >= 0 && clock >= deadline) {
            // Cleared before the callback runs, so that a Start made inside it is kept.
            deadline = -1;
            fire();
        }
    }

private:
    int& clock;
    int deadline = -1;
    std::function<void()> fire;
};

constexpr uint16_t kPresetId = 5;

// Sets up one preset selector on a device with the parameters it reads and writes, and moves its
// timer by hand. Values go in through the hub and show in the selector's entries; picks and clicks
// come out as a slot number at sid 10, and Recorder objects count the requests it makes. Used
// flags must be published before slot texts, since a text that comes before them is not kept.
class PresetObjTest : public ::testing::Test, public KindFixture {
protected:
    PresetObjTest()
    {
        // Sid 10 receives the picked slot, 11 tells the shown preset, and 12 and 13 are change
        // indicators.
        for (uint16_t sid : {10, 11, 12, 13})
            AddParameter<int>(*list, kPresetId, sid, model::DtypePlain, 1, 0);
        // One flag per slot number; the list starts empty and may grow to 256.
        AddParameter<char>(*list, kPresetId, 15, model::DtypePlain, 0, 0).maxdatacount = 256;
        // Slot texts: sids 10, 11 and 12 are the names of slots 1 to 3, while 401 and 501 are the
        // other two texts of slot 2.
        for (uint16_t sid : {10, 11, 12, 401, 501})
            AddParameter<char>(*list, 9, sid, model::DtypePlain, 0, 0).maxdatacount = 32;
        preset = std::make_unique<CPresetObj>();
        auto* fake = new FakeTimer(clock);
        // The selector takes ownership below; this plain pointer is valid as long as the selector
        // lives.
        timer = fake;
        preset->SetRequestTimer(std::unique_ptr<guiobj::OneShotTimer>(fake));
        guiobj::CInit init;
        init.id = kPresetId;
        init.sid = 10;
        // Given only to show that the selector's own slots replace it.
        init.params.push_back({"AddVal", "7/Seven/"});
        preset->SetDispatcher(&hub);
        preset->Init(device, init);
        preset->SubscribeAll();
        preset->resize(240, 24);
    }

    void PublishChars(uint16_t id, uint16_t sid, std::vector<char> bytes)
    {
        hub.PublishValue<char>(device, model::Obj(id, sid), bytes, 0, nullptr);
    }
    void PublishInt(uint16_t sid, int value)
    {
        hub.PublishValue<int>(device, model::Obj(kPresetId, sid), std::vector<int>{value}, 0, nullptr);
    }
    std::vector<QString> Entries() const
    {
        std::vector<QString> texts;
        for (int i = 0; i < preset->count(); ++i)
            texts.push_back(preset->itemText(i));
        return texts;
    }

    // Declared before the selector and so destroyed after it, because the timer inside the
    // selector refers to this clock.
    int clock = 0;
    FakeTimer* timer = nullptr;
    std::unique_ptr<CPresetObj> preset;
};

TEST_F(PresetObjTest, StartsWithNinetyNinePlaceholdersAndFollowsTheUsedFlags)
{
    ASSERT_EQ(preset->count(), 99); // the AddVal entry does not survive
    EXPECT_EQ(preset->itemText(0), QStringLiteral("1|PRESET|FAMILY|AMPTYPE"));
    EXPECT_EQ(preset->KeyAt(98), 99);
    PublishChars(9, 11, {'M', 'a', 'i', 'n', 0}); // no flags yet: not kept
    EXPECT_EQ(preset->EntryText(2), "2|PRESET|FAMILY|AMPTYPE");

    Recorder<char> nameRequest(hub, device, 9);
    nameRequest.Subscribe(device, 9, 11);
    nameRequest.Subscribe(device, 9, 401);
    nameRequest.Subscribe(device, 9, 501);
    // Flags are indexed by slot number and index 0 belongs to no slot, so four flags give three
    // entries.
    PublishChars(kPresetId, 15, {0, 0, 1, 0});
    EXPECT_EQ(preset->count(), 3);
    EXPECT_EQ(nameRequest.calls, 3); // slot 2 is used: its three texts are asked for
    EXPECT_EQ(nameRequest.lastFlags, 1);
    // The text ends at the first zero byte, so the 'x' is not shown.
    PublishChars(9, 11, {'M', 'a', 'i', 'n', 0, 'x'});
    PublishChars(9, 10, {'N', 'o', 0}); // slot 1 is unused
    EXPECT_EQ(Entries(), (std::vector<QString>{"1|[empty]|[empty]|[empty]", "2|Main|FAMILY|AMPTYPE",
                                               "3|[empty]|[empty]|[empty]"}));
    SaveGuiObjSnapshot(*preset, "PresetObj");

    // Flags beyond slot 99 add no entries.
    PublishChars(kPresetId, 15, std::vector<char>(200, 1));
    EXPECT_EQ(preset->count(), 99);
}

TEST_F(PresetObjTest, ShowsTheDevicesPresetAndKeepsItThroughRebuilds)
{
    PublishChars(kPresetId, 15, std::vector<char>(100, 1));
    struct Row {
        int value;
        int shown;
    };
    // The rows build on each other: a value outside 1 to 99 leaves the last preset showing, so 0
    // keeps 5, and 100 and -1 keep 99.
    const Row rows[] = {{5, 5}, {0, 5}, {99, 99}, {100, 99}, {-1, 99}, {2, 2}};
    for (const Row& row : rows) {
        PublishInt(11, row.value);
        EXPECT_EQ(preset->GetValue(), row.shown) << row.value;
    }
    PublishChars(9, 11, {'L', 'i', 'v', 'e'}); // the list is rebuilt with the new name
    EXPECT_EQ(preset->GetValue(), 2);
    EXPECT_EQ(preset->currentText(), QStringLiteral("2|Live|FAMILY|AMPTYPE"));
}

TEST_F(PresetObjTest, PickAndClickWriteTheSlotNumber)
{
    PublishChars(kPresetId, 15, std::vector<char>(10, 1));
    preset->show();
    Recorder<int> bound(hub, device, kPresetId);
    bound.Subscribe(device, kPresetId, 10);
    QTest::mouseClick(preset.get(), Qt::LeftButton, {}, QPoint(20, 12)); // nothing shown: nothing written
    EXPECT_EQ(bound.calls, 0);

    PublishInt(11, 5);
    // Clicking the shown preset writes its number again, although nothing changed.
    QTest::mouseClick(preset.get(), Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(bound.calls, 1);
    EXPECT_EQ(list->FindObjectT<int>(model::Obj(kPresetId, 10).Key())->data.front(), 5);
    EXPECT_EQ(preset->GetValue(), 5);

    // setCurrentIndex does not emit activated, which Qt sends for a user's pick, so the test emits
    // it. Index 6 is slot 7.
    preset->setCurrentIndex(6);
    emit preset->activated(6);
    EXPECT_EQ(list->FindObjectT<int>(model::Obj(kPresetId, 10).Key())->data.front(), 7);
}

TEST_F(PresetObjTest, ChangeIndicatorsLeadToOneRequestAfterTheLast)
{
    Recorder<char> flags(hub, device, kPresetId);
    flags.Subscribe(device, kPresetId, 15);
    // Indicators come at 0, 50 and 100 ms, each restarting the wait. The loop ends at 150, so the
    // next 149 ms reach 299, one short of 100 + 200.
    for (int i = 0; i < 3; ++i) {
        PublishInt(i == 1 ? 13 : 12, i);
        timer->Advance(50);
    }
    EXPECT_EQ(flags.calls, 0);
    timer->Advance(149);
    EXPECT_EQ(flags.calls, 0);
    timer->Advance(1); // 200 ms after the third
    EXPECT_EQ(flags.calls, 1);
    EXPECT_EQ(flags.lastFlags, 1);
    timer->Advance(1000);
    EXPECT_EQ(flags.calls, 1);

    // A drop list of the shown preset elsewhere empties on every request.
    auto other = Make<guiobj::CDropListObj>(kPresetId, WithParams({{"AddVal", "1/One/2/Two/"}}));
    other->Unsubscribe(device, kPresetId, 0);
    other->Subscribe(device, kPresetId, 11);
    EXPECT_EQ(other->count(), 2);
    // Refresh asks at once, without the timer, and the flags are requested along with it.
    preset->Refresh();
    EXPECT_EQ(other->count(), 0);
    EXPECT_EQ(flags.calls, 2);
}

} // namespace
} // namespace guitest
