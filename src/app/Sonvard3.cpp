/*
 * Builds the main window, wires the device, group and network parts together, and takes them down
 * again in a fixed order. The constructor reads the settings, Init makes the menus, toolbar and
 * discovery, and the first show event runs DockInit, which creates the panes, calls DeviceInit and
 * starts the loading job. That job reports back through calls posted to the GUI thread, and
 * loadingEnded then hands the products and the style to the views. On closing, the settings files
 * are written, and the destructor stops the jobs and discovery before it deletes the devices. The
 * parts hold references and raw pointers to one another, so the order of creation and deletion
 * matters throughout.
 */
#include "app/Sonvard3.h"

#include "IOCP/IOCPPool.h"
#include "app/AppLiveSettings.h"
#include "app/DeviceListTools.h"
#include "app/UpdaterTools.h"
#include "app/AppStyle.h"
#include "app/DeEncrypter.h"
#include "app/DesignerHost.h"
#include "app/DeviceRecordDialogs.h"
#include "app/LibraryTools.h"
#include "app/LoadingNote.h"
#include "app/MaintenanceDialogs.h"
#include "designer/Sonvard3Test1.h"
#include "app/DeviceUiHost.h"
#include "app/DeviceViews.h"
#include "app/FileDialogFolder.h"
#include "app/GroupViews.h"
#include "widgets/DockLayoutFile.h"
#include "widgets/OutsideFiles.h"
#include "widgets/PaneSight.h"
#include "app/MenuBuilder.h"
#include "app/MouseLock.h"
#include "app/NetworkController.h"
#include "app/OldGuiImport.h"
#include "app/PasswordDlg2C.h"
#include "app/ProductPages.h"
#include "app/Prompter.h"
#include "app/SettingsNotStoredBox.h"
#include "app/Sonvard2Img.h"
#include "app/SettingsDialogs.h"
#include "app/SystemController.h"
#include "app/Tr.h"
#include "app/UserFolderFiles.h"
#include "app/VersionDlgC.h"
#include "base/Log.h"
#include "comm/UdpDiscovery.h"
#include "guiobj/ImageCache.h"
#include "model/BoundedFile.h"
#include "platform/FreeMemory.h"
#include "platform/SystemHotKey.h"
#include "shell/DeviceSystem.h"
#include "shell/GroupSystem.h"
#include "shell/GroupTabChoice.h"
#include "shell/LiveRefresh.h"
#include "shell/ManufacturerIdentity.h"
#include "tools/UDPDeviceListC.h"
#include "shell/ProductManager.h"
#include "shell/ProductTable.h"
#include "shell/MainValueReceiver.h"
#include "shell/UserModes.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr int kLinkWorkers = 4;
// The first tick comes after 50 ms; OnTimer then arms the timer anew with 100 ms each time.
constexpr int kFirstTimerMs = 50;
constexpr int kTimerMs = 100;
// An index into the Sonvard2Img table, where entry 97 is "interface_16"; it must follow if that
// table is reordered.
constexpr int kInterfaceImage = 97;
constexpr int kToolbarOnlyManufacturer = 29;

// The splash and the message boxes as the loading job sees them: every call is posted to the
// GUI thread, so the job never waits for the GUI.
class SplashLoadingView : public shell::LoadingView {
public:
    SplashLoadingView(VersionDlgC* splash, QWidget* window, const Prompter& prompter, std::function<void()> ended)
        : splash_(splash), window_(window), prompter_(prompter), ended_(std::move(ended))
    {
    }

    void ShowLoading(bool on) override
    {
        // The guarded pointer turns null when the splash is deleted, so a call still queued at
        // that moment does nothing to it. The end callback runs in the same posted call as the
        // hiding, so it too runs on the GUI thread, after any steps posted before it.
        QPointer<VersionDlgC> splash = splash_;
        QMetaObject::invokeMethod(
            window_,
            [splash, on, ended = ended_] {
                if (splash)
                    splash->ShowLoading(on);
                if (!on)
                    ended();
            },
            Qt::QueuedConnection);
    }

    void SetStep(const std::string& text, int value, int total) override
    {
        QPointer<VersionDlgC> splash = splash_;
        QMetaObject::invokeMethod(
            window_,
            [splash, text, value, total] {
                if (splash)
                    splash->SetStep(T(text), value, total);
            },
            Qt::QueuedConnection);
    }

    void ShowMessage(const base::UserText& text) override
    {
        QPointer<QWidget> window = window_;
        // The text is copied into the call, but the prompter is held by address and has to outlive
        // the calls that are still queued.
        const Prompter* prompter = &prompter_;
        QMetaObject::invokeMethod(
            window_, [window, prompter, text] { prompter->Exclamation(window, T(text)); }, Qt::QueuedConnection);
    }

private:
    VersionDlgC* splash_;
    QWidget* window_;
    const Prompter& prompter_;
    std::function<void()> ended_;
};

} // namespace

// Timer 1 of the main window: a one-shot timer whose body is the live-data pass.
class QtRefreshTimer final : public shell::RefreshTimer {
public:
    explicit QtRefreshTimer(std::function<void()> body)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, std::move(body));
    }
    // Starting a running timer restarts it, so at most one run is pending: Arm(100) followed at
    // once by Arm(20) gives a single run after 20 ms.
    void Arm(int delayMs) override { timer_.start(delayMs); }
    void Kill() override { timer_.stop(); }

private:
    QTimer timer_;
};

// Only reads the settings and makes the helpers that need no devices; the visible parts follow in
// Init and at the first show. A refused settings file is told to the user and a damaged one is
// logged, and the program starts in both cases.
Sonvard3::Sonvard3(Environment environment) : env_(std::move(environment))
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(&vectorState_);
    std::string bytes;
    model::RefusedFile refused;
    const model::BoundedRead read = model::ReadBoundedFile(userFile(shell::kConfigFile), shell::kMaxConfigFileBytes,
                                                           model::FilePlace::User, bytes, refused);
    if (read == model::BoundedRead::Refused)
        env_.prompter.Exclamation(nullptr, T(refused.Message()));
    if (read == model::BoundedRead::Read && !shell::DecodeMainSettings(bytes, settings_))
        base::WriteLogLine("Sonvard3::Sonvard3: config.bin is damaged or of another version; the settings start "
                           "with their defaults");
    // Taken over before Init and DockInit, which choose the toolbar file and the panes by it.
    LiteVersion = settings_.LiteVersion;
    // Eight shortcut slots, empty ones included, so that every slot command answers.
    constexpr std::size_t kSystemSlots = 8;
    // Only grows the list: three stored names become eight slots, while a longer list is left as
    // it is.
    if (settings_.SystemSlotNames.size() < kSystemSlots)
        settings_.SystemSlotNames.resize(kSystemSlots);
    // The log level the manufacturer settings keep applies from the start on.
    base::SetLogLevel(std::clamp<int>(settings_.DebugLevel, base::LogNone, base::LogDebug));
    // The window is the parent, so Qt deletes the splash with it.
    splash_ = new VersionDlgC(QString(), this);
    progress_ = std::make_unique<MainProgress>(this);
    // Made before the file services, which receive a plain pointer to it.
    fileFolder_ = std::make_unique<FileDialogFolder>(settings_.systemFileSelector);
    fileServices_ = std::make_unique<AppFileServices>(this, executor_, *progress_, env_.prompter, env_.paths.programDir,
                                                      env_.identity.FileKey, fileFolder_.get());
    style_ = std::make_unique<AppStyle>(env_.paths.programDir);
    mouseLock_ = std::make_unique<MouseLock>(*this);
    // The window's system-wide hot key: Alt with key code 0, a key of no use yet.
    altHotKey_ = std::make_unique<platform::SystemHotKey>(platform::kHotKeyAlt, 0, [] {});
    // Pages and the style name their images relative to the program folder ("Grafik/...").
    guiobj::SetImageFolder(env_.paths.programDir);
}

// The jobs end first, since the loading job works on members of this window. The network view goes
// before discovery because it reads from it, and the devices are deleted only when discovery,
// which asks for their addresses, has been stopped.
Sonvard3::~Sonvard3()
{
    stopJobs();
    Running.store(0);
    mainTimer_.stop();
    if (network_)
        network_->CloseView(); // it reads the discovery's replies
    if (discovery_)
        discovery_->Stop();
    closeDevices();
}

// Called by EarlyClose and again by the destructor, so each of these steps must bear being run
// twice.
void Sonvard3::stopJobs()
{
    pageLoader_.Cancel();
    executor_.BeginShutdown();
    jobQueue_.Shutdown();
}

// Disconnects and deletes every device, then the widgets that showed them.
void Sonvard3::closeDevices()
{
    // The pointers are tested because the window may be destroyed without ever having been shown,
    // and then DeviceInit has not run.
    if (liveRefresh_)
        liveRefresh_->RefreshLiveDataMode(false);
    // From here on IsIpInUse answers false instead of reaching for devices that are about to be
    // deleted.
    devicesForDiscovery_.store(nullptr);
    // The merge window's worker ends before the devices go.
    maintenance_.reset();
    // The system controller holds references to the devices, groups, views and designer, so it
    // goes before all of them.
    system_.reset();
    groupChoice_.reset();
    // The groups are emptied and the devices closed while both systems still exist, as each refers
    // to the other; only then are the objects themselves deleted.
    if (groups_)
        groups_->DeleteAllGroups();
    if (devices_)
        devices_->GUI_DeviceClose();
    groups_.reset();
    // The finder holds a plain pointer to the device system and must be gone before the devices
    // are.
    fileServices_->SetDeviceFinder({});
    devices_.reset();
    // The designer and the views were handed to the device system as services, so they are deleted
    // after it.
    designerHost_.reset();
    groupViews_.reset();
    deviceViews_.reset();
}

std::string Sonvard3::userFile(std::string_view name) const { return env_.paths.userDir + "/" + std::string(name); }

// Has to run before the window is first shown: DeviceInit, reached from the first show event,
// dereferences handlerHost_, which is made here. The devices do not exist yet while discovery
// starts, and the callbacks it uses on this window allow for that.
int Sonvard3::Init()
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    crypter_ = new DeEncrypter(this, env_.paths.programDir, env_.identity, env_.prompter);
    buildMenus();
    buildToolbar();
    if (settings_.hideToolbar)
        toolbar_->hide();
    statusBar();
    pool_ = std::make_unique<iocp::IOCPPool>();
    pool_->SetThreadCount(kLinkWorkers);
    handlerHost_ = std::make_unique<AppHandlerHost>(executor_, *pool_);
    Running.store(1);
    discovery_ = std::make_unique<comm::UdpDiscovery>(*this, env_.identity.ManufacturerId);
    discovery_->SetLoopbackOnly(env_.options.loopbackOnly);
    discovery_->Start();
    InitNetworkView();
    InitValueReceiver();
    InitLibraryTools();
    InitDialogs();
    InitFirmwareTools();
    setWindowTitle(SetTitle());
    // The layout is read once and used in two halves: the geometry right away, the dock state only
    // in DockInit, when the panes it names exist.
    lastLayout_ = readDockLayout();
    restoreGeometryOfLastRun();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(LoadImageFile("logo_16x16.png")));
    icon.addPixmap(QPixmap::fromImage(LoadImageFile("logo_32x32.png")));
    setWindowIcon(icon);
    // Lets writeSettingsFiles store the settings and the layout; before this point it leaves those
    // files alone.
    InitDone = true;
    return 0;
}

// The marks are added in a fixed order, so a window with all three ends in " - MANUF - DEBUG -
// LITE". The modes are asked for only once a login object exists.
QString Sonvard3::SetTitle() const
{
    QString title = QString::fromStdString(env_.paths.programName);
    if (shell::GetLoginObject() != nullptr) {
        if (shell::IsManufacturerMode())
            title += " - MANUF";
        if (shell::IsDebugMode())
            title += " - DEBUG";
    }
    if (LiteVersion)
        title += " - LITE";
    return title;
}

QImage Sonvard3::ProductPicture(const std::string& product) const
{
    // The map is filled in loadingEnded; until then, and for an unknown product, the picture is a
    // null image.
    const auto found = productPictures_.find(product);
    return found == productPictures_.end() ? QImage() : found->second.device;
}

QImage Sonvard3::LoadImageFile(const QString& name) const
{
    // The name may come from the toolbar file. One that fails this test gives a null image before
    // any path is put together from it.
    if (!shell::IsPlainFileName(name.toStdString()))
        return {};
    const QString folder = QString::fromStdString(env_.paths.programDir);
    // The program folder itself is tried first, so an image there hides one of the same name in
    // "Grafik".
    QImage image = widgets::ReadImageFile(folder + "/" + name);
    if (image.isNull())
        image = widgets::ReadImageFile(folder + "/Grafik/" + name);
    return image;
}

// Ends in one of three toolbars: the one described by the file, the default one when the file is
// refused or cannot be parsed, or a fixed short one for a certain manufacturer.
void Sonvard3::buildToolbar()
{
    toolbar_ = addToolBar(QStringLiteral("toolbar"));
    toolbar_->setObjectName("toolbar");
    const auto name = LiteVersion ? shell::kLiteToolbarFile : shell::kToolbarFile;
    std::string text;
    model::RefusedFile refused;
    if (model::ReadBoundedFile(env_.paths.programDir + "/" + std::string(name), shell::kMaxToolbarFileBytes,
                               model::FilePlace::Program, text, refused) == model::BoundedRead::Refused) {
        env_.prompter.Exclamation(this, T(refused.Message()));
        DefaultToolBar();
        return;
    }
    // Only a refused read has returned above; with any other outcome the parser gets whatever the
    // text holds and decides.
    const auto parsed = shell::ParseXMLToolbar(text);
    if (parsed.result < 0) {
        env_.prompter.Exclamation(this, QString::fromStdString("Sonvard3::ParseXMLToolbar: XML error: " + parsed.error));
        DefaultToolBar();
        return;
    }
    // Tested after the parsing, so a faulty file leads to the default toolbar for this
    // manufacturer too. In manufacturer mode the file's toolbar is used.
    if (env_.identity.ManufacturerId == kToolbarOnlyManufacturer && !shell::IsManufacturerMode()) {
        const int fixed[] = {shell::TB_SCAN, shell::TB_SEPARATOR, shell::TB_METER, shell::TB_SEPARATOR,
                             shell::TB_MUTE, shell::TB_UNMUTE, shell::TB_SEPARATOR, shell::TB_EXIT};
        // The commands listed above, the separator included, must be known to FindToolbarCommand,
        // because its result is used directly.
        for (int command : fixed) {
            const auto* info = shell::FindToolbarCommand(command);
            addToolbarCommand(command, info->title, false, Sonvard2Img::Get(info->defaultImage));
        }
        return;
    }
    fillToolbar(parsed.items);
}

void Sonvard3::fillToolbar(const std::vector<shell::ToolbarItem>& items)
{
    for (const auto& item : items) {
        const auto* info = shell::FindToolbarCommand(item.command);
        // An entry whose command is unknown is left out and the rest of the toolbar is still
        // built.
        if (info == nullptr)
            continue;
        QImage image = item.image.empty() ? QImage() : LoadImageFile(QString::fromStdString(item.image));
        // An entry that names no image and one whose image cannot be read both fall back to the
        // command's built-in picture.
        if (image.isNull())
            image = Sonvard2Img::Get(info->defaultImage);
        addToolbarCommand(item.command, item.label, true, image);
    }
}

void Sonvard3::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // The window can be hidden or shown before Init has made the host.
    if (handlerHost_)
        handlerHost_->SetShown(false);
}

void Sonvard3::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (handlerHost_)
        handlerHost_->SetShown(true);
    if (!dockInitDone_) {
        // Set before the call, so that a further show event arriving while DockInit runs does not
        // build the panes a second time.
        dockInitDone_ = true;
        DockInit();
    }
}

QDockWidget* Sonvard3::addPane(const char* name, const char* title, QWidget* content, QSize minimum)
{
    auto* pane = new QDockWidget(this);
    widgets::KeepTranslated(*pane, title, TableWords());
    pane->setObjectName(name); // the dock layout file keeps the panes by these names
    content->setMinimumSize(minimum);
    pane->setWidget(content);
    // A pane whose tab is turned away stays shown out of the window: no key may reach it there.
    widgets::TakeKeysOnlyInSight(*content);
    addDockWidget(Qt::LeftDockWidgetArea, pane);
    // The order in this list gives the panes their roles in DefaultLayoutCB: the first becomes the
    // device list at the left, the second the page pane that the later ones join as tabs.
    panes_.push_back(pane);
    return pane;
}

// Runs once, from the first show event. The widgets come first, then the devices that fill them,
// then the panes around them, then the saved layout; loading starts when all of these stand.
void Sonvard3::DockInit()
{
    QFont standard = font();
    standard.setPixelSize(12);
    setFont(standard);
    // Made without a parent; the pane that receives it in addPane takes it over.
    deviceTree_ = new QTreeWidget;
    deviceTree_->setObjectName("DeviceTree");
    deviceTree_->setHeaderHidden(true);
    deviceTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(deviceTree_, &QWidget::customContextMenuRequested, this, &Sonvard3::showDeviceListMenu);
    auto* root = new QTreeWidgetItem(deviceTree_);
    widgets::KeepTranslated(*root, "Interfaces", TableWords());
    root->setIcon(0, QIcon(QPixmap::fromImage(Sonvard2Img::Get(kInterfaceImage))));
    // The device pages' pane: the note on the device shown has a line of its own above the tabs.
    auto* devicePages = new QWidget;
    devicePages->setObjectName("DevicePages");
    deviceNote_ = new LoadingNote(devicePages);
    deviceTabs_ = new QTabWidget(devicePages);
    deviceTabs_->setObjectName("DeviceView");
    auto* column = new QVBoxLayout(devicePages);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(deviceNote_);
    column->addWidget(deviceTabs_, 1);
    groupTabs_ = new QTabWidget(this);
    groupTabs_->setObjectName("GroupView");
    // The lite version shows no group pages, but the tab widget is still made because DeviceInit
    // builds the group views on it.
    if (LiteVersion)
        groupTabs_->hide();
    // Needs the tree and both tab widgets made above, and creates the designer whose widget is put
    // into a pane below.
    DeviceInit();
    initMonitoringList();
    // Small minimum heights: the panes stack in one dock area and must fit a 1024-pixel screen
    // together; the device and group pages scroll inside their tabs.
    addPane("DeviceList", "Device List", deviceTree_, {300, 120});
    addPane("DevManager", "Device Pages", devicePages, {600, 160});
    if (!LiteVersion) {
        addPane("GroupManager", "Group Pages", groupTabs_, {600, 160});
        addPane("NewGroupManager", "Rack Designer", &Designer().Designer(), {800, 160});
    } else {
        Designer().Designer().hide();
    }
    Designer().Designer().DockInit();
    // The saved state is matched to the panes by object name, so all of them must have been added
    // by now.
    restoreDockLayout();
    hub_.SetNotifyEnabled(true);
    hub_.SetStoreEnabled(true);
    splash_->SetVersionText(QPixmap::fromImage(LoadImageFile("about.png")), SetTitle(), env_.identity.ManufacturerId,
                            QString::fromStdString(env_.identity.ManufacturerName));
    // Started after the hub's notifications are switched on and the views exist, since the load
    // publishes to the hub from its own thread.
    startLoading();
    SV_LOG(base::LogDebug, "Sonvard3::DockInit: XML-Loaded ", "123");
    connect(&mainTimer_, &QTimer::timeout, this, &Sonvard3::OnTimer);
    mainTimer_.setSingleShot(true);
    mainTimer_.start(kFirstTimerMs);
    liveRefresh_->RefreshLiveDataMode(true);
}

// Creates the device system, the group system and their views and connects them by callbacks. Each
// object is made after those it takes by reference, and closeDevices has to respect the same
// dependencies in reverse. Callbacks that may run late test the pointers they use.
void Sonvard3::DeviceInit()
{
    device::CheckMainThread(executor_, "Sonvard3::DeviceInit");
    deviceUi_ = std::make_unique<DeviceUiHost>(*this, env_.prompter, settings_, SuperUserTypes);
    deviceViews_ = std::make_unique<DeviceViews>(
        DeviceViews::Parts{*deviceTabs_, *deviceNote_, *deviceTree_, pages_, *deviceUi_});
    deviceViews_->SetUserModes([] { return shell::IsDebugMode(); }, [] { return shell::IsManufacturerMode(); });
    // The designer before the devices: their handlers ask it whether their device stands in a rack.
    designerHost_ = std::make_unique<DesignerHost>(*this, userFile(kDesignerLayoutFile));
    deviceViews_->SetDesignerHooks([this](int devid) { designerHost_->RemoveTile(devid); },
                                   designerHost_->DeviceDragFilter());
    const device::HandlerServices services{*handlerHost_, *deviceViews_, *deviceViews_, *deviceUi_, *designerHost_};
    devices_ = std::make_unique<shell::DeviceSystem>(hub_, services, *deviceViews_);
    // The meters of the device shown and, while it is open, of the meter bridge move with every
    // refresh; the others' live values are read every ten seconds.
    liveSettings_ = std::make_unique<AppLiveSettings>(
        [this](int devid) { return meterBridge_ || (deviceViews_ && deviceViews_->CurrentDeviceTab() == devid); },
        [this] { return updater_ && updater_->IsLibraryUpdateRunning(); });
    // Passed as a plain pointer, so liveSettings_ has to live as long as the device system uses
    // it.
    devices_->SetLiveDataSettings(liveSettings_.get());
    shell::DeviceSystemModes modes;
    modes.isDebugMode = [] { return shell::IsDebugMode(); };
    modes.isManufacturerDebugMode = [] { return shell::IsManufacturerDebugMode(); };
    modes.manufacturerId = env_.identity.ManufacturerId;
    devices_->SetModes(modes);
    devices_->SetDefaultDeviceName(settings_.DefaultDeviceName);
    devices_->SetMergeSpecialParameters(settings_.MergeSpecialParameters);
    devices_->SetFileServices(fileServices_.get());
    devices_->SetFirmwareVersionChanged([this](int devid) {
        if (updater_)
            updater_->DeviceVersionChanged(devid);
    });
    // The finder captures this local pointer and not the member, so it does not notice a reset of
    // devices_; closeDevices therefore clears the finder explicitly.
    shell::DeviceSystem* devices = devices_.get();
    fileServices_->SetDeviceFinder([devices](int devid) { return devices->FindDeviceHandler(devid); });
    deviceUi_->SetDevices(devices_.get());
    groupViews_ = std::make_unique<GroupViews>(*groupTabs_, pages_, *this);
    groupViews_->SetDesigner(designerHost_.get());
    designerHost_->WatchGroupTabs(*groupTabs_->tabBar());
    groups_ = std::make_unique<shell::GroupSystem>(hub_, *devices_, *groupViews_,
                                                   [this] { return executor_.IsGuiThread(); });
    groupChoice_ = std::make_unique<shell::GroupTabChoice>(hub_, [this](int groupid) {
        // The selection is posted and not made inside the hub's callback. By the time it runs the
        // groups may be gone, hence the test inside.
        QMetaObject::invokeMethod(this, [this, groupid] {
            if (groups_)
                groups_->GUI_SelectGroup(groupid, false);
        }, Qt::QueuedConnection);
    });
    // Neither hook tests groups_, so the device system may call them only while the group system
    // exists.
    devices_->SetGroupHooks([this](int devid) { groups_->LeaveAllGroups(devid); },
                            [this](int id) { groups_->GUI_RemoveGroup(id, false, false, true); });
    // The hooks are matched by position alone. Several take just a device id, so two of them
    // swapped could still compile and then do each other's work.
    deviceUi_->SetWindowHooks({[this](int devid) { return IsDeviceNodeChecked(devid); },
                               [this](int devid) { InvertChainDirection(devid); },
                               [this](int devid) { SetDeviceTypeCB(devid); },
                               [this](int devid) { return designerHost_ && designerHost_->HasTile(devid); },
                               [this](const QString& text) {
                                   constexpr int kStatusMs = 5000;
                                   SetStatusText(text, kStatusMs, 0);
                               },
                               [this](int devid) { ShowInfoDlg(devid); },
                               [this](int devid) { EditDevice(devid); },
                               [this](int devid) {
                                   // Posted: the tile's menu that asked for it closes first.
                                   QMetaObject::invokeMethod(this, [this, devid] { FillObjectList(devid); },
                                                             Qt::QueuedConnection);
                               },
                               [this](const std::string& name, int devid) { return IsDeviceNameOk(name, devid); },
                               [this](const std::vector<int>& devids) { ShowDeviceSpeakerChanged(devids); }});
    deviceUi_->SetDialogHooks({[this](int devid) { UpdateSingleFirmwareCB(devid); },
                               [this](int devid, int channel) { SpeakerManagerFill(devid, channel); }});
    // The two selection callbacks differ in the second argument: this one passes false, the one
    // for a tab chosen by the user passes true.
    deviceViews_->SetSelectAction([this](int devid) {
        if (devices_)
            devices_->GUI_SelectDevice(devid, false);
    });
    // The lists the device filled before its page was built.
    deviceViews_->SetPageBuiltAction([this](int devid) {
        // The device may have been removed before its page was built, so it is looked up anew by
        // its id.
        if (device::CDeviceHandler* handler = devices_ ? devices_->FindDeviceHandler(devid) : nullptr) {
            handler->RefillDropLists();
            handler->RefillTables();
        }
    });
    deviceViews_->SetTabChosenAction([this](int devid) {
        // A tab of the device already selected is ignored, so a selection that brings its tab to
        // the front does not return here as a second one.
        if (devices_ && devices_->GetSelectedDevice() != devid)
            devices_->GUI_SelectDevice(devid, true);
    });
    deviceViews_->SetNetworkNote([this](const std::string& address, const std::string& note) {
        if (tools::UDPDeviceListC* view = NetworkView())
            view->SetDeviceNote(address, note);
    });
    // The body uses liveRefresh_, which is made only in the next statement. That works because the
    // body runs from the event loop, when this method has long returned.
    liveTimer_ = std::make_unique<QtRefreshTimer>([this] { liveRefresh_->RefreshLiveDataThread(); });
    liveRefresh_ = std::make_unique<shell::LiveRefresh>(*liveTimer_, [this] {
        device::CheckMainThread(executor_, "Sonvard3::RefreshLiveDataThread");
        if (guiUpdatesEnabled_)
            devices_->ForEachHandler([](device::CDeviceHandler& handler) { handler.PopulateLiveData(); });
    });
    // Until this store IsIpInUse answers false for every address; from here on it asks the device
    // system.
    devicesForDiscovery_.store(devices_.get());
    devices_->SetGroupIdChange([this](int oldDevid, int newDevid) { groups_->ChangeDevIdInGroups(oldDevid, newDevid); });
    system_ = std::make_unique<SystemController>(SystemController::Parts{
        *this, *devices_, *groups_, *deviceViews_, *designerHost_, settings_, env_.identity.FileKey});
    maintenance_ = std::make_unique<MaintenanceDialogs>(MaintenanceDialogs::Parts{
        *this, *devices_, executor_, env_.prompter,
        [this](std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real) {
            MergeDeviceLists(std::move(planned), std::move(real));
        }});
}

netscan::PhysicalDeviceAdder& Sonvard3::DeviceAdder() { return *devices_; }

// Unlike DeviceAdder, which needs existing devices, this gives null before DeviceInit and after
// closeDevices.
netscan::PhysicalDeviceAdder* Sonvard3::deviceAdder() { return devices_.get(); }

std::optional<widgets::DockLayout> Sonvard3::readDockLayout()
{
    std::string bytes;
    model::RefusedFile refused;
    const model::BoundedRead read = model::ReadBoundedFile(userFile(kDockLayoutFile), widgets::kMaxDockLayoutBytes,
                                                           model::FilePlace::User, bytes, refused);
    if (read == model::BoundedRead::Refused)
        env_.prompter.Exclamation(this, T(refused.Message()));
    // Only a refused file is told to the user; any other read that brought no bytes silently gives
    // no layout, and the defaults apply.
    if (read != model::BoundedRead::Read)
        return std::nullopt;
    return widgets::ReadDockLayout(QByteArray::fromStdString(bytes));
}

// Size, place and maximised state of the last run; the first time, most of the screen, so that
// a device page has room.
void Sonvard3::restoreGeometryOfLastRun()
{
    // Falls through to the default place when there is no layout, when it holds no geometry or
    // when Qt rejects it.
    if (lastLayout_ && !lastLayout_->geometry.isEmpty() && restoreGeometry(lastLayout_->geometry))
        return;
    constexpr QSize kWithoutScreen{1200, 860};
    constexpr double kScreenShare = 0.9;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(kWithoutScreen);
        return;
    }
    const QRect available = screen->availableGeometry();
    // An available area of 1920 by 1080 at the origin gives a window of 1728 by 972 with its
    // corner at (96, 54).
    QRect place(QPoint(), (QSizeF(available.size()) * kScreenShare).toSize());
    place.moveCenter(available.center());
    setGeometry(place);
}

void Sonvard3::restoreDockLayout()
{
    // A state that Qt does not accept, like a missing one, leads to the default layout.
    if (lastLayout_ && restoreState(lastLayout_->state))
        return;
    DefaultLayoutCB();
}

// Every pane docked at the left, in the order they were made: the device list beside the page
// panes, which share one place as tabs with the device pages in front, so that a page has the
// window's whole height.
void Sonvard3::DefaultLayoutCB()
{
    constexpr int kDeviceListWidth = 300;
    QDockWidget* list = nullptr;
    QDockWidget* pages = nullptr;
    for (QDockWidget* pane : panes_) {
        // A floating or closed pane is brought back first, so the command restores each pane
        // whatever the user did with it.
        pane->setFloating(false);
        pane->show();
        addDockWidget(Qt::LeftDockWidgetArea, pane);
        if (!list) {
            list = pane;
        } else if (!pages) {
            pages = pane;
            // The second pane divides the area with the list. Later ones are put on top of it as
            // tabs, so they take no room of their own.
            splitDockWidget(list, pages, Qt::Horizontal);
        } else {
            tabifyDockWidget(pages, pane);
        }
    }
    if (pages) {
        // Each pane added as a tab may cover the earlier ones, so the device pages are raised
        // after the loop.
        pages->raise();
        // The pages get what the list leaves, but no less than 300: a window 1200 wide gives 300
        // and 900, one 500 wide asks for 300 and 300.
        resizeDocks({list, pages}, {kDeviceListWidth, std::max(width() - kDeviceListWidth, kDeviceListWidth)},
                    Qt::Horizontal);
    }
    // system_ exists only between DeviceInit and closeDevices, which is also when the designer can
    // be asked.
    if (system_)
        Designer().DefaultLayout();
}

void Sonvard3::startLoading()
{
    // Mouse events pass the window by until loadingEnded takes this back, so nothing can be
    // clicked while the products and pages are incomplete.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    loadingView_ = std::make_unique<SplashLoadingView>(splash_, this, env_.prompter, [this] { loadingEnded(); });
    // The context is copied into the job, so the modes are those of this moment even if the login
    // changes during the load.
    shell::LoadingContext context;
    context.programDir = env_.paths.programDir;
    context.keys = env_.identity.keys;
    context.fileKey = env_.identity.FileKey;
    context.debugMode = shell::IsDebugMode();
    context.manufacturerMode = shell::IsManufacturerMode();
    // The library steps take the user's rights and modes here, on the GUI thread.
    shell::LibrarySteps* librarySteps = libraries_ ? &libraries_->Steps() : nullptr;
    // The job works directly on the window's hub, page loader, loading view and catalogue, so it
    // must have ended before they are destroyed; stopJobs sees to that first in the destructor.
    jobQueue_.Do([this, context, librarySteps] {
        shell::StartupLoader loader(context, hub_, nullptr, pageLoader_, *loadingView_, catalog_);
        loader.SetLibrarySteps(librarySteps);
        loader.Run();
    });
}

// Runs on the GUI thread, through the call that ShowLoading(false) posted, and passes what the job
// gathered in the catalogue to the devices, views and style.
void Sonvard3::loadingEnded()
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    loadingDone_ = true;
    const auto products = catalog_.Products();
    // Filled before the views get its address below. They are given a pointer to this member, so
    // it has to stay in place while they use it.
    productPictures_ = ImportIcons(products, env_.paths.programDir);
    if (devices_) {
        devices_->SetProducts(products);
        deviceViews_->SetProducts(products, &productPictures_);
    }
    style_->LoadStyleFromText(catalog_.StyleText());
    SV_LOG(base::LogInfo, "Sonvard3::LoadingXMLFiles: ", static_cast<int>(catalog_.DeviceTypeNames().size()),
           " device types, ", static_cast<int>(products.products.size()), " products, ", pages_.GetCount(), " pages");
    // The load's texts, documents and checked pages are freed by now.
    platform::ReleaseFreedMemory();
    emit LoadingFinished();
}

void Sonvard3::OnTimer()
{
    // The timer is single-shot and armed anew here, so ticks do not pile up when the GUI thread is
    // busy.
    mainTimer_.start(kTimerMs);
    // The jobs on all devices do not step their progress; it moves here while they run.
    if (progressBusy_)
        StepRound(*progress_);
}

void Sonvard3::AboutCB() { splash_->RunAbout(); }

// Ends the background work while the window still exists; the devices and their widgets stay until
// the destructor. The merge is cancelled explicitly, and the network view is closed before the
// discovery it reads from.
void Sonvard3::EarlyClose()
{
    mainTimer_.stop();
    base::WriteLogLine("Sonvard3::EarlyClose");
    stopJobs();
    if (system_)
        system_->CancelMerge();
    Running.store(0);
    if (network_)
        network_->EarlyClose();
    if (discovery_)
        discovery_->Stop();
}

// Tries every file even when an earlier one fails, and returns the failures so that the caller can
// tell them all in one box. An empty list means everything was stored.
std::vector<model::NotWritten> Sonvard3::writeSettingsFiles()
{
    std::vector<model::NotWritten> failed;
    const auto store = [&failed](const std::string& path, std::string_view bytes, std::uint64_t bound) {
        model::NotWritten failure;
        if (!model::WriteBoundedFile(path, bytes, bound, failure))
            failed.push_back(std::move(failure));
    };
    // A window that never completed Init has no real layout to keep, so the files of the last run
    // are not overwritten. The login data below is written regardless.
    if (InitDone) {
        store(userFile(shell::kConfigFile), shell::EncodeMainSettings(settings_), shell::kMaxConfigFileBytes);
        const QByteArray layout = widgets::EncodeDockLayout(saveState(), saveGeometry());
        store(userFile(kDockLayoutFile), std::string_view(layout.constData(), static_cast<size_t>(layout.size())),
              widgets::kMaxDockLayoutBytes);
        model::NotWritten failure;
        if (designerHost_ && !Designer().Designer().StoreLayout(failure))
            failed.push_back(std::move(failure));
    }
    // A separate object from the one in the block above, whose content may have been moved into
    // the list.
    model::NotWritten failure;
    if (!env_.login.Write(failure))
        failed.push_back(std::move(failure));
    for (const model::NotWritten& file : failed)
        SV_LOG(base::LogNone, "Sonvard3::StoreSettingsFiles: ERROR writing ", file.LogText());
    return failed;
}

// Storing while the program goes on: a failure is only told, whereas storeSettingsOnClose also
// lets the user choose whether to quit.
bool Sonvard3::StoreSettingsFiles()
{
    const std::vector<model::NotWritten> failed = writeSettingsFiles();
    if (failed.empty())
        return true;
    TellSettingsNotStored(env_.prompter, this, failed);
    return false;
}

bool Sonvard3::storeSettingsOnClose()
{
    // Once the files were written on closing, a further close event neither writes them again nor
    // asks.
    if (settingsOnClose_)
        return true;
    const std::vector<model::NotWritten> failed = writeSettingsFiles();
    // The question is asked only when something failed; going back returns false, and the window
    // is to stay open.
    if (!failed.empty() && !QuitWithoutStoringSettings(env_.prompter, this, failed))
        return false;
    // Stays false when the user quits without storing, so another call would try the files again.
    settingsOnClose_ = failed.empty();
    return true;
}

int Sonvard3::ThreadCount() const { return discovery_ ? discovery_->GetThreadCount() : 0; }

bool Sonvard3::IsIpInUse(const std::string& ip, bool physicalOnly)
{
    // The pointer is loaded once into a local, so the test and the call use the same value even if
    // closeDevices clears it in between. Without devices no address counts as used.
    const shell::DeviceSystem* devices = devicesForDiscovery_.load();
    return devices && devices->IsIpInUse(ip, physicalOnly);
}

void Sonvard3::ScheduleNotifyDelivery(std::chrono::milliseconds delay)
{
    executor_.Post(static_cast<int>(delay.count()), [this] {
        // Tested when the posted call runs and not when it is scheduled, as discovery may have
        // gone during the delay.
        if (discovery_)
            discovery_->BroadcastNotifyVector();
    });
}

// Without a device system the answer is true, so a caller waiting for the devices is not held up
// before DeviceInit.
bool Sonvard3::AreDevicesAvailable() { return !devices_ || devices_->IsNotificationEnabled(); }

void Sonvard3::BroadcastNotify(uint32_t low, uint32_t high)
{
    // A notification that arrives before the devices exist is dropped, not kept for later.
    if (devices_)
        devices_->BroadcastNotify(low, high);
}

} // namespace app
