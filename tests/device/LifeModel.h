#pragma once

// A device and its link as plain facts (what was sent on the link, what the device answered, what
// the user asked for, how old the readings are), driven one step at a time, with a device::DeviceLife
// moved as the handler moves it, and after every step the properties the life promises checked
// against the facts. The tests drive it with seeded random steps, the fuzz target with its input.

#include "device/DeviceLife.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lifemodel {

enum class Step : std::uint8_t {
    LinkUp,          // a link comes back; the device owes the answer to its serial read first
    LinkDown,        // the link is lost, closed, or a reconnect is asked for
    Found,           // a scan hands over a link the device answered on; its load goes out
    OwnSerial,       // the device answers its serial read: it is the entry's own
    OtherSerial,     // another device answers the serial read
    Reload,          // the user's Reload: a load goes out on the link, if it is up
    Push,            // the user's Repush: the program's values go out, with a load's end marker
    AnswerValue,     // the device takes the last load command: acknowledges it or sends its values
    AnswerError,     // the device refuses the last load command: an error, and none of its values
    AnswerLoadEnds,  // the device answers the end markers of every load sent
    AskReadings,     // the live cycle asks for the readings
    AnswerReadings,  // the device answers them
    PresetNotConfirmed, // an output preset the device was told to load is not confirmed in time
    TimePasses,      // some seconds go by
    UpdateUnreached, // a firmware update lets go of the device and finds no connection to it
    TriesEnd,        // the program's tries to link the device end, while no link is up
    Reconnect,       // the user's Reconnect while no link is up: the program tries again
};
inline constexpr int kSteps = 17;

class LifeWorld {
public:
    // Runs the step (one the facts do not allow, such as an answer on a link that is down, does
    // nothing); the first property it breaks, or nothing.
    std::optional<std::string> Run(Step step, int seconds = 1);

    device::LifeState State() const { return life_.State(); }
    device::LifeShown Shown() const;

private:
    void Apply(std::optional<device::LifeTransition> transition);
    void LoseLink();
    // A load goes out on the link; with a load command (a push of the program's values has none).
    void SendLoad(bool command = true);
    // The end markers and the readings asked behind the loads are all answered: the handler hands
    // the life the loads' outcome.
    void EndLoadsWhenIn();
    std::optional<std::string> Check(Step step) const;
    device::ReadingsAge Readings() const;

    device::DeviceLife life_;
    // The link and what the device answered on it.
    bool link_ = false;
    bool serialOwed_ = false;   // the serial read is the first thing the device owes
    bool answered_ = false;     // the device answered anything on this link
    bool replaced_ = false;     // another device answered the serial
    int loadsOwed_ = 0;         // loads sent on this link whose end markers are not answered
    bool endsOwed_ = false;     // the end markers are in; the loads end once the readings are too
    // What the device answered to the last load command sent (none for a push).
    enum class Command : std::uint8_t { None, Pending, Taken, Refused };
    Command lastCommand_ = Command::None;
    bool readingsOwed_ = false; // a read of the readings is unanswered
    // The device answered a load on this link and took something of it (or refused nothing), and
    // no preset failed since, nor did the user ask for another load.
    bool earned_ = false;
    // The last load ended with errors only, and nothing since asked for another.
    bool refusedLast_ = false;
    // A preset the entry's own device was told to load was not confirmed, and no load was asked
    // for since.
    bool presetFailed_ = false;
    std::int64_t nowMs_ = 0;
    std::optional<std::int64_t> readingsAtMs_;
    // A transition dropped the readings in the last step.
    bool droppedReadings_ = false;
    // An update could not reach the device, and it has not answered a whole load since (with no
    // preset failed since); and whether the program's tries to link it have ended since.
    bool unreached_ = false;
    bool triesEnded_ = false;
};

inline constexpr std::int64_t kBoundMs = 8000;

} // namespace lifemodel
