#pragma once

// The main window: owner of the dispatch hub, the loading job, the device-link pool and the
// discovery threads; its dock panes, menus, toolbar and timer; the settings kept in
// "config.bin" and "docklayout.dat".
// Threading: created, used and destroyed on the GUI thread. Worker threads reach it only
// through posted calls (the GUI executor and the loading view); the discovery threads through
// the DiscoveryHost operations, which are safe from any thread.

#include "app/AppFileServices.h"
#include "app/AppHandlerHost.h"
#include "app/AppOptions.h"
#include "app/MainProgress.h"
#include "app/QtGuiExecutor.h"
#include "app/VectorStateFilter.h"
#include "comm/DiscoveryHost.h"
#include "comm/JobQueue.h"
#include "device/DeviceInfo.h"
#include "model/CDispatchBase.h"
#include "app/ControlMapPageLoader.h"
#include "app/ProductPages.h"
#include "guiobj/DeviceControlMap.h"
#include "model/BoundedFile.h"
#include "shell/HandlerMap.h"
#include "shell/MainSettings.h"
#include "shell/SystemCommands.h"
#include "app/WindowCommands.h"
#include "shell/StartupLoading.h"
#include "shell/ToolbarDescription.h"
#include "sysfile/SystemLoadReport.h"
#include "widgets/DockLayoutFile.h"

#include <QMainWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QDialog;
class QDockWidget;
class QMenu;
class QToolBar;
class QTreeWidget;

namespace comm {
class UdpDiscovery;
}
namespace iocp {
class IOCPPool;
}
namespace platform {
class SystemHotKey;
}
namespace netscan {
class PhysicalDeviceAdder;
} // namespace netscan
namespace tools {
class UDPDeviceListC;
} // namespace tools
namespace shell {
class DeviceSystem;
class GroupSystem;
class GroupTabChoice;
class LiveRefresh;
class MainValueReceiver;
class ProductManager;
struct ManufacturerIdentity;
struct MenuEntry;
struct MenuState;
enum class MenuCommand;
} // namespace shell
namespace app {

class AppLiveSettings;
class AppStyle;
class DeEncrypter;
class FileDialogFolder;
class DesignerHost;
class DeviceListTools;
class DeviceRecordDialogs;
class DeviceUiHost;
class DeviceViews;
class GroupViews;
class LibraryTools;
class LoadingNote;
class MaintenanceDialogs;
class MenuBuilder;
class MouseLock;
class NetworkController;
class SystemController;
class UpdaterTools;
class WindowJobView;
class QtRefreshTimer;
class PasswordDlg2C;
class Prompter;
class ReceiveConfigC;
class SettingsDialogs;
class VersionDlgC;

struct ProgramPaths {
    std::string programDir; // the program folder, "/" separated
    std::string userDir;    // the user's writable folder
    std::string programName; // the program file's name without extension
};

class Sonvard3 : public QMainWindow, public comm::DiscoveryHost {
    Q_OBJECT
public:
    struct Environment {
        ProgramPaths paths;
        shell::ManufacturerIdentity& identity;
        PasswordDlg2C& login;
        const AppOptions& options;
        const Prompter& prompter;
    };

    explicit Sonvard3(Environment environment);
    ~Sonvard3() override;

    // Builds the frame, starts the link pool and discovery. Once, after construction.
    int Init();
    QString SetTitle() const;
    // An image of the program folder, else of its "Grafik" folder; empty when neither loads or
    // the name is not a plain file name.
    QImage LoadImageFile(const QString& name) const;
    // The device picture of a product (empty when none was loaded).
    QImage ProductPicture(const std::string& product) const;
    // Stops discovery (the closing sequence).
    void EarlyClose();
    // Writes "config.bin", "docklayout.dat" and the designer's "docklayout2.dat" after a complete
    // Init, and the login's "login.bin"; false when a write failed, which the user is told in one
    // box.
    bool StoreSettingsFiles();
    // Whether closing the window stored them (closing stores them while the window still shows,
    // and tells what failed); none when the window was not closed through its close event.
    std::optional<bool> SettingsStoredOnClose() const { return settingsOnClose_; }
    void DefaultLayoutCB();

    bool IsLoadingDone() const { return loadingDone_; }
    bool IsInitDone() const { return InitDone; }
    const shell::DescriptionCatalog& Catalog() const { return catalog_; }
    const shell::MainSettings& Settings() const { return settings_; }
    model::CDispatchBase& Hub() { return hub_; }
    device::GuiExecutor& GetGuiExecutor() { return executor_; }
    // The background commands' queue (one job at a time); it stops when the program closes.
    comm::JobQueue& Jobs() { return jobQueue_; }
    VersionDlgC& VersionDialog() { return *splash_; }
    const guiobj::DeviceControlMap& Pages() const { return pages_; }
    int ThreadCount() const;
    // The services of the device handlers; the handler host exists from Init on.
    device::HandlerHost& GetHandlerHost() { return *handlerHost_; }
    device::DeviceFileServices& GetFileServices() { return *fileServices_; }
    device::ProgressView& GetProgressView() { return *progress_; }

    // The devices of the window; they exist once the window was first shown (its dock set-up).
    bool HasDevices() const { return devices_ != nullptr; }
    shell::DeviceSystem& Devices() { return *devices_; }
    DeviceViews& GetDeviceViews() { return *deviceViews_; }
    shell::GroupSystem& Groups() { return *groups_; }
    GroupViews& GetGroupViews() { return *groupViews_; }
    // The network view's road for the devices a scan found.
    netscan::PhysicalDeviceAdder& DeviceAdder();

    // System files and merging (GUI thread, once DeviceInit has run; SystemController) ------------
    // The text of a system file of the current system, with its groups.
    std::string SaveSystemFile();
    // Reads a system file's text into the system its caller has emptied; the report names the
    // parts that could not be loaded (show its Message when it is not complete).
    sysfile::SystemLoadReport LoadSystemText(const std::string& text);
    sysfile::SystemLoadReport LoadSystemText(const sysfile::SystemText& text);
    // The merger dialog's Merge: the planned records into the real ones, shown in the merge window.
    // The mouse lock holds until the merge ends.
    void MergeDeviceLists(std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real);
    // "Send Config to Network": the planned devices in the rack into the real ones found; the
    // mouse lock holds until the merge ends.
    void SendConfigToNetwork();
    void SendConfigCB() { SendConfigToNetwork(); }
    // "Receive Config from Network": the system cleared and rebuilt from the real devices' group
    // records, after a question.
    void ReceiveConfigFromNetwork();
    void ReceiveConfigCB() { ReceiveConfigFromNetwork(); }
    // Groups and rack rebuilt from the group records the devices hold (only the planned ones'
    // when onlyVirtual).
    void RebuildSystemByDevice(bool onlyVirtual);
    // The question whether to store the system, asked once when the window is closed and while
    // it still shows; false when the user cancelled the closing. Later calls answer true, until
    // the user goes back to the program from settings that could not be stored.
    bool AskStoreSystem();
    ReceiveConfigC* MergeWindow() const;
    // Takes every device out of the system and forgets the groups, without asking.
    void ClearSystem();
    // File > "Import System" / "Export System", System > "Clear System" and the shortcut slots.
    void ExportImportSystem(bool exportSystem);
    void ClearSystemCB();
    void LoadSystemSlot(int slot);
    const Prompter& Prompts() const { return env_.prompter; }
    // The user mode may change while the program runs, so the commands are made per call.
    shell::SystemCommands SystemCommands();
    const std::string& ProgramFolder() const { return env_.paths.programDir; }
    // Where the file dialogs start (kept in "config.bin").
    FileDialogFolder& FileFolder() { return *fileFolder_; }
    shell::LiveRefresh& GetLiveRefresh() { return *liveRefresh_; }
    // The rack designer; it exists from the first showing of the window on.
    DesignerHost& Designer();
    QTabWidget* DeviceTabs() const { return deviceTabs_; }

    // DiscoveryHost.
    bool IsIpInUse(const std::string& ip, bool connectedOnly) override;
    void ScheduleNotifyDelivery(std::chrono::milliseconds delay) override;
    bool AreDevicesAvailable() override;
    void BroadcastNotify(uint32_t low, uint32_t high) override;

    // Menus, toolbar and their commands (Sonvard3Menus.cpp) ------------------------------------
    // The commands of the menu entries and toolbar buttons; a new window part adds its own.
    WindowCommands& Commands() { return commands_; }
    // The state the menus are built from.
    shell::MenuState GetMenuState() const;
    // Sets the UI language and the menu bar anew.
    void SetLanguageCB(int code);
    // Opens "Manual.pdf" of the program folder; says so when it is missing or nothing shows it.
    void OpenManual();
    // Mute and UnMute of the toolbar: every device, with a status text that says it.
    void MuteAll(bool mute);
    // Admin > "ImportOldGui", with a message of its outcome.
    void ImportOldGuiCB();
    // The DeviceList pane's context menu, filled for the present state (shown by the caller).
    void DeviceListMenu(QMenu& menu);
    // Ignores mouse input while a command runs; any thread.
    void SetMouseLock(bool on);
    void ReleaseMouseCB() { SetMouseLock(false); }
    bool IsMouseLocked() const;
    // Admin > "Product Manager" on the window's working copy of the product table.
    void OpenProductManagerCB();
    // A temporary status text for duration ms in a colour (red in the low byte).
    void SetStatusText(const QString& text, int durationMs, int colour);
    // The library dialog, the library overview and the FIR loading; from Init on.
    LibraryTools& Libraries() { return *libraries_; }

    // Commands on all devices and on one device (Sonvard3Commands.cpp) ----------------------------
    void ReconnectAllCB(bool reconnect);
    void ReconnectAllThread(bool reconnect);
    void RemoveAllCB();
    void RemoveAllThread();
    void DaisyChainTestCB();
    // The test itself, on the job thread; sleep stands in for its waits (tests).
    void StartDaisyChainThread(const std::function<void(int)>& sleep = {});
    void InvertChainDirection(int devid);
    bool IsDeviceNodeChecked(int devid) const;
    void SetDeviceTypeCB(int devid);
    void AddVirtualDeviceCB(int type, const std::string& typeName);
    // False while remove-all runs: the timed GUI updates are skipped meanwhile.
    bool GuiUpdatesEnabled() const { return guiUpdatesEnabled_; }

    // Device panes, monitoring window and stores on all devices (Sonvard3Views.cpp) -------------
    // Brings the device pane (kind 1) or the group pane (kind 2) to the front and selects id;
    // any other kind does nothing.
    void ShowDevicePane(int id, int kind);
    // The "Monitoring..." window with the monitor pages of all devices; runs modally.
    void ShowMeterBridge();
    // A device chosen in the monitoring window: it becomes the selected device and the window
    // closes. Any thread.
    void SelectFromMeterBridge(int devid);
    // Every device stores its parameters on the device; the status bar tells once all are done.
    void StoreAllDevices();
    // The closing step: every device stores its parameters as StoreAllDevices does, and the
    // program waits for the answers, at most bound, before it goes on closing. The outcome is
    // logged; true when every device stored in time.
    bool StoreDevicesOnClose(std::chrono::milliseconds bound = std::chrono::seconds(15));

    // Maintenance dialogs (MaintenanceDialogs; they exist once the devices do) ----------------------
    // Tools > "Merger", the device devid preselected (-1 none).
    void ShowMergerDlg(int devid);
    void CloseMergerDlg();
    // Tools > "Auto Renamer".
    void AutoRenameCB();
    // Whether the user may give the device the name (free of the other devices' names).
    bool IsDeviceNameOk(const std::string& name, int devid);
    // The speaker manager of the device, the channel preselected (-1 none); runs until closed.
    void SpeakerManagerFill(int devid, int channel);
    // The "Speaker Changed" notice for the devices; returns when it is closed. Any thread.
    void ShowDeviceSpeakerChanged(const std::vector<int>& devids);
    MaintenanceDialogs* Maintenance() const { return maintenance_.get(); }

    // Network view and scans (NetworkController) -------------------------------------------------
    // The network view exists from Init on; it scans while its window is closed.
    tools::UDPDeviceListC* NetworkView() const;
    void ShowNetworkView();
    // The scan dialog (the easy one in the lite version).
    void ScanNetworkCB();

    // Member dialogs (Sonvard3Dialogs.cpp; they exist from Init on) ------------------------------
    // Settings > "User Settings", Admin > "Settings", System > "Edit System Shortcuts".
    void UserSettingsCB();
    void ManufacturerSettingsCB();
    void SystemShortcutsDlg();
    // The device menus' "Show Info" and "Edit", the tile's "Edit Objects".
    void ShowInfoDlg(int devid);
    void EditDevice(int devid);
    void FillObjectList(int devid);
    // "Clear firmware on update" of the manufacturer settings, for every firmware update.
    bool ClearFirmware() const;
    // The standard font: the sans-serif face of the given pixel height.
    void SetStandardFont(int height);
    SettingsDialogs& GetSettingsDialogs() { return *settingsDialogs_; }
    DeviceRecordDialogs& GetDeviceDialogs() { return *deviceDialogs_; }

    // Updater and firmware (Sonvard3Firmware.cpp); from Init on ------------------------------------
    UpdaterTools& Updater() { return *updater_; }
    DeviceListTools& FirmwareDeviceList() { return *deviceList_; }
    // "Update Firmware" of a device's tile.
    void UpdateSingleFirmwareCB(int devid);

    // Style (Sonvard3Style.cpp) -----------------------------------------------------------------
    const AppStyle& Style() const;
    // Applies the kept style text again (the User Settings dialog, when it closes).
    void LoadStyle();

signals:
    void LoadingFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Closing asks first whether to store the system, then stores the settings files; Cancel, or
    // going back from settings that could not be stored, keeps the window.
    void closeEvent(QCloseEvent* event) override;
    // The style's logo, centred in the area the bars leave; the panes cover it where they lie.
    void paintEvent(QPaintEvent* event) override;

private:
    void DockInit();
    void DeviceInit();
    // The monitoring column list's geometry, and rows mode.
    void initMonitoringList();
    // The closing's first step: blocking calls for the GUI thread are refused, the waiting jobs
    // dropped and the running one ended, so that nothing a job holds goes while it runs.
    void stopJobs();
    void closeDevices();
    void OnTimer();
    // The commands of the menus and the toolbar.
    void addCommands();
    void addToolbarCommands();
    void buildMenus();
    void buildToolbar();
    void fillToolbar(const std::vector<shell::ToolbarItem>& items);
    // label: an English key when translated, else the words shown in every language.
    void addToolbarCommand(int command, std::string_view label, bool translated, const QImage& image);
    void DefaultToolBar();
    void fillOtherMenu(shell::MenuCommand command, QMenu& menu);
    void showDeviceListMenu(const QPoint& at);
    void InitNetworkView();
    void InitValueReceiver();
    void InitLibraryTools();
    void InitDialogs();
    void InitLibraryMixer();
    void settingsChanged();
    // The system file of a shortcut slot; none when cancelled.
    std::optional<std::string> ChooseShortcutFile();
    void InitFirmwareTools();
    shell::HandlerMap handlerMap();
    std::unique_ptr<WindowJobView> jobView();
    bool askYesNo(const QString& text);
    // The "Add Device" submenu: a planned device of every product, by device type.
    void AddDeviceMenu(QMenu& menu);
    // The device map's adder of found devices; null until the map exists.
    netscan::PhysicalDeviceAdder* deviceAdder();
    // A pane under its layout name, titled with the user's words.
    QDockWidget* addPane(const char* name, const char* title, QWidget* content, QSize minimum);
    void restoreDockLayout();
    void restoreGeometryOfLastRun();
    // "docklayout.dat" of the last run; a refused one is named to the user.
    std::optional<widgets::DockLayout> readDockLayout();
    void startLoading();
    void loadingEnded();
    void AboutCB();
    std::string userFile(std::string_view name) const;
    // The settings files written; those that could not be, with why.
    std::vector<model::NotWritten> writeSettingsFiles();
    // The closing's store: false when the user went back to the program from files that could
    // not be written.
    bool storeSettingsOnClose();

    Environment env_;
    VectorStateFilter vectorState_;
    QtGuiExecutor executor_;
    model::CDispatchBase hub_;
    shell::DescriptionCatalog catalog_;
    shell::MainSettings settings_;
    std::set<std::string> SuperUserTypes;
    std::unique_ptr<iocp::IOCPPool> pool_;
    std::unique_ptr<comm::UdpDiscovery> discovery_;
    std::unique_ptr<MainProgress> progress_;
    std::unique_ptr<AppHandlerHost> handlerHost_;
    std::unique_ptr<FileDialogFolder> fileFolder_;
    std::unique_ptr<AppFileServices> fileServices_;
    std::unique_ptr<MenuBuilder> menus_;
    std::unique_ptr<AppStyle> style_;
    std::unique_ptr<shell::MainValueReceiver> valueReceiver_;
    std::unique_ptr<LibraryTools> libraries_;
    std::unique_ptr<SettingsDialogs> settingsDialogs_;
    std::unique_ptr<DeviceRecordDialogs> deviceDialogs_;
    std::unique_ptr<UpdaterTools> updater_;
    std::unique_ptr<DeviceListTools> deviceList_;
    std::atomic<bool> guiUpdatesEnabled_{true};
    // Set while a background job shows the progress without stepping it; the main timer steps it.
    std::atomic<bool> progressBusy_{false};
    std::unique_ptr<shell::ProductManager> productManager_;
    QToolBar* toolbar_ = nullptr;
    QTreeWidget* deviceTree_ = nullptr;
    QTabWidget* deviceTabs_ = nullptr;
    LoadingNote* deviceNote_ = nullptr; // in its own line above deviceTabs_
    QTabWidget* groupTabs_ = nullptr;
    QPointer<QDialog> meterBridge_;
    // Geometry of the monitoring column list: cells per row, cell width and height.
    int TileColumns = 6;
    int TileWidth = 160;
    int TileHeight = 160;
    std::vector<QDockWidget*> panes_;
    // The dock layout of the last run, read once when the window is set up.
    std::optional<widgets::DockLayout> lastLayout_;
    VersionDlgC* splash_ = nullptr;
    DeEncrypter* crypter_ = nullptr;
    QTimer mainTimer_;
    std::atomic<int> Running{0};
    bool InitDone = false;
    bool storeAsked_ = false;
    std::optional<bool> settingsOnClose_;
    bool dockInitDone_ = false;
    bool loadingDone_ = false;
    bool LiteVersion = false;
    std::unique_ptr<shell::LoadingView> loadingView_;
    guiobj::DeviceControlMap pages_{&hub_};
    std::map<std::string, ProductPictures> productPictures_;
    ControlMapPageLoader pageLoader_{pages_, executor_};
    // The devices: their widgets first, so that the handlers go before them.
    std::unique_ptr<DeviceUiHost> deviceUi_;
    std::unique_ptr<DeviceViews> deviceViews_;
    std::unique_ptr<AppLiveSettings> liveSettings_;
    // The rack designer before the devices: their handlers ask it whether their device stands in
    // a rack.
    std::unique_ptr<DesignerHost> designerHost_;
    std::unique_ptr<shell::DeviceSystem> devices_;
    std::unique_ptr<GroupViews> groupViews_;
    std::unique_ptr<shell::GroupSystem> groups_;
    std::unique_ptr<shell::GroupTabChoice> groupChoice_;
    std::unique_ptr<SystemController> system_;
    // Before the devices go: its dialogs hold the device map.
    std::unique_ptr<MaintenanceDialogs> maintenance_;
    std::unique_ptr<MouseLock> mouseLock_;
    std::unique_ptr<platform::SystemHotKey> altHotKey_;
    WindowCommands commands_;
    std::atomic<shell::DeviceSystem*> devicesForDiscovery_{nullptr};
    std::unique_ptr<QtRefreshTimer> liveTimer_;
    std::unique_ptr<shell::LiveRefresh> liveRefresh_;
    // The network view and scans; before the discovery and the pool go.
    std::unique_ptr<NetworkController> network_;
    // Last: destroyed first, so the loading job has ended before what it uses goes.
    comm::JobQueue jobQueue_;
};

} // namespace app
