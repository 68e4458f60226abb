// The drop list of a device page: its bit field, the key shown for a device value, the element
// written for a pick, the entry commands of the device handlers, and the writes it refuses.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/DropListObj.h"
#include "model/DispatchFlags.h"

#include <climits>

namespace guitest {
namespace {

using guiobj::CDropListObj;

constexpr uint16_t kWordId = 30; // int x2: several lists share element 1
constexpr int kWordCount = 2;

class DropListObjTest : public ::testing::Test, public KindFixture {
protected:
    DropListObjTest() { AddParameter<int>(*list, kWordId, 0, model::DtypePlain, kWordCount, 0); }

    std::unique_ptr<CDropListObj> MakeList(std::vector<std::pair<std::string, std::string>> params)
    {
        return Make<CDropListObj>(kWordId, WithParams(std::move(params)));
    }

    // A pick of the user: the entry at position shown, then the list's action.
    static void Pick(CDropListObj& drop, int position)
    {
        drop.setCurrentIndex(position);
        emit drop.activated(position);
    }
};

TEST_F(DropListObjTest, BitFieldAttributesKeepTheFieldInsideTheWord)
{
    struct Row {
        const char* bitpos;
        const char* bitlen;
        int position, length;
    };
    const Row rows[] = {
        {"24", "16", 16, 16}, // 24 shortens the length to 8, then 16 moves the position down
        {"31", nullptr, 31, 1}, {nullptr, "0", 0, 32},   {nullptr, "33", 0, 32},
        {"32", nullptr, 0, 32}, {"-1", nullptr, 0, 32},  {"x", "y", 0, 32},
        {"4", "4", 4, 4},
    };
    for (const Row& row : rows) {
        guiobj::CInit init;
        if (row.bitpos)
            init.params.push_back({"bitpos", row.bitpos});
        if (row.bitlen)
            init.params.push_back({"bitlen", row.bitlen});
        CDropListObj drop;
        drop.Init(0, init);
        EXPECT_EQ(drop.GetBitPos(), row.position) << (row.bitpos ? row.bitpos : "-") << "/" << (row.bitlen ? row.bitlen : "-");
        EXPECT_EQ(drop.GetBitLen(), row.length) << (row.bitpos ? row.bitpos : "-") << "/" << (row.bitlen ? row.bitlen : "-");
    }
}

TEST_F(DropListObjTest, APickWritesOnlyItsBitsAndADeviceValueShowsThem)
{
    auto drop = MakeList({{"bitpos", "4"}, {"bitlen", "4"}, {"elem", "1"},
                          {"AddVal", "5/Five/10/Ten/31/Wide/"}, {"AddVal", "0/Off/"}});
    ASSERT_EQ(drop->GetCount(), 4);
    EXPECT_EQ(drop->itemText(3), QStringLiteral("Off"));
    Recorder<int> other(hub, device, kWordId);
    Publish<int>(kWordId, {7, 0x55A5});
    EXPECT_EQ(drop->GetValue(), 0xA);
    EXPECT_EQ(drop->currentText(), QStringLiteral("Ten"));
    EXPECT_EQ(other.calls, 1); // showing a device value writes nothing

    Publish<int>(kWordId, {7, 0x5555});
    EXPECT_EQ(drop->GetValue(), 5);
    Pick(*drop, 1); // Ten
    EXPECT_EQ(Stored<int>(kWordId).data, (std::vector<int>{7, 0x55A5}));
    EXPECT_EQ(other.calls, 3);
    EXPECT_EQ(other.lastFlags, model::DispatchFlag::BitField);

    Pick(*drop, 2); // key 0x1F: only its low four bits fit the field
    EXPECT_EQ(Stored<int>(kWordId).data[1], 0x55F5);
    SaveGuiObjSnapshot(*drop, "DropListObj");
}

TEST_F(DropListObjTest, WholeElementListWritesTheKeyAndIgnoresOtherTypes)
{
    auto drop = MakeList({{"AddVal", "-2/Minus/100/Hundred/"}});
    Pick(*drop, 0);
    EXPECT_EQ(Stored<int>(kWordId).data[0], -2);
    Publish<int>(kWordId, {100, 0});
    EXPECT_EQ(drop->currentText(), QStringLiteral("Hundred"));
    Publish<int>(kWordId, {55, 0}); // no entry has that key: none shown
    EXPECT_EQ(drop->GetValue(), INT_MIN);

    model::ObjectT<float> floats(kWordId, 0);
    EXPECT_EQ(drop->OnGuiDispatch(device, floats, 0), -1);
}

TEST_F(DropListObjTest, FlagWordsOfTheHandlersDriveTheEntries)
{
    auto drop = MakeList({{"AddVal", "0/A/1/B/2/C/3/D/4/E/"}});
    model::ObjectT<int> values(kWordId, 0);
    values.data = {1, 2, 3};
    EXPECT_EQ(drop->OnGuiDispatch(device, values, 2), 0); // append the values as one entry
    ASSERT_EQ(drop->GetCount(), 6);
    EXPECT_EQ(drop->KeyAt(5), 5);
    EXPECT_EQ(drop->itemText(5), QStringLiteral("123"));

    EXPECT_EQ(drop->OnGuiDispatch(device, values, 3), 0); // 1 and 2 together: disable and show
    EXPECT_FALSE(drop->isEnabled());
    EXPECT_EQ(drop->GetValue(), 1);
    EXPECT_EQ(drop->OnGuiDispatch(device, values, 8), 0);
    EXPECT_TRUE(drop->isEnabled());

    drop->elem = 5; // beyond the values: even a clear is refused
    EXPECT_EQ(drop->OnGuiDispatch(device, values, 1), -1);
    EXPECT_EQ(drop->GetCount(), 6);
    drop->elem = 0;
    EXPECT_EQ(drop->OnGuiDispatch(device, values, 1), 0);
    EXPECT_EQ(drop->GetCount(), 0);
}

TEST_F(DropListObjTest, RefusesWritesThatWouldCorruptTheDeviceWord)
{
    Recorder<int> other(hub, device, kWordId);
    // A field whose element cannot be read back: writing would clear the other lists' bits.
    // The list then shows what it showed before the pick, not the refused pick.
    auto drop = MakeList({{"bitpos", "8"}, {"bitlen", "8"}, {"elem", "4"}, {"AddVal", "1/One/2/Two/"}});
    Pick(*drop, 0);
    EXPECT_EQ(other.calls, 0);
    EXPECT_EQ(drop->GetValue(), INT_MIN);
    drop->ShowWithoutPublish(2);
    Pick(*drop, 0);
    EXPECT_EQ(other.calls, 0);
    EXPECT_EQ(drop->currentText(), QStringLiteral("Two"));

    // Nothing shown: a pick or a step has no key to write.
    auto whole = MakeList({{"AddVal", "1/One/"}});
    emit whole->activated(0);
    whole->Increment();
    EXPECT_EQ(other.calls, 0);
    EXPECT_EQ(Stored<int>(kWordId).data, (std::vector<int>{0, 0}));
}

TEST_F(DropListObjTest, HandlersRefillTheListThroughItsFace)
{
    auto drop = MakeList({{"HideDrop", "false"}, {"AddVal", "1/Old/"}});
    EXPECT_TRUE(drop->IsDropButtonHidden());
    Recorder<int> other(hub, device, kWordId);
    model::DropListView& face = *drop;
    face.ClearEntries();
    face.AddEntry(3, "3:Main");
    face.AddEntry(4, "4:Fill");
    face.SetValue(4, false);
    EXPECT_EQ(face.GetValue(), 4);
    EXPECT_EQ(other.calls, 0);
    face.SetValue(3, true);
    EXPECT_EQ(other.calls, 1);
    EXPECT_EQ(Stored<int>(kWordId).data[0], 3);

    std::vector<model::DropListView*> views;
    EXPECT_TRUE(hub.GetDropListSubscribers(device, model::Obj(kWordId, 0), views));
    EXPECT_EQ(views.size(), 1u);

    // A device value that came before the entries: none shown, held to be shown by a refill.
    Publish<int>(kWordId, {5, 0});
    EXPECT_EQ(face.GetValue(), INT_MIN);
    EXPECT_EQ(face.GetHeldValue(), 5);
    face.AddEntry(5, "5:Delay");
    face.SetValue(face.GetHeldValue(), false);
    EXPECT_EQ(drop->currentText(), QStringLiteral("5:Delay"));
    EXPECT_EQ(other.calls, 2) << "showing the device's value writes nothing";
}

} // namespace
} // namespace guitest
