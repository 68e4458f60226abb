#include "LifeModel.h"

namespace lifemodel {

using device::Lamp;
using device::LifeEvent;
using device::LifeState;
using device::PageNote;

void LifeWorld::Apply(std::optional<device::LifeTransition> transition)
{
    if (transition && device::DropsReadings(*transition))
        droppedReadings_ = true;
}

void LifeWorld::SendLoad(bool command)
{
    lastCommand_ = command ? Command::Pending : Command::None;
    ++loadsOwed_;
}

void LifeWorld::EndLoadsWhenIn()
{
    if (loadsOwed_ > 0 || readingsOwed_ || !endsOwed_)
        return;
    endsOwed_ = false;
    // What the loads brought, as the facts have it: the last load command refused (an error, and
    // none of its values) was not taken. A load asked for before a preset failed does not undo the
    // failure.
    const bool refused = lastCommand_ == Command::Refused;
    if (!presetFailed_) {
        earned_ = !refused;
        refusedLast_ = refused;
        unreached_ = triesEnded_ = false;
    }
    if (device::IsLoading(life_.State()))
        Apply(life_.EndLoads(refused));
}

void LifeWorld::LoseLink()
{
    link_ = serialOwed_ = answered_ = replaced_ = readingsOwed_ = endsOwed_ = false;
    loadsOwed_ = 0;
    earned_ = refusedLast_ = presetFailed_ = false;
}

std::optional<std::string> LifeWorld::Run(Step step, int seconds)
{
    droppedReadings_ = false;
    switch (step) {
    case Step::LinkUp:
        if (link_)
            return std::nullopt;
        LoseLink();
        link_ = serialOwed_ = true;
        Apply(life_.Apply(LifeEvent::LinkUp));
        break;
    case Step::LinkDown:
        LoseLink();
        Apply(life_.Apply(LifeEvent::LinkDown));
        break;
    case Step::Found:
        if (link_)
            return std::nullopt;
        LoseLink();
        link_ = answered_ = true;
        Apply(life_.Apply(LifeEvent::Found));
        SendLoad();
        break;
    case Step::OwnSerial:
    case Step::OtherSerial: {
        if (!link_ || !serialOwed_)
            return std::nullopt;
        serialOwed_ = false;
        answered_ = true;
        replaced_ = step == Step::OtherSerial;
        Apply(life_.Apply(replaced_ ? LifeEvent::OtherIdentity : LifeEvent::OwnIdentity));
        // The entry's own device is loaded; nothing is sent to another one.
        if (!replaced_)
            SendLoad();
        break;
    }
    case Step::Reload:
    case Step::Push:
        // Asked of a device that has not answered on its link, neither goes out.
        if (link_ && answered_) {
            replaced_ = false; // the user takes the device that answers over
            earned_ = refusedLast_ = presetFailed_ = false;
            SendLoad(step == Step::Reload);
        }
        Apply(life_.Apply(LifeEvent::LoadStarted));
        break;
    case Step::AnswerValue:
    case Step::AnswerError:
        if (!link_ || serialOwed_ || loadsOwed_ == 0 || lastCommand_ == Command::None)
            return std::nullopt;
        // Values that came make the command taken, whatever error follows.
        if (step == Step::AnswerValue)
            lastCommand_ = Command::Taken;
        else if (lastCommand_ == Command::Pending)
            lastCommand_ = Command::Refused;
        break;
    case Step::AnswerLoadEnds:
        if (!link_ || serialOwed_ || loadsOwed_ == 0)
            return std::nullopt;
        loadsOwed_ = 0;
        endsOwed_ = true;
        EndLoadsWhenIn();
        break;
    case Step::AskReadings:
        // Only the entry's own device is read, once it has answered on its link.
        if (link_ && answered_ && !replaced_)
            readingsOwed_ = true;
        break;
    case Step::AnswerReadings:
        if (!link_ || serialOwed_ || !readingsOwed_)
            return std::nullopt;
        readingsOwed_ = false;
        readingsAtMs_ = nowMs_;
        // The readings are no answer to a load: what a load brought is its command's.
        EndLoadsWhenIn();
        break;
    case Step::PresetNotConfirmed:
        // Only a preset the entry's own device was sent can fail to be confirmed; without a link
        // the request fails at once.
        if (link_ && answered_ && !replaced_) {
            presetFailed_ = true;
            earned_ = refusedLast_ = false;
        }
        Apply(life_.FailPreset(3));
        break;
    case Step::TimePasses:
        nowMs_ += std::int64_t(seconds) * 1000;
        break;
    case Step::UpdateUnreached:
        // The update takes the device's link down first.
        LoseLink();
        Apply(life_.Apply(LifeEvent::LinkDown));
        unreached_ = true;
        triesEnded_ = false;
        life_.TellUnreached();
        break;
    case Step::TriesEnd:
        if (link_)
            return std::nullopt;
        triesEnded_ = unreached_;
        life_.EndTries();
        break;
    case Step::Reconnect:
        if (link_)
            return std::nullopt;
        triesEnded_ = false;
        Apply(life_.Apply(LifeEvent::LinkDown));
        life_.RenewTries();
        break;
    }
    return Check(step);
}

device::ReadingsAge LifeWorld::Readings() const
{
    device::ReadingsAge readings;
    readings.boundMs = kBoundMs;
    if (readingsAtMs_)
        readings.ageMs = nowMs_ - *readingsAtMs_;
    return readings;
}

device::LifeShown LifeWorld::Shown() const { return device::ShowLife(life_.Snapshot(), Readings()); }

namespace {
const char* NameOf(Step step)
{
    static const char* const names[] = {"LinkUp",      "LinkDown",      "Found",          "OwnSerial",
                                        "OtherSerial", "Reload",        "Push",           "AnswerValue",
                                        "AnswerError", "AnswerLoadEnds", "AskReadings",   "AnswerReadings",
                                        "PresetNotConfirmed", "TimePasses", "UpdateUnreached", "TriesEnd",
                                        "Reconnect"};
    return names[static_cast<int>(step)];
}
} // namespace

std::optional<std::string> LifeWorld::Check(Step step) const
{
    const device::LifeShown shown = Shown();
    const auto broken = [&](const char* what) {
        return std::optional<std::string>(std::string(what) + " (after " + NameOf(step) + ", state "
                                          + std::to_string(static_cast<int>(life_.State())) + ")");
    };
    // Connected, in the lamp's sense, is a device that has answered on its link.
    if ((shown.lamp != Lamp::Red) != answered_)
        return broken("the lamp is red exactly while the device has not answered on its link");
    // Online is a device that answered a load on its link and took something of it, with no
    // preset failed and no other load asked for since.
    if ((shown.lamp == Lamp::Green) != earned_)
        return broken("the lamp is green exactly while the device has answered and taken its last load");
    // Loading is never shown without an answer on the link, nor once everything asked is in.
    const bool owed = loadsOwed_ > 0 || readingsOwed_ || endsOwed_;
    if (shown.note == PageNote::Loading && !(answered_ && owed))
        return broken("the page says loading only while the device has answered and owes a load");
    if (refusedLast_ && shown.note != PageNote::Refused)
        return broken("a load answered with errors only says so");
    if (presetFailed_ && shown.note != PageNote::PresetUnconfirmed)
        return broken("an unconfirmed preset says so until a load is asked for or the link goes");
    // An update that could not reach the device is told until it has answered a whole load: while
    // no link is up, nothing was answered on it, or another device answers there; and whether the
    // program still tries to link it.
    const bool toldUnreached = shown.note == PageNote::Unreached || shown.note == PageNote::UnreachedTriesEnded;
    if (toldUnreached && !unreached_)
        return broken("the page says the update could not reach the device only until it answered a whole load");
    if (unreached_ && (!link_ || !answered_ || replaced_) && !toldUnreached)
        return broken("the page says the update could not reach the device while no link brings it back");
    if (toldUnreached && (shown.note == PageNote::UnreachedTriesEnded) != triesEnded_)
        return broken("the page says the tries ended exactly once they have");
    // The readings go with the link, and with nothing else.
    if (droppedReadings_ && step != Step::LinkDown && step != Step::UpdateUnreached)
        return broken("the readings are dropped only when the link goes");
    const device::ReadingsAge readings = Readings();
    const bool stale = !readings.ageMs || *readings.ageMs > kBoundMs;
    const bool waits = shown.lamp == Lamp::Green && stale;
    if ((shown.note == PageNote::WaitingForReadings) != waits)
        return broken("the page waits for readings exactly while an online device's are older than the bound");
    return std::nullopt;
}

} // namespace lifemodel
