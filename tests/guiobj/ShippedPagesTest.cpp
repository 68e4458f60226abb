// The pages of the program folder, as the program uses them: every page is built with the real
// kinds for a device of each type whose product names it, every control reaches its object,
// binds to an object of that type, and says nothing its kind does not read; and every kind of
// page object is on some page.

#include "ProgramFolder.h"

#include "guiobj/CFactory.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/GuiKinds.h"
#include "model/CDispatchBase.h"
#include "maths/MiconFile.h"
#include "maths/MonoBitmap.h"
#include "model/DescriptionFiles.h"
#include "shell/ProductTable.h"

#include <gtest/gtest.h>

#include <filesystem>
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
        {"TEXT", with({"Color", "Fontname", "Fontsize", "Fontmode"})},
        {"NSTATEBUTTON", with({"AddVal", "Imagepath", "color1", "color2", "color3", "color4", "Stylepath"})},
        {"IIRDIAGRAM", {"Band", "VBand", "Readonly"}},
        {"XOVDIAGRAM", {"Band", "Readonly"}},
        {"LIMEXPDIAGRAM", {"Band", "Readonly", "Dynamic"}},
        {"BEAMV1", {}},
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

// The device types whose products name each page in the product table (a manufacturer's page may
// serve every product of a family).
std::map<std::string, std::set<int>> PageUsers()
{
    std::map<std::string, std::set<int>> users;
    shell::PRODUCTNAMES table;
    std::string error;
    EXPECT_TRUE(table.FromXml(ReadProgramFile(kProgramFolder + "/productname2.xml"), error)) << error;
    for (const shell::PRODUCTNAME& product : table.products)
        for (const shell::GUINAME* page : {&product.UserDevGUI, &product.UserMonGUI, &product.ManDevGUI,
                                           &product.ManMonGUI, &product.DebDevGUI, &product.DebMonGUI})
            users[page->Name].insert(product.Type);
    return users;
}

// Builds the page for a device of the type as the program does and checks every object.
void CheckPageOnType(model::CDispatchBase& hub, const guiobj::CFactory& source, const std::string& text, int type)
{
    SCOPED_TRACE("type " + std::to_string(type));
    const model::ObjectList* list = hub.GetTypeLists().FindList(type);
    ASSERT_NE(list, nullptr);
    const int device = hub.AddObjectList(std::make_unique<model::ObjectList>(*list));
    guiobj::CFactory page;
    page.CopyObjects(source).SetDevice(device);

    std::vector<guiobj::CBase*> objects;
    ASSERT_TRUE(page.CollectObjects(objects));
    EXPECT_EQ(int(objects.size()), Count(text, "<control ")) << "every control is built";
    for (guiobj::CBase* object : objects) {
        const guiobj::CInit& init = object->init;
        const std::string kind = object->GetTypeName();
        SCOPED_TRACE(init.name + " " + kind);
        EXPECT_EQ(std::string(typeid(*object).name()).find("guitest"), std::string::npos) << "a real kind";
        // A tile's choice of its device is a command to the window, carried by no object.
        const bool choice = init.id == 60000 && init.sid == 0;
        EXPECT_TRUE(choice || list->FindObject(init.ObjectKey()) != nullptr)
            << "bound to (" << init.id << "," << init.sid << ") of its type";
        const auto vocabulary = Vocabulary().find(kind);
        ASSERT_NE(vocabulary, Vocabulary().end()) << "a kind the shipped pages use";
        for (const auto& [key, value] : init.params)
            EXPECT_EQ(vocabulary->second.count(key), 1u) << key << " is read by " << kind;
    }
    hub.RemoveObjectList(device);
}

TEST(ShippedPagesTest, EveryPageBindsWithTheRealKindsToADeviceOfItsTypeWithNoAttributeLeftUnread)
{
    guiobj::RegisterGuiKinds(); // the stand-ins other tests register give way to the real kinds
    model::CDispatchBase hub;
    std::string error;
    ASSERT_EQ(model::ReadDescriptionMap(hub.GetTypeLists(), ReadProgramFile(kProgramFolder + "/dspobj.xml"), "",
                                        "dspobj.xml", error),
              0)
        << error;
    // Every type carries the program's own objects, as the start-up gives them.
    model::ObjectList programObjects;
    ASSERT_EQ(model::ReadDescriptionList(programObjects, ReadProgramFile(kProgramFolder + "/virtobj.xml"), "",
                                         "virtobj.xml", error),
              0)
        << error;
    for (int i = 0; i < hub.GetTypeLists().GetCount(); ++i)
        hub.GetTypeLists()[i].Merge(programObjects);
    // The group pages bind to the group types.
    ASSERT_EQ(model::ReadDescriptionMap(hub.GetTypeLists(), ReadProgramFile(kProgramFolder + "/groupobj.xml"), "",
                                        "groupobj.xml", error),
              0)
        << error;
    const auto users = PageUsers();
    std::set<std::string> kinds;
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kProgramFolder + "/#GUI")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const std::string text = ReadProgramFile(entry.path().string());
        ++pages;
        guiobj::DeviceControlMap map(&hub);
        map.SetGuiTypes({"GROUPGUI", "DEVGUI", "MONGUI"});
        ASSERT_EQ(map.LoadXML(text, 1, 3, name), 0);
        ASSERT_EQ(map.GetCount(), 1);
        const guiobj::CFactory& source = map.GetPage(0);
        for (int i = 0; i < source.GetObjectCount(); ++i)
            kinds.insert(source.GetObject(i).GetTypeName());
        const auto named = users.find(name);
        const bool group = source.guityp == "GROUPGUI";
        EXPECT_TRUE(group || named != users.end()) << "a page of the product table";
        const std::set<int> types = named == users.end() ? std::set<int>{source.GetDeviceType()} : named->second;
        EXPECT_TRUE(types.count(source.GetDeviceType())) << "a page of a type that uses it";
        for (int type : types)
            CheckPageOnType(hub, source, text, type);
    }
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
