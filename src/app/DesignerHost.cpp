/*
 * Connects the rack designer with the rest of the main window. The constructor embeds the designer
 * and installs callbacks and hooks, through which the designer asks for devices, groups, products
 * and pages, and reports its tiles. Those reports fill placed_ and words_, copies guarded by
 * placedLock_, so that device handlers can ask about tiles without touching widgets. Drags leave
 * the main window through event filters and come back as drops that AcceptDeviceDrop and
 * AcceptGroupDrop judge. For the system file, HandTilePlaces must run before the devices' parts
 * are written, and ParseXML keeps its result for the reports read afterwards.
 */
#include "app/DesignerHost.h"

#include "app/DeviceViews.h"
#include "app/GroupViews.h"
#include "app/ProductPages.h"
#include "app/Prompter.h"
#include "app/Sonvard3.h"
#include "app/Tr.h"
#include "designer/DCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/DropClip.h"
#include "device/CDeviceHandler.h"
#include "device/CGroupHandler2.h"
#include "device/DeviceConstants.h"
#include "device/ui/DeviceCtrl.h"
#include "device/ui/DeviceMenu.h"
#include "guiobj/CFactory.h"
#include "model/CDispatchBase.h"
#include "models/ModelHandler.h"
#include "shell/DeviceSystem.h"
#include "shell/GroupSystem.h"

#include <QApplication>
#include <QDrag>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>

#include <algorithm>
#include <cstring>

namespace app {

namespace {

constexpr int kPopulateColumnHeight = 8; // metres of a column of imported tiles
// Metres too; left free below each tile and between two columns.
constexpr double kPopulateGap = 0.1;

// Starts a drag carrying an id once the mouse moved far enough with the left button held.
class DragStarter : public QObject {
public:
    // id gives the id of what lies at a point of the watched widget (-1: nothing to drag).
    DragStarter(const char* format, std::function<int(QWidget*, QPoint)> id) : format_(format), id_(std::move(id)) {}

protected:
    // A press only stores its position, and the drag starts from a later move. Every path but a
    // started drag returns false, so the widget still gets its normal clicks and moves.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                pressed_ = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!mouse->buttons().testFlag(Qt::LeftButton) ||
                (mouse->position().toPoint() - pressed_).manhattanLength() < QApplication::startDragDistance())
                return false;
            // Asks for the id at the point of the press, not of the move: by now the mouse may
            // already be over a neighbouring tab.
            const int id = id_(widget, pressed_);
            if (id == -1)
                return false;
            auto* data = new QMimeData;
            // The id travels as decimal text, 17 as "17", under the format that tells the drop
            // side what kind of id it is.
            data->setData(format_, QByteArray::number(id));
            auto* drag = new QDrag(widget);
            drag->setMimeData(data);
            drag->setPixmap(widget->grab().scaledToHeight(20));
            // Does not return until the drag has ended. The move is then reported as handled, so
            // the widget does not act on it as well.
            drag->exec(Qt::CopyAction | Qt::MoveAction);
            return true;
        }
        return false;
    }

private:
    // Only the pointer is kept, so the text must outlive the filter.
    const char* format_;
    std::function<int(QWidget*, QPoint)> id_;
    // One filter may watch many widgets; a single position is enough because each new left press
    // overwrites it.
    QPoint pressed_;
};

// A drag of something the main window knows: refused while a tile shows it, the given kind once
// it is dropped.
void SettleDrop(const std::vector<int>& tileKeys, int id, int dropped, designer::DropClip& clip, int& kind)
{
    // tileKeys are the keys that already have a tile. While the drag only hovers, or when it is
    // refused, kind keeps what the caller put there, so only a real drop of something new gets the
    // final kind.
    if (std::find(tileKeys.begin(), tileKeys.end(), id) != tileKeys.end())
        clip.Reject();
    else if (clip.IsDrop())
        kind = dropped;
}

} // namespace

int GetDragSourceIndex(const QMimeData* data)
{
    return designer::DropClip(data, false).IdOf(designer::kDragGroupFormat);
}

DesignerHost::DesignerHost(Sonvard3& window, std::string layoutFile)
    : window_(window), designer_(new designer::Sonvard3Test1(&window.Hub(), &window))
{
    // The designer is created with the window as parent; this flag makes it an embedded widget
    // instead of a window of its own.
    designer_->setWindowFlags(Qt::Widget);
    designer_->SetTranslator([](std::string_view key) { return T(key); });
    designer_->SetLayoutFile(std::move(layoutFile));
    // Automatic runs answer the designer's questions with No, as the window's own.
    designer_->Ask = [this](const QString& question) {
        if (window_.Prompts().IsAutomatic()) {
            window_.Prompts().Information(&window_, question);
            return false;
        }
        return QMessageBox::question(&window_, window_.windowTitle(), question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    designer_->Inform = [this](const QString& text) { window_.Prompts().Information(&window_, text); };
    // These two callbacks are the source of placed_ and words_; apart from them only
    // UpdateCtrlDevice changes the copies.
    designer_->WhenTileKeysChanged = [this](const std::vector<int>& keys) { rememberKeys(keys); };
    designer_->WhenTileWordsChanged = [this](int key, const std::vector<int>& words) { rememberWords(key, words); };
    // A device is dragged out of the tree while it stands in no rack and leads no chain.
    deviceDrag_ = std::make_unique<DragStarter>(designer::kDragPhysDeviceFormat, [this](QWidget* tile, QPoint) {
        auto* control = dynamic_cast<deviceui::DeviceCtrl*>(tile);
        if (!control || !window_.HasDevices())
            return -1;
        // The tile's data holds the device id as text. Returning -1 from here tells the filter
        // that nothing is to be dragged.
        const int devid = control->GetData().toInt();
        auto* handler = dynamic_cast<models::ModelHandler*>(window_.Devices().FindDeviceHandler(devid));
        return handler && !IsPlacedInRack(devid) && handler->IsSlave() == 0 ? devid : -1;
    });
    installHooks();
}

// The window is the designer's parent and may have deleted it already. The QPointer is null then,
// and deleting null does nothing.
DesignerHost::~DesignerHost() { delete designer_.data(); }

void DesignerHost::DefaultLayout()
{
    if (designer_)
        designer_->DefaultLayout();
}

void DesignerHost::WatchGroupTabs(QWidget& tabBar)
{
    // Each tab carries its group id as tab data, and only ids above 0 can be dragged. A point
    // beside the tabs gives index -1, so key 0 and the answer -1; a tab without data ends the same
    // way.
    groupDrag_ = std::make_unique<DragStarter>(designer::kDragGroupFormat, [](QWidget* widget, QPoint at) {
        auto* bar = qobject_cast<QTabBar*>(widget);
        const int index = bar ? bar->tabAt(at) : -1;
        const int key = index < 0 ? 0 : bar->tabData(index).toInt();
        return key > 0 ? key : -1;
    });
    tabBar.installEventFilter(groupDrag_.get());
}

// The hooks capture this and reach the devices through window_ at the time of the call. Those that
// need the device map do nothing while HasDevices() is false, so the designer can be used before
// devices exist.
void DesignerHost::installHooks()
{
    designer::DesignerHooks& hooks = designer_->hooks;
    hooks.WhenAcceptDeviceDrop = [this](const std::vector<int>& keys, designer::DropClip& clip, device::DeviceInfo& info,
                                        int& kind) { AcceptDeviceDrop(keys, clip, info, kind); };
    hooks.WhenAcceptGroupDrop = [this](const std::vector<int>& keys, designer::DropClip& clip, device::GroupInfo& group,
                                       int& kind) { AcceptGroupDrop(keys, clip, group, kind); };
    hooks.WhenRemoveDevices = [this](const std::vector<int>& keys) {
        if (window_.HasDevices())
            window_.Devices().RemoveDeviceFromSystem(keys);
    };
    hooks.WhenSelectDevice = [this](int key, int flag) {
        if (window_.HasDevices())
            window_.Devices().GUI_SelectDevice(key, flag != 0);
    };
    hooks.WhenSelectGroup = [this](int groupId, int mode) {
        if (window_.HasDevices())
            window_.Groups().GUI_SelectGroup(groupId, mode != 0);
    };
    hooks.WhenShowDeviceView = [this](int key, int pane) { window_.ShowDevicePane(key, pane); };
    hooks.WhenPopulate = [this] { Populate(); };
    hooks.WhenAddItem = [this](device::NewBar_Group& entry) { CreateItem(entry); };
    hooks.WhenDeviceCommand = [this](const std::array<int, 9>& values, int key) {
        if (window_.HasDevices())
            window_.Devices().SendToHandlers(values, key);
    };
    // The page is handed out as a pointer into the window's page list, not as a copy, and stays
    // null when no page fits the type.
    hooks.WhenGetGroupPage = [this](const guiobj::CFactory*& page, int, int typeId) {
        page = nullptr;
        const int found = window_.Pages().FindFactory(typeId, "GROUPGUI", "NEWGUI", false);
        if (found >= 0)
            page = &window_.Pages().GetPage(found);
    };
    hooks.WhenCheckGrouping = [this](int key, const device::_GroupInfoGui& group, std::vector<device::_GROUPSTATE>& states) {
        if (window_.HasDevices())
            window_.Groups().CheckForGrouping(key, group, states);
    };
    hooks.WhenGroupCommand = [this](int command, designer::GroupCommandParam& param) { GroupCommand(command, param); };
    // A planned tile's "Merge Device": the merger opens with that device chosen; the merge then
    // hands the tile to the real device (UpdateCtrlDevice).
    hooks.WhenMergeDevice = [this](int key) { window_.ShowMergerDlg(key); };
    hooks.WhenQuery = [this](int command, int value, designer::QueryData& data, int* result) {
        Query(command, value, data, result);
    };
}

// Drops ------------------------------------------------------------------------------------------

void DesignerHost::AcceptDeviceDrop(const std::vector<int>& keys, designer::DropClip& clip, device::DeviceInfo& info,
                                    int& kind)
{
    // kind climbs in steps: None for a foreign drag, Dragging once a known format is accepted, and
    // the format's own kind only when SettleDrop sees a drop of a device without a tile.
    kind = designer::DropKind::None;
    // The first format that the drag carries decides, and the loop ends there. The two formats
    // tell the designer whether the drop came from the device tiles or from the device tree.
    for (const auto& [format, dropped] : {std::pair{designer::kDragDeviceFormat, designer::DropKind::DeviceTile},
                                          std::pair{designer::kDragPhysDeviceFormat, designer::DropKind::DeviceTree}}) {
        if (!clip.Accept(format))
            continue;
        clip.SetCopyAction();
        kind = designer::DropKind::Dragging;
        const int key = clip.IdOf(format);
        // 0 means that the device is known and info is filled. For an unknown id kind stays
        // Dragging, so nothing is created.
        if (window_.HasDevices() && window_.Devices().GetDeviceInfo(key, info) == 0)
            SettleDrop(keys, key, dropped, clip, kind);
        return;
    }
}

void DesignerHost::AcceptGroupDrop(const std::vector<int>& keys, designer::DropClip& clip, device::GroupInfo& group,
                                   int& kind)
{
    // Same steps as for devices, with one format and the group map as the source of the data.
    kind = designer::DropKind::None;
    if (!clip.Accept(designer::kDragGroupFormat))
        return;
    clip.SetCopyAction();
    kind = designer::DropKind::Dragging;
    const int id = GetDragSourceIndex(clip.Data());
    if (window_.HasDevices() && window_.Groups().GetGroupInfo(id, group) == 0)
        SettleDrop(keys, id, designer::DropKind::Group, clip, kind);
}

// "Import from System": every device and group without a tile gets one. The tiles are laid out
// in columns instead of on one spot, so that each can be seen and picked.
void DesignerHost::Populate()
{
    if (!window_.HasDevices())
        return;
    designer::Sonvard3Test1& designer = *designer_;
    const float scale = designer.Canvas().Zoom();
    // x and y are the next free spot in metres and columnWidth is the widest tile of the current
    // column. Devices and groups share them, so the groups go on where the devices ended.
    double x = 0, y = 0, columnWidth = 0;
    // Adds one tile at the free spot, then moves the spot by the tile's real size, which is known
    // only after adding. A tile ending at 4.0 m puts y at 4.1; if the next ends at 8.1, y becomes
    // 8.2, which is over 8, so y returns to 0 and x grows by the column's width plus 0.1. The
    // limit is tested after placing, so a column may end below 8 m.
    const auto place = [&](const std::function<void(QPoint)>& add) {
        const size_t before = designer.Tiles().size();
        // The designer takes pixels: at zoom 40, a y of 2.5 m becomes 100.
        add(QPoint(static_cast<int>(x * scale), static_cast<int>(y * scale)));
        // Looks only at the tiles that add has appended. If it appended none, the spot stays free
        // for the next one.
        for (size_t i = before; i < designer.Tiles().size(); ++i) {
            if (!designer.Tiles()[i])
                continue;
            const rack::MetreRect r = designer.Tiles()[i]->Rect();
            columnWidth = std::max(columnWidth, static_cast<double>(r.Width()));
            y = std::max(y, static_cast<double>(r.bottom) + kPopulateGap);
        }
        if (y > kPopulateColumnHeight) {
            y = 0;
            x += columnWidth + kPopulateGap;
            columnWidth = 0;
        }
    };
    for (int devid : window_.Devices().GetDeviceIds()) {
        device::DeviceInfo info;
        // Skipping keys that have a tile makes a repeated import add only what is new.
        if (designer.HasCtrl(devid) || window_.Devices().GetDeviceInfo(devid, info) != 0)
            continue;
        place([&](QPoint at) { designer.AddDeviceCtrl(at, info, designer::DropKind::DeviceTree); });
    }
    for (int groupid : window_.Groups().GetGroupIds()) {
        device::GroupInfo group;
        if (designer.HasCtrl(groupid) || window_.Groups().GetGroupInfo(groupid, group) != 0)
            continue;
        place([&](QPoint at) { designer.AddChannelGroupCtrl(at, group, 1); });
    }
}

void DesignerHost::CreateItem(device::NewBar_Group& entry)
{
    if (!window_.HasDevices())
        return;
    // A device name marks the entry as a device; without one it describes a group, and devid is
    // then used as the group id.
    if (!entry.DevName.empty()) {
        window_.Devices().AddDeviceByMenu(entry);
        return;
    }
    device::GroupInfo group;
    group.Type = entry.Type;
    group.groupid = entry.devid;
    group.TypeName = entry.Text;
    group.UserName = entry.UserName;
    group.duid = device::DUID(entry.Duid[0], entry.Duid[1], entry.Duid[2], entry.Duid[3]);
    // On failure devid becomes -1, which is how the designer learns through the same entry that no
    // group was made.
    if (window_.Groups().GUI_AddGroup(group) != 0) {
        entry.devid = -1;
        return;
    }
    // Copied back from group, so the entry carries the id and name as GUI_AddGroup left them.
    entry.devid = group.groupid;
    entry.UserName = group.UserName;
}

void DesignerHost::GroupCommand(int command, designer::GroupCommandParam& param)
{
    if (!window_.HasDevices())
        return;
    shell::GroupSystem& groups = window_.Groups();
    // Rename and CheckGroups are answered here because they need a single handler; all other
    // commands go on to the group map. A successful rename leaves param.result untouched, and only
    // an unknown group sets it to -1.
    if (command == designer::GroupCommand::Rename) {
        device::CGroupHandler2* group = groups.FindGroupHandler(param.id);
        if (group)
            group->SetName(param.text);
        else
            param.result = -1;
        return;
    }
    if (command == designer::GroupCommand::CheckGroups) {
        device::CDeviceHandler* handler = window_.Devices().FindDeviceHandler(param.id);
        // Passes this object as the rebuild services, so the handler can call back into
        // Group_AddDevice while it checks its groups.
        param.result = handler ? handler->GCheckGroups(param.argument != 0, this) : -1;
        return;
    }
    shell::GroupRequest request;
    request.id = param.id;
    request.info = param.group;
    request.argument = param.argument;
    // Starts from the caller's result, so a command that sets none hands the same value back.
    request.result = param.result;
    groups.GroupCommand(command, request);
    param.result = request.result;
    param.devices = request.list;
}

int DesignerHost::Group_AddDevice(int devid, const device::_GroupInfoGui& group, int channel)
{
    return window_.HasDevices() ? window_.Groups().Group_AddDevice(devid, group, channel) : -1;
}

void DesignerHost::Query(int command, int value, designer::QueryData& data, int* result)
{
    // Without a place for the result the query is dropped whole, and data is not filled either.
    if (!result)
        return;
    // Most commands pass a device key in value, so the handler is looked up once for them.
    // DeviceByUid passes a uid instead and does its own lookup below.
    device::CDeviceHandler* handler = window_.HasDevices() ? window_.Devices().FindDeviceHandler(value) : nullptr;
    switch (command) {
    // The comma expression copies the info first and then yields 0; an unknown device or a missing
    // info pointer gives -1 and copies nothing.
    case designer::Query::DeviceInfo:
        *result = handler && data.info ? (*data.info = handler->GetDeviceInfo(), 0) : -1;
        return;
    case designer::Query::Products:
        if (data.products) {
            data.products->clear();
            if (data.pictures)
                data.pictures->clear();
            for (const shell::PRODUCTNAME& product : window_.Catalog().Products().products) {
                // Disabled products are left out of both lists, so pictures[i] still belongs to
                // products[i]: with A, a disabled B, and C, index 1 is C in each.
                if (!product.Enable)
                    continue;
                data.products->push_back(product.ExtendedDatas);
                // The table's own type replaces whatever the copied extended data holds.
                data.products->back().type = product.Type;
                if (data.pictures)
                    data.pictures->push_back(window_.ProductPicture(product.ProductName));
            }
        }
        *result = 0;
        return;
    case designer::Query::DeviceByUid: {
        // Key 0 stands for a uid that the hub does not know.
        const int key = window_.Hub().FindDeviceByUid(value);
        device::CDeviceHandler* found = key != 0 && window_.HasDevices() ? window_.Devices().FindDeviceHandler(key) : nullptr;
        *result = found && data.info ? (*data.info = found->GetDeviceInfo(), 0) : -1;
        return;
    }
    case designer::Query::DaisyChain:
        // An unknown device empties the caller's list as well, so no keys of an earlier query
        // remain in it.
        if (data.keys)
            *data.keys = handler ? handler->GetDaisyChain() : std::vector<int>{};
        *result = handler ? 0 : -1;
        return;
    case designer::Query::StatusFlags:
        if (handler && data.flags)
            *data.flags = static_cast<int>(handler->GetStatus());
        *result = handler ? 0 : -1;
        return;
    case designer::Query::EditDevice:
        if (handler)
            handler->EditDevice();
        *result = handler ? 0 : -1;
        return;
    case designer::Query::DeviceMenu:
        // The result is 0 even if the device has no tile control; the menu is then simply left as
        // it was.
        if (auto* tile = handler ? dynamic_cast<deviceui::DeviceCtrl*>(handler->GetControl()) : nullptr; tile && data.menu)
            deviceui::FillDeviceMenu(*data.menu, *tile, true);
        *result = 0;
        return;
    default:
        *result = designer::Query::Unknown;
        return;
    }
}

// The system file --------------------------------------------------------------------------------

// The layout part; the tiles' places go into their devices' lists first (as the devices' own
// values, not written to the devices), so that the devices' parts of the file carry them.
std::string DesignerHost::GetXML()
{
    std::string out;
    // Has to come before the layout is written and before the devices' parts are, since those read
    // the places from the devices' lists.
    HandTilePlaces();
    AppendXML(out);
    return out;
}

void DesignerHost::HandTilePlaces()
{
    if (!designer_)
        return;
    for (const QPointer<designer::DCtrl>& tile : designer_->Tiles()) {
        // Skips tiles already deleted, tiles without a device (-1), and tiles whose device has no
        // handler to hold the value.
        if (!tile || tile->GetDevice() == -1 || !window_.HasDevices() || !window_.Devices().FindDeviceHandler(tile->GetDevice()))
            continue;
        window_.Hub().PublishValue<int>(tile->GetDevice(), model::Obj(device::DeviceObject::kGroupVerifyId, 1),
                                        tile->GetGUIParameter(), device::HandlerFlag::FromDevice, nullptr);
    }
}

std::uint64_t DesignerHost::XmlBytesBound() { return designer_ ? designer_->XmlBytesBound() : 0; }

void DesignerHost::AppendXML(std::string& out)
{
    if (designer_)
        designer_->AppendXML(out);
    else
        out += "<GUI-Objects></GUI-Objects>";
}

namespace {
// Carries the pictures through the system file's general interface, which knows only the base
// type; ParseXML casts it back.
struct PicturesReadAhead final : sysfile::LayoutReadAhead {
    rack::LayoutPictures pictures;
};
} // namespace

std::unique_ptr<sysfile::LayoutReadAhead> DesignerHost::ReadAhead(pugi::xml_node guiObjects) const
{
    // Uses nothing but the given node and no member, which lets a worker run it while the GUI
    // thread uses the designer.
    auto ahead = std::make_unique<PicturesReadAhead>();
    ahead->pictures = rack::LayoutPictures::ReadAhead(guiObjects);
    return ahead;
}

int DesignerHost::ParseXML(pugi::xml_node guiObjects, sysfile::LayoutReadAhead* ahead)
{
    // A null or foreign read-ahead gives null here, and the designer is then called without
    // prepared pictures.
    auto* read = dynamic_cast<PicturesReadAhead*>(ahead);
    // Replaced on each call, even without a designer, so ParseReport and ParseLosses never tell of
    // an earlier file. Losses are told there, as the return value is 0 in any case.
    lastRead_ = designer_ ? designer_->ParseXML(guiObjects, read ? &read->pictures : nullptr)
                          : rack::GuiObjectsReadResult{};
    return 0;
}

void DesignerHost::ClearLayout()
{
    if (designer_)
        designer_->PurgeCtrls();
}

void DesignerHost::PlaceDeviceCtrl(const device::DeviceInfo& info, const std::vector<int>& verifyInfo)
{
    // A device that already has a tile keeps it where it is; a second tile would share its key.
    if (designer_ && !designer_->HasCtrl(info.devid))
        designer_->PlaceDeviceCtrl(info, verifyInfo);
}

void DesignerHost::AddGroupCtrlFromDevice(const device::GroupTableEntry& entry)
{
    if (designer_)
        designer_->AddGroupCtrlFromDevice(entry);
}

// The rack designer link ------------------------------------------------------------------------------

void DesignerHost::rememberKeys(const std::vector<int>& keys)
{
    std::lock_guard lock(placedLock_);
    // Replaces the whole set and then drops the words of keys that are gone, so a removed tile
    // leaves no old values for the handlers to read.
    placed_ = std::set<int>(keys.begin(), keys.end());
    std::erase_if(words_, [this](const auto& entry) { return placed_.count(entry.first) == 0; });
}

void DesignerHost::rememberWords(int key, const std::vector<int>& words)
{
    std::lock_guard lock(placedLock_);
    words_[key] = words;
}

bool DesignerHost::IsPlacedInRack(int devid) const
{
    std::lock_guard lock(placedLock_);
    return placed_.count(devid) != 0;
}

void DesignerHost::SyncWithDevices(const std::set<int>& devids)
{
    if (designer_)
        designer_->SyncWithDevices(devids);
}

// A merge runs on its own worker: the handlers learn the new key at once, the tile on the GUI
// thread.
void DesignerHost::UpdateCtrlDevice(int oldDevid, int newDevid)
{
    {
        // With 5 and 9 placed, a merge of 5 into 12 leaves 9 and 12, and the words of 5 move to
        // 12. A device without a tile adds no new key. The lock ends with this block because on
        // the GUI thread the call below runs at once, and a key report from it would take the same
        // lock again through rememberKeys.
        std::lock_guard lock(placedLock_);
        if (placed_.erase(oldDevid) != 0)
            placed_.insert(newDevid);
        if (const auto found = words_.find(oldDevid); found != words_.end()) {
            words_[newDevid] = found->second;
            words_.erase(oldDevid);
        }
    }
    // The call may be queued and run later, so the lambda holds a QPointer and checks it instead
    // of trusting that the designer still exists.
    QPointer<designer::Sonvard3Test1> designer = designer_;
    QMetaObject::invokeMethod(
        designer_,
        [designer, oldDevid, newDevid] {
            if (designer)
                designer->UpdateCtrlDevice(oldDevid, newDevid);
        },
        Qt::AutoConnection);
}

std::vector<int> DesignerHost::GetDesignerDeviceValues(int devid) const
{
    // Returns a copy made under the lock, so the caller can use it while the GUI thread stores new
    // words. An unknown device gives an empty list.
    std::lock_guard lock(placedLock_);
    const auto found = words_.find(devid);
    return found == words_.end() ? std::vector<int>{} : found->second;
}

// The group views' side ---------------------------------------------------------------------------------

void DesignerHost::RemoveTile(int key)
{
    if (designer_)
        designer_->RemoveCtrl(key);
}

std::string DesignerHost::FindGroupCtrl(const device::DUID& id) const
{
    return designer_ ? designer_->FindGroupCtrl(id) : std::string();
}

void DesignerHost::AddGroupCtrl(const device::NewBar_Group& group, pugi::xml_node stored)
{
    // The stored layout is used only for a new tile; an existing one is not moved or changed by
    // it.
    if (designer_ && !designer_->HasCtrl(group.devid))
        designer_->AddGroupCtrl(group, stored);
}

// Answers from the key copy, not from the designer's tiles, so it tells the state of the last key
// report.
bool DesignerHost::HasTile(int key) const { return IsPlacedInRack(key); }

} // namespace app
