#pragma once

// A device's life as the program sees it: one named state at a time, moved by events through one
// table of transitions, beside it what the device says of a firmware update that could not reach
// it, and one function that derives from both (and the age of the readings) what the device's tile
// lamp and its page's note show.
//
// A device is offline while no link to it is up, and linked while a link is up on which it has
// answered nothing yet: both show a red lamp, for only a device that has answered on its link is
// connected. A device found by a scan answered on the link it comes with and starts reloading at
// once; one whose link came back answers its serial first: then it is either replaced (another
// device answers at its address, and nothing is loaded from it) or loading. Once every load sent
// has been answered and the readings asked behind it are in, the device is online, unless it
// refused the last load command: answered it with an error and sent none of its values. An online
// device whose live reads the device answered only with errors for the link's bound is refused
// too (a value it pushes meanwhile is no answer). Either stays so until a Reload, a Repush or a
// new link. An output preset the device did not confirm leaves it not online until the same.
// Losing the link makes it offline from any state; its readings go then, and only then. A device
// whose firmware update stopped part way may hold no whole firmware: it stays disconnected, and
// says so, until a link to it comes up again, which only the user asks for. A device that a firmware
// update could not reach is looked for as one lost, and says that the user should check it, until
// it has answered a whole load again: a link that comes up and drops before that is no device
// reached (a port that takes connections and drops them, a device half started). Meanwhile it
// says whether the program still tries to link it or its tries have ended (the user's Reconnect
// starts them again).
//
// Thread-safe: events come from the GUI thread, the link's workers and jobs. Each is applied whole
// under one lock; the caller acts on the transition it is handed back.

#include <cstdint>
#include <mutex>
#include <optional>

namespace device {

enum class LifeState : std::uint8_t {
    Offline,      // no link: never connected, lost, closed, or a reconnect on its way
    Linked,       // a link is up; the device has answered nothing on it yet
    Replaced,     // another device answers at the address; nothing is loaded from it
    Loading,      // the device answered on a new link; its first load on it comes in
    Reloading,    // online on this link before (or found on it by a scan); its values come in again
    Online,       // the mirror holds what the device holds
    Refused,      // the device refused its load command (nothing was loaded), or answered its live
                  // reads only with errors
    PresetFailed, // the device did not confirm an output preset it was told to load
    OutOfSync,    // the program marked the mirror out of step with the device
    FlashFailed,  // no link: its firmware update stopped part way; the user restarts and reconnects it
};
inline constexpr int kLifeStates = 10;

enum class LifeEvent : std::uint8_t {
    LinkUp,            // a link came up again
    LinkDown,          // the link was lost or closed, or a reconnect was asked for
    Found,             // a scan handed over the link the device answered on; its load goes out
    OwnIdentity,       // the device answered its serial: it is the entry's own
    OtherIdentity,     // another device answered the serial
    LoadStarted,       // a Reload reads the device's values again, or a Repush writes the program's
    LoadsTaken,        // every load was answered, the last load command taken
    LoadsRefused,      // every load was answered, the last load command refused
    OnlyErrors,        // the live reads of an online device were answered only with errors for the bound
    PresetUnconfirmed, // an output preset was not confirmed in time
    Synced,            // the program marks the mirror in step with the device
    Dirtied,           // the program marks the mirror out of step
    FlashStopped,      // a firmware update of the device, let go for it, stopped part way
};

// What the device says of a firmware update that could not reach it, until it has answered a whole
// load again (or a later flash reached it): links that come and go meanwhile change nothing of it.
// It shows while no link is up, or one on which the entry's own device has answered nothing.
enum class Unreach : std::uint8_t {
    None,
    Trying,     // the program tries to link it again
    TriesEnded, // the program's tries have ended without reaching it: the user reconnects it
};

// The state an event leads to from a state; nothing when it leaves the state as it is.
std::optional<LifeState> NextState(LifeState state, LifeEvent event);

// The device has answered on its present link (it is connected, in the lamp's sense).
bool HasAnswered(LifeState state);
// The device has answered a load on its present link, or was found on it: losing the link is a
// new outage.
bool HasProven(LifeState state);
// A load of the device's values is under way.
bool IsLoading(LifeState state);
// The device is its entry's own and answers on its link: its live values are read.
bool ReadsLiveValues(LifeState state);

struct LifeTransition {
    LifeState from;
    LifeState to;
};

// What a transition does besides moving the state. The readings shown go with the link they came
// on, and only with it: a Reload, a refused load or an unconfirmed preset leaves them as the
// device last sent them.
bool DropsReadings(const LifeTransition& transition);
// The device has answered the first load of a link that came back: the retry budget is whole again
// for the next outage.
bool RenewsRetries(const LifeTransition& transition);

// What the device's life is now; failedPreset: the output preset it did not confirm.
struct LifeSnapshot {
    LifeState state = LifeState::Offline;
    int failedPreset = 0;
    Unreach unreached = Unreach::None;
};

class DeviceLife {
public:
    // Applies the event; the transition, or nothing when the state stays.
    std::optional<LifeTransition> Apply(LifeEvent event);
    // Every load sent was answered; refused: the device refused the last load command.
    std::optional<LifeTransition> EndLoads(bool refused);
    // preset was not confirmed in time.
    std::optional<LifeTransition> FailPreset(int preset);

    // A firmware update of the device, let go for it (offline), found no connection to it; the
    // program tries to link it. Each of these three is true when it changed what the device says.
    bool TellUnreached();
    // The program's tries to link the device have ended.
    bool EndTries();
    // The user asked to reconnect the device: the program tries again.
    bool RenewTries();

    LifeState State() const;
    LifeSnapshot Snapshot() const;

private:
    std::optional<LifeTransition> ApplyLocked(LifeEvent event);

    bool MoveUnreach(Unreach from, Unreach to);

    mutable std::mutex lock_;
    LifeState state_ = LifeState::Offline;
    int failedPreset_ = 0;
    Unreach unreached_ = Unreach::None;
};

// What the device's tile and pages show ------------------------------------------------------------

enum class Lamp : std::uint8_t { Grey, Red, Yellow, Green };

enum class PageNote : std::uint8_t {
    None,
    Loading,            // the device's values are being loaded
    WaitingForReadings, // the readings shown are older than the bound
    Refused,            // the device refused its load command, or answers its live reads only with errors
    PresetUnconfirmed,  // the device did not confirm an output preset
    FlashFailed,        // the device's firmware update stopped part way: it stays disconnected
    Unreached,          // a firmware update could not reach the device: the user checks it; the
                        // program tries to link it
    UnreachedTriesEnded, // the same, and the program's tries have ended: the user reconnects it
};

// How old the readings shown are, against the link's answer bound. Readings older than the bound
// are told as such, whatever is on its way: a read asked long ago may still be unanswered.
struct ReadingsAge {
    std::optional<std::int64_t> ageMs; // since the last readings came; nothing: none came yet
    std::int64_t boundMs = 0;
};

struct LifeShown {
    Lamp lamp = Lamp::Red;
    PageNote note = PageNote::None;
    // The page's readings are not what the device shows now: they are drawn faded.
    bool faded = false;
};

// planned: a device planned offline; warning: the tile's warning (a linked unit of an array in
// trouble, another device at the address), which turns green to yellow and yellow to red.
LifeShown ShowLife(const LifeSnapshot& life, const ReadingsAge& readings, bool planned = false, bool warning = false);
// The same for a life that has no unreached update to tell.
LifeShown ShowLife(LifeState state, const ReadingsAge& readings, bool planned = false, bool warning = false);

} // namespace device
