#include "device/DeviceLife.h"

#include <initializer_list>

namespace device {

namespace {

using S = LifeState;
using E = LifeEvent;

class States {
public:
    constexpr States(std::initializer_list<LifeState> states)
    {
        for (const LifeState state : states)
            bits_ |= Bit(state);
    }
    constexpr bool Has(LifeState state) const { return (bits_ & Bit(state)) != 0; }

private:
    static constexpr unsigned Bit(LifeState state) { return 1u << static_cast<unsigned>(state); }
    unsigned bits_ = 0;
};

constexpr States kEvery{S::Offline, S::Linked, S::Replaced, S::Loading, S::Reloading, S::Online, S::Refused,
                        S::PresetFailed, S::OutOfSync, S::FlashFailed};
// Every state a link's loss or close changes: a device left after a failed flash stays so.
constexpr States kLosable{S::Offline, S::Linked, S::Replaced, S::Loading, S::Reloading, S::Online, S::Refused,
                          S::PresetFailed, S::OutOfSync};

struct Rule {
    LifeEvent event;
    States from;
    LifeState to;
};

// The whole life: an event moves the device from one of the states listed to the state named;
// from any other state it changes nothing.
constexpr Rule kRules[] = {
    {E::LinkUp, kEvery, S::Linked},
    {E::LinkDown, kLosable, S::Offline},
    {E::Found, kEvery, S::Reloading},
    {E::OwnIdentity, {S::Linked}, S::Loading},
    {E::OtherIdentity, {S::Linked}, S::Replaced},
    {E::LoadStarted, {S::Online, S::Refused, S::PresetFailed, S::OutOfSync}, S::Reloading},
    {E::LoadStarted, {S::Replaced}, S::Loading},
    {E::LoadsTaken, {S::Loading, S::Reloading}, S::Online},
    {E::LoadsRefused, {S::Loading, S::Reloading}, S::Refused},
    {E::OnlyErrors, {S::Online}, S::Refused},
    {E::PresetUnconfirmed, {S::Loading, S::Reloading, S::Online, S::Refused, S::OutOfSync}, S::PresetFailed},
    {E::Synced, {S::Refused, S::PresetFailed, S::OutOfSync}, S::Online},
    {E::Dirtied, {S::Online}, S::OutOfSync},
    {E::FlashStopped, {S::Offline}, S::FlashFailed},
};

constexpr States kAnswered{S::Replaced, S::Loading, S::Reloading, S::Online, S::Refused, S::PresetFailed, S::OutOfSync};
constexpr States kProven{S::Reloading, S::Online, S::Refused, S::PresetFailed, S::OutOfSync};
constexpr States kLoading{S::Loading, S::Reloading};
constexpr States kReadsLive{S::Loading, S::Reloading, S::Online, S::Refused, S::PresetFailed, S::OutOfSync};
// The device has answered a whole load on its link (what the load brought decides between online
// and refused): a device an update could not reach is reached again. A flash that stopped part way
// reached it too, and tells its own advice.
constexpr States kReachedAgain{S::Online, S::Refused, S::OutOfSync, S::FlashFailed};

} // namespace

std::optional<LifeState> NextState(LifeState state, LifeEvent event)
{
    for (const Rule& rule : kRules)
        if (rule.event == event && rule.from.Has(state))
            return rule.to == state ? std::nullopt : std::optional<LifeState>(rule.to);
    return std::nullopt;
}

bool HasAnswered(LifeState state) { return kAnswered.Has(state); }
bool HasProven(LifeState state) { return kProven.Has(state); }
bool IsLoading(LifeState state) { return kLoading.Has(state); }
bool ReadsLiveValues(LifeState state) { return kReadsLive.Has(state); }

bool DropsReadings(const LifeTransition& transition)
{
    return transition.to == LifeState::Offline && HasAnswered(transition.from);
}

bool RenewsRetries(const LifeTransition& transition)
{
    return transition.from == LifeState::Loading && HasAnswered(transition.to) && !IsLoading(transition.to);
}

std::optional<LifeTransition> DeviceLife::ApplyLocked(LifeEvent event)
{
    const std::optional<LifeState> next = NextState(state_, event);
    if (!next)
        return std::nullopt;
    const LifeTransition transition{state_, *next};
    state_ = *next;
    if (transition.to != LifeState::PresetFailed)
        failedPreset_ = 0;
    if (kReachedAgain.Has(transition.to))
        unreached_ = Unreach::None;
    return transition;
}

std::optional<LifeTransition> DeviceLife::Apply(LifeEvent event)
{
    std::lock_guard guard(lock_);
    return ApplyLocked(event);
}

std::optional<LifeTransition> DeviceLife::EndLoads(bool refused)
{
    std::lock_guard guard(lock_);
    return ApplyLocked(refused ? LifeEvent::LoadsRefused : LifeEvent::LoadsTaken);
}

std::optional<LifeTransition> DeviceLife::FailPreset(int preset)
{
    std::lock_guard guard(lock_);
    const auto transition = ApplyLocked(LifeEvent::PresetUnconfirmed);
    if (state_ == LifeState::PresetFailed)
        failedPreset_ = preset;
    return transition;
}

bool DeviceLife::MoveUnreach(Unreach from, Unreach to)
{
    std::lock_guard guard(lock_);
    if (unreached_ != from)
        return false;
    unreached_ = to;
    return true;
}

bool DeviceLife::TellUnreached()
{
    std::lock_guard guard(lock_);
    // Only a device let go is told so; one answering on its link, or one whose flash stopped part
    // way, is not.
    if (state_ != LifeState::Offline || unreached_ == Unreach::Trying)
        return false;
    unreached_ = Unreach::Trying;
    return true;
}

bool DeviceLife::EndTries() { return MoveUnreach(Unreach::Trying, Unreach::TriesEnded); }

bool DeviceLife::RenewTries() { return MoveUnreach(Unreach::TriesEnded, Unreach::Trying); }

LifeState DeviceLife::State() const
{
    std::lock_guard guard(lock_);
    return state_;
}

LifeSnapshot DeviceLife::Snapshot() const
{
    std::lock_guard guard(lock_);
    return {state_, failedPreset_, unreached_};
}

namespace {

Lamp LampOf(LifeState state, bool warning)
{
    if (!HasAnswered(state))
        return Lamp::Red;
    if (state == LifeState::Online)
        return warning ? Lamp::Yellow : Lamp::Green;
    return warning ? Lamp::Red : Lamp::Yellow;
}

bool ReadingsWait(const ReadingsAge& readings) { return !readings.ageMs || *readings.ageMs > readings.boundMs; }

// An update that could not reach the device is told while no link is up, or one on which the
// entry's own device has answered nothing: a load under way, or a preset it did not confirm, says
// its own.
PageNote UnreachedNote(Unreach unreached)
{
    switch (unreached) {
    case Unreach::Trying:
        return PageNote::Unreached;
    case Unreach::TriesEnded:
        return PageNote::UnreachedTriesEnded;
    case Unreach::None:
        break;
    }
    return PageNote::None;
}

PageNote NoteOf(const LifeSnapshot& life, const ReadingsAge& readings)
{
    switch (life.state) {
    case LifeState::Loading:
    case LifeState::Reloading:
        return PageNote::Loading;
    case LifeState::Refused:
        return PageNote::Refused;
    case LifeState::PresetFailed:
        return PageNote::PresetUnconfirmed;
    case LifeState::FlashFailed:
        return PageNote::FlashFailed;
    case LifeState::Online:
        return ReadingsWait(readings) ? PageNote::WaitingForReadings : PageNote::None;
    case LifeState::Offline:
    case LifeState::Linked:
    case LifeState::Replaced:
        return UnreachedNote(life.unreached);
    case LifeState::OutOfSync:
        return PageNote::None;
    }
    return PageNote::None;
}

} // namespace

LifeShown ShowLife(const LifeSnapshot& life, const ReadingsAge& readings, bool planned, bool warning)
{
    if (planned)
        return {Lamp::Grey, PageNote::None, true};
    LifeShown shown;
    shown.lamp = LampOf(life.state, warning);
    shown.note = NoteOf(life, readings);
    // An unconfirmed preset leaves the readings as live as they were; every other note says the
    // readings are not the device's present ones.
    shown.faded = shown.note != PageNote::None && shown.note != PageNote::PresetUnconfirmed;
    return shown;
}

LifeShown ShowLife(LifeState state, const ReadingsAge& readings, bool planned, bool warning)
{
    return ShowLife(LifeSnapshot{state}, readings, planned, warning);
}

} // namespace device
