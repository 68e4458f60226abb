/*
 * Plays one device on the network: it answers incoming frames from its object store and keeps the
 * figures a test reads afterwards. Respond records a frame, then takes its packets in order
 * through the fault switches, the firmware receiver, the attached behaviour and the store. The
 * answers gather in ReplyParts, which joins them into frames and marks where the reply is cut into
 * timed parts. The Note methods track answers and reads still owed, as they are queued, sent or
 * dropped. Address, frame record, answer gaps and waiting reads have a lock each.
 */
#include "sim/SimDevice.h"

#include "IOCP/AspFrame.h"
#include "sim/DeviceBehaviour.h"
#include "sim/ObjectSource.h"

#include <algorithm>
#include <cstring>

namespace sim {

using iocp::ASPPacket;

namespace {

constexpr int kListenBacklog = 64;

std::vector<std::uint8_t> CodeBytes(std::int32_t code)
{
    std::vector<std::uint8_t> bytes(sizeof code);
    std::memcpy(bytes.data(), &code, sizeof code);
    return bytes;
}

} // namespace

bool IsLoadAll(const ASPPacket& packet)
{
    std::int32_t value = 0;
    // The length is checked before four bytes are copied out. A longer payload passes too, and its
    // first word decides.
    if (packet.Id() != kSimLoadAllId || packet.Sid() != kSimLoadAllSid || packet.PayloadLength() < 4)
        return false;
    std::memcpy(&value, packet.Payload(), sizeof value);
    return value == 1;
}

namespace {

std::uint8_t TypeByte(int kind, int elementType)
{
    return static_cast<std::uint8_t>(kind | elementType);
}

// Collects answer packets into frames no larger than the protocol allows.
class AnswerFrames {
public:
    void Add(std::uint8_t type, std::uint16_t id, std::uint16_t sid,
             const std::vector<std::uint8_t>& payload)
    {
        // The frame is closed before a packet that would push it over the limit. An empty writer
        // takes the packet whatever its size, so no empty frame is sent ahead of it.
        if (!writer_.IsEmpty()
            && writer_.Size() + iocp::kAspPacketHeaderSize + payload.size()
                > static_cast<std::size_t>(iocp::kAspMaxFrameSize))
            Flush();
        writer_.AddPacket(type, id, sid, payload);
    }
    std::vector<std::uint8_t> Finish()
    {
        if (!writer_.IsEmpty())
            Flush();
        return std::move(bytes_);
    }

private:
    void Flush()
    {
        const auto frame = writer_.Finish();
        bytes_.insert(bytes_.end(), frame.begin(), frame.end());
    }
    iocp::AspFrameWriter writer_;
    std::vector<std::uint8_t> bytes_;
};

// The answers to one frame, in parts that leave as the device finishes its writes.
class ReplyParts {
public:
    void Add(std::uint8_t type, std::uint16_t id, std::uint16_t sid, const std::vector<std::uint8_t>& payload)
    {
        frames_.Add(type, id, sid, payload);
    }
    void AddReadValue(std::uint8_t type, std::uint16_t id, std::uint16_t sid, const std::vector<std::uint8_t>& payload)
    {
        Add(type, id, sid, payload);
        // Remembers which objects this part carries values of, so that reads can be counted per
        // object; acknowledges and errors are not listed.
        readValues_.push_back(SimObjectKey(id, sid));
    }
    // The device works on a write for workMs: the answers so far leave before it is done.
    void BeginWrite(int workMs)
    {
        if (workMs <= 0)
            return;
        EndPart();
        // The time adds up over the writes of a frame. With 10 ms per write, a read followed by
        // two writes gives three parts: the value at 0 ms, the first acknowledge at 10 ms and the
        // second at 20 ms.
        workMs_ += workMs;
    }
    SimDevice::Reply Finish()
    {
        EndPart();
        return {std::move(bytes_), std::move(parts_)};
    }

private:
    void EndPart()
    {
        const std::vector<std::uint8_t> frames = frames_.Finish();
        // Finish moved the collected bytes out, so the next part starts with a fresh collector.
        frames_ = AnswerFrames();
        // Nothing to send makes no part, but the work time already added still counts for the next
        // one.
        if (frames.empty())
            return;
        bytes_.insert(bytes_.end(), frames.begin(), frames.end());
        // The size is the part's end within the whole reply, not its own length; a part begins
        // where the one before it ended.
        parts_.push_back({bytes_.size(), workMs_, std::move(readValues_)});
        // A moved-from vector has no specified content, so it is cleared before the next part uses
        // it.
        readValues_.clear();
    }

    AnswerFrames frames_;
    std::vector<std::uint8_t> bytes_;
    std::vector<SimDevice::ReplyPart> parts_;
    std::vector<std::uint32_t> readValues_;
    int workMs_ = 0;
};

// A stored write's acknowledge and what follows it: an attached behaviour owns the control
// objects; otherwise the device answers a load command with every object it stores.
void AnswerStoredWrite(SimDevice& device, const ASPPacket& packet, ReplyParts& answers)
{
    const bool loadAll = IsLoadAll(packet);
    // The acknowledge normally goes ahead of the values; this fault puts it behind them, and for
    // the load command alone.
    const bool acknowledgeLast = loadAll && device.Faults().ackLoadAfterValues;
    const auto acknowledge = [&] {
        answers.Add(TypeByte(iocp::AspKindAck, packet.ElementType()), packet.Id(), packet.Sid(), {});
    };
    if (!acknowledgeLast)
        acknowledge();
    if (DeviceBehaviour* const behaviour = device.Behaviour())
        behaviour->AfterWrite(device, packet.Id(), packet.Sid(),
                              [&](std::uint8_t type, std::uint16_t id, std::uint16_t sid,
                                  const std::vector<std::uint8_t>& payload) { answers.Add(type, id, sid, payload); });
    else if (loadAll)
        for (const SimObject& object : device.Store().All())
            answers.Add(TypeByte(iocp::AspKindData, object.elementType), object.id, object.sid, object.value);
    if (acknowledgeLast)
        acknowledge();
}

} // namespace

SimDevice::SimDevice(std::string address, int type, const ObjectSource& source)
    : address_(std::move(address))
    , type_(type)
{
    // If the source yields the same id and sid twice, the later object replaces the earlier.
    for (const SimObject& object : source.ObjectsOf(type))
        store_.Put(object);
}

std::string SimDevice::Address() const
{
    std::lock_guard guard(addressLock_);
    return address_;
}

int SimDevice::Listen(int port)
{
    const int result = listener_.Listen(Address(), port, kListenBacklog);
    // Takes the port the listener reports, not the one asked for; FollowConnectionFault and MoveTo
    // reopen on this port.
    if (result == 0)
        port_ = listener_.Port();
    return result;
}

void SimDevice::FollowConnectionFault()
{
    // Compares the wanted state with the present one, so calling this repeatedly changes nothing
    // until the fault is switched.
    const bool refuse = firmware_.Faults().refuseConnections;
    if (refuse && listener_.IsOpen())
        listener_.Close();
    else if (!refuse && !listener_.IsOpen())
        listener_.Listen(Address(), port_, kListenBacklog);
}

int SimDevice::MoveTo(const std::string& address)
{
    const int port = port_;
    // The old listener closes before the new address is tried. If that fails, the device listens
    // at its old address again, address_ stays as it was and the caller gets the negative result.
    listener_.Close();
    if (const int result = listener_.Listen(address, port, kListenBacklog); result < 0) {
        listener_.Listen(Address(), port, kListenBacklog);
        return result;
    }
    // The lock is taken only here because Address(), called above, takes the same one.
    std::lock_guard guard(addressLock_);
    address_ = address;
    return 0;
}

SimDevice::Reply SimDevice::Respond(const std::uint8_t* frame)
{
    // Recording comes before the silent test, so a device that does not answer still counts what
    // it receives.
    Record(frame);
    if (faults_.silent)
        return {};
    // These switches are read once and hold for the whole frame; the refusal switches further down
    // are read again for each write.
    const bool forceErrors = faults_.errorAnswers;
    const bool keepAliveOnly = faults_.keepAliveOnly;
    const bool objectZeroOnly = faults_.objectZeroOnly;
    const int writeTimeMs = faults_.writeTimeMs;
    ReplyParts answers;
    FirmwareReceiver::Taken firmware;
    const auto add = [&answers](std::uint8_t type, std::uint16_t id, std::uint16_t sid,
                                const std::vector<std::uint8_t>& payload) { answers.Add(type, id, sid, payload); };
    iocp::AspForEachPacket(frame, [&](const ASPPacket& packet) {
        const int kind = packet.Kind();
        // Acknowledges, data and errors from the other side get no answer; only reads and writes
        // go on.
        if (kind != iocp::AspKindRead && kind != iocp::AspKindWrite)
            return;
        // Both of these faults drop packets without an error answer. The first lets through only
        // reads of (0, 0), the second reads of object 0 with any sid.
        if (keepAliveOnly && !(kind == iocp::AspKindRead && packet.Id() == 0 && packet.Sid() == 0))
            return;
        if (objectZeroOnly && !(kind == iocp::AspKindRead && packet.Id() == 0))
            return;
        const auto error = [&](std::int32_t code) {
            answers.Add(TypeByte(iocp::AspKindError, iocp::AspElementInt32), packet.Id(),
                        packet.Sid(), CodeBytes(code));
        };
        // A forced error ends the packet here, so neither the firmware receiver nor the store sees
        // it.
        if (forceErrors)
            return error(kSimErrorForced);
        // Must come before anything answers this write, so that earlier answers are cut off into
        // their own part. Writes that are refused further down take the time as well.
        if (kind == iocp::AspKindWrite)
            answers.BeginWrite(writeTimeMs);
        // The firmware receiver has the first go; a packet it takes reaches neither behaviour nor
        // store. Its delay and link drop are copied into the reply at the end.
        if (firmware_.Take(packet, add, firmware))
            return;
        if (kind == iocp::AspKindRead) {
            // The behaviour runs before the store is read, so a value it puts there now is the one
            // sent. The pointer is copied first, so that the test and the call use the same one.
            if (DeviceBehaviour* const behaviour = behaviour_)
                behaviour->BeforeRead(*this, packet.Id(), packet.Sid());
            const auto object = store_.Read(packet.Id(), packet.Sid());
            if (!object)
                return error(kSimErrorNoObject);
            answers.AddReadValue(TypeByte(iocp::AspKindData, object->elementType), packet.Id(), packet.Sid(),
                                 object->value);
            return;
        }
        DeviceBehaviour* const behaviour = behaviour_;
        // Refusal is settled before the store is touched, so a refused write leaves the old value.
        // The behaviour is asked only when no switch has refused already.
        if (faults_.refuseWrites || (faults_.refuseLoadAll && IsLoadAll(packet))
            || (behaviour && behaviour->Refuses(*this, packet.Id(), packet.Sid(), packet.Payload(), packet.PayloadLength())))
            return error(kSimErrorRefused);
        switch (store_.Write(packet.Id(), packet.Sid(), packet.ElementType(), packet.Payload(),
                             packet.PayloadLength())) {
        case ObjectStore::Written:
            AnswerStoredWrite(*this, packet, answers);
            break;
        case ObjectStore::NoSuchObject:
            error(kSimErrorNoObject);
            break;
        case ObjectStore::WrongType:
            error(kSimErrorWrongType);
            break;
        }
    });
    Reply reply = answers.Finish();
    reply.extraDelayMs = firmware.delayMs;
    reply.dropLink = firmware.drop;
    return reply;
}

std::vector<std::uint8_t> SimDevice::UnaskedValue(std::uint16_t id, std::uint16_t sid, bool unheldToo)
{
    return UnaskedFrame({{id, sid}}, unheldToo);
}

std::vector<std::uint8_t> SimDevice::UnaskedFrame(const std::vector<ObjectList::Object>& objects, bool unheldToo)
{
    AnswerFrames frame;
    // Objects the store lacks are sent as a 32-bit zero if unheldToo is set; otherwise they are
    // skipped and not counted. A long list may come out as several frames in one buffer.
    for (const auto& [id, sid] : objects) {
        if (DeviceBehaviour* const behaviour = behaviour_)
            behaviour->BeforeRead(*this, id, sid);
        const auto object = store_.Read(id, sid);
        if (object)
            frame.Add(TypeByte(iocp::AspKindData, object->elementType), id, sid, object->value);
        else if (unheldToo)
            frame.Add(TypeByte(iocp::AspKindData, iocp::AspElementInt32), id, sid, CodeBytes(0));
        else
            continue;
        ++unaskedValues_;
    }
    return frame.Finish();
}

void SimDevice::Record(const std::uint8_t* frame)
{
    std::vector<ReceivedPacket> packets;
    // The packets are collected before the lock is taken, so readers of the record wait only for
    // the short update.
    iocp::AspForEachPacket(frame, [&](const ASPPacket& packet) {
        packets.push_back({packet.Type(), packet.Id(), packet.Sid(), packet.PayloadLength()});
    });
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard guard(recordLock_);
    ++framesReceived_;
    const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastFrameAt_).count();
    longestQuietMs_ = std::max(longestQuietMs_, static_cast<int>(quiet));
    lastFrameAt_ = now;
    frames_.push_back(std::move(packets));
    // Drops the oldest frame beyond the record size; framesReceived_ keeps counting past it.
    if (frames_.size() > kFrameRecordSize)
        frames_.pop_front();
}

int SimDevice::FramesReceived() const
{
    std::lock_guard guard(recordLock_);
    return framesReceived_;
}

std::vector<std::vector<ReceivedPacket>> SimDevice::ReceivedFrames() const
{
    std::lock_guard guard(recordLock_);
    return {frames_.begin(), frames_.end()};
}

void SimDevice::NoteAnswersQueued(int packets)
{
    // The gap clock starts when the device first owes an answer, so idle time does not count. It
    // is set before the count rises, or LongestAnswerGapMs could see an answer waiting and measure
    // from an old time.
    if (packets > 0 && answersWaiting_ == 0) {
        std::lock_guard guard(gapLock_);
        lastAnswerLeft_ = std::chrono::steady_clock::now(); // the device owes from now on
    }
    const int waiting = answersWaiting_ += packets;
    if (waiting > mostAnswersWaiting_)
        mostAnswersWaiting_ = waiting;
}

void SimDevice::NoteAnswersDropped(int packets)
{
    // The gap is noted, but lastAnswerLeft_ stays, since no answer has left.
    if (packets > 0 && answersWaiting_ > 0) { // the gap ends with the answers it owed
        std::lock_guard guard(gapLock_);
        const auto gap = std::chrono::steady_clock::now() - lastAnswerLeft_;
        longestAnswerGapMs_ = std::max(
            longestAnswerGapMs_, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(gap).count()));
    }
    answersWaiting_ -= packets;
}

void SimDevice::NoteAnswersSent(int packets, int waitMs)
{
    if (packets > 0) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard guard(gapLock_);
        // Measures from the last answer, or from when the debt began: owed at 0 ms and sent at 40
        // and 100 ms gives a longest gap of 60 ms.
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastAnswerLeft_).count();
        longestAnswerGapMs_ = std::max(longestAnswerGapMs_, static_cast<int>(gap));
        lastAnswerLeft_ = now;
    }
    answersWaiting_ -= packets;
    answersSent_ += packets;
    if (waitMs > longestAnswerWaitMs_)
        longestAnswerWaitMs_ = waitMs;
}

void SimDevice::NoteReadsQueued(const std::vector<std::uint32_t>& objects)
{
    std::lock_guard guard(readsLock_);
    // A missing entry starts at zero, and an object listed twice counts twice.
    for (const std::uint32_t object : objects)
        mostReadsOfOne_ = std::max(mostReadsOfOne_, ++readsWaiting_[object]);
}

void SimDevice::NoteReadsGone(const std::vector<std::uint32_t>& objects)
{
    std::lock_guard guard(readsLock_);
    // Entries go when their count reaches zero, so the map holds just the objects still waiting;
    // unknown ones are passed over.
    for (const std::uint32_t object : objects)
        if (const auto waiting = readsWaiting_.find(object); waiting != readsWaiting_.end() && --waiting->second <= 0)
            readsWaiting_.erase(waiting);
}

int SimDevice::MostReadsOfOneObjectWaiting() const
{
    std::lock_guard guard(readsLock_);
    return mostReadsOfOne_;
}

// Starts the maxima afresh from what is waiting now, not from zero, because those answers are
// still owed. The inner block releases readsLock_ before gapLock_ is taken, so the two are not
// held together.
void SimDevice::ClearAnswerWaits()
{
    {
        std::lock_guard guard(readsLock_);
        mostReadsOfOne_ = 0;
        for (const auto& [object, waiting] : readsWaiting_)
            mostReadsOfOne_ = std::max(mostReadsOfOne_, waiting);
    }
    mostAnswersWaiting_ = answersWaiting_.load();
    longestAnswerWaitMs_ = 0;
    std::lock_guard guard(gapLock_);
    longestAnswerGapMs_ = 0;
    lastAnswerLeft_ = std::chrono::steady_clock::now();
}

int SimDevice::LongestAnswerGapMs() const
{
    std::lock_guard guard(gapLock_);
    int gap = longestAnswerGapMs_;
    // A gap still open has not been noted yet, so a device that has stopped answering shows up
    // here at once.
    if (answersWaiting_ > 0) // the gap going on now
        gap = std::max(gap, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - lastAnswerLeft_).count()));
    return gap;
}

int SimDevice::LongestQuietMs() const
{
    std::lock_guard guard(recordLock_);
    const auto quiet = std::chrono::steady_clock::now() - lastFrameAt_;
    // Includes the quiet since the last frame, which Record would add only when another one
    // arrives.
    return std::max(longestQuietMs_, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count()));
}

void SimDevice::ClearReceived()
{
    std::lock_guard guard(recordLock_);
    frames_.clear();
    // Quiet time is measured from now on; the total in framesReceived_ is left alone.
    lastFrameAt_ = std::chrono::steady_clock::now();
    longestQuietMs_ = 0;
}

} // namespace sim
