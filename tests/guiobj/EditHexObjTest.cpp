// The hex edit of a device page: device values show in the chosen base without being written
// back; leaving the field writes the user's number, and only a changed, readable, editable one.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/EditHexObj.h"
#include "guiobj/ErrorMark.h"
#include "guiobj/TextKinds.h"
#include "model/DispatchFlags.h"

#include <QApplication>
#include <QTest>

namespace guitest {
namespace edit_hex_obj {
namespace {

using guiobj::CEditHex;
using guiobj::CEditHexObj;

constexpr uint16_t kWordId = 31;

class EditHexObjTest : public ::testing::Test, public KindFixture {
protected:
    // The word has two int elements, so elem may be 0 or 1; the tests use 2 as the first index out
    // of range.
    EditHexObjTest() { AddParameter<int>(*list, kWordId, 0, model::DtypePlain, 2, 0); }

    // A page with the field and another field to hand the focus to.
    std::unique_ptr<CEditHexObj> MakeOnPage(std::vector<std::pair<std::string, std::string>> params)
    {
        // The qualification is needed: this class's own MakeOnPage hides the template of the same
        // name in the base.
        return KindFixture::MakeOnPage<CEditHexObj>(page, kWordId, WithParams(std::move(params)));
    }

    // A member of the fixture, so it outlives the fields, which are locals of the tests. Qt
    // deletes the children of a destroyed parent, and a field still held by a unique_ptr would
    // then be deleted twice.
    QWidget page;
};

TEST_F(EditHexObjTest, DeviceValuesShowInTheChosenBase)
{
    struct Row {
        const char* unit; // null: no key
        int unit_key;
        QString shown;
    };
    // A missing unit and an unknown one such as "octal" both fall back to hexadecimal.
    const Row rows[] = {{nullptr, CEditHex::kHexadecimal, "FF"},
                        {"dez", CEditHex::kDecimal, "255"},
                        {"bin", CEditHex::kBinary, "11111111"},
                        {"octal", CEditHex::kHexadecimal, "FF"}};
    for (const Row& row : rows) {
        auto field = Make<CEditHexObj>(kWordId, row.unit ? WithParams({{"Unit", row.unit}}) : guiobj::CInit{});
        // Made anew for each row, so its count starts at zero and the one call expected below is
        // the Publish itself.
        Recorder<int> other(hub, device, kWordId);
        Publish<int>(kWordId, {255, 0}, model::DispatchFlag::ErrorMark);
        EXPECT_EQ(field->GetUnit(), row.unit_key) << (row.unit ? row.unit : "-");
        EXPECT_EQ(field->text(), row.shown) << (row.unit ? row.unit : "-");
        EXPECT_EQ(other.calls, 1); // shown, not written back
        // The value was published with the error mark flag, which this field does not turn into a
        // visible mark.
        EXPECT_FALSE(field->IsErrorMarkShown());
    }
    // Element 2 does not exist in a word of two, so the field keeps showing 0 and refuses the
    // dispatched values with -1.
    auto field = Make<CEditHexObj>(kWordId, WithParams({{"Unit", "dez"}, {"elem", "2"}}));
    EXPECT_EQ(field->text(), QStringLiteral("0"));
    model::ObjectT<int> values(kWordId, 0);
    values.data = {1, 2};
    EXPECT_EQ(field->OnGuiDispatch(device, values, 0), -1);
    field->SetUnit(CEditHex::kBinary); // the user's unit choice changes only the display
    SaveGuiObjSnapshot(*field, "EditHexObj");
}

TEST_F(EditHexObjTest, LeavingTheFieldWritesOnlyAChangedNumber)
{
    auto field = MakeOnPage({{"Unit", "hex"}, {"elem", "1"}});
    Recorder<int> other(hub, device, kWordId);
    Publish<int>(kWordId, {0, 0x1F});
    ASSERT_EQ(field->text(), QStringLiteral("1F"));
    // The recorder has also heard the device's own value. Counting from here leaves only what the
    // user's entries add.
    const int deviceCalls = other.calls;

    // As -1 stands for no write, a row that expects FFFFFFFF to be written cannot be expressed
    // here: as an int that is -1 too.
    struct Row {
        const char* what;
        QString typed;
        int written; // -1: nothing written
    };
    // The order matters, as each row starts from the number the one before it left. "A0" counts as
    // unchanged only because "a0" has just been written; the comparison is by number, not by the
    // letters typed.
    const Row rows[] = {
        {"changed", "a0", 0xA0},
        {"unchanged", "A0", -1},
        {"emptied", "", -1},
        {"high bit", "80000000", int(0x80000000u)},
    };
    int writes = deviceCalls;
    for (const Row& row : rows) {
        TypeAndLeave(*field, row.typed);
        EXPECT_FALSE(field->hasFocus()) << row.what;
        if (row.written != -1) {
            ++writes;
            EXPECT_EQ(other.values[1], row.written) << row.what;
            EXPECT_EQ(Stored<int>(kWordId).data[1], row.written) << row.what;
        }
        // Checked for every row, so a row that should write nothing fails if it adds a call.
        EXPECT_EQ(other.calls, writes) << row.what;
    }
    EXPECT_EQ(field->text(), QStringLiteral("-80000000")); // signed, as every hex field shows it
    TypeAndLeave(*field, "");                               // an emptied field shows its value again
    EXPECT_EQ(field->text(), QStringLiteral("-80000000"));
    EXPECT_EQ(field->GetValue(), int(0x80000000u));
    EXPECT_EQ(other.lastFlags, 0);
}

TEST_F(EditHexObjTest, ReadonlyFieldTakesNoEntry)
{
    auto field = MakeOnPage({{"Readonly", ""}});
    Recorder<int> other(hub, device, kWordId);
    EXPECT_TRUE(field->IsReadOnly());
    // The typed text must not reach the device even when the focus leaves, while the device's own
    // value still shows afterwards.
    TypeAndLeave(*field, "12");
    EXPECT_EQ(other.calls, 0);
    Publish<int>(kWordId, {0x34, 0});
    EXPECT_EQ(field->text(), QStringLiteral("34"));
}

TEST_F(EditHexObjTest, StepsAndZoomOfTheField)
{
    auto field = Make<CEditHexObj>(kWordId, WithParams({{"SetMax", "20"}, {"SetMin", "10"}, {"SetIncDec", "4"}}));
    // 9 lies below the minimum of 10 but is kept as the device gave it. The first step therefore
    // gives 9 + 4 = 13 and not 14, and the third would reach 21 but stops at the maximum of 20.
    Publish<int>(kWordId, {9, 0});
    EXPECT_EQ(field->Increment(), 13);
    EXPECT_EQ(field->Increment(), 17);
    EXPECT_EQ(field->Increment(), 20);
    EXPECT_EQ(Stored<int>(kWordId).data[0], 20);

    const int base = guiobj::StandardFontHeight();
    field->SetZoom(1.5f);
    EXPECT_EQ(field->font().pixelSize(), static_cast<int>(base * 1.5f));
    // Setting the same zoom again must leave the size alone: it is worked out from the standard
    // height, not from the current font, which would grow to 2.25 times the base.
    field->SetZoom(1.5f);
    EXPECT_EQ(field->font().pixelSize(), static_cast<int>(base * 1.5f));
}

} // namespace
} // namespace edit_hex_obj
} // namespace guitest
