#pragma once

// The pages of the program folder built as the program builds them: every device type's
// objects (with the program's own) and the group types in a hub, and each page copied for a
// device of every type whose product names it in the product table (a manufacturer's page may
// serve every product of a family), a group page for a group of its type.

#include "ProgramFolder.h"

#include "guiobj/CFactory.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/GuiKinds.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"
#include "shell/ProductTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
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
        if (model::ReadDescriptionMap(hub.GetTypeLists(), ReadProgramFile(kProgramFolder + "/groupobj.xml"), "",
                                      "groupobj.xml", error)
            != 0)
            return false;
        return readPageUsers(error);
    }

    // Builds every page bound to a device of each type that uses it and hands it to visit; the
    // number of page files.
    int ForEach(const std::function<void(const Page&)>& visit)
    {
        int pages = 0;
        for (const auto& entry : std::filesystem::directory_iterator(kProgramFolder + "/#GUI")) {
            if (entry.path().extension() != ".xml")
                continue;
            const std::string file = entry.path().filename().string();
            SCOPED_TRACE(file);
            const std::string text = ReadProgramFile(entry.path().string());
            ++pages;
            guiobj::DeviceControlMap map(&hub);
            map.SetGuiTypes({"GROUPGUI", "DEVGUI", "MONGUI"});
            EXPECT_EQ(map.LoadXML(text, 1, 3, entry.path().stem().string()), 0);
            if (map.GetCount() != 1) {
                ADD_FAILURE() << "one page per file";
                continue;
            }
            const guiobj::CFactory& source = map.GetPage(0);
            for (int type : typesOf(source))
                visitOn(source, file, text, type, visit);
        }
        return pages;
    }

    model::CDispatchBase hub;

private:
    bool readPageUsers(std::string& error)
    {
        shell::PRODUCTNAMES table;
        if (!table.FromXml(ReadProgramFile(kProgramFolder + "/productname2.xml"), error))
            return false;
        for (const shell::PRODUCTNAME& product : table.products)
            for (const shell::GUINAME* page : {&product.UserDevGUI, &product.UserMonGUI, &product.ManDevGUI,
                                               &product.ManMonGUI, &product.DebDevGUI, &product.DebMonGUI})
                pageUsers_[page->Name].insert(product.Type);
        return true;
    }

    // The types of the products that name the page; a group page's own.
    std::set<int> typesOf(const guiobj::CFactory& source) const
    {
        const auto users = pageUsers_.find(source.name);
        if (source.guityp == "GROUPGUI")
            return {source.GetDeviceType()};
        if (users == pageUsers_.end()) {
            ADD_FAILURE() << "a page of the product table";
            return {};
        }
        EXPECT_TRUE(users->second.count(source.GetDeviceType())) << "a page of a type that uses it";
        return users->second;
    }

    void visitOn(const guiobj::CFactory& source, const std::string& file, const std::string& text, int typeId,
                 const std::function<void(const Page&)>& visit)
    {
        SCOPED_TRACE("type " + std::to_string(typeId));
        const model::ObjectList* type = hub.GetTypeLists().FindList(typeId);
        if (!type) {
            ADD_FAILURE() << "no description";
            return;
        }
        const int device = hub.AddObjectList(std::make_unique<model::ObjectList>(*type));
        {
            guiobj::CFactory page;
            page.CopyObjects(source).SetDevice(device);
            visit(Page{file, text, page, *type});
        }
        hub.RemoveObjectList(device);
    }

    std::map<std::string, std::set<int>> pageUsers_;
};

} // namespace guitest
