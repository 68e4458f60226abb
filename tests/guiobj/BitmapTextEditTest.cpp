// The pixel editor and the text field of a device page: device values show without being
// published back, the user's changes publish the packed image or the text bytes.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/EditTextObj.h"
#include "guiobj/GuiObjectRegistry.h"
#include "guiobj/GuiTypeNames.h"
#include "guiobj/MonoBitmapObj.h"
#include "maths/MonoBitmap.h"
#include "model/DispatchFlags.h"

#include <QApplication>
#include <QTest>

#include <cstdint>

namespace guitest {
namespace {

using guiobj::CEditTextObj;
using guiobj::CInit;
using guiobj::CMonoBitmapObj;

constexpr uint16_t kBitmapId = 20;
// A row is padded to whole 32-bit words, so 40 pixels take two words and 8 such rows fill the same
// 16 words as 16 rows of 32 pixels.
constexpr int kBitmapWords = 17; // header and 16 rows of one word: 32 x 16 (or 40 x 8)
constexpr uint16_t kTextId = 21;
constexpr int kTextBytes = 8;

// Puts an image parameter of 17 ints and a text parameter of 8 chars into the device's list before
// a test body runs, so that objects made there find their parameter and its length.
class BitmapTextEditTest : public ::testing::Test, public KindFixture {
protected:
    BitmapTextEditTest()
    {
        AddParameter<int>(*list, kBitmapId, 0, model::DtypePlain, kBitmapWords, 0);
        AddParameter<char>(*list, kTextId, 0, model::DtypePlain, kTextBytes, 0);
    }

    // The device's 32 x 16 image with pixel (x, y) set.
    static std::vector<int> DeviceImage(int x, int y)
    {
        // Packing through MonoBitmap gives the words the same header and bit order the editor
        // unpacks, so a test names a pixel instead of a bit.
        maths::MonoBitmap image;
        image.SetSize(32, 16);
        image.SetPixel(x, y, true);
        const auto words = image.GetBitmap();
        return {words.begin(), words.end()};
    }
};

TEST_F(BitmapTextEditTest, BitmapShowsTheDevicesImageWithoutPublishing)
{
    Recorder<int> other(hub, device, kBitmapId);
    auto editor = Make<CMonoBitmapObj>(kBitmapId, WithParams({{"BitmapSize", "32,16"}}));
    Publish<int>(kBitmapId, DeviceImage(5, 9));
    EXPECT_EQ(editor->Bitmap().Width(), 32);
    EXPECT_TRUE(editor->Bitmap().Pixel(5, 9));
    EXPECT_EQ(other.calls, 1); // the device's value only; the editor sent nothing back

    // A list without the tag, or shorter than its header promises, leaves the image.
    std::vector<int> untagged = DeviceImage(1, 1);
    // The low half still says 32 x 16 (0x20, 0x10), but the high half is no longer the 0x4D30 of a
    // valid header. Pixel (1, 1) is set in these words, so it would appear if they were accepted.
    untagged[0] = 0x12342010;
    std::vector<int> tooShort = {int(0x4D302808)}; // 40 x 8 needs 16 more words
    // Header included, this makes 16 words where 40 x 8 needs 17: one short.
    tooShort.resize(16);
    for (const auto& values : {untagged, tooShort}) {
        hub.PublishValue<int>(device, model::Obj(kBitmapId, 0), values, 0, nullptr);
        EXPECT_TRUE(editor->Bitmap().Pixel(5, 9));
        EXPECT_FALSE(editor->Bitmap().Pixel(1, 1));
    }
    // With no values there is not even a header word to read, and the dispatch must answer -1.
    model::ObjectT<int> empty(kBitmapId, 0);
    empty.data.clear();
    EXPECT_EQ(editor->OnGuiDispatch(device, empty, 0), -1);
    SaveGuiObjSnapshot(*editor, "MonoBitmapObj");
}

TEST_F(BitmapTextEditTest, BitmapEditsPublishTheWholeImageAndSendWritesIt)
{
    auto editor = Make<CMonoBitmapObj>(kBitmapId, WithParams({{"BitmapSize", "40,8"}}));
    Recorder<int> other(hub, device, kBitmapId);
    // The last pixel of a 40 x 8 image lies in the second word of its row. Setting this one pixel
    // publishes the header and all 16 row words.
    editor->SetPixel(39, 7, true);
    ASSERT_EQ(other.calls, 1);
    // An edit goes out flagged FromDevice and also updates the stored value. The Send button
    // publishes with flags 0, which is how a listener tells the two apart.
    EXPECT_EQ(other.lastFlags, model::DispatchFlag::FromDevice);
    ASSERT_EQ(other.values.size(), 17u);
    EXPECT_EQ(static_cast<uint32_t>(other.values[0]), 0x4D302808u);
    EXPECT_EQ(Stored<int>(kBitmapId).data, other.values);

    editor->GetButton(MyDrawControl::kSend).click();
    EXPECT_EQ(other.calls, 2);
    EXPECT_EQ(other.lastFlags, 0);
    EXPECT_EQ(Stored<int>(kBitmapId).data, other.values);

    // With publish off, an edit stays in the editor and the call count does not move.
    editor->publish = false;
    editor->SetPixel(0, 0, true);
    EXPECT_EQ(other.calls, 2);
}

TEST_F(BitmapTextEditTest, BitmapAttributesTakeOnlyTheirValidRanges)
{
    struct Row {
        const char* size;
        int width, height;
    };
    // Width and height must both lie in 1 to 255. One bad or missing number rejects the pair, so
    // "256,8" gives the default 128 x 64 and not 128 x 8; a third number is ignored.
    const Row rows[] = {{"1,1", 1, 1},     {"255,255", 255, 255}, {"256,8", 128, 64}, {"8,256", 128, 64},
                        {"0,8", 128, 64},  {"-3,8", 128, 64},     {"16", 128, 64},    {"x,8", 128, 64},
                        {"24,3,9", 24, 3}};
    for (const Row& row : rows) {
        CMonoBitmapObj editor;
        editor.Init(0, WithParams({{"BitmapSize", row.size}}));
        EXPECT_EQ(editor.Bitmap().Width(), row.width) << row.size;
        EXPECT_EQ(editor.Bitmap().Height(), row.height) << row.size;
    }
    for (const auto& [unit, taken] : {std::pair{"1", true}, {"19", true}, {"20", false}, {"0", false}}) {
        CMonoBitmapObj editor;
        // Taken before Init, because a refused unit must leave whatever the editor started with.
        // The accepted range is 1 to 19.
        const int before = editor.GetUnit();
        editor.Init(0, WithParams({{"UNIT", unit}}));
        EXPECT_EQ(editor.GetUnit(), taken ? std::stoi(unit) : before) << unit;
    }
    CMonoBitmapObj editor;
    editor.Init(0, WithParams({{"MENU", "1"}}));
    // A child widget counts as visible only while its parent is shown, so without this the checks
    // on the button would fail whatever MENU says.
    editor.show();
    EXPECT_TRUE(editor.GetButton(MyDrawControl::kLoad).isVisible());
    editor.Init(0, WithParams({{"MENU", "2"}}));
    EXPECT_TRUE(editor.GetButton(MyDrawControl::kLoad).isVisible());
    // Init is applied again to the same editor, so this checks that 0 hides a button that was
    // already showing.
    editor.Init(0, WithParams({{"MENU", "0"}}));
    EXPECT_FALSE(editor.GetButton(MyDrawControl::kLoad).isVisible());

    editor.SetReadOnly(true);
    EXPECT_TRUE(editor.IsReadOnly());
    editor.SetReadOnly(false);
    EXPECT_FALSE(editor.IsReadOnly());
}

TEST_F(BitmapTextEditTest, TextFieldShowsDeviceTextWithoutPublishing)
{
    Recorder<char> other(hub, device, kTextId);
    auto field = Make<CEditTextObj>(kTextId);
    // The text ends at the first zero byte, so C and D are not shown. Five bytes are published
    // here although the parameter holds eight.
    Publish<char>(kTextId, {'A', 'B', '\0', 'C', 'D'});
    EXPECT_EQ(field->text(), QStringLiteral("AB"));
    EXPECT_EQ(other.calls, 1);
    SaveGuiObjSnapshot(*field, "EditTextObj");
}

// Runs the whole path of a user's edit: the device's text arrives, the field gets the focus, text
// is typed, and Enter moves the focus away, which publishes exactly 8 bytes.
TEST_F(BitmapTextEditTest, LeavingTheFieldPublishesItsBytesFittedToTheParameter)
{
    // Must be declared before the field: the field is then destroyed first and leaves its parent.
    // In the other order the window would delete a child that the smart pointer deletes too.
    QWidget window;
    auto field = Make<CEditTextObj>(kTextId);
    field->setParent(&window);
    // Gives the focus somewhere to go when the field gives it up; the window owns it.
    auto* next = new QLineEdit(&window);
    next->move(0, 50);
    window.show();
    // Qt grants keyboard focus only inside the active window, and hasFocus() below depends on it.
    QApplication::setActiveWindow(&window);
    Recorder<char> other(hub, device, kTextId);
    const std::vector<char> deviceText = {'N', '\xE9', '\xFF', 'x', '\0', '\0', '\0', '\0'};

    struct Row {
        const char* what;
        QString typed; // null: leave the device's text as it is
        std::vector<char> published;
    };
    // Longer text is cut to 8 bytes ("Channel A input" becomes "Channel "), shorter text is filled
    // with zeros. The accented letter, two bytes in the UTF-8 source, is published as its single
    // Latin-1 byte E9. The empty row is an empty but not null string, so it is still typed and
    // clears the parameter, unlike the null string of the last row.
    const Row rows[] = {
        {"longer than the parameter", QStringLiteral("Channel A input"), {'C', 'h', 'a', 'n', 'n', 'e', 'l', ' '}},
        {"shorter: padded", QStringLiteral("Mix"), {'M', 'i', 'x', 0, 0, 0, 0, 0}},
        {"empty", QStringLiteral(""), std::vector<char>(kTextBytes, 0)},
        {"non-ASCII typed", QString::fromUtf8("caf\xC3\xA9"), {'c', 'a', 'f', '\xE9', 0, 0, 0, 0}},
        {"left untouched: nothing written", QString(), {}},
    };
    for (const Row& row : rows) {
        Publish<char>(kTextId, deviceText);
        // Read after the device's text went out, since the recorder counts that publication as
        // well.
        const int before = other.calls;
        field->setFocus();
        if (!row.typed.isNull()) {
            field->selectAll();
            // Inserting an empty string still deletes the selection, which is how the empty row
            // clears the field. setText() would not do here, as it resets QLineEdit's modified
            // flag.
            field->insert(row.typed); // as typed: replaces the selection
        }
        QTest::keyClick(field.get(), Qt::Key_Return); // Enter moves the focus away
        EXPECT_FALSE(field->hasFocus()) << row.what;
        if (row.typed.isNull()) {
            EXPECT_EQ(other.calls, before) << row.what;
            // The bytes above 0x7F and the trailing zeros must survive a visit to the field
            // unchanged.
            EXPECT_EQ(Stored<char>(kTextId).data, deviceText) << row.what;
            continue;
        }
        EXPECT_EQ(other.calls, before + 1) << row.what;
        EXPECT_EQ(other.values, row.published) << row.what;
        EXPECT_EQ(Stored<char>(kTextId).data, row.published) << row.what;
    }

    // A read-only field also refuses the focus by click or Tab, so a user cannot enter it and
    // leave it again.
    field->SetReadOnly(true);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
}

TEST_F(BitmapTextEditTest, BothObjectsAreMadeForEveryElementType)
{
    auto& registry = guiobj::GuiObjectRegistry::Instance();
    // The element type does not decide which object is made: the type name is the same for all
    // three, including types other than the int and char values these objects publish.
    for (auto type : {guiobj::ElementType::Char, guiobj::ElementType::Int, guiobj::ElementType::Voltage}) {
        EXPECT_EQ(registry.Create(guiobj::GuiType::MonoBitmap, type)->GetTypeName(), "MONOBITMAP");
        EXPECT_EQ(registry.Create(guiobj::GuiType::EditText, type)->GetTypeName(), "EDITTEXT");
    }
}

} // namespace
} // namespace guitest
