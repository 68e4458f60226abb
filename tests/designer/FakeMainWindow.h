/*
 * Answers the designer's hooks from maps held in memory, so its tests run without the real
 * program. Install ties the hooks to these maps: queries go through answer(), and requests for new
 * items go through AddDevice or AddGroup, which register an object list in the hub and use the
 * hub's key for the item everywhere else. A test fills the maps before it drives the designer,
 * then reads the recorded commands, or the hub through Int and Text, to see what was asked or
 * written. The hooks and the designer point into this object, so it has to outlive the designer,
 * which the fixture's TearDown ensures.
 */
#pragma once

// A stand-in for the main window behind the designer's hooks: a dispatch hub with the devices
// and groups it made, three products (an amplifier, a controller, a loudspeaker), daisy chains,
// the group page of the program folder, channel states per device, and a record of the group
// commands and device actions the designer asked for.

#include "designer/DCtrl.h"
#include "designer/DesignerHooks.h"
#include "designer/Sonvard3Test1.h"
#include "guiobj/CFactory.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/GuiKinds.h"
#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "rack/Geometry.h"

#include <QApplication>

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace designer_test {

// A flat copy of a group command taken when it arrives, so later changes to the caller's parameter
// don't alter the record.
struct RecordedCommand {
    int command = 0;
    int id = 0;
    int argument = 0;
    std::string text;
};

class FakeMainWindow {
public:
    static constexpr int kAmpType = 4101;
    static constexpr int kControllerType = 110;
    static constexpr int kBoxType = 106;

    FakeMainWindow()
    {
        // The order counts: tests create products by their index here (0, 1, 2), and pictures_
        // runs parallel to it. Sizes are in metres; 0.0889 is two rack units of 0.04445.
        products_ = {Product("NV-A404", "T_Amp", 0.4826, 0.0889, kAmpType),
                     Product("NV-P12", "T_Controller", 0.4826, 0.04445, kControllerType),
                     Product("NV-J12", "T_Selfpowered", 0.3, 0.6, kBoxType)};
        // One plain picture per product, in the same order.
        for (const QColor colour : {QColor(40, 60, 90), QColor(90, 60, 40), QColor(60, 90, 40)}) {
            QImage picture(120, 40, QImage::Format_ARGB32);
            picture.fill(colour);
            pictures_.push_back(picture);
        }
    }

    // A device of a product, with the parameters the tiles use; its key.
    int AddDevice(const std::string& product, const std::string& name)
    {
        // The list is filled before the move, because ownership then passes to the hub.
        auto list = std::make_unique<model::ObjectList>();
        // Sixteen zero bytes read back as an empty text, so a test can tell that nobody has
        // written a name yet.
        Add<char>(*list, 9, 8, 16, 0);
        Add<char>(*list, 60001, 15, 16, 0);
        Add<int>(*list, 7, 10, 1, 0);
        Add<int>(*list, 60000, 255, 1, 0);
        Add<int>(*list, 16, 1, 4, 0);
        const int key = hub.AddObjectList(std::move(list));
        device::DeviceInfo info;
        info.devid = key;
        info.DevName = product;
        info.UserName = name;
        // The type is looked up once, at creation. A product missing from the table leaves the
        // default type, and adding that product later doesn't change devices already made.
        for (const shell::CustomDeviceData& p : products_)
            if (p.TypeName == product)
                info.Type = p.type;
        devices[key] = info;
        return key;
    }

    // A group handler's objects under a new id.
    int AddGroup(const std::string& name)
    {
        const int id = hub.AddObjectList(GroupList());
        groupNames[id] = name;
        return id;
    }

    int Int(int key, int id, int sid) const
    {
        // A missing list, a missing object, an object of another element type and empty data all
        // end in -999, so a stored 0 stays distinguishable from no value.
        const auto list = hub.FindObjectList(key);
        const auto* object = list ? dynamic_cast<const model::ObjectT<int>*>(list->FindObject(model::Obj(uint16_t(id), uint16_t(sid)).Key())) : nullptr;
        return object && !object->data.empty() ? object->data.front() : -999;
    }
    std::string Text(int key, int id, int sid) const
    {
        const auto list = hub.FindObjectList(key);
        const auto* object = list ? dynamic_cast<const model::ObjectT<char>*>(list->FindObject(model::Obj(uint16_t(id), uint16_t(sid)).Key())) : nullptr;
        if (!object)
            return "<none>";
        std::string text(object->data.begin(), object->data.end());
        return text.substr(0, text.find('\0'));
    }

    // The program folder's group page (the tiles' template), read once.
    const guiobj::CFactory* GroupPage()
    {
        // The parsed pages stay in pages_, so later calls only repeat the lookup. A file that
        // can't be opened yields empty bytes for the parser, and a nonzero parse result fails the
        // running test without stopping it.
        if (!pages_) {
            guiobj::RegisterGuiKinds();
            hub.GetTypeLists().Add(1103, GroupList());
            pages_ = std::make_unique<guiobj::DeviceControlMap>(&hub);
            std::ifstream file(SONVARD_SOURCE_DIR "/data/#GUI/NEWGUI.xml", std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_EQ(pages_->ParseXML(bytes, 0, 0, "NEWGUI"), 0);
        }
        const int found = pages_->FindFactory(1103, "GROUPGUI", "NEWGUI", false);
        return found >= 0 ? &pages_->GetPage(found) : nullptr;
    }

    // Returned by reference so a test can add products of its own; the next product query hands
    // them out.
    std::vector<shell::CustomDeviceData>& products() { return products_; }

    void Install(designer::Sonvard3Test1& designer)
    {
        designer::DesignerHooks& hooks = designer.hooks;
        hooks.WhenQuery = [this](int command, int value, designer::QueryData& data, int* result) {
            if (!result)
                return;
            *result = answer(command, value, data);
        };
        // A product name asks for a device, an empty one for a group. The number is taken before
        // the insertion, so with no devices yet the first is "planned 1". The entry goes back to
        // the designer with its key and final name.
        hooks.WhenAddItem = [this](device::NewBar_Group& entry) {
            if (!entry.DevName.empty()) {
                entry.devid = AddDevice(entry.DevName, "planned " + std::to_string(devices.size() + 1));
                entry.UserName = devices[entry.devid].UserName;
            } else {
                entry.devid = AddGroup(entry.UserName.empty() ? "Group " + std::to_string(groupNames.size() + 1)
                                                              : entry.UserName);
                entry.UserName = groupNames[entry.devid];
            }
        };
        // Every command is recorded before it is answered. The result is 0 for HasGroupEntries and
        // 1 for the rest; a group without an entry in members leaves param.devices untouched.
        hooks.WhenGroupCommand = [this](int command, designer::GroupCommandParam& param) {
            commands.push_back({command, param.id, param.argument, param.text});
            param.result = command == designer::GroupCommand::HasGroupEntries ? 0 : 1;
            if (command == designer::GroupCommand::GetDevices && members.count(param.id))
                param.devices = members[param.id];
        };
        // Without states for the key, the caller's vector stays as it was passed in.
        hooks.WhenCheckGrouping = [this](int key, const device::_GroupInfoGui&, std::vector<device::_GROUPSTATE>& out) {
            const auto found = channelStates.find(key);
            if (found != channelStates.end())
                out = found->second;
        };
        hooks.WhenGetGroupPage = [this](const guiobj::CFactory*& page, int, int typeId) {
            page = typeId == 1103 ? GroupPage() : nullptr;
        };
        hooks.WhenSelectDevice = [this](int key, int) { selected.push_back(key); };
        hooks.WhenMergeDevice = [this](int key) { merged.push_back(key); };
    }

    // Declared before pages_, which keeps a pointer to it, so the hub is destroyed after the
    // pages.
    model::CDispatchBase hub;
    std::map<int, device::DeviceInfo> devices;
    std::map<int, std::string> groupNames;
    std::map<int, std::vector<int>> chains;
    std::map<int, std::vector<device::_GROUPSTATE>> channelStates;
    std::map<int, int> statusFlags;           // flag 4: a planned device
    std::map<int, std::vector<int>> members; // the member devices of a group
    std::vector<RecordedCommand> commands;
    std::vector<int> selected;
    std::vector<int> merged;
    int edited = -1;

private:
    static shell::CustomDeviceData Product(const char* name, const char* kind, double cx, double cy, int type)
    {
        shell::CustomDeviceData product;
        product.TypeName = name;
        product.ControlType = kind;
        product.logicCx = cx;
        product.logicCy = cy;
        product.type = type;
        return product;
    }

    // Builds a fresh list on each call since the receiver takes ownership. Groups and the type
    // list 1103 share this layout, so the page is parsed against the same objects that a group
    // has.
    static std::unique_ptr<model::ObjectList> GroupList()
    {
        auto list = std::make_unique<model::ObjectList>();
        Add<int>(*list, 62003, 1, 8, 0);
        Add<char>(*list, 62003, 2, 16, 0);
        for (const int sid : {4, 5, 6, 10, 11, 12})
            Add<int>(*list, 62003, sid, 1, 0);
        // Four times seven single values, sid 10 to 37.
        for (int sid = 10; sid < 10 + 4 * 7; ++sid)
            Add<int>(*list, 62010, sid, 1, 0);
        return list;
    }

    // The limits span the full range of T. min() is the lowest value for integer types such as the
    // int and char used here; for a floating type it would be the smallest positive one.
    template <typename T>
    static void Add(model::ObjectList& list, int id, int sid, int count, T value)
    {
        auto object = std::make_unique<model::ObjectT<T>>(static_cast<uint16_t>(id), static_cast<uint16_t>(sid));
        object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
        object->data.assign(static_cast<size_t>(count), value);
        object->min = std::numeric_limits<T>::min();
        object->max = std::numeric_limits<T>::max();
        list.Add(std::move(object));
    }

    // Returns 0 for an answered query, -1 for an unknown device or a missing info target, and
    // Unknown for other commands.
    int answer(int command, int value, designer::QueryData& data)
    {
        switch (command) {
        case designer::Query::DeviceInfo: {
            const auto found = devices.find(value);
            if (found == devices.end() || !data.info)
                return -1;
            *data.info = found->second;
            return 0;
        }
        case designer::Query::Products:
            if (data.products)
                *data.products = products_;
            if (data.pictures) {
                *data.pictures = pictures_;
                // Keeps one picture per product after a test has added some: with four products
                // and three pictures, the fourth gets a copy of the first.
                data.pictures->resize(products_.size(), pictures_.front());
            }
            return 0;
        case designer::Query::DaisyChain:
            // count() comes first because operator[] alone would insert an empty chain for each
            // key asked about.
            if (data.keys)
                *data.keys = chains.count(value) ? chains[value] : std::vector<int>{};
            return 0;
        case designer::Query::StatusFlags:
            if (data.flags)
                *data.flags = statusFlags.count(value) ? statusFlags[value] : 0;
            return 0;
        case designer::Query::EditDevice:
            edited = value;
            return 0;
        default:
            return designer::Query::Unknown;
        }
    }

    std::vector<shell::CustomDeviceData> products_;
    std::vector<QImage> pictures_;
    std::unique_ptr<guiobj::DeviceControlMap> pages_;
};

// A shown designer at 100 pixels per metre with the stand-in main window behind its hooks.
class DesignerWithMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scale is set outside the designer, so it is fixed before the designer is built and
        // put back in TearDown for the next test. The hooks are installed before the window is
        // docked and shown.
        rack::SetPixelsPerMetre(100.0f);
        designer = std::make_unique<designer::Sonvard3Test1>(&main.hub);
        main.Install(*designer);
        // Each question is answered with yes at once, so no test waits for a dialog; the texts are
        // kept for checking.
        designer->Ask = [this](const QString& question) {
            questions.push_back(question.toStdString());
            return true;
        };
        designer->resize(1000, 800);
        designer->DockInit();
        designer->show();
        QApplication::processEvents();
        designer->SetZoom(1.0f);
    }
    void TearDown() override
    {
        // The designer goes first, while the hub and the hooks' target still exist.
        designer.reset();
        rack::SetPixelsPerMetre(100.0f);
    }

    // The tile of a key, null when there is none.
    template <typename T = designer::DCtrl>
    T* TileOf(int key) const
    {
        // A tile that exists but isn't a T also gives null, through the dynamic_cast.
        const int index = designer->FindCtrl(key);
        return index < 0 ? nullptr : dynamic_cast<T*>(designer->Tiles()[static_cast<size_t>(index)].data());
    }

    FakeMainWindow main;
    std::unique_ptr<designer::Sonvard3Test1> designer;
    std::vector<std::string> questions;
};

} // namespace designer_test
