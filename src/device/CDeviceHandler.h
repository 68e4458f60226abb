#pragma once

// The controller of one device, real or planned offline, and base of the model handlers. It
// owns the device's connection, its job queue, its device record, its clipboard and its tile;
// it writes what the device pages publish for its device and publishes what the device reports.
//
// Threading: construction, destruction, the attachment operations, the state requests
// (ChangeDeviceState; RequestDeviceState brings them there) and PopulateLiveData run on the GUI
// thread; only the end of a load (CDS_LOADDONE) runs on the connection worker whose answer
// raises it. The typed hub callbacks run on the publishing thread; the answer operations
// (OnReadI32 ... OnAck, OnConChange) on connection workers. Values published off the GUI thread are stored at once and announced to the object's
// own subscribers at the next live-data tick (ReannounceChangedKeys). Work that must touch the
// GUI is posted through the GUI executor and dropped when the handler is gone by then. Blocking
// waits run on the handler's job queue when asked for on the GUI thread.
// A model handler calls Shutdown() first in its destructor: it ends the job queue, and no hub
// callback or device answer reaches the handler after it returns.
// Device object values are read and written under their list's value lock (the hub's
// publications, the readers below, the file and library operations), never while calling out.

#include "comm/ComClass.h"
#include "comm/JobQueue.h"
#include "device/CP2.h"
#include "device/DeviceConstants.h"
#include "device/DeviceFileKinds.h"
#include "device/DeviceFileServices.h"
#include "device/DeviceLife.h"
#include "device/DeviceInfo.h"
#include "device/DeviceMenuModel.h"
#include "device/GroupEngine.h"
#include "device/HandlerServices.h"
#include "device/ShownDropLists.h"
#include "device/SpeakerChangeMarks.h"
#include "device/StoredValueGuard.h"
#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"
#include "model/KeyedValue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace model {
class CDispatchBase;
class DeviceObjectMap;
class ObjectList;
} // namespace model

namespace pugi {
class xml_node;
}

namespace device {

class DeviceFileServices;
struct DaisyChainResult;
class DeviceTileView;
class GuiExecutor;

using model::CDispatchBase;
using model::Obj;
using model::ObjectO;

class CDeviceHandler : public model::CDispatchObject0,
                       public model::CDispatchObject<int>,
                       public model::CDispatchObject<char>,
                       public model::CDispatchObject<float> {
public:
    using DropListEntries = std::vector<std::pair<int, std::string>>;

    CDeviceHandler(const DeviceInfo& info, CDispatchBase* dispatch, const HandlerServices& mainWindow);
    CDeviceHandler(const CDeviceHandler&) = delete;
    CDeviceHandler& operator=(const CDeviceHandler&) = delete;
    ~CDeviceHandler() override;

    // Attachment to the main window (GUI thread) ------------------------------------------------
    virtual void InitDevice();
    DeviceTileView* AddControl(const std::string& icon);
    virtual void GUI_Detach(bool removeListEntry);
    void RemoveFromSystem(bool removeListEntry, bool clearGroups);
    bool TakeOverFrom(CDeviceHandler& other);
    void SelectDevice(int devid);
    void EditDevice();

    // Queries -----------------------------------------------------------------------------------
    int GetDeviceKey() const { return deviceInfo.devid; }
    // Copies taken under the record's lock: names, connection and library texts change while
    // other threads read the record.
    DeviceInfo GetDeviceInfo() const;
    std::string GetUserName() const;
    ConnString GetConnection() const;
    // The status word (any thread). Its connected bit is the link's (HasLink), which the
    // connection entries of the menus act on; its online bit is the device's life (GetLife):
    // online while its mirror is in step with it; the other bits as set.
    uint32_t GetStatus() const;
    bool IsConnected() const { return com.GetState() == comm::ComConnected; }
    int GetConState() const { return com.GetState(); }
    bool IsPhysical() const { return !(nStatus.load() & StatusVirtual); }
    bool IsPlacedInRack() const;
    DeviceTileView* GetControl() const { return pDeviceCtrl.get(); }
    virtual int GetAuxCount();
    virtual int GetActualPreset();
    virtual int GetActualSpeaker(int channel);
    std::vector<int> GetGroupVerifyInfo();
    virtual void SetDaisyChain(const std::vector<int>& chain);
    virtual std::vector<int> GetDaisyChain();
    virtual std::string DumpDevice();
    virtual bool HasSpeakers();
    virtual int GetPresetCount() { return 0; }
    virtual int GetSpeakerCount() { return 0; }
    virtual int GetInputCount() { return 0; }
    virtual int GetOutputCount() { return 4; }
    virtual int MergeDevice(CDeviceHandler& other);
    bool HasSpeakerChanges();
    int GetSpeakerChanges(int channel) const;
    bool IsRemovePending() const { return bRemovePending.load(); }
    void SetRemovePending(bool pending) { bRemovePending.store(pending); }
    // Clears the virtual flag (the main window, for a device found on the network).
    void SetPhysical();
    // Flag 8: the device is not (yet) placed in the system.
    void SetUnplaced(bool on = true);
    // The tile's edit dialog: the connection and serial number of the device record.
    void SetConnectionAndSerial(const ConnString& con, int32_t serial);
    // The program gave the device another address and it answers there: the record and the link
    // go there, and a link lost at the old address is taken up again at once (GUI thread). False,
    // and nothing changed, for a text that is no address.
    bool FollowToAddress(const std::string& address);

    // Readers of the parameter model: 0, or -1 (output unchanged).
    int GetObjValueI32(int devid, int id, int sid, int& out) const;
    int GetObjValueFloat(int devid, int id, int sid, float& out) const;
    int GetObjValueChars(int devid, int id, int sid, std::vector<char>& out) const;
    int GetObjValueI32Array(int id, int sid, std::vector<int>& out) const;

    // States and connection ---------------------------------------------------------------------
    virtual int ChangeDeviceState(int request, int argument) = 0;
    virtual int ChangeDeviceStateCB(int request, int argument);
    // ChangeDeviceState from any thread: at once on the GUI thread, else posted there (in
    // order; dropped when the handler is gone by then). Does not wait for the request to run.
    void RequestDeviceState(int request, int argument);
    // Sets the connected or online flag, which the base's life is made of (a handler with a life of
    // its own shows that instead), and refreshes the tile.
    virtual void SetStatusFlag(uint32_t flag, bool on);
    virtual void SetMute(bool on) = 0;
    virtual int SetUpdateMute(bool on);
    virtual int CControl(int command);
    virtual void OnConChange(comm::ComClass::_CON_CHANGE mode);
    void ReconnectThread();
    // Queues ReconnectThread unless a reconnect is queued or running; false when it was.
    bool QueueReconnect();
    // The program let go of the device for a while (a firmware update, after which it restarts):
    // the handler takes it up again once it answers, as it does a device it lost (GUI thread).
    // The base has no reconnect of its own.
    virtual void AwaitReturn() {}
    // A firmware update of the device, let go for it, stopped part way: it may hold no whole
    // firmware, so it stays disconnected, with no retry left, until the user reconnects it (GUI
    // thread).
    virtual void StayDisconnected();
    // A firmware update of the device, let go for it, found no connection to it: the handler takes
    // it up again as after AwaitReturn, and a handler with a life tells on its tile and page, until
    // a link comes up, that the user should check it and reconnect it (GUI thread).
    virtual void AwaitUnreached() { AwaitReturn(); }
    bool IsReconnecting() const { return bReconnecting.load(); }
    // Asks the device for the answer to (0, 1000) and waits up to ms: 1 answered, -2 time-out,
    // -3 not connected. Blocks; on the GUI thread use WaitOnJobs.
    int Wait(int ms);
    // Runs Wait on the job queue and hands its result to done there.
    void WaitOnJobs(int ms, std::function<void(int)> done);
    void SetLastError(int code) { nLastError.store(code); }
    int GetLastError() const { return nLastError.load(); }
    // Runs function on the GUI thread (now when called there) unless the handler is gone.
    void RunOnGuiThread(std::function<void()> function);
    // The same for display updates made per device value: off the GUI thread they gather under
    // one post, and a later update of the same slot replaces one still waiting (the newer state
    // wins), so a burst of answers costs the GUI thread one call per slot. An update made on the
    // GUI thread runs at once and drops the one of its slot still waiting.
    void RunOnGuiThreadCoalesced(uint64_t slot, std::function<void()> function);
    // The outcome of an operation queued on the job queue; called on the GUI thread.
    using Completion = std::function<void(int)>;
    comm::JobQueue* GetJobs() { return jobs.get(); }

    // Write path --------------------------------------------------------------------------------
    void OnDispatch(int device, ObjectO* object, int flags) override;
    int OnDispatchInt(int device, ObjectO* object, int flags);
    int OnDispatchChar(int device, ObjectO* object, int flags);
    int OnDispatchFloat(int device, ObjectO* object, int flags);
    virtual int SendWrite(int id, int sid, const std::vector<char>& chars);
    virtual int SendWrite(int id, int sid, const std::vector<float>& values);
    virtual int SendWrite(int id, int sid, const std::vector<int>& values);
    virtual int SendWriteI32(int id, int sid, int value);
    static int WriteObjectInt32(comm::ComClass& connection, int id, int sid, int value, bool now);
    int SendObject0(const ObjectO& object, const model::ObjectList& list);
    virtual int LoadOL(const model::ObjectList& list);
    virtual int LoadSpeakerForChannel(int channel);
    // Blocking; on the GUI thread it queues the wait and returns 0, the outcome goes to the log.
    virtual int StoreGroupSetup();
    // StoreGroupSetup with its outcome handed to done: 1 the device stored the setup, the negated
    // error code when it refused the store, -2 no answer, -3 not connected.
    void StoreGroupSetupThen(Completion done);
    virtual int Copy(int devid, int selector, int channel);
    virtual int Paste(int devid, int selector, int channel);
    virtual bool HasGroupValues();
    CP2& GetClipboard() { return cp2; }

    // Value publication -------------------------------------------------------------------------
    int NotifyI32(Obj key, int value, int flags, bool skipSelf);
    int NotifyI32Array(Obj key, const std::vector<int>& values, int flags, bool skipSelf);
    int NotifyI32OfDevice(int devid, Obj key, int value, int flags, bool skipSelf);
    int NotifyI32ArrayOfDevice(int devid, Obj key, const std::vector<int>& values, int flags, bool skipSelf);
    int NotifyFloat(Obj key, float value, int flags, bool skipSelf);
    int NotifyCharArray(Obj key, const std::vector<char>& chars, int flags, bool skipSelf);
    int NotifyString(Obj key, const std::string& text, int flags, bool skipSelf);
    int NotifyStringOfDevice(int devid, Obj key, const std::string& text, int flags, bool skipSelf);
    int NotifyI32Mode(Obj key, int value, bool force, bool external);
    int NotifyCharsMode(Obj key, const std::vector<char>& chars, bool force, bool external);
    int DeviceData_Change(Obj key, const std::vector<char>& chars, int mode);
    int DeviceData_Change(Obj key, const std::vector<int>& values, int mode);
    int DeviceData_Change(Obj key, const std::vector<float>& values, int mode);
    int DeviceData_Change(Obj key, int value, int mode);
    int DeviceData_ChangeString(Obj key, const std::string& text, int mode);
    // DeviceData_Change(key, value, mode) and NotifyI32Mode(key, value, force, external) of each
    // value in turn, the device's block of values published at once.
    int DeviceData_ChangeEach(const std::vector<model::KeyedValue>& values, int mode);
    int NotifyI32ModeEach(const std::vector<model::KeyedValue>& values, bool force, bool external);
    void MarkObjectChanged(uint32_t key);
    // Announces the values stored off the GUI thread to their objects' subscribers (GUI thread,
    // from the model's PopulateLiveData), each changed key once. Returns how many keys were due.
    int ReannounceChangedKeys();
    std::vector<uint32_t> GetChangedKeys() const;
    int SetObjectFromTyped(const ObjectO& object);
    int ChangeCopyObject(uint32_t key, const model::ObjectList& source);
    bool RenotifyObject(const ObjectO& object, int kind);
    void ChangeDropList(Obj key, const DropListEntries& entries, bool select);
    // The same with entries built when the list is shown, on the GUI thread: an update queued by
    // a device answer then never shows names older than the list has shown since.
    void ChangeDropList(Obj key, std::function<DropListEntries()> build, bool select);
    // Gives the drop lists of a page built after the handler filled them their entries (GUI
    // thread).
    void RefillDropLists();
    void ChangeArrayCtrl(Obj key, int row, int value);
    void ChangeArrayCtrl(Obj key, int row, int column, const std::string& text);
    void SetObjectMax(Obj key, int max);
    void SetObjectMax(Obj key, float max);
    void SetObjectMin(Obj key, float min);
    virtual void UpdatePresetDropList(int);
    virtual void UpdateSpeakerDropList(int);
    // Gives the tables of a page built after the handler filled them their rows (the preset and
    // speaker lists of the models). Writes nothing. GUI thread.
    virtual void RefillTables() {}
    virtual int ShowChannelSpeakerName(int devid, int channel, int speaker);
    virtual void SetDeviceName(const std::string& name, bool send, bool);
    virtual void RenameDevice(const std::string& name);
    void SetUserName(const std::string& name);
    virtual int SetDeviceTypeName(const std::string& typeName);
    virtual void Dante_UpdateSubscription(int channel, const std::string& subscription);
    virtual void BroadcastNotify(uint32_t macLow, uint32_t macHigh);
    virtual void BroadcastNotify(const std::string& macText);
    // Lowers the identify time by one live-data tick; publishes 0 once it has run out.
    void TickIdentify(int elapsedMs);
    int GetBlinkTime() const { return nBlinkTime.load(); }

    // Output levels -----------------------------------------------------------------------------
    virtual int ToDeviceLevel(int value, int channel, bool flag);
    virtual int ToDisplayLevel(int value, int channel, bool flag);
    virtual void PublishVoltageAndPower(int level, int channel);
    virtual void OnLevelObjectChange(int id, int sid, int value, int flags, bool flag);
    void OnObj8Change(int id, int sid, int value, int flags, int channelCount);

    // Model operations ------------------------------------------------------------------------
    virtual int ObjectCallback(int preset) = 0;
    virtual int ShowPresetName(int preset) = 0;
    virtual int LoadPreset(int preset) = 0;
    virtual int StorePreset(int preset) = 0;
    virtual int RenamePreset(int entry, const std::string& name);
    // The speaker manager's store: the output parameters of channel (from 0) become speaker
    // number, named name. The base stores nothing and returns 0.
    virtual int StoreChannelSpeaker(int channel, int number, const std::string& name);
    // Whether the model stores a channel as a speaker (StoreChannelSpeaker does something).
    virtual bool StoresChannelSpeakers() { return false; }
    // StoreChannelSpeaker with its outcome handed to done on the GUI thread: 1 stored (a planned
    // device keeps the name at once), the negated error code when the device refused the store,
    // -2 no answer, -3 not connected, 0 when the model stores no speakers. The wait for the
    // device runs on the job queue. GUI thread.
    void StoreChannelSpeakerThen(int channel, int number, const std::string& name, Completion done);
    virtual int PopulateLiveData() = 0;
    // The device's life now, from which its tile and pages show its state (any thread). The base
    // knows its status flags only: connected and online is online, connected alone reloading.
    virtual LifeSnapshot GetLife() const;
    // Whether a link to the device is up, answered on or not (any thread). The base knows its
    // connected flag only, which its link's events and its state requests set.
    virtual bool HasLink() const { return (nStatus.load() & StatusConnected) != 0; }
    // How old the live readings the device's pages show are, and whether newer ones are on their
    // way. The tile is refreshed (DeviceTileView::Refresh) when they grow older than the link's
    // answer bound and, while they are, once newer ones are in. The base reads none. GUI thread.
    virtual ReadingsAge CheckReadings() { return ReadingsAge{0, 0}; }
    virtual int SendWriteFloat(int devid, ObjectO* object, int flags) = 0;
    virtual int SendWrite(int devid, ObjectO* object, int flags) = 0;
    virtual int DeviceObjectCallback(int devid, ObjectO* object, int flags) = 0;
    virtual int RequestChannelData(int section, int channel) = 0;
    virtual int CopySelection(int devid, const std::vector<int>& values);
    virtual int PasteSelection(int devid, const std::vector<int>& values);
    virtual int SelectionCommand(int devid, const std::vector<int>& values);
    virtual int HandleMessage(int, int, int, int, int, int, int, int, int);
    virtual void SetChainMode(int value);
    // The device's answer to the daisy-chain test; models without one return -1 and leave the
    // record as it was.
    virtual int GetDaisyChainResult(DaisyChainResult& result);
    virtual void OnSpeakerManagerFill();
    virtual void OnReadI32(int id, int sid, const std::vector<int>& values) = 0;
    virtual void OnReadFloat(int id, int sid, const std::vector<float>& values) = 0;
    virtual void OnReadBytes(int id, int sid, const std::vector<char>& chars) = 0;
    virtual void OnError(int id, int sid, int code) = 0;
    virtual void OnAck(int id, int sid) = 0;

    // Preset, speaker and setting files (CDeviceHandlerFiles.cpp) ------------------------------
    // The file selectors, boxes and progress of the operations below; none: they do nothing.
    void SetFileServices(DeviceFileServices* services) { pFiles = services; }
    virtual int StorePresetToDiskDlg();
    virtual int StoreDeviceSettingDlg();
    virtual int StoreSpeakerToDiskDlg(int channel);
    // The entries of the "Export Speaker to File" submenu; the base has none.
    virtual std::vector<ModelMenuEntry> SpeakerExportMenu() { return {}; }
    // The model's own entries at the end of the tile menu; the base has none.
    virtual std::vector<ModelMenuEntry> XGLCExportMenu() { return {}; }
    virtual int LoadPresetFromDiskDlg();
    virtual int LoadSpeakerFromDiskDlg();
    virtual int LoadDeviceSettingDlg();
    // The store and load after the file was chosen: 0 done; -2 no object list; -3 the file could
    // not be written; -1 the file was unreadable or of another device type.
    int StoreDeviceFile(DeviceFileKind kind, int channel, const std::string& path);
    FileSelector DeviceFileSelector(DeviceFileKind kind, bool save) const;
    int LoadDeviceFile(DeviceFileKind kind, const std::string& path);
    virtual int ExportPresetTest(const ObjectO& object, bool kept, int mode);
    virtual int ExportSettingsTest(const ObjectO& object, bool kept);
    virtual int ExportSpeakerTest(const ObjectO& object, bool kept);
    virtual int ExportSystemTest(const ObjectO& object, bool kept, int mode);
    virtual int ExportMergingTest(const ObjectO& object, int mode, bool);

    // Preset and speaker libraries (CDeviceHandlerLibraries.cpp) ------------------------------
    // The dialogs choose the file on the GUI thread; the transfer then runs on the handler's job
    // queue (a call there returns 0 once it is queued) and reports through the file services.
    virtual int LoadPresetLibraryFromFileToDSPDlg();
    virtual void StorePresetLibraryFromDSPToFileDlg();
    virtual int LoadSpeakerLibraryFromFileToDSPDlg();
    virtual void StoreSpeakerLibraryFromDSPToFileDlg();
    virtual int ReadPresetLibraryFromDevice(model::DeviceObjectMap& out);
    virtual int ReadSpeakerLibraryFromDevice(model::DeviceObjectMap& out);
    // The import and export after the file was chosen; they block while the device works. The
    // progress window's cancel stops them after the running entry (result kTransferCanceled).
    int ImportLibraryFile(const std::string& path, bool speakers);
    int ExportLibraryFile(const std::string& path, bool speakers);
    // Runs the import or export on the job queue (inline off the GUI thread) and hands its result
    // to done.
    void QueueLibraryImport(const std::string& path, bool speakers, Completion done);
    void QueueLibraryExport(const std::string& path, bool speakers, Completion done);
    static constexpr int kTransferCanceled = -10;
    virtual void SetActualPreset(int preset);
    virtual void LoadSpeaker(int speaker, int channel);
    // One library entry into the device's slot (number -1: the entry's own); 0 when the device
    // stored it, else kTransferCanceled or one of these.
    static constexpr int kEntryNoValues = -1;    // the device's values are not loaded
    static constexpr int kEntryRefused = -2;     // the device answered the store with an error
    static constexpr int kEntryUnanswered = -3;  // the device did not answer the store in time
    static constexpr int kEntryBadSlot = -4;     // the slot is not one of the device's
    int DumpLibraryToDevice(int number, const model::ObjectList& entry, bool speaker);
    bool IsSpeakerLibraryType() const;

    // Per-device part of the system file (CDeviceHandlerSystem.cpp) ---------------------------
    virtual std::string SystemToXML();
    virtual int ParseSystemXML(pugi::xml_node device);
    // The parts the model entries share with these: the device element whose head holds the
    // last preset and the objects keep passes (with `version` in place of the list's own when
    // given; no keep: an empty head), followed by tail; and the reader, whose log lines name className.
    std::string SystemEntry(const std::function<bool(const ObjectO&)>& keep, const std::string* version,
                            const std::string& tail);
    int ParseSystemEntry(pugi::xml_node device, const std::string& className);

    // Preset and speaker names and lists (CDeviceHandlerNames.cpp) -----------------------------
    void GetPresetNameFromLibrary();
    void GetSpeakerNameFromLibrary();
    void ApplyLibraryValues(int preset);
    virtual DropListEntries GetSpeakerList();
    virtual DropListEntries GetPresetList();
    virtual std::vector<std::pair<int, int>> GetChannelSpeakers();
    int GetSelectedSpeaker(int channel);
    int CheckLiveData(int, int) { return 0; }

    // Groups (CDeviceHandlerGroups.cpp) -------------------------------------------------------
    GroupEngine& Groups();
    int InitGroupSlots(int channels, int slotsPerChannel, int entries, int bands);
    int FindGroupEntry(const DUID& duid);
    int GetGroupStates(const _GroupInfoGui& group, std::vector<_GROUPSTATE>& states);
    int GAddAndSubscribe(const DUID& duid, const std::string& name, int channelMask, int features);
    int GSubscribe(const DUID& duid, int channel, bool join, int slot);
    int GUnsubscribeAll(const DUID& duid);
    int GResetGroupSlots();
    int SetGroupName(const DUID& duid, const std::string& name);
    int GSetValue(const DUID& duid, int kind, int band, int value);
    virtual int DoGroup(int devid, int mode, int channel, int flags);
    virtual int ClearGroupParam();
    int ImportVerifyInfoTable(GroupImportMap& map);
    int GCheckGroups(bool rebuild, GroupRebuildServices* services);
    void UpdateGroupValuesFromTable();
    int HasGroupEntries();
    virtual int GSetTableEntry(const DUID& duid, const std::vector<int>& words);
    // Rebuilds the device's group table from its group entries and publishes it; the result
    // of the handler's table store.
    int GPublishGroupTable() { return GStoreGroupTable(); }

protected:
    // Ends the job queue and stops hub callbacks and device answers; waits for running ones.
    void Shutdown();
    // The tile shows the device's state anew, on the GUI thread; several requests made off it
    // meanwhile are one refresh. Any thread.
    void RefreshTile();
    // Publishes the address the device's pages show, (60001, 45), as the device's own.
    void PublishAddress();
    // Subscribes to every object of the own device, once: the constructor of the final class
    // calls it, so that what its InitDevice publishes reaches the handler's own callbacks;
    // InitDevice calls it for handlers that did not.
    void SubscribeToDevice();
    // For the model's OnError: ends a running Wait when the answer to its latest probe arrives.
    // False when the answer was no wait's (none running, or a late one of an earlier probe).
    bool AnswerWait(int id, int sid);
    // Clears the speaker change count of an output (the device confirmed its speaker).
    void ResetSpeakerChange(int channel);
    // For the model's OnAck and OnError: the device's answer to a write (code 0 for an
    // acknowledgement); it ends a speaker store awaiting it.
    void NoteStoreAnswer(int id, int sid, int code);
    // Writes the device's group table from its group entries.
    virtual int GStoreGroupTable();
    // Sizes the per-channel speaker change counters (the model, once it knows its outputs).
    void SizeSpeakerChanges(int channels);

    // Changes the device record under its lock; change must not call out.
    void UpdateDeviceInfo(const std::function<void(DeviceInfo&)>& change);
    GuiExecutor& Gui() const;
    // Runs call on the GUI thread, where state requests, control commands and the update mute
    // belong, and returns its result. Off the GUI thread it posts the call and waits until it
    // has run; the GUI thread never waits for it. A handler, or the GUI thread, that shuts down
    // meanwhile ends the wait with kGuiCallDropped.
    int CallOnGuiThread(std::function<int()> call);
    int ChangeDeviceStateOnGui(int request, int argument);
    int CControlOnGui(int command);
    int SetUpdateMuteOnGui(bool on);
    static constexpr int kGuiCallDropped = -9;
    // A running transfer stops: the handler shuts down or the user cancelled the progress.
    bool IsTransferCanceled() const;
    int ObjectValueOr(int id, int sid, int fallback) const;
    bool HasObject(int id, int sid) const;
    // Publishes through the hub with the handler's thread rule: off the GUI thread the object's
    // own subscribers are skipped and the key is noted for the next live-data tick.
    template <typename T>
    int Publish(int devid, Obj key, const std::vector<T>& values, int flags, bool skipSelf);
    template <typename T>
    int PublishData(Obj key, const std::vector<T>& values, int flags, int mode);

    std::atomic<bool> bRemovePending{false};
    int nLiveTick = 0;
    std::atomic<int> nLastError{0};
    std::atomic<int> nWaitAnswer{0};
    // Probes of Wait sent and answered: the device answers in order, so only the answer that
    // brings both level belongs to the running wait.
    std::atomic<int> nWaitProbes{0};
    std::atomic<int> nWaitAnswers{0};
    CDispatchBase* pDispatch;
    HandlerServices mainWindow;
    std::unique_ptr<DeviceTileView> pDeviceCtrl;
    std::atomic<uint32_t> nStatus{StatusVirtual | StatusUnplaced};
    // The device record. Its key, type, type name, name and link fields are fixed at
    // construction and read freely; the others are changed through UpdateDeviceInfo and read
    // through the getters above (csDeviceInfo).
    DeviceInfo deviceInfo;
    int nShownPreset = 0;
    // The preset the device runs and its name: device answers set them on connection workers,
    // the preset operations on the GUI thread (csActualPreset).
    void SetLastPreset(int preset);
    void SetLastPreset(int preset, std::vector<char> name);
    int GetLastPreset() const;
    // Takes name as the running preset's name when preset is the one running; false otherwise.
    bool TakeLastPresetName(int preset, const std::vector<char>& name);
    CP2 cp2;
    comm::ComClass com;
    std::atomic<int> nErrorCount{0};
    std::atomic<int> nAckCount{0};
    int nReconnectCount = 0;
    // Automatic reconnection attempts left: written by the state requests (GUI thread, or the job
    // thread of "Disconnecting All") and spent by the live-data cycle; never below 0.
    std::atomic<int> nRetriesLeft{0};
    bool bInitialised = false;
    bool bSubscribed = false;
    std::atomic<bool> bReconnecting{false};
    std::atomic<bool> bShuttingDown{false};
    std::recursive_mutex csControl;
    int nPresetCount = 0;
    int nSpeakerCount = 0;
    std::atomic<int> nNotifyTime{0};
    std::atomic<int> nBlinkTime{0};
    bool bUpdateMute = false;
    // Set by the daisy-chain test's job thread, read by the designer on the GUI thread.
    mutable std::mutex daisyChainLock;
    std::vector<int> daisyChain;
    int nModeWord = 0;
    DeviceFileServices* pFiles = nullptr;
    std::string speakerExportFolder;

private:
    class GroupAccess;
    template <typename T>
    int PublishFromHandler(Obj key, const std::vector<T>& values, int flags, CDispatchObject0* sender);
    int ReadLibraryEntries(model::DeviceObjectMap& out, bool speakers);
    int ReadLibraryEntry(model::DeviceObjectMap& out, int number, bool speakers);
    int RunLibraryImport(model::DeviceObjectMap& library, bool speakers);
    void QueueTransfer(std::function<int()> transfer, Completion done);
    int CheckLibrary(const model::DeviceObjectMap& library, bool speakers);
    bool IsSlotInRange(int number, bool speaker);
    std::string LibraryFolder() const;
    FileSelector LibrarySelector(bool speakers, bool save) const;

    std::once_flag groupsOnce;
    std::unique_ptr<GroupDeviceAccess> groupAccess;
    std::unique_ptr<GroupEngine> groupEngine;

    void BindAnswers();
    void CountSpeakerChange(const ObjectO& object, int flags);
    int ExecuteControlObject(int devid, ObjectO* object, int flags, int value);
    int ExecuteChannelControl(int devid, ObjectO* object, int flags, int selector);
    void ShowLibraryEntryName(int devid, int sid, const std::vector<char>& chars);
    // Publishes a stored set of values (a system file's entry, a library preset) object by
    // object with publish; the rules each publication runs leave every key of held (the values
    // the set gave) as the set holds it.
    void ApplyStoredSet(const std::vector<uint32_t>& held, const std::vector<const ObjectO*>& objects,
                        const std::function<void(const ObjectO&)>& publish);
    // The values a system file's entry gave the device's list, published as ApplyStoredSet does.
    void PublishSystemValues(const std::vector<uint32_t>& stored, const std::vector<const ObjectO*>& objects,
                             const std::string& className);
    void showDropList(Obj key, const DropListEntries& entries, bool select);
    void dropWaitingGuiWork(uint64_t slot);
    DropListEntries presetDropListEntries();
    DropListEntries speakerDropListEntries();
    void StartBlink(int row);
    void BlinkTick(int row, uint64_t generation);
    void StopBlink();
    void DetachFromGui();
    int UploadList(const model::ObjectList& list);
    void writeLibraryEntryObjects(model::ObjectList& list, int number, const model::ObjectList& entry, bool speaker);
    int LevelLoad(int c8) const;
    void PublishLevelAndLimiters(int c, int c8, int level, bool flag);
    void TypeDefaults(int c, int type);
    void DeriveD1();
    void DeriveD2(int c);
    void DeriveD3(int c);

    // Keeps the values of a stored set from being overwritten while they are applied.
    StoredValueGuard storedValues;
    ShownDropLists shownDropLists; // GUI thread
    mutable std::mutex csDeviceInfo;
    mutable std::mutex csActualPreset;
    int nActualPreset = 0;
    std::vector<char> actualPresetName;
    void markChangedLocked(uint32_t key);
    void markEachChanged(const std::vector<model::KeyedValue>& values);
    mutable std::mutex csChangedKeys;
    std::vector<uint32_t> changedKeys;
    std::unordered_set<uint32_t> changedKeySet;
    // An empty list that takes the place of changedKeys at each tick.
    std::vector<uint32_t> spareChangedKeys;
    void RunCoalescedGuiWork();
    std::mutex csGuiWork;
    std::vector<uint64_t> guiWorkOrder;
    std::unordered_map<uint64_t, std::function<void()>> guiWork;
    bool bGuiWorkPosted = false;
    SpeakerChangeMarks speakerChanges;
    // The speaker store awaiting the device: the sub-id of its store command (-1 none) and the
    // answer (negative until it arrives, then 0 or the error code).
    std::atomic<int> speakerStoreSid{-1};
    std::atomic<int> speakerStoreAnswer{-1};
    std::atomic<uint64_t> blinkGeneration{0};
    std::unique_ptr<comm::JobQueue> jobs;
};

} // namespace device
