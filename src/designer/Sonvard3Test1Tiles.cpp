// The tiles of the system's devices and groups in the designer: made as devices and groups come
// (by menu, drop, system file or device), placed from the words their devices keep, found,
// renumbered when a planned device becomes a real one, and drawn in 3D.

#include "base/Log.h"
#include "designer/AmpCtrl.h"
#include "designer/BoxCtrl.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerCommands.h"
#include "designer/GroupTileRegistry.h"
#include "designer/PropertiesWindow.h"
#include "designer/Sonvard3Test1.h"
#include "device/GroupTableEntry.h"
#include "rack/TileLayout.h"
#include "rack/UniqueIdGenerator.h"

#include <algorithm>

namespace designer {

namespace {

// Width first, then height, in the metres of the sheet.
constexpr double kOneChannelGroupSize[2] = {0.22, 1.0};
constexpr double kFourChannelGroupSize[2] = {0.9, 1.0};
constexpr double kDefaultGroupSize[2] = {0.4, 0.6};

// A device without a name of its own goes by its connection, as in the main window's tabs and
// in the system file.
std::string TileName(const device::DeviceInfo& info) { return info.UserName.empty() ? info.Con.Text : info.UserName; }

} // namespace

// SetHorz() and SetVert() take a shift and a growth, not a position and a size. The size is
// therefore brought to zero first, so that the growth is the final size, and the shift is the
// distance from the present edge: with the left edge at 0.5 and x at 2.0, the tile moves by 1.5.
void Sonvard3Test1::placeTile(DCtrl* element, double x, double y, double width, double height)
{
    element->SetSize(0, 0);
    element->SetHorz(static_cast<float>(x) - element->Rect().left, static_cast<float>(width));
    element->SetVert(static_cast<float>(y) - element->Rect().top, static_cast<float>(height));
}

DeviceTile* Sonvard3Test1::AddBoxCtrl(double x, double y, const QImage& picture, double width, double height)
{
    auto* tile = new BoxCtrl(hub_, picture);
    placeTile(tile, x, y, width, height);
    addTile(tile, "Box Ctrl");
    return tile;
}

DeviceTile* Sonvard3Test1::AddAmpCtrl(double x, double y, const QImage& picture, int units)
{
    auto* tile = new AmpCtrl(hub_, picture, AmpCtrl::Amplifier);
    // An amplifier is as wide as the rack whatever its product says; only its height varies, in
    // whole rack units.
    placeTile(tile, x, y, rack::kRackWidth, units * rack::kRackUnit);
    addTile(tile, "Amp Ctrl");
    return tile;
}

DeviceTile* Sonvard3Test1::AddControllerCtrl(double x, double y, const QImage& picture, int units)
{
    auto* tile = new AmpCtrl(hub_, picture, AmpCtrl::Controller);
    placeTile(tile, x, y, rack::kRackWidth, units * rack::kRackUnit);
    addTile(tile, "Controller Ctrl");
    return tile;
}

// The control type picks the kind of tile. A self-powered speaker takes the size of its product,
// while amplifiers and controllers take only the height, turned into rack units. Other control
// types give null, which the callers must expect.
DeviceTile* Sonvard3Test1::addDeviceTile(const shell::CustomDeviceData& product, const QImage& picture, double x, double y)
{
    if (product.ControlType == rack::kSelfpoweredType)
        return AddBoxCtrl(x, y, picture, product.logicCx, product.logicCy);
    if (product.ControlType == rack::kAmpType)
        return AddAmpCtrl(x, y, picture, rack::RackUnitsOf(product.logicCy));
    if (product.ControlType == rack::kControllerType)
        return AddControllerCtrl(x, y, picture, rack::RackUnitsOf(product.logicCy));
    return nullptr;
}

DeviceTile* Sonvard3Test1::tileForProduct(const std::string& typeName, double x, double y)
{
    // Asks for the products before searching, so a type that has just become known is found.
    // During a hold the list asked for first serves all further tiles. The first product with the
    // name wins; null means that no product has it or that its control type has no tile.
    refillProducts();
    for (size_t i = 0; i < products_.size(); ++i)
        if (products_[i].TypeName == typeName)
            return addDeviceTile(products_[i], i < pictures_.size() ? pictures_[i] : QImage(), x, y);
    return nullptr;
}

// A tile takes its device's name as the device has it: binding writes nothing to the device.
void Sonvard3Test1::bindTile(DeviceTile& tile, int key, const std::string& name, const std::string& typeName,
                             int typeCode)
{
    // The key comes first, because tileKeysChanged() below reads it from the tile: a tile still at
    // -1 would be left out of the reported keys.
    tile.SetDevice(key);
    tile.SetTypeInfo(typeName, typeCode);
    // Naming the base class calls its SetName() directly and passes by any override in the tile's
    // own class.
    tile.CaptionedCtrl::SetName(name);
    tile.SetTip();
    tileKeysChanged(&tile);
    RefreshItemList();
}

void Sonvard3Test1::PlaceDeviceCtrl(const device::DeviceInfo& info, const std::vector<int>& words)
{
    // Words that hold no position put the tile at the origin. Position and product make the tile
    // first; the full words are applied once it is bound to its device.
    const auto at = rack::TileWordsPosition(words).value_or(std::pair{0.0f, 0.0f});
    DeviceTile* tile = tileForProduct(info.DevName, at.first, at.second);
    if (!tile)
        return;
    bindTile(*tile, info.devid, TileName(info), info.DevName, info.Type);
    tile->SetGUIParameter(words);
}

void Sonvard3Test1::AddDeviceCtrl(QPoint at, const device::DeviceInfo& info, int kind)
{
    // Each request starts with an empty set, so a device visited in an earlier one can be added
    // again.
    std::set<int> visited;
    addDeviceCtrl(at, info, kind, visited);
}

// The daisy chain of a device without a product can lead back to a device already on the way:
// every device is visited once.
void Sonvard3Test1::addDeviceCtrl(QPoint at, const device::DeviceInfo& info, int kind, std::set<int>& visited)
{
    // insert() reports false for a key already in the set, which ends the recursion when a chain
    // leads back.
    if (!visited.insert(info.devid).second)
        return;
    const QPointF metres = ToMetres(at);
    // May be null for a device without a product. The method goes on all the same, so that the
    // devices chained to it still get their tiles.
    DeviceTile* tile = tileForProduct(info.DevName, metres.x(), metres.y());
    if (tile) {
        bindTile(*tile, info.devid, TileName(info), info.DevName, info.Type);
        settleGroupsOf(info.devid);
    }
    std::vector<int> chain;
    if (hooks.WhenQuery) {
        QueryData data;
        data.keys = &chain;
        int result = -2;
        hooks.WhenQuery(Query::DaisyChain, info.devid, data, &result);
    }
    for (int key : chain) {
        // Leaves out the device itself and those that have a tile by now, including tiles made
        // deeper in this recursion. If A's chain is {B, C} and B's chain is {C}, C is made while B
        // is handled and is skipped on return to A.
        if (key == info.devid || FindCtrl(key) != -1 || !hooks.WhenQuery)
            continue;
        device::DeviceInfo chained;
        QueryData data;
        data.info = &chained;
        int result = -2;
        hooks.WhenQuery(Query::DeviceInfo, key, data, &result);
        // The result starts at -2, so a query that nobody answers leaves it there; only 0 means
        // that the device info was filled in. The position (0, 0) is provisional, as arranging the
        // chain below places the tiles.
        if (result == 0)
            addDeviceCtrl(QPoint(0, 0), chained, kind, visited);
    }
    // Runs after the loop, when the chained tiles exist. Without a tile of its own the device
    // cannot serve as the start of the arrangement.
    if (!chain.empty() && tile)
        ArrangeDaisyChain(tile, 0);
}

void Sonvard3Test1::settleGroupsOf(int key)
{
    // The tests run from left to right, so the user is asked only when the device has group
    // entries and a way to ask is set. Otherwise rebuild is false, the same as the answer NO.
    const bool rebuild = GroupCmdHasEntries(key) > 0 &&
                         Ask && Ask(Tr("Rebuild groups from device (YES)?. Click (NO) for deleting group parameters on device."));
    GroupCmdCheckGroups(key, {}, rebuild);
}

void Sonvard3Test1::AddNewDeviceControlCB(QPoint at, int productIndex)
{
    // Filled only when empty: the index comes from a menu built on the present list, and asking
    // again could put another product at that place.
    if (products_.empty())
        refillProducts();
    if (productIndex < 0 || productIndex >= static_cast<int>(products_.size())) {
        SV_LOG(base::LogWarning, "Sonvard3Test1::AddNewDeviceControlCB: ERR idx=", productIndex);
        return;
    }
    // Product and picture are copied because the hook below can run code that refills the lists,
    // which would leave references into them dangling.
    const shell::CustomDeviceData product = products_[static_cast<size_t>(productIndex)];
    const QImage picture = static_cast<size_t>(productIndex) < pictures_.size() ? pictures_[static_cast<size_t>(productIndex)] : QImage();
    device::NewBar_Group record;
    record.DevName = product.TypeName;
    record.Type = product.type;
    // The key goes in as -1 and the hook is expected to write the new one. If it is still -1, or
    // no hook is set, no device was made and no tile follows.
    record.devid = -1;
    if (hooks.WhenAddItem)
        hooks.WhenAddItem(record);
    if (record.devid == -1)
        return;
    const QPointF metres = ToMetres(at);
    // The name is read after the hook has run, so a name the hook gave the new device shows on the
    // tile.
    if (DeviceTile* tile = addDeviceTile(product, picture, metres.x(), metres.y()))
        bindTile(*tile, record.devid, record.UserName, product.TypeName, product.type);
}

// The tile of a group that exists already (dropped from the main window or offered by "Import
// from System"): it shows that group; no other group is made for it.
void Sonvard3Test1::AddChannelGroupCtrl(QPoint at, const device::GroupInfo& group, int type)
{
    // Type 1 gives the tile with one channel, 2 and 4 both give the one with four; other types are
    // ignored.
    if (type != 1 && type != 2 && type != 4)
        return;
    const bool four = type != 1;
    rack::GroupDescription description;
    description.typeId = group.Type;
    description.typeName = group.TypeName;
    description.name = group.UserName;
    description.uid = group.duid;
    const QPointF metres = ToMetres(at);
    const double* size = four ? kFourChannelGroupSize : kOneChannelGroupSize;
    // The key of the existing group is passed straight to the tile, and WhenAddItem is not called,
    // as that would make a second group.
    addGroupTile(new DGroup(hub_, four ? 4 : 1, description, group.groupid), metres.x(), metres.y(), size[0], size[1]);
}

DGroup* Sonvard3Test1::AddGroup1Ctrl(double x, double y, int id)
{
    return addGroup(x, y, id, 1, rack::kOneChannelGroup, kOneChannelGroupSize[0], kOneChannelGroupSize[1]);
}

DGroup* Sonvard3Test1::AddGroup4Ctrl(double x, double y, int id)
{
    return addGroup(x, y, id, 4, rack::kFourChannelGroup, kFourChannelGroupSize[0], kFourChannelGroupSize[1]);
}

DGroup* Sonvard3Test1::AddDefaultGroupCtrl(double x, double y, int id)
{
    DGroup* tile = addGroup(x, y, id, 1, rack::kDefaultGroup, kDefaultGroupSize[0], kDefaultGroupSize[1]);
    if (tile)
        tile->SetGroupValues(62003, 6, {0});
    return tile;
}

// A new group: the main window makes its handler; a group it refuses gets no tile.
DGroup* Sonvard3Test1::addGroup(double x, double y, int id, int channels, int typeId, double width, double height)
{
    rack::GroupDescription group;
    group.typeId = typeId;
    // The generated id goes into both the tile's description and the record for the hook, so that
    // the tile and its handler know the group by the same DUID and host word.
    const rack::GeneratedId generated = GenerateGroupId(channels == 4 ? "G4CH" : "G1CH");
    group.uid = generated.Duid();
    group.hostWord = static_cast<int>(generated.HostWord());
    device::NewBar_Group record;
    record.Type = typeId;
    for (int w = 0; w < 4; ++w)
        record.Duid[w] = group.uid.w[w];
    record.Value = group.hostWord;
    // The field works both ways: it carries the caller's id in, and after the hook it holds the
    // key of the group or -1 for a refusal.
    record.devid = id;
    if (typeId == rack::kDefaultGroup)
        record.Text = rack::kGroupTypeText;
    if (hooks.WhenAddItem)
        hooks.WhenAddItem(record);
    if (record.devid == -1) {
        SV_LOG(base::LogWarning, "Sonvard3Test1::AddGroupCtrl: the group of type ", typeId, " was not made");
        return nullptr;
    }
    if (channels == 1)
        group.typeName = rack::kGroupTypeText;
    // Taken after the hook, which may have filled in the name.
    group.name = record.UserName;
    return addGroupTile(new DGroup(hub_, channels, group, record.devid), x, y, width, height);
}

// Common end of the paths that give a group tile a computed place. The tile has to be an element
// of the sheet before tileKeysChanged() runs, since that walks tiles_ to collect the keys.
DGroup* Sonvard3Test1::addGroupTile(DGroup* tile, double x, double y, double width, double height)
{
    placeTile(tile, x, y, width, height);
    AddElement(tile);
    tile->SetTip();
    tileKeysChanged(tile);
    RefreshItemList();
    return tile;
}

// The group already has its key in the record, so no hook is called. With a stored node the tile
// is built from that node and placed by PlaceByZoom(); without one it gets the default size at the
// origin.
void Sonvard3Test1::AddGroupCtrl(const device::NewBar_Group& group, pugi::xml_node stored)
{
    rack::GroupDescription description;
    description.typeId = rack::kDefaultGroup;
    description.typeName = rack::kGroupTypeText;
    description.uid = device::DUID(group.Duid[0], group.Duid[1], group.Duid[2], group.Duid[3]);
    description.hostWord = group.Value;
    description.name = group.UserName;
    if (stored) {
        auto* tile = new DGroup(hub_, 1, description, stored, group.devid);
        tile->PlaceByZoom();
        AddElement(tile);
            tile->SetTip();
        tileKeysChanged(tile);
        RefreshItemList();
        return;
    }
    // A group that comes without an id gets a generated one. The host word is replaced with it
    // because the two come from the same generated id.
    if (description.uid.IsEmpty()) {
        const rack::GeneratedId id = GenerateGroupId("G1CH");
        description.uid = id.Duid();
        description.hostWord = static_cast<int>(id.HostWord());
    }
    addGroupTile(new DGroup(hub_, 1, description, group.devid), 0, 0, kDefaultGroupSize[0], kDefaultGroupSize[1]);
}

void Sonvard3Test1::AddGroupCtrlFromDevice(const device::GroupTableEntry& entry)
{
    // The DUID tells whether the group is on the sheet already: the same group can be listed by
    // several devices, and only the first entry makes a tile.
    if (GroupTileRegistry::Instance().FindByDUID(entry.duid) >= 0)
        return;
    rack::GroupDescription description;
    description.typeId = rack::kDefaultGroup;
    description.uid = entry.duid;
    description.name = entry.name;
    std::vector<int> layout;
    // The layout takes four consecutive words of the entry, from which the position is read; if
    // they hold none, the tile goes to the origin.
    for (int w = 0; w < 4; ++w)
        layout.push_back(entry.GetWord(device::GroupTableEntry::kLayoutWord + w));
    const auto at = rack::TileWordsPosition(layout).value_or(std::pair{0.0f, 0.0f});
    device::NewBar_Group record;
    record.Text = rack::kGroupTypeText;
    record.Type = rack::kDefaultGroup;
    for (int w = 0; w < 4; ++w)
        record.Duid[w] = entry.duid.w[w];
    record.UserName = entry.name;
    record.devid = -1;
    if (hooks.WhenAddItem)
        hooks.WhenAddItem(record);
    if (record.devid == -1)
        return;
    description.typeName = rack::kGroupTypeText;
    // Replaces the entry's name with the one in the record after the hook, which may have changed
    // it.
    description.name = record.UserName;
    DGroup* tile = addGroupTile(new DGroup(hub_, 1, description, record.devid), at.first, at.second,
                                kDefaultGroupSize[0], kDefaultGroupSize[1]);
    // Needs the finished tile, so it comes last; an entry whose group was refused above is never
    // applied.
    tile->ApplyDeviceGroupEntry(entry);
}

std::vector<int> Sonvard3Test1::GetGUIParameter(int key) const
{
    // Texts, racks and bitmaps all carry -1, so a search for it could return the words of an
    // element that belongs to no device.
    if (key == -1)
        return {};
    const int found = FindCtrl(key);
    return found < 0 ? std::vector<int>{} : tiles_[static_cast<size_t>(found)]->GetGUIParameter();
}

std::string Sonvard3Test1::FindGroupCtrl(const device::DUID& id) const
{
    // A tile that has been deleted leaves a null pointer in the list; dynamic_cast turns null into
    // null, so it is passed over like a tile of another kind. An empty text means that no group
    // has the id.
    for (const QPointer<DCtrl>& tile : tiles_)
        if (auto* group = dynamic_cast<DGroup*>(tile.data()); group && group->Description().uid == id)
            return group->ToGroupXML();
    return {};
}

// Returns -1 when no tile has the old key, otherwise what ChangeDevice() returns. The clipboard
// and the selection are emptied whatever that result is, and the keys are reported after the
// change so that the list holds the tile's present key.
int Sonvard3Test1::UpdateCtrlDevice(int oldKey, int newKey)
{
    const int found = FindCtrl(oldKey);
    if (found < 0)
        return -1;
    DCtrl* tile = tiles_[static_cast<size_t>(found)];
    const int result = tile->ChangeDevice(newKey);
    clipboard_.clear();
    canvas_->ClearSelection();
    tileKeysChanged(tile);
    return result;
}

// Texts, racks and bitmaps carry key -1, which stands for no device: they never follow the
// main window. The canvas, the property editor and the Items list change only when the
// selection does (a click on a tile comes back here with that tile).
void Sonvard3Test1::SyncWithDevices(const std::set<int>& keys)
{
    // Collected in the order of tiles_, each tile once. The comparison with the selection minds
    // the order: the same tiles selected as {B, A} differ from {A, B} and are set again.
    std::vector<DCtrl*> matching;
    for (const QPointer<DCtrl>& tile : tiles_)
        if (tile && tile->GetDevice() != -1 && keys.count(tile->GetDevice()) &&
            std::find(matching.begin(), matching.end(), tile.data()) == matching.end())
            matching.push_back(tile);
    // Keys without a tile on the sheet leave the selection as it is instead of clearing it.
    if (matching.empty() || matching == canvas_->Selection())
        return;
    canvas_->SetSelection(matching);
    properties_->SetElements(matching);
    showItemSelection();
}

void Sonvard3Test1::Draw3DCtrls(Scene3D& scene)
{
    for (const QPointer<DCtrl>& tile : tiles_)
        if (tile)
            tile->Draw3D(scene);
}

// Reports the words of every device tile, then the list of keys. During a hold only the changed
// tile's words go out, and held_.words records that the others were left out. Adding 50 device
// tiles one by one to an empty sheet would otherwise report 1 + 2 + ... + 50 = 1275 sets of words;
// held, it is 50.
void Sonvard3Test1::tileKeysChanged(const DCtrl* changed)
{
    std::vector<int> keys;
    for (const QPointer<DCtrl>& tile : tiles_)
        if (tile && tile->GetDevice() != -1) {
            keys.push_back(tile->GetDevice());
            if (!refreshHeld())
                TileWordsChanged(*tile);
        }
    if (refreshHeld()) {
        held_.words = true;
        if (changed)
            TileWordsChanged(*changed);
    }
    // The keys go out during a hold too, and also when the list is empty, so that the listener
    // learns that the last device tile has gone.
    if (WhenTileKeysChanged)
        WhenTileKeysChanged(keys);
}

void Sonvard3Test1::TileWordsChanged(const DCtrl& tile)
{
    // Elements without a device have nowhere to keep their words, so they are not reported.
    if (WhenTileWordsChanged && tile.GetDevice() != -1)
        WhenTileWordsChanged(tile.GetDevice(), tile.GetGUIParameter());
}

} // namespace designer
