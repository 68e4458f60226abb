#pragma once

// Numbers of the device handler core: status flags, state requests, control commands, the
// handler's publication flags, control objects and timings.

#include <cstdint>

namespace device {

// Bits of a handler's status word.
enum DeviceStatusFlags : uint32_t {
    StatusConnected = 1,
    StatusOnline = 2,
    StatusVirtual = 4,
    StatusUnplaced = 8,
};

// Requests of a model handler's state machine.
enum _DEVICE_STATE : int {
    CONNECTED = 1,
    CDS_CONNECTIONLOST = 2,
    CDS_RECONNECTED = 3,
    CDS_LOADDONE = 4,
    CDS_RECONNECT = 5,
    CDS_RELOAD = 6,
    CDS_DISCONNECT = 7,
    CDS_LOADPRESET = 8,
    CDS_LOADOUTPRESET = 9,
    CDS_PARAMDIRTY = 10,
    CDS_ONLINE = 11,
    CDS_PHYSICALDEVICE = 12,
    CDS_PUSH = 13,
};

// Commands of CControl.
enum ControlCommand : int {
    CtlLoadAll = 1,
    CtlDisconnect = 2,
    CtlReconnect = 3,
    CtlCommand101 = 4,
    CtlCommand102 = 5,
    CtlLoadOutputPreset = 6,
};

// Publication flags of the handler (the hub's own bits are in model/DispatchFlags.h).
namespace HandlerFlag {
inline constexpr int FromDevice = 0x100;   // from the device or the handler: not written back
inline constexpr int Derived = 0x400;      // made by the level rules: not recomputed again
inline constexpr int DeviceData = 0x800;   // arrived as device data
inline constexpr int Level = 0x500;        // the level rules' usual flags
inline constexpr int Mode = 0x200500;      // "mode" publications
inline constexpr int ModeChars = 0x2200500;
inline constexpr int DataInts = 0x200900;  // device data of ints and floats
inline constexpr int DataChars = 0x2200D00;
inline constexpr int Reannounce = 0x30100; // re-announcement of values stored off the GUI thread
inline constexpr int Renotify = 0x300000;
} // namespace HandlerFlag

// Device objects the handler core names.
namespace DeviceObject {
inline constexpr int kControlId = 1;         // (1, 100..103): device control commands
inline constexpr int kIdentityId = 1;        // (1, 3) serial, (1, 12) firmware version
inline constexpr int kSerialSid = 3;
inline constexpr int kFirmwareVersionSid = 12; // version in bits 16-31, revision in bits 0-15
inline constexpr int kLoadAllSid = 100;
inline constexpr int kWaitMarkerSid = 1000;  // a read of (0, 1000) is answered with an error
inline constexpr int kLoadEndSid = 999;      // a read of (0, 999) ends a load
inline constexpr int kPresetId = 5;
inline constexpr int kActualPresetSid = 10;
inline constexpr int kSpeakerSidBase = 14;   // (5, 14 + c): speaker of output c
inline constexpr int kPlannedSpeakerSidBase = 100;
inline constexpr int kSpeakerStoreSidBase = 30; // (5, 30 + c): store output c as the speaker written
inline constexpr int kNameId = 9;            // (9, n + 9): name of library entry n
inline constexpr int kDeviceNameSid = 8;
inline constexpr int kFirmwareNameSid = 2;   // (9, 2): the name the device's firmware goes by
inline constexpr int kDeviceTypeNameSid = 7;
inline constexpr int kSerialCharsId = 34;
inline constexpr int kGroupVerifyId = 16;
inline constexpr int kMuteId = 18;
inline constexpr int kFirstProgramId = 1000;  // ids from here on are the program's own; no device has them
inline constexpr int kControlFirst = 60001;  // objects 60001..61020 are executed by the handler
inline constexpr int kControlLast = 61020;
inline constexpr int kHandlerControl = 60001;
inline constexpr int kIdentify = 60000;      // (60000, 255): identify indicator
inline constexpr int kIdentifySid = 255;
inline constexpr int kSelection = 61001;
inline constexpr int kOutputChannel = 61002;
inline constexpr int kSpeakerControl = 61006;
inline constexpr int kOutputEq = 61010;
inline constexpr int kOutputXover = 61011;
inline constexpr int kOutputLimiters = 61012;
inline constexpr int kLevels = 61034;
inline constexpr int kDante = 61035;
} // namespace DeviceObject

// Timings in ms.
inline constexpr int kWaitPollMs = 50;
// The last-error word while a store command awaits the device's answer.
inline constexpr int kLastErrorBusy = 1;
inline constexpr int kLoadPacingMs = 30;
inline constexpr int kNotifyTimeMs = 2000;
inline constexpr int kBlinkTimeMs = 2000;
inline constexpr int kBlinkTickMs = 500;
inline constexpr int kBlinkTimeCapMs = 20000;
inline constexpr int kWaitAfterStoreMs = 3000;
inline constexpr int kEndProgressDelayMs = 500;
inline constexpr int kProgress99Total = 99;

// Text objects of names are this long on the device.
inline constexpr int kNameLength = 16;

} // namespace device
