#pragma once

// The model handler of the eleven families: one class whose every difference between the
// families is read from the family's row of FamilyTraits; a handler's log lines carry its
// family's class name.
//
// The device's life is one device::DeviceLife: the state requests, the link's events and the
// device's answers move it by its table of events, and the online flag, the page's online lamp,
// the tile's lamp and the page's note all follow from its state. A link that comes up leaves the
// device linked until it answers its serial; a load ends once its end markers and the readings
// asked behind it are in, online when the device took anything of it, refused when it answered
// all with errors, as is an online device whose live reads bring only errors for the link's bound;
// an unconfirmed output preset stays until a Reload, a Repush or a new link; the
// readings go only with the link.
//
// Threading: as CDeviceHandler. The answer operations run on connection workers, the object
// callback on the publishing thread, the state requests on the GUI thread or a job thread.

#include "device/CDeviceHandler.h"
#include "device/DeviceLife.h"
#include "models/BeamValueCheck.h"
#include "models/ChangedValues.h"
#include "models/LiveBatchWait.h"
#include "models/ReadingsAgeing.h"
#include "models/LivePoller.h"
#include "models/FamilyTraits.h"
#include "models/LoadGate.h"
#include "models/ReconnectPacing.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace models {

class BeamArray;
class LiveStatusDecoder;
class PackedSelectors;

// What the model handlers need of the main window beyond the handler core's services: the
// handler of a device key (beam arrays) and the end of a removal that waited for the link to
// drop. GUI thread, except FindDeviceHandler, which any thread may call.
class ModelShellServices {
public:
    virtual ~ModelShellServices() = default;
    virtual device::CDeviceHandler* FindDeviceHandler(int devid) = 0;
    virtual void GUI_RemoveDevice(int devid, int mode) = 0;
    // 0 when a physical device of the system uses the connection; its record is copied to
    // found. Any thread.
    virtual int IsConnStringFree(const device::ConnString&, device::DeviceInfo&) { return 1; }
    // Merging a planned device: every group takes the real device's key in place of the
    // planned one's; the real device becomes the selected one; whether system parameters that
    // only a manufacturer sets are taken over.
    virtual void ChangeDevIdInGroups(int, int) {}
    virtual void GUI_SelectDevice(int, bool) {}
    virtual bool MergeSpecialParameters() const { return false; }
    // Another device (its serial) answered at the address of devid after a reconnect, in place
    // of the one the entry mirrors (oldSerial); nothing was loaded from it or written to it.
    virtual void ReportReplacedDevice(int, const std::string&, int, int) {}
    // The device at the address of devid is the entry's again: its own answered, or the user
    // took the new one over.
    virtual void ReportReplacementEnded(int, const std::string&) {}
    // The firmware version or name the device reports differs from what its record held.
    virtual void ReportFirmwareVersion(int) {}
};

class ModelHandler final : public device::CDeviceHandler {
public:
    ModelHandler(ModelFamily family, const device::DeviceInfo& info, model::CDispatchBase* hub,
                 const device::HandlerServices& services);
    ~ModelHandler() override;

    Family GetFamily() const { return traits_.family; }
    // The device link; the main window hands a found device's open link over through it.
    comm::ComClass& Connection() { return com; }
    const char* ClassName() const { return traits_.className; }

    // Fixed properties ---------------------------------------------------------------------------
    int GetPresetCount() override { return nPresetCount; }
    int GetSpeakerCount() override { return nSpeakerCount; }
    int GetInputCount() override { return counts_.inputs; }
    int GetOutputCount() override { return counts_.outputs; }
    // True for the family's device types with speaker settings; warns when the speaker count
    // disagrees.
    bool HasSpeakers() override;
    int GetGroupSlotCount() const { return nGroupSlotCount.load(); }
    int GetSpeakerListCount() const { return nSpeakerListCount; }
    int RetriesLeft() const { return nRetriesLeft; }
    // The serial of a device that answered in place of this entry's own after a reconnect and
    // that the user has not accepted yet (by "Reload" or "Repush"); 0: none.
    int ReplacedBySerial() const { return replacedBySerial_.load(); }
    void SetDeviceName(const std::string& name, bool notify, bool flag) override;
    void SetMute(bool mute) override;
    void InitDevice() override;
    void RefillTables() override { ShowLibraryTables(); }

    // Daisy-chain test: the token operation does nothing and the result is -1 unless the family
    // answers them.
    struct DaisyChainResult {
        int words[6] = {0, 0, 0, 0, 0, 0};
        int devid = -1;
        int serial = 0;
        std::string name;
    };
    int SendDaisyChainToken(int token);
    // The base's overload for the main window's record stays callable beside this one.
    using CDeviceHandler::GetDaisyChainResult;
    int GetDaisyChainResult(DaisyChainResult& result);

    // Beam arrays: role 0 single, 1 master, 2 linked unit.
    int IsSlave() const;
    int GetArrayRole() const { return nArrayRole.load(); }
    void GUI_Detach(bool updateList) override;
    std::vector<int> GetLinkedUnits() const;
    void SetShellServices(ModelShellServices* services) { pShell = services; }

    // Connection state machine ------------------------------------------------------------------
    int ChangeDeviceState(int request, int argument) override;

    // Device answers ----------------------------------------------------------------------------
    void OnReadI32(int id, int sid, const std::vector<int>& values) override;
    void OnReadFloat(int id, int sid, const std::vector<float>& values) override;
    void OnReadBytes(int id, int sid, const std::vector<char>& chars) override;
    void OnError(int id, int sid, int code) override;
    void OnAck(int id, int sid) override;

    // Values from the hub -----------------------------------------------------------------------
    int DeviceObjectCallback(int devid, device::ObjectO* object, int flags) override;
    int SendWriteFloat(int devid, device::ObjectO* object, int flags) override;
    int SendWrite(int devid, device::ObjectO* object, int flags) override;
    int SendWrite(int id, int sid, const std::vector<char>& chars) override;
    int SendWrite(int id, int sid, const std::vector<float>& values) override;
    int SendWrite(int id, int sid, const std::vector<int>& values) override;
    int SendWriteI32(int id, int sid, int value) override;

    // Live data ---------------------------------------------------------------------------------
    int PopulateLiveData() override;
    int RequestChannelData(int section, int channel) override;
    // Whether the device has not yet dealt with the cycle's last batch of reads; no new batch goes
    // out meanwhile. Any thread.
    bool LiveBatchWaits() const { return liveBatch_.Waits(com); }
    device::LifeSnapshot GetLife() const override { return life_.Snapshot(); }
    bool HasLink() const override { return IsConnected(); }
    device::ReadingsAge CheckReadings() override;
    // The device gets the whole retry budget, at the pace of a lost one.
    void AwaitReturn() override;
    // Its page and tile say why it stays disconnected and how to take it up again.
    void StayDisconnected() override;
    void AwaitUnreached() override;
    // The user's reconnect option and the library updater's flag; without them automatic
    // reconnect is on and no update runs.
    void SetLiveDataSettings(const LiveDataSettings* settings) { pLiveSettings = settings; }

    // Presets: -1 stands for the preset chosen in the page's drop list.
    int ObjectCallback(int preset) override;
    int ShowPresetName(int preset) override;
    int LoadPreset(int preset) override;
    int StorePreset(int preset) override;
    // The speaker manager's store of a speaker: entry `number` named `name`, stored by speaker
    // store command `index`.
    using CDeviceHandler::RenamePreset;
    int RenamePreset(int index, int number, const std::string& name);
    // The speaker manager's store of a channel: RenamePreset with the channel as the store index.
    int StoreChannelSpeaker(int channel, int number, const std::string& name) override;
    bool StoresChannelSpeakers() override { return traits_.renamesPresets; }
    // RWB: its own preset files and its copy and paste of effect selections.
    int StorePresetToDiskDlg() override;
    int LoadPresetFromDiskDlg() override;
    int CopySelection(int devid, const std::vector<int>& values) override;
    int PasteSelection(int devid, const std::vector<int>& values) override;
    int MergeDevice(device::CDeviceHandler& other) override;

    // Entries the model adds to a device menu.
    using MenuEntry = device::ModelMenuEntry;
    // One "Export Speaker channel N to File" per output channel of the models with speakers.
    std::vector<MenuEntry> SpeakerExportMenu() override;
    // The beam models' GLL configuration export.
    std::vector<MenuEntry> XGLCExportMenu() override;
    // Writes the array's element gains and delays as a GLL configuration text to a file the
    // user chooses: 0 written, -1 cancelled or no file services, -2 the device holds no element
    // total its array can have (the user is told, nothing is written), -3 the file could not be
    // written.
    int ExportXGLC();
    // The configuration text of the array as the export writes it; nothing while the device
    // holds no element total its array can have.
    std::optional<std::string> GllConfigurationText();

    // The device's entry of the system file.
    std::string SystemToXML() override;
    int ParseSystemXML(pugi::xml_node device) override;
    // The models without speakers store none to disk.
    int StoreSpeakerToDiskDlg(int channel) override;

private:
    // The reads and writes a connection starts with.
    void SendPreamble();
    // Writes the preset number, the speakers and the system parameters the program holds into
    // the device (a device placed in the rack connects, or the push request).
    int UploadData(int flags);
    // The program's values go into the device as the life's load: its outcome is what the device
    // answered to their writes.
    void PushAsLifeLoad(int flags);
    void UploadData() { UploadData(0); }
    // Passes CDS_RECONNECT (1) or CDS_DISCONNECT (0) on to the linked units of a beam master.
    void ForwardStateToSlaves(int reconnect);
    // Links the extension units of a beam array to its master.
    void LinkSlaveDevices();
    // Morra, VORQ: the array totals from the own unit's and the linked unit's counts.
    void UpdateArrayTotals(int linkedKey);
    // Hands a write to the linked units that own its object; false when the own device must
    // not take it.
    bool ForwardToLinkedUnits(int id, int sid, const std::vector<int>& values);
    // The tile lamp's warning (GUI thread).
    void SetTileWarning(bool warning);
    // The tile tells that another device (serial) answers in place of the entry's own; 0: none.
    void ShowReplacingDevice(int serial);
    // The entry's address holds its own device again, or the user took the new one over: the
    // tile and the network view no longer warn.
    void EndReplacement();

    // Numbers of the speaker table rows count after the presets in most models.
    bool SpeakersAfterPresets() const { return traits_.speakersAfterPresets; }

    void ReadPreamble(std::span<const PreambleStep> steps);
    // R(8, 10c + 20) and R(8, 10c + 22) for each output c.
    void ReadOutputLevels(int outputs);
    // The speaker count before InitDevice reads the device's own.
    int ConstructorSpeakers();
    bool Has(const TypeSet& set);
    void Read(int id, int sid);
    void Write(int id, int sid, int value);
    void PublishMuteList(const std::vector<std::pair<int, int>>& objects, int value);
    bool TypeIn(std::span<const int> types) const;
    void SetConstructorCounts(int speakers);
    void SetClipboardTable();

    // Live status decoding and packed selectors, shared by the answer and callback paths.
    void DecodeLiveValues(int sid, const std::vector<int>& values);
    void DecodeLiveFloats(const std::vector<float>& values);
    // The live blocks and the values derived from them take their described defaults.
    void ShowLiveValuesAsLost();
    void UnpackSelector(int sid, int value);
    void PackSelector(int sid, int value);

    const FamilyTraits& traits_;
    const HandlerCounts counts_;
    std::atomic<int> nGroupSlotCount{5};
    int nSpeakerListCount = 0;
    std::atomic<int> nArrayRole{0};
    std::atomic<int> nLinkedKey{-1};
    std::atomic<int> nLinkedCount{0};
    mutable std::mutex csLinkedUnits;
    std::vector<int> linkedUnits;
    ModelShellServices* pShell = nullptr;

private:
    // Write path.
    void TakeNameObject(int sid, const std::vector<char>& chars);
    // The firmware version (1, 12) or firmware name (9, 2) the device reports, into its record.
    void TakeFirmwareAnswer(int id, const std::vector<int>& values);
    bool TriggersSteering(int id, int sid, int flags) const;
    bool ForwardsWrites() const;
    void PassFloatsToLinkedUnits(int id, int sid, const std::vector<float>& values);
    // Live-data cycle.
    void CountDownIdentify();
    void ReconnectIfLost();
    void AskAgainIfUnanswered();
    // Reads the device's serial, the question a link that came back begins with.
    void AskIdentity();
    // An answer came: the device may have dealt with the live batch.
    void NoteLiveAnswer();
    // A value of (id, sid) came, answered or pushed, and was stored: a live block's renews its
    // reading; then as any answer.
    void NoteLiveValue(int id, int sid);
    // An error answered a read of (id, sid): one of a live block counts against the device.
    void NoteLiveError(int id, int sid);
    void LeaveOutOwed(std::vector<model::Obj>& reads) const;
    // The device dealt with the live batch's reads, with values or errors.
    void LiveBatchAnswered();
    // A link came or went: no batch of the cycle waits on it, nor is judged.
    void ForgetLiveBatch();
    // The tile is told at once when the readings grow older than the bound, so that the pages
    // show them as old; an online device whose live reads bring only errors for the bound is
    // shown as one that refused its load (GUI thread).
    void ShowReadingsAsTheyAge();
    void RefuseForErrors();

    LivePoller livePoller_{traits_.family}; // GUI thread only
    ReconnectPacing reconnectPacing_;        // GUI thread only
    // The device's life: every state the tile and the pages show comes from here.
    device::DeviceLife life_;
    std::atomic<int> replacedBySerial_{0};
    // How old the readings are; how old the cycle's last tick found them (kNoReadingsTold: none
    // shown yet), which is what the pages show; and whether the tile was told of them as older
    // than the bound (GUI thread).
    ReadingsAgeing liveReadings_{LivePoller::LiveBlocks(traits_.family)};
    static constexpr std::int64_t kNoReadingsTold = -1;
    std::atomic<std::int64_t> readingsAgeTold_{kNoReadingsTold};
    bool readingsToldOld_ = true;
    // A load (load-all or push) is running: the array check runs the steering at its end.
    LoadGate loadGate_;
    // The last load command sent for the life's load under way (none for a push).
    mutable std::mutex lifeLoadLock_;
    comm::ComClass::LoadTicket lifeLoad_; // under lifeLoadLock_
    std::atomic<int> steeringHolds_{0}; // what the array check derives waits for its end
    comm::ComClass::Request identityQuestion_ = 0; // GUI thread: the serial question last asked
    LiveBatchWait liveBatch_;   // the live batch the device has not dealt with yet
    const LiveDataSettings* pLiveSettings = nullptr;
    std::unique_ptr<const LiveStatusDecoder> liveStatus;
    ChangedValues liveShown_; // the derived live values last published
    std::unique_ptr<const PackedSelectors> selectors; // the models with packed selector objects
    std::unique_ptr<BeamArray> beamArray_;            // the beam models
    BeamValueCheck beamValues_;                       // the beam models: what the device can hold

    std::string LogPrefix() const;
    void LogState(int v1Level, int v2Level, const char* v1Text, const char* v2Text);
    void Indicator(int value);
    // Applies a life event, and shows what its transition changed.
    void Live(device::LifeEvent event);
    // The user's Reconnect: the retry budget is whole and the pace starts over from this attempt.
    void TryAsLost();
    // No reconnect attempt comes any more (the budget is spent, or automatic reconnects are off).
    void TellTriesEnded();
    // What a transition of the life shows: the tile and the page's online lamp follow the state;
    // the readings go with the link; the retry budget is whole again once the device has answered
    // a load on a new link, or after an outage of a link it had answered on.
    void ShowLife(std::optional<device::LifeTransition> transition);
    // Every load sent has been answered and the readings read behind it are in (readingsIn: they
    // came just now): the life takes the outcome of the last load command, as the link recorded
    // the device's answer to it (GUI thread, where the link's events are handled too).
    void EndLoadsWhenIn(bool readingsIn = false);
    // A load of the device's life begins with event: none of its load commands is sent yet.
    void BeginLifeLoad(device::LifeEvent event);
    // Whether the device answered the life's last load command with an error and none of its values.
    bool LifeLoadRefused() const;
    // The same from any thread, posted to the GUI thread in order with the link's events.
    void EndLoadsOnGui();
    // Whether the live readings are half the link's bound old (or none came yet): they are read
    // again, whether or not the user watches the device.
    bool ReadingsDue() const;
    void Choices();
    // The preset and speaker tables: each entry's number and the name the device gave it.
    void ShowLibraryTables();
    void PublishLinkedSignal(bool linkedKey);
    int OnConnected();
    int OnLoaded();
    // Every load of the device's values goes through these two: the load-all command, and the end
    // marker read, whose answer raises CDS_LOADDONE.
    int LoadAll();
    void SendLoadEnd(LoadGate::Marker marker);
    void WriteOutputSums();
    int OnReconnected();
    // The answer to the serial read of a reconnect (any thread); 0: the device has no serial.
    void TakeIdentity(int serial);
    void OnOtherIdentity(int serial);
    void ContinueReconnect();
    void AcceptReplacingDevice();
    int OnConnectionLost();
    int OnReconnect();
    int OnReload();
    int OnPush();
    int OnDisconnect();
    int OnLoadPreset(int preset);
    int OnLoadOutputPreset(int preset);
    // The two halves of loading an output preset around the wait for the device.
    void StartOutputPresetLoad(int preset);
    int EndOutputPresetLoad(int preset, int waitResult);
    int OutputPresetWaitMs() const;
    // The merge's load of the planned device's last preset: the request's steps run on the GUI
    // thread, the wait for the device on the calling thread.
    int LoadOutputPresetForMerge(int preset);

    // Answer routes: an int or float answer is stored where it belongs.
    void TakeInts(int id, int sid, const std::vector<int>& values);
    void TakeFloats(int id, int sid, const std::vector<float>& values);
    void RouteText(int id, int sid, const std::vector<int>& values);
    void RoutePresets(int sid, const std::vector<int>& values);
    void RouteStatus6(int sid, const std::vector<int>& values);
    void RouteRanges(int sid, const std::vector<int>& values);
    void RouteDefault(int id, int sid, const std::vector<int>& values);
    bool DropsError(int id, int sid) const;
    bool IsProgramObject(int id, int sid) const;
    void TraceBeamAnswer(int id, int sid, const std::vector<int>& values) const;

    // Presets.
    std::vector<char> PresetName(int number) const;
    void ShowName(uint16_t sid, const std::vector<char>& name);
    int EffectSelection(const std::vector<int>& values, std::vector<int>& effects) const;

    // Merging a planned device.
    enum class MergeCheck { Plain, WithCommand, Refused };
    MergeCheck CheckMergeType() const;
    bool TakesOverInMerge(const device::ObjectO& object, int lastPreset) const;

    // Beam arrays: geometry answers, the placement of the column's sections and the steering of
    // the outputs. The values a load brings are checked, the sections placed and the outputs
    // steered once all of them are in (loadGate_); an answer outside a load at once. Whatever the
    // array's rules derive is written only where it differs from what the device holds.
    // What a check of the array follows: the values the device holds, or a first count it
    // reported on its own.
    enum class ArrayChange { Held, FirstCount };
    void OnArraySizeAnswer(int id, int sid, int value);
    void OnArrayFloatAnswer(int id, int sid, const std::vector<float>& values);
    void PlaceSections();
    void PublishBeamCount(int beam, int count, bool countHeld);
    int SteeringTrigger(int id, int sid, int flags) const;
    void SetWidthLimits(int id, int sid);
    // The end of the last running load: the array is checked once.
    void EndArrayLoad();
    void CheckArray(ArrayChange change);
    void SteerOutputs();
    bool HoldsInt(int id, int sid, int value) const;
    bool HoldsFloat(int id, int sid, float value) const;
    // What the device holds of an array object, when it is a value the device can hold; the
    // array's outputs it has; whether it can hold a value the array's rules derive. Every value
    // anything is derived from is read, and every derived value checked, through these
    // (beamValues_).
    std::optional<int> HeldBeamInt(int id, int sid) const;
    std::optional<float> HeldBeamFloat(int id, int sid) const;
    int ArrayOutputs() const;
    template <typename T>
    bool CanHold(int id, int sid, T value) const;
    // The array's element total (15, 21) when the device can hold it: within its described range
    // and no more elements than the array's outputs.
    std::optional<int> HeldArrayTotal() const;
    // The export refused: the device holds no element total its array can have.
    int RefuseExport();

    // Callback steps.
    bool WritesUserValue(int id, int sid) const;
    bool ModelExtras(int id, int sid, int value);
    void MasterWarning();
    void DecideRole(int value);
    void ApplyBeamSteering(int id, int sid, int flags);
    void SpeakerTest(const std::vector<int>& values);
    void PassGroupSlot(int devid, int id, int sid, int flags);
    bool MirrorLinks(int id, int sid, int value, int flags, bool linkA, bool linkB);

    // Initialisation helpers.
    void ResetOutputsForPlanned(int outputs);
    void StepDown();
    void SetUpArray(int base, int speakers);
    void FillElementCountList(int beam, int maximum);
    int SpeakersFromTypeName() const;
};

} // namespace models
