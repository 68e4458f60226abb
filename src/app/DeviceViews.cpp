#include "app/DeviceViews.h"

#include "app/Tr.h"

#include "app/DeviceTreeChains.h"
#include "app/LoadingNote.h"
#include "app/ProductPages.h"
#include "app/Sonvard2Img.h"
#include "app/TreeRowFit.h"
#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceInfo.h"
#include "device/DeviceMenuModel.h"
#include "device/ui/DeviceCtrl.h"
#include "device/ui/DeviceUiServices.h"
#include "guiobj/CFactory.h"
#include "guiobj/LogPosLayout.h"
#include "guiobj/DeviceControlMap.h"
#include "model/CDispatchBase.h"
#include "widgets/ColumnList.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace app {

namespace {

constexpr int kDefaultIcon = 5;
// The grey of a planned device's lamp, for its tab's caption.
const QColor kPlannedInk(128, 128, 128);
constexpr qreal kPlannedOpacity = 0.35;

// A faded monitor page with a caption across it.
class CaptionedFade final : public QGraphicsOpacityEffect {
public:
    explicit CaptionedFade(QString caption) : caption_(std::move(caption)) { setOpacity(kPlannedOpacity); }
    const QString& Caption() const { return caption_; }

protected:
    void draw(QPainter* painter) override
    {
        QGraphicsOpacityEffect::draw(painter);
        if (caption_.isEmpty())
            return;
        painter->save();
        QFont font = painter->font();
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(QColor(0, 0, 0));
        painter->drawText(boundingRect(), Qt::AlignCenter | Qt::TextWordWrap, caption_);
        painter->restore();
    }

private:
    QString caption_;
};

// A monitor page that shows no present readings is drawn faded, so that the values it holds are
// not taken for them; a device that is not connected says so across its page.
void ShowWithoutReadings(QWidget& monitor, bool withoutReadings, const QString& caption)
{
    if (!withoutReadings) {
        monitor.setGraphicsEffect(nullptr);
        return;
    }
    if (const auto* shown = dynamic_cast<const CaptionedFade*>(monitor.graphicsEffect()); shown && shown->Caption() == caption)
        return;
    monitor.setGraphicsEffect(new CaptionedFade(caption));
}

// Runs an action when the watched widget is about to show.
class ShowWatch final : public QObject {
public:
    ShowWatch(QWidget& watched, std::function<void()> shown) : shown_(std::move(shown)) { watched.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> shown_;
};

} // namespace

DeviceViews::DeviceViews(Parts parts)
    : parts_(parts), tabs_(parts.tabs), rowFit_(std::make_unique<TreeRowFit>(parts.tree)),
      monitoring_(std::make_unique<CtrlColumnList::ColumnList>()), loadingNote_(parts.note)
{
    monitoring_->setObjectName("MonitoringList");
    // The list's keys are device ids, which tell a user nothing: no popup shows one over a
    // device's monitor page.
    monitoring_->PopupOn(false);
    // Every device's readings show on the meter bridge: those older than their device's bound
    // wait for new ones.
    monitoringShown_ = std::make_unique<ShowWatch>(*monitoring_, [this] {
        buildMonitors();
        for (const auto& [devid, monitor] : monitorPages_)
            checkLife(devid);
    });
    QWidget* placeholder = KeyedTabs::PlaceholderPage("DummyTab", 744, 460);
    if (auto* hint = placeholder->findChild<QLabel*>("hint"))
        widgets::KeepTranslated(*hint, "The page of each device shows here. Scan the network to find your devices.",
                                TableWords());
    tabs_.AddPlaceholder(placeholder);
    widgets::KeepTranslatedTab(parts.tabs, tabs_.IndexOf(0), "Devices", TableWords());
    // A page turned to shows the device's readings: those older than its bound wait for new ones.
    tabs_.SetShownAction([this](int devid) {
        if (!buildsHeld())
            buildPage(devid);
        checkLife(devid);
        showNote();
    });
    // Only the user's choice of a tab selects; the tab changes made here block the signal.
    tabChoice_ = QObject::connect(&parts_.tabs, &QTabWidget::currentChanged, &parts_.tabs, [this] {
        buildPage(tabs_.Current()); // the user's choice is built also while builds are held
        if (tabChosen_)
            tabChosen_(tabs_.Current());
    });
}

DeviceViews::~DeviceViews()
{
    QObject::disconnect(tabChoice_);
    // Pages go where they are (see RemovePerDeviceEntries), then their tabs and columns.
    const QSignalBlocker quiet(&parts_.tabs);
    std::vector<int> devids;
    for (const auto& [devid, page] : devicePages_)
        devids.push_back(devid);
    devicePages_.clear();
    monitorPages_.clear();
    unbuiltPages_.clear();
    unbuiltMonitors_.clear();
    for (int devid : devids)
        tabs_.Remove(devid);
    while (monitoring_->GetCount() > 0)
        monitoring_->Remove(0);
}

void DeviceViews::SetProducts(shell::PRODUCTNAMES products, const std::map<std::string, ProductPictures>* pictures)
{
    products_ = std::move(products);
    pictures_ = pictures;
}

void DeviceViews::SetUserModes(std::function<bool()> debug, std::function<bool()> manufacturer)
{
    debug_ = std::move(debug);
    manufacturer_ = std::move(manufacturer);
}

guiobj::CFactory* DeviceViews::DevicePage(int devid)
{
    buildPage(devid);
    const auto found = devicePages_.find(devid);
    return found == devicePages_.end() ? nullptr : found->second.get();
}

guiobj::CFactory* DeviceViews::MonitorPage(int devid)
{
    buildMonitors();
    const auto found = monitorPages_.find(devid);
    return found == monitorPages_.end() ? nullptr : found->second.get();
}

int DeviceViews::TabCount() const { return tabs_.Count(); }

// Holds the page builds longest: the page shown at the end is built once the tabs are laid out.
class BuildPause {
public:
    explicit BuildPause(int& pauses, std::function<void()> ended) : pauses_(pauses), ended_(std::move(ended)) { ++pauses_; }
    ~BuildPause()
    {
        if (--pauses_ == 0)
            ended_();
    }
    BuildPause(const BuildPause&) = delete;
    BuildPause& operator=(const BuildPause&) = delete;

private:
    int& pauses_;
    std::function<void()> ended_;
};

struct DeviceViews::LayoutPause::Held {
    Held(DeviceViews& views)
        : builds(views.buildPauses_, [&views] { views.buildShownPage(); }), tabs(views.tabs_), monitoring(*views.monitoring_)
    {
    }
    BuildPause builds;
    KeyedTabs::LayoutPause tabs;
    CtrlColumnList::ColumnList::LayoutPause monitoring;
};

DeviceViews::LayoutPause::LayoutPause(DeviceViews& views)
    : held_(std::make_unique<Held>(views))
{
}

DeviceViews::LayoutPause::~LayoutPause() = default;

// Pages ---------------------------------------------------------------------------------------------

guiobj::CFactory& DeviceViews::fillPage(std::map<int, std::unique_ptr<guiobj::CFactory>>& pages,
                                        const device::DeviceInfo& info, int kind, const char* logText)
{
    auto& slot = pages[info.devid];
    if (!slot)
        slot = std::make_unique<guiobj::CFactory>();
    guiobj::CFactory& page = *slot;
    page.Clear();
    const UserModeFlags modes{debug_(), manufacturer_()};
    if (const guiobj::CFactory* source = GetTemplateFactory(parts_.templates, products_, info.DevName, kind, info.Type, modes))
        page.CopyObjects(*source);
    else
        SV_LOG(base::LogWarning, logText, info.Type);
    page.SetDevice(info.devid);
    if (pageBuilt_)
        pageBuilt_(info.devid);
    return page;
}

void DeviceViews::HoldPageBuilds(bool hold)
{
    if (heldByLock_ == hold)
        return;
    heldByLock_ = hold;
    buildShownPage();
}

void DeviceViews::buildShownPage()
{
    if (!buildsHeld())
        buildPage(tabs_.Current());
}

// The device page of devid from its template, into its tab when it has one.
void DeviceViews::buildPage(int devid)
{
    const auto unbuilt = unbuiltPages_.find(devid);
    if (unbuilt == unbuiltPages_.end())
        return;
    const device::DeviceInfo info = unbuilt->second;
    unbuiltPages_.erase(unbuilt);
    guiobj::CFactory& page =
        fillPage(devicePages_, info, app::DevicePage, "Sonvard3::CreateDevGUI: Could not find the DeviceView for device type ");
    if (tabs_.IndexOf(devid) >= 0) {
        page.Zoom(zoom_);
        tabs_.SetPage(devid, page);
    }
}

void DeviceViews::CreateDevGUI(const device::DeviceInfo& info)
{
    if (devicePages_.count(info.devid))
        fillPage(devicePages_, info, app::DevicePage, "Sonvard3::CreateDevGUI: Could not find the DeviceView for device type ");
    else
        unbuiltPages_[info.devid] = info;
    std::erase_if(unbuiltMonitors_, [&info](const device::DeviceInfo& unbuilt) { return unbuilt.devid == info.devid; });
    if (monitorPages_.count(info.devid) || monitoring_->isVisible())
        buildMonitor(info);
    else
        unbuiltMonitors_.push_back(info);
}

void DeviceViews::buildMonitor(const device::DeviceInfo& info)
{
    guiobj::CFactory& monitor =
        fillPage(monitorPages_, info, app::MonitorPage, "Sonvard3::SetMon: Could not find the DeviceView for device type ");
    // Its objects come from the template at scale 1, within the tile.
    monitor.SetWidthBounds(true);
    scaleMonitor(monitor, 1.0f, zoom_);
    ShowWithoutReadings(monitor, !ShowsReadings(info.devid), MonitorCaption(info.devid));
    if (monitoring_->Find(info.devid) < 0)
        monitoring_->Insert(monitorPlace(info.devid), info.devid, &monitor, true);
}

// Columns follow in the order their devices came, the real devices' before the planned ones':
// the readings come first, also when the real devices are found after a system was loaded.
int DeviceViews::monitorPlace(int devid) const
{
    if (IsPlanned(devid))
        return monitoring_->GetCount();
    int place = 0;
    while (place < monitoring_->GetCount() && !IsPlanned(monitoring_->GetKey(place).toInt()))
        ++place;
    return place;
}

// The monitor pages waiting, as columns in the order their devices came.
void DeviceViews::buildMonitors()
{
    if (unbuiltMonitors_.empty())
        return;
    const std::vector<device::DeviceInfo> unbuilt = std::move(unbuiltMonitors_);
    unbuiltMonitors_.clear();
    const CtrlColumnList::ColumnList::LayoutPause pause(*monitoring_);
    for (const device::DeviceInfo& info : unbuilt)
        buildMonitor(info);
}

void DeviceViews::RemoveMonitor(int devid)
{
    planned_.erase(devid);
    shown_.erase(devid);
    toldFailures_.erase(devid);
    offline_.erase(devid);
    std::erase_if(unbuiltMonitors_, [devid](const device::DeviceInfo& unbuilt) { return unbuilt.devid == devid; });
    monitorPages_.erase(devid); // in its column, see RemovePerDeviceEntries
    const int column = monitoring_->Find(devid);
    if (column >= 0)
        monitoring_->Remove(column);
}

// Tabs ----------------------------------------------------------------------------------------------

void DeviceViews::AddDeviceTab(int devid, const std::string& caption)
{
    const QSignalBlocker quiet(&parts_.tabs);
    if (unbuiltPages_.count(devid)) {
        tabs_.Add(devid, caption);
    } else {
        const auto built = devicePages_.find(devid);
        if (built == devicePages_.end())
            return;
        guiobj::CFactory* page = built->second.get();
        // A page is scaled when it enters its tab, not again when its tab is renamed.
        if (tabs_.IndexOf(devid) < 0)
            page->Zoom(zoom_);
        tabs_.Add(devid, *page, caption);
    }
    tabs_.SetTextColor(devid, IsPlanned(devid) ? kPlannedInk : QColor());
    showState(devid);
}

void DeviceViews::SetPlanned(int devid, bool planned)
{
    if (planned)
        planned_.insert(devid);
    else
        planned_.erase(devid);
    tabs_.SetTextColor(devid, planned ? kPlannedInk : QColor());
    showState(devid);
}

device::PageNote DeviceViews::NoteOf(int devid) const
{
    const auto shown = shown_.find(devid);
    return shown == shown_.end() ? device::PageNote::None : shown->second.note;
}

bool DeviceViews::ShowsReadings(int devid) const
{
    const auto shown = shown_.find(devid);
    return !IsPlanned(devid) && !IsOffline(devid) && (shown == shown_.end() || !shown->second.faded);
}

void DeviceViews::setOffline(int devid, bool offline)
{
    const bool changed = offline ? offline_.insert(devid).second : offline_.erase(devid) != 0;
    if (changed)
        showState(devid);
}

QString DeviceViews::MonitorCaption(int devid) const { return IsOffline(devid) ? T("Offline") : QString(); }

void DeviceViews::checkLife(int devid)
{
    const auto tile = tiles_.find(devid);
    if (tile == tiles_.end() || !tile->second)
        return;
    device::CDeviceHandler& handler = tile->second->Handler();
    const device::LifeSnapshot life = handler.GetLife();
    // Only an online device's note depends on its readings.
    const device::ReadingsAge readings =
        life.state == device::LifeState::Online ? handler.CheckReadings() : device::ReadingsAge{};
    const device::LifeShown shown = device::ShowLife(life, readings);
    device::LifeShown& kept = shown_[devid];
    const bool changed = kept.note != shown.note || kept.faded != shown.faded;
    kept = shown;
    const bool failed = shown.note == device::PageNote::Refused || shown.note == device::PageNote::PresetUnconfirmed
                        || shown.note == device::PageNote::FlashFailed || shown.note == device::PageNote::Unreached
                        || shown.note == device::PageNote::UnreachedTriesEnded;
    tellFailure(devid, failed ? noteText(devid, shown.note) : QString());
    // A failed preset's note names the preset, which another may follow; a failed load's note the
    // menu entry that loads the device again, which placing it in the system changes.
    if (changed || failed)
        showState(devid);
}

// What failed is told in the status line too, for a user on another device's page: once, and again
// when what it says changes (another preset failed, or the device was placed in the system).
void DeviceViews::tellFailure(int devid, const QString& text)
{
    if (text.isEmpty()) {
        toldFailures_.erase(devid);
        return;
    }
    QString& told = toldFailures_[devid];
    if (told == text)
        return;
    told = text;
    parts_.tileServices.ShowStatus(text);
}

void DeviceViews::showState(int devid)
{
    if (devid == tabs_.Current())
        showNote();
    if (const auto monitor = monitorPages_.find(devid); monitor != monitorPages_.end())
        ShowWithoutReadings(*monitor->second, !ShowsReadings(devid), MonitorCaption(devid));
}

QString DeviceViews::noteText(int devid, device::PageNote note) const
{
    const auto tile = tiles_.find(devid);
    const device::CDeviceHandler* handler = tile != tiles_.end() && tile->second ? &tile->second->Handler() : nullptr;
    const QString name = handler ? QString::fromStdString(handler->GetUserName()) : QString();
    // A failed load says which entry of the device's menu loads it again.
    const bool repush = handler && device::LoadAgainAction(handler->IsPlacedInRack()) == device::DeviceMenuAction::Repush;
    switch (note) {
    case device::PageNote::None:
        return {};
    case device::PageNote::Loading:
        return T("Loading the device's values...");
    case device::PageNote::WaitingForReadings:
        return T("Waiting for the device's readings...");
    case device::PageNote::Refused:
        return (repush ? T("%1 answered its load with errors: not online. Choose Repush in its menu.")
                       : T("%1 answered its load with errors: not online. Choose Reload in its menu."))
            .arg(name);
    case device::PageNote::PresetUnconfirmed:
        return (repush ? T("%1 did not confirm output preset %2: not online. Choose Repush in its menu.")
                       : T("%1 did not confirm output preset %2: not online. Choose Reload in its menu."))
            .arg(name)
            .arg(handler ? handler->GetLife().failedPreset : 0);
    case device::PageNote::FlashFailed:
        return T("%1: its firmware update stopped part way. It stays disconnected: restart it, then choose Reconnect "
                 "in its menu.")
            .arg(name);
    case device::PageNote::Unreached:
        return T("%1: the firmware update could not reach it. Check that it is switched on and connected: the "
                 "program tries to connect to it.")
            .arg(name);
    case device::PageNote::UnreachedTriesEnded:
        return T("%1: the firmware update could not reach it, and it still does not answer. Check that it is "
                 "switched on and connected, then choose Reconnect in its menu.")
            .arg(name);
    }
    return {};
}

void DeviceViews::showNote()
{
    const int devid = tabs_.Current();
    loadingNote_.Say(noteText(devid, NoteOf(devid)));
}

void DeviceViews::ZoomPages(float factor)
{
    for (const auto& [devid, page] : devicePages_)
        if (tabs_.IndexOf(devid) >= 0) {
            page->Zoom(factor);
            tabs_.FitPage(devid);
        }
    for (const auto& [devid, page] : monitorPages_)
        scaleMonitor(*page, zoom_, factor);
    zoom_ *= factor;
    SetMonitorTileSize(monitorTile_);
}

void DeviceViews::scaleMonitor(guiobj::CFactory& page, float zoom, float factor) const
{
    if (factor == 1.0f)
        return;
    // A page off the screen hears of its size only once shown: its controls are placed now.
    page.resize(monitorRoom(zoom));
    for (int i = 0; i < page.GetObjectCount(); ++i)
        guiobj::LogPosLayout::Place(page.GetObject(i).GetWidget());
    page.Zoom(factor);
}

QSize DeviceViews::monitorRoom(float zoom) const
{
    const int margins = 2 * monitoring_->GetCellMargin();
    return {static_cast<int>(std::lround(monitorTile_.width() * zoom)) - margins,
            static_cast<int>(std::lround(monitorTile_.height() * zoom)) - margins};
}

void DeviceViews::SetMonitorTileSize(QSize size)
{
    monitorTile_ = size;
    monitoring_->SetCellWidth(static_cast<int>(std::lround(size.width() * zoom_)));
    monitoring_->SetCellHeight(static_cast<int>(std::lround(size.height() * zoom_)));
}

int DeviceViews::CurrentDeviceTab() const { return tabs_.Current(); }

void DeviceViews::ShowDeviceTab(int devid)
{
    const QSignalBlocker quiet(&parts_.tabs);
    tabs_.Show(devid);
}

void DeviceViews::SetDeviceListName(int devid, const std::string& name)
{
    {
        // A renamed tab that moves to its place is no choice of the user's.
        const QSignalBlocker quiet(&parts_.tabs);
        tabs_.SetText(devid, name);
    }
    DeviceTreeChains chains(parts_.tree);
    if (QTreeWidgetItem* node = chains.FindDeviceNode(devid)) {
        node->setData(0, kDeviceNameRole, QString::fromStdString(name));
        chains.PlaceByName(node);
    }
}

// The page is deleted in its tab, and the emptied tab removed after: taking a page out of the
// window would walk the window's whole focus chain, every widget of every page.
void DeviceViews::RemovePerDeviceEntries(int devid)
{
    planned_.erase(devid);
    shown_.erase(devid);
    toldFailures_.erase(devid);
    offline_.erase(devid);
    tiles_.erase(devid);
    unbuiltPages_.erase(devid);
    devicePages_.erase(devid);
    {
        const QSignalBlocker quiet(&parts_.tabs);
        tabs_.Remove(devid);
    }
    const int row = FindTreeRow(devid);
    if (row >= 0)
        RemoveTreeRow(row);
}

// Device tree ---------------------------------------------------------------------------------------

std::string DeviceViews::DeviceIconName(const std::string& typeName) const
{
    return pictures_ && pictures_->count(typeName) ? typeName : std::string();
}

std::unique_ptr<device::DeviceTileView> DeviceViews::CreateDeviceTile(device::CDeviceHandler& handler)
{
    return std::make_unique<deviceui::DeviceCtrl>(parts_.tileServices, handler);
}

void DeviceViews::AddDeviceNode(int devid, device::DeviceTileView& tileView)
{
    auto* tile = dynamic_cast<deviceui::DeviceCtrl*>(&tileView);
    if (!tile)
        return;
    QImage icon = Sonvard2Img::Get(kDefaultIcon);
    if (pictures_) {
        const auto found = pictures_->find(tile->IconName());
        if (found != pictures_->end() && !found->second.icon.isNull())
            icon = found->second.icon;
    }
    // In the order of the devices' names.
    const QString name = QString::fromStdString(tile->Handler().GetUserName());
    auto* item = new QTreeWidgetItem;
    parts_.tree.insertTopLevelItem(DeviceTreeChains(parts_.tree).TopLevelRowFor(name), item);
    item->setIcon(0, QIcon(QPixmap::fromImage(icon)));
    item->setData(0, kDeviceKeyRole, devid);
    item->setData(0, kDeviceNameRole, name);
    // The row is as high as the tile, which follows the standard font.
    item->setSizeHint(0, QSize(tile->minimumWidth(), 0));
    // The tile sits in a holder that the tree owns; the handler owns the tile.
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tile);
    parts_.tree.setItemWidget(item, 0, holder);
    parts_.tree.setCurrentItem(item);
    tile->SetData(devid);
    if (dragFilter_)
        tile->installEventFilter(dragFilter_);
    QPointer<deviceui::DeviceCtrl> guard(tile);
    // A warning line or a larger font makes the tile higher: its row and the rows below follow.
    tile->WhenHeightChanged = [this, guard, devid] {
        if (QTreeWidgetItem* node = DeviceTreeChains(parts_.tree).FindDeviceNode(devid); node && guard)
            rowFit_->Fit(*node, *guard);
    };
    // The tree's row stripe stands on the selected device, wherever it was selected.
    tile->WhenSelected = [this, devid] {
        if (QTreeWidgetItem* node = DeviceTreeChains(parts_.tree).FindDeviceNode(devid))
            parts_.tree.setCurrentItem(node);
    };
    // The pages say what the device's life is: loading, waiting for new readings, or why it is
    // not online.
    tiles_[devid] = guard;
    tile->WhenRefreshed = [this, guard, devid] {
        if (!guard)
            return;
        checkLife(devid);
        // Offline, as the lamp: a device that has not answered on a link, whether one is up or not.
        const device::CDeviceHandler& handler = guard->Handler();
        setOffline(devid, handler.IsPhysical() && !device::HasAnswered(handler.GetLife().state));
    };
    tile->WhenRefreshed();
    tile->WhenAction = [this, guard, devid] {
        QMetaObject::invokeMethod(
            &parts_.tree,
            [this, devid] {
                if (select_)
                    select_(devid);
            },
            Qt::QueuedConnection);
    };
}

// A row is a node's position in the whole tree, so that a chained follower has one too.
int DeviceViews::FindTreeRow(int devid) const
{
    DeviceTreeChains chains(parts_.tree);
    const std::vector<QTreeWidgetItem*> nodes = chains.Nodes();
    const auto found = std::find(nodes.begin(), nodes.end(), chains.FindDeviceNode(devid));
    return found == nodes.end() ? -1 : static_cast<int>(found - nodes.begin());
}

QTreeWidgetItem* DeviceViews::nodeAt(int row) const
{
    const std::vector<QTreeWidgetItem*> nodes = DeviceTreeChains(parts_.tree).Nodes();
    return row >= 0 && row < static_cast<int>(nodes.size()) ? nodes[size_t(row)] : nullptr;
}

bool DeviceViews::IsValidTreeRow(int row) const { return nodeAt(row) != nullptr; }

void DeviceViews::SetTreeRowHighlight(int row, bool on)
{
    if (QTreeWidgetItem* item = nodeAt(row))
        item->setBackground(0, on ? QBrush(Qt::yellow) : QBrush());
}

void DeviceViews::RemoveTreeRow(int row)
{
    if (QTreeWidgetItem* item = nodeAt(row))
        DeviceTreeChains(parts_.tree).RemoveNode(item);
}

void DeviceViews::RefreshDeviceTree() { parts_.tree.viewport()->update(); }

} // namespace app
