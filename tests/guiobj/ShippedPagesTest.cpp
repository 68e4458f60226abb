// The pages of the program folder, as the program uses them: every page is built with the real
// kinds for a device of its type, every control reaches its object, binds to an object of that
// type, and says nothing its kind does not read.

#include "ProgramFolder.h"

#include "guiobj/CFactory.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/GuiKinds.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"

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
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kProgramFolder + "/#GUI")) {
        if (entry.path().extension() != ".xml")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = ReadProgramFile(entry.path().string());
        ++pages;
        guiobj::DeviceControlMap map(&hub);
        map.SetGuiTypes({"GROUPGUI", "DEVGUI", "MONGUI"});
        ASSERT_EQ(map.LoadXML(text, 1, 3, ""), 0);
        ASSERT_EQ(map.GetCount(), 1);
        const guiobj::CFactory& source = map.GetPage(0);
        const model::ObjectList* type = hub.GetTypeLists().FindList(source.GetDeviceType());
        ASSERT_NE(type, nullptr) << "type " << source.GetDeviceType();
        const int device = hub.AddObjectList(std::make_unique<model::ObjectList>(*type));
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
            EXPECT_TRUE(choice || type->FindObject(init.ObjectKey()) != nullptr)
                << "bound to (" << init.id << "," << init.sid << ") of its type";
            const auto vocabulary = Vocabulary().find(kind);
            ASSERT_NE(vocabulary, Vocabulary().end()) << "a kind the shipped pages use";
            for (const auto& [key, value] : init.params)
                EXPECT_EQ(vocabulary->second.count(key), 1u) << key << " is read by " << kind;
        }
        hub.RemoveObjectList(device);
    }
    EXPECT_GE(pages, 54) << "every product's device and monitor page, and the group pages";
}

} // namespace
} // namespace guitest
