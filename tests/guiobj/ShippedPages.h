#pragma once

// The pages of the program folder built as the program builds them: every device type's
// objects (with the program's own) in a hub, and each device and monitor page copied for a
// device of its type.

#include "ProgramFolder.h"

#include "guiobj/CFactory.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/GuiKinds.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace guitest {

class ShippedPages {
public:
    struct Page {
        std::string file;
        std::string text;
        guiobj::CFactory& page;
        const model::ObjectList& type;
    };

    // Reads the descriptions; false with a message on failure.
    bool Load(std::string& error)
    {
        guiobj::RegisterGuiKinds(); // the stand-ins other tests register give way to the real kinds
        if (model::ReadDescriptionMap(hub.GetTypeLists(), ReadProgramFile(kProgramFolder + "/dspobj.xml"), "",
                                      "dspobj.xml", error)
            != 0)
            return false;
        // Every type carries the program's own objects, as the start-up gives them.
        model::ObjectList programObjects;
        if (model::ReadDescriptionList(programObjects, ReadProgramFile(kProgramFolder + "/virtobj.xml"), "",
                                       "virtobj.xml", error)
            != 0)
            return false;
        for (int i = 0; i < hub.GetTypeLists().GetCount(); ++i)
            hub.GetTypeLists()[i].Merge(programObjects);
        return true;
    }

    // Builds every device and monitor page bound to a device of its type and hands it to visit;
    // the number of pages.
    int ForEach(const std::function<void(const Page&)>& visit)
    {
        int pages = 0;
        for (const auto& entry : std::filesystem::directory_iterator(kProgramFolder + "/#GUI")) {
            if (entry.path().extension() != ".xml")
                continue;
            const std::string file = entry.path().filename().string();
            SCOPED_TRACE(file);
            const std::string text = ReadProgramFile(entry.path().string());
            if (text.find("<guityp>GROUPGUI</guityp>") != std::string::npos)
                continue; // a group tile's page: no device type
            ++pages;
            guiobj::DeviceControlMap map(&hub);
            map.SetGuiTypes({"DEVGUI", "MONGUI"});
            EXPECT_EQ(map.LoadXML(text, 1, 3, ""), 0);
            if (map.GetCount() != 1) {
                ADD_FAILURE() << "one page per file";
                continue;
            }
            const guiobj::CFactory& source = map.GetPage(0);
            const model::ObjectList* type = hub.GetTypeLists().FindList(source.GetDeviceType());
            if (!type) {
                ADD_FAILURE() << "type " << source.GetDeviceType();
                continue;
            }
            const int device = hub.AddObjectList(std::make_unique<model::ObjectList>(*type));
            {
                guiobj::CFactory page;
                page.CopyObjects(source).SetDevice(device);
                visit(Page{file, text, page, *type});
            }
            hub.RemoveObjectList(device);
        }
        return pages;
    }

    model::CDispatchBase hub;
};

} // namespace guitest
