// The pages of the program folder, as the program uses them: every page is built with the real
// kinds for a device of each type whose product names it, every control reaches its object,
// binds to an object of that type, and says nothing its kind does not read; and every kind of
// page object is on some page.

#include "ShippedPages.h"

#include "maths/MiconFile.h"
#include "maths/MonoBitmap.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <typeinfo>

namespace guitest {
namespace {

using Keys = std::set<std::string>;

// The attributes each kind reads (the common value keys where its reader starts with them).
const std::map<std::string, Keys>& Vocabulary()
{
    static const Keys common = {"SetMax", "SetMin", "SetIncDec", "IsFactor", "Readonly", "readonly", "elem"};
    static const auto with = [](Keys keys) {
        keys.insert(common.begin(), common.end());
        return keys;
    };
    static const Keys edit = with({"Unit", "Color", "PaperCol", "FocusCol", "InvalidCol", "DisabledCol", "Fontname",
                                   "Fontsize", "Fontmode", "EdgeStylepath", "SpinStylepath"});
    static const std::map<std::string, Keys> kinds = {
        {"GROUP", {}},
        {"LABEL", with({})},
        {"STATIC", with({"Color", "Fontname", "Fontsize", "Fontmode", "Align"})},
        {"EDIT", edit},
        {"DELAY", [] {
             Keys keys = edit;
             keys.insert("HideUnit");
             return keys;
         }()},
        {"EDITTEXT", {"Color", "Fontmode", "Fontname", "Fontsize", "PaperCol"}},
        {"SLIDER2", with({"Imagepath", "ImageB1", "ImageB2", "ImageK1", "ImageK2"})},
        {"METER", with({"Horizontal", "Steps", "IncDecToSteps"})},
        {"BARGRAPH", with({"AddVal", "bit_elem", "Color", "Fontname", "Fontsize", "Framesize", "Space", "Align",
                           "SetBackground", "DefaultSetting"})},
        {"BUTTON", with({"SetValue", "SetValue2", "Imagepath", "Stylepath", "Color", "Fontsize"})},
        {"BUTTONOPTION", with({"SetValue", "SetValue2", "bit_elem", "Imagepath", "Stylepath", "Color", "Fontsize"})},
        {"TRANSBUTTON", with({"IsButton", "SetValue"})},
        {"DROPLIST", with({"HideDrop", "bitpos", "bitlen", "AddVal"})},
        {"TAB", with({"Thickness"})},
        {"IIRDIAGRAM", {"Band", "VBand", "Readonly"}},
        {"XOVDIAGRAM", {"Band", "Readonly"}},
        {"LIMEXPDIAGRAM", {"Band", "Readonly", "Dynamic"}},
        {"BEAMV1", {}},
        {"TEXT", with({"Color", "Fontname", "Fontsize", "Fontmode"})},
        {"NSTATEBUTTON", with({"AddVal", "Imagepath", "color1", "color2", "color3", "color4", "Stylepath"})},
        {"ANALOGMETER", with({"Steps", "Peak", "Angle_begin", "Angle_end", "colortype"})},
        {"STATICMETER", with({"Horizontal", "Mode", "color1", "color2"})},
        {"DEVICEMETER", with({"Steps", "SetFontHeight"})},
        {"TIMEDIAGRAM", with({"Mode", "color", "TimeMode", "TimerMs"})},
        {"UIPMETER", with({"Mode", "color", "TimeMode", "TimerMs"})},
        {"VALUETABLE", with({})},
        {"ARRAYCTRL", with({"Cols", "Rows", "ColWidths", "RowDefaultHeight"})},
        {"MUX2TO2", with({"AddVal"})},
        {"FIRDIAGRAM", {"Band", "Readonly", "Taps"}},
        {"FIRViewer", {}},
        {"GROUPSCROLLER", {"PaneSize"}},
        {"SPLIT", {"Horizontal", "Vertical"}},
        {"IMAGE", {"Imagepath", "EnableScale"}},
        {"DELAY2", [] {
             Keys keys = edit;
             keys.insert("HideUnit");
             return keys;
         }()},
        {"EDITHEX", with({"Unit"})},
        {"MONOBITMAP", {"BitmapSize", "UNIT", "MENU"}},
    };
    return kinds;
}

int Count(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(ShippedPagesTest, EveryPageBindsWithTheRealKindsToADeviceOfItsTypeWithNoAttributeLeftUnread)
{
    ShippedPages shipped;
    std::string error;
    ASSERT_TRUE(shipped.Load(error)) << error;
    std::set<std::string> kinds;
    const int pages = shipped.ForEach([&kinds](const ShippedPages::Page& built) {
        std::vector<guiobj::CBase*> objects;
        ASSERT_TRUE(built.page.CollectObjects(objects));
        EXPECT_EQ(int(objects.size()), Count(built.text, "<control ")) << "every control is built";
        for (guiobj::CBase* object : objects) {
            const guiobj::CInit& init = object->init;
            const std::string kind = object->GetTypeName();
            kinds.insert(kind);
            SCOPED_TRACE(init.name + " " + kind);
            EXPECT_EQ(std::string(typeid(*object).name()).find("guitest"), std::string::npos) << "a real kind";
            // A tile's choice of its device is a command to the window, carried by no object.
            const bool choice = init.id == 60000 && init.sid == 0;
            EXPECT_TRUE(choice || built.type.FindObject(init.ObjectKey()) != nullptr)
                << "bound to (" << init.id << "," << init.sid << ") of its type";
            const auto vocabulary = Vocabulary().find(kind);
            ASSERT_NE(vocabulary, Vocabulary().end()) << "a kind the shipped pages use";
            for (const auto& [key, value] : init.params)
                EXPECT_EQ(vocabulary->second.count(key), 1u) << key << " is read by " << kind;
        }
    });
    EXPECT_GE(pages, 65) << "every product's device and monitor page, the manufacturer's and the group pages";
    for (const auto& [kind, keys] : Vocabulary())
        EXPECT_TRUE(kinds.count(kind)) << kind << " is on no page of the product line";
}

// The display logo file of the program folder is the logo every device of the line holds at
// delivery, in the editor's format: a user who imports it gives a device its own logo back.
TEST(ShippedPagesTest, TheDisplayLogoFileIsTheLogoTheDevicesHoldAtDelivery)
{
    const std::string text = ReadProgramFile(kProgramFolder + "/bitmaps/nordvik-logo.micon");
    const maths::MiconParseResult logo = maths::ParseMicon(text);
    ASSERT_TRUE(logo.ok()) << logo.error;
    EXPECT_EQ(maths::FormatMicon(logo.words), text) << "written as the editor writes it";
    ASSERT_FALSE(logo.words.empty());
    EXPECT_EQ(logo.words[0] >> 16, maths::kMiconTag);
    model::DeviceObjectMap types;
    std::string error;
    ASSERT_EQ(model::ReadDescriptionMap(types, ReadProgramFile(kProgramFolder + "/dspobj.xml"), "", "dspobj.xml", error),
              0)
        << error;
    int devices = 0;
    for (int i = 0; i < types.GetCount(); ++i) {
        const auto* held = types[i].FindObjectT<int>(model::Obj(12, 10).Key());
        if (!held)
            continue;
        ++devices;
        EXPECT_EQ(std::vector<uint32_t>(held->data.begin(), held->data.end()), logo.words) << types[i].type;
    }
    EXPECT_GE(devices, 26) << "every product of the line";
}

} // namespace
} // namespace guitest
