// The object-list editor's logic: typed values read per element type (refusals included), the
// object texts, the table's flags and role marks, and what a change publishes through the hub.

#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"
#include "model/ObjectList.h"
#include "shell/ObjectListEdit.h"
#include "shell/ObjectValueText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using shell::ElementKind;
using shell::ObjectRole;
using shell::ObjectShape;
namespace Flag = model::ObjectFlag;

TEST(ObjectListEditorTest, TypedValuesAreReadPerElementTypeOrRefused)
{
    // The shapes are filled by position: element kind, number of values, upper limit with -1 for
    // an exact count, then minimum, maximum and whether that range is checked. So int3 takes
    // exactly three numbers, while intUpTo4 takes three but refuses five.
    const ObjectShape int3{ElementKind::Int, 3, -1};
    const ObjectShape gain1{ElementKind::Int, 1, -1}; // a fixed-point object shows raw tenths
    const ObjectShape intUpTo4{ElementKind::Int, 2, 4};
    const ObjectShape float2{ElementKind::Float, 2, -1};
    const ObjectShape char3{ElementKind::Char, 3, -1};
    const ObjectShape char5{ElementKind::Char, 5, -1};
    const ObjectShape charUpTo6{ElementKind::Char, 2, 6};
    const ObjectShape speaker{ElementKind::Int, 1, -1, 0, 24, true};
    const ObjectShape gainRange{ElementKind::Int, 2, -1, -800, 120, true}; // tenths of a dB
    const ObjectShape unitFloat{ElementKind::Float, 2, -1, -1, 1, true};
    const struct {
        const char* text;
        ObjectShape shape;
        // Empty fields are skipped, so "1,2,,3" yields three values, and blanks around a number
        // are dropped. 2147483648 is one past the largest int and is refused rather than wrapped.
        std::vector<int> ints;
        // The range applies after rounding to float: 1.00000001 becomes exactly 1.0f and fits,
        // while 1.0000001 becomes the next float above 1 and is refused.
        std::vector<float> floats;
        // A fixed-length char object is filled up with zeros: "ab" in five becomes two letters and
        // three zeros. With an upper limit of six, "abc" gets a single closing zero, and "abcdef"
        // fills the limit and gets none.
        std::string chars;
        bool accepted;
    } rows[] = {
        {"1,2,,3", int3, {1, 2, 3}, {}, "", true},
        {" -5 , 7 ,2147483647", int3, {-5, 7, 2147483647}, {}, "", true},
        {"-35", gain1, {-35}, {}, "", true},
        {"-3.5", gain1, {}, {}, "", false},
        {"12abc,1,2", int3, {}, {}, "", false},
        {"x,1,2", int3, {}, {}, "", false},
        {"2147483648,1,2", int3, {}, {}, "", false},
        {"1,2", int3, {}, {}, "", false},
        {"1,2,3,4", int3, {}, {}, "", false},
        {"", int3, {}, {}, "", false},
        {"1,2,3", intUpTo4, {1, 2, 3}, {}, "", true},
        {"1,2,3,4,5", intUpTo4, {}, {}, "", false},
        {"1.5,-2e3", float2, {}, {1.5f, -2000.0f}, "", true},
        {"0.25, 7", float2, {}, {0.25f, 7.0f}, "", true},
        {"1,5", ObjectShape{ElementKind::Float, 1, -1}, {}, {}, "", false},
        {"nan,1", float2, {}, {}, "", false},
        {"1e40,1", float2, {}, {}, "", false},
        {"abc", char3, {}, {}, "abc", true},
        {"a,b", char3, {}, {}, "a,b", true},
        {"ab", char5, {}, {}, std::string("ab\0\0\0", 5), true},
        {"", char5, {}, {}, std::string(5, '\0'), true},
        {"abcdef", char5, {}, {}, "", false},
        {"abc", charUpTo6, {}, {}, std::string("abc\0", 4), true},
        {"abcdef", charUpTo6, {}, {}, "abcdef", true},
        {"abcdefg", charUpTo6, {}, {}, "", false},
        {"1", ObjectShape{}, {}, {}, "", false},
        {"24", speaker, {24}, {}, "", true},
        {"0", speaker, {0}, {}, "", true},
        {"999999", speaker, {}, {}, "", false},
        {"-1", speaker, {}, {}, "", false},
        {"-800,120", gainRange, {-800, 120}, {}, "", true},
        {"-800,121", gainRange, {}, {}, "", false},
        {"-1,1", unitFloat, {}, {-1.0f, 1.0f}, "", true},
        {"0.5,1.0000001", unitFloat, {}, {}, "", false},
        {"1.00000001,0", unitFloat, {}, {1.0f, 0.0f}, "", true}, // the stored float is what must fit
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const shell::TypedValues values = shell::ParseObjectValueText(row.text, row.shape);
        EXPECT_EQ(values.Accepted(), row.accepted) << values.error;
        if (!row.accepted) {
            // A refusal has to say why; the rest of the row is skipped since no values are
            // promised then.
            EXPECT_FALSE(values.error.empty());
            continue;
        }
        EXPECT_EQ(values.ints, row.ints);
        EXPECT_EQ(values.floats, row.floats);
        // Built from iterators so that zeros inside count; a C string would stop at the first one.
        EXPECT_EQ(std::string(values.chars.begin(), values.chars.end()), row.chars);
    }
}

TEST(ObjectListEditorTest, ObjectTextsNameTheirIdAndSubId)
{
    const struct {
        const char* text;
        bool valid;
        model::Obj address;
    } rows[] = {
        {"Obj(5,10)", true, {5, 10}},     {"Obj(60001,15)", true, {60001, 15}}, {"Obj(65535,65535)", true, {65535, 65535}},
        {"Obj(5)", false, {}},            {"Obj(70000,1)", false, {}},          {"Obj(,3)", false, {}},
        {"Ob(5,10)", false, {}},          {"", false, {}},
    };
    for (const auto& row : rows) {
        const auto address = shell::ParseObjectAddress(row.text);
        // Ids and sub-ids are 16 bits wide, so 65535 passes and 70000 does not. ASSERT stops
        // before an empty optional is dereferenced.
        ASSERT_EQ(address.has_value(), row.valid) << row.text;
        if (row.valid) {
            EXPECT_EQ(*address, row.address) << row.text;
        }
    }
}

// An object of the list with flags and a mark number.
template <typename T>
model::ObjectT<T>& Add(model::ObjectList& list, uint16_t id, uint16_t sid, uint32_t flags, uint8_t mark,
                       std::vector<T> values)
{
    auto object = std::make_unique<model::ObjectT<T>>(id, sid);
    object->flags = flags;
    object->SetMark(mark);
    object->data = std::move(values);
    object->name = "obj" + std::to_string(id) + "_" + std::to_string(sid);
    // The list takes ownership; the returned reference lets a test alter the object later and
    // lasts as long as the list keeps it.
    return static_cast<model::ObjectT<T>&>(list.Add(std::move(object)));
}

TEST(ObjectListEditorTest, RowsCarryFlagsValuesAndRoleMarks)
{
    model::ObjectList list;
    Add<int>(list, 1, 1, Flag::readable, 0, {7});
    // This value, 0 for now, decides which rows merge. It is the list's second object; as the
    // first it would not be read.
    auto& presetNumber = Add<int>(list, 5, 10, Flag::readable | Flag::writeable | Flag::issysparam, 0, {0});
    auto& output = Add<int>(list, 26, 10, Flag::readable | Flag::writeable | Flag::preset, 0, {-35, 4});
    output.SetChannel(2);
    Add<float>(list, 26, 11, Flag::readable | Flag::preset | Flag::in, 4, {1.5f});
    Add<char>(list, 9, 8, Flag::readable | Flag::writeable | Flag::issysparam, 2, {'S', 't', 0, 'x'});
    Add<int>(list, 30, 1, Flag::issysparam, 1 | 2 | 32, {1});
    Add<int>(list, 40, 1, Flag::isvirtual | Flag::preset | Flag::issysparam, 4 | 2, {1});

    const auto rows = [&list](bool mergeSpecial) { return shell::BuildObjectTable(list, mergeSpecial); };
    const auto table = rows(false);
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table[2].index, "2");
    EXPECT_EQ(table[2].object, "Obj(26,10)");
    EXPECT_EQ(table[2].name, "obj26_10");
    EXPECT_EQ(table[2].type, "INT");
    EXPECT_EQ(table[2].size, "2");
    EXPECT_EQ(table[2].flags, "ORW-P-2");
    // Numbers each end with a comma; characters stop at the first zero, which is why the 'x' in
    // the CHAR row never shows.
    EXPECT_EQ(table[2].value, "-35,4,");
    EXPECT_EQ(table[3].type, "FLOAT");
    EXPECT_EQ(table[3].flags, "IR--P-0");
    EXPECT_EQ(table[3].value, "1.5,");
    EXPECT_EQ(table[4].type, "CHAR");
    EXPECT_EQ(table[4].value, "St");
    EXPECT_EQ(table[4].flags, "ORW-S-0");
    EXPECT_EQ(table[5].flags, "O---SG0");
    // This object has both the preset and the system flag, and P takes the one place they share.
    EXPECT_EQ(table[6].flags, "O--VP-0");

    using R = ObjectRole;
    // Turns a row's roles into six letters in the order below. "..XXX." thus reads System, Setting
    // and Merging, without Preset, Speaker or library update.
    const auto marks = [](const shell::ObjectTableRow& row) {
        std::string text;
        for (R role : {R::Preset, R::Speaker, R::System, R::Setting, R::Merging, R::LibUpdatePreset0})
            text += row.HasRole(role) ? 'X' : '.';
        return text;
    };
    // Preset number 0: presets without the speaker mark merge.
    EXPECT_EQ(marks(table[0]), "......");
    EXPECT_EQ(marks(table[1]), "..XXX.");
    EXPECT_EQ(marks(table[2]), "X.X.X.");
    EXPECT_EQ(marks(table[3]), "XXX...") << "a speaker object does not merge with the preset";
    EXPECT_EQ(marks(table[4]), "..XX.X") << "special: no merge mark while the option is off";
    EXPECT_EQ(marks(table[5]), "..X...") << "mark bit 1: no setting, no library update";
    EXPECT_EQ(marks(table[6]), "......") << "virtual objects carry no marks";
    EXPECT_EQ(marks(rows(true)[4]), "..XXXX");

    // Preset number 3: the presets no longer merge, the number's object does.
    presetNumber.data = {3};
    const auto withPreset = rows(false);
    EXPECT_EQ(marks(withPreset[2]), "X.X...");
    EXPECT_EQ(marks(withPreset[1]), "..XXX.");
    // The number counts only when its object is not the list's first.
    model::ObjectList first;
    Add<int>(first, 5, 10, Flag::readable, 0, {3});
    Add<int>(first, 26, 10, Flag::preset, 0, {1});
    // The 3 stored here is ignored as the object comes first, so the number is 0 and the preset
    // row merges.
    EXPECT_EQ(shell::DevicePresetNumber(first), 0);
    EXPECT_EQ(marks(shell::BuildObjectTable(first, false)[1]), "X.X.X.");
}

// What the hub passes on for the device: the values and flags of every publication.
class Published final : public model::CDispatchObject0,
                        public model::CDispatchObject<int>,
                        public model::CDispatchObject<char>,
                        public model::CDispatchObject<float> {
public:
    Published(model::CDispatchBase& hub, int devid)
        : model::CDispatchObject<int>(this), model::CDispatchObject<char>(this), model::CDispatchObject<float>(this)
    {
        // The hub must be set before subscribing, as Subscribe takes only the address and has to
        // know where to register.
        SetDispatcher(&hub);
        Subscribe(devid, model::kAllObjects.id, model::kAllObjects.sid);
    }
    // Detaches from the hub, which outlives this object because it is declared earlier in the
    // test.
    ~Published() override { SetDispatcher(nullptr); }
    void OnDispatch(int, model::ObjectO* object, int flags) override
    {
        // Value text and flags go into one string, so a single comparison covers content, flags,
        // number and order of publications.
        values.push_back(shell::ObjectValueText(*object) + "|" + std::to_string(flags));
    }
    std::vector<std::string> values;
};

TEST(ObjectListEditorTest, AChangePublishesTheTypedValuesOrNothing)
{
    model::CDispatchBase hub;
    auto list = std::make_unique<model::ObjectList>();
    auto& gains = Add<int>(*list, 26, 10, Flag::readable | Flag::writeable, 0, {0, 0, 0});
    gains.min = -800;
    gains.max = 120;
    Add<char>(*list, 9, 8, Flag::readable | Flag::writeable, 0, std::vector<char>(16, 'x'));
    auto& level = Add<float>(*list, 27, 1, Flag::readable | Flag::writeable, 0, {0.0f});
    level.min = 10.0f; // bounds the wrong way round still enclose the range
    level.max = -10.0f;
    // Moving the list hands its objects to the hub without relocating them; the id is the key for
    // the calls below.
    const int devid = hub.AddObjectList(std::move(list));
    Published published(hub, devid);
    shell::ObjectListEdit edit(hub);

    EXPECT_TRUE(edit.Change(devid, "Obj(26,10)", "INT", "1,2,,3").sent);
    EXPECT_TRUE(edit.Change(devid, "Obj(9,8)", "CHAR", "Stage").sent);
    EXPECT_TRUE(edit.Change(devid, "Obj(27,1)", "FLOAT", "-0.5").sent);
    // Five characters for an object of sixteen go out with the Fit flag, the numbers with 0.
    EXPECT_EQ(published.values,
              (std::vector<std::string>{"1,2,3,|0", "Stage|" + std::to_string(model::DispatchFlag::Fit), "-0.5,|0"}));
    EXPECT_EQ(edit.CurrentValueText(devid, "Obj(26,10)"), "1,2,3,") << "the hub holds them";
    EXPECT_EQ(edit.Rows(devid, false).at(1).value, "Stage");

    // Emptied so that the check after the loop can show that no refused change was published.
    published.values.clear();
    // Reasons in turn: a bad number, the wrong type, an unknown object, an unreadable address, 17
    // characters for 16 places, a value above 120 and one above 10.
    const struct {
        const char* object;
        const char* type;
        const char* value;
    } refused[] = {
        {"Obj(26,10)", "INT", "1,x,3"}, {"Obj(26,10)", "FLOAT", "1,2,3"}, {"Obj(26,99)", "INT", "1,2,3"},
        {"bad", "INT", "1"},            {"Obj(9,8)", "CHAR", "Seventeen chars!!"}, {"Obj(26,10)", "INT", "1,999999,3"},
        {"Obj(27,1)", "FLOAT", "10.5"},
    };
    for (const auto& row : refused) {
        const shell::ObjectEditResult result = edit.Change(devid, row.object, row.type, row.value);
        EXPECT_FALSE(result.sent) << row.value;
        EXPECT_FALSE(result.error.empty()) << row.value;
    }
    EXPECT_TRUE(published.values.empty());
    EXPECT_EQ(edit.CurrentValueText(devid, "Obj(26,10)"), "1,2,3,");
    EXPECT_TRUE(edit.Rows(devid + 1, false).empty()) << "a device without a list has no rows";
}

} // namespace
