/*
 * Answers a load-all command with object values and produces a timed stream of counting integers.
 * Both work on the device's store: AfterWrite reads back the command just stored and hands values
 * to the sink, while TakeStream stores each raised integer before sending it, so a later read
 * agrees with the stream. The stream's settings and position are shared by the configuring thread
 * and the simulator's, under streamLock_.
 */
#include "sim/ControlObjects.h"

#include "IOCP/AspFrame.h"
#include "sim/SimDevice.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {
// Tested before a packet is added, so the last packet may carry a frame past it; changes still due
// wait for the next call.
constexpr std::size_t kStreamFrameLimit = 1200;

std::uint8_t DataType(int elementType) { return static_cast<std::uint8_t>(iocp::AspKindData | elementType); }
} // namespace

ControlObjects::ControlObjects(std::vector<std::uint32_t> keys)
    : keys_(std::move(keys))
{
}

void ControlObjects::Attach(SimDevice& device)
{
    // Sids 100 to 103; objects already in the store keep their values.
    for (std::uint16_t sid = kLoadAllSid; sid <= kLoadAllSid + 3; ++sid)
        if (!device.Store().Read(kControlObjectId, sid))
            device.Store().Put(SimObject::Ints(kControlObjectId, sid, {0}));
    device.SetBehaviour(this);
}

void ControlObjects::SetStream(int changesPerSecond, std::vector<std::uint32_t> integerKeys)
{
    std::lock_guard guard(streamLock_);
    rate_ = std::max(changesPerSecond, 0);
    streamKeys_ = std::move(integerKeys);
    nextStreamKey_ = 0;
    nextChange_ = Clock::now();
}

void ControlObjects::AfterWrite(SimDevice& device, std::uint16_t id, std::uint16_t sid, const AnswerSink& add)
{
    if (id != kControlObjectId || sid != kLoadAllSid)
        return;
    // The write is already stored, so the command is read back from there. A value shorter than
    // four bytes or one whose first byte is not 1 starts nothing.
    const auto command = device.Store().Read(id, sid);
    if (!command || command->value.size() < 4 || command->value[0] != 1)
        return;
    ++loadAlls_;
    if (keys_.empty()) {
        for (const SimObject& object : device.Store().All())
            add(DataType(object.elementType), object.id, object.sid, object.value);
        return;
    }
    // The low half of a key is the id, the high half the sid: 0x00640001 is (1, 100). Keys the
    // store lacks are left out.
    for (std::uint32_t key : keys_) {
        const auto object = device.Store().Read(static_cast<std::uint16_t>(key & 0xFFFF),
                                                static_cast<std::uint16_t>(key >> 16));
        if (object)
            add(DataType(object->elementType), object->id, object->sid, object->value);
    }
}

std::vector<std::uint8_t> ControlObjects::TakeStream(SimDevice& device, Clock::time_point now)
{
    std::lock_guard guard(streamLock_);
    if (rate_ == 0 || streamKeys_.empty())
        return {};
    // A rate of 200 gives 5000 microseconds, so a poll every 10 ms finds about two changes due.
    const auto interval = std::chrono::microseconds(1000000 / rate_);
    // After a pause the device does not catch up on the changes it missed.
    if (now - nextChange_ > std::chrono::seconds(1))
        nextChange_ = now;
    iocp::AspFrameWriter writer;
    while (nextChange_ <= now && writer.Size() < kStreamFrameLimit) {
        // Moved on before the object is checked: a key that is missing or no integer uses up its
        // turn instead of holding the loop at the same moment.
        nextChange_ += interval;
        const std::uint32_t key = streamKeys_[nextStreamKey_++ % streamKeys_.size()];
        const auto id = static_cast<std::uint16_t>(key & 0xFFFF);
        const auto sid = static_cast<std::uint16_t>(key >> 16);
        auto object = device.Store().Read(id, sid);
        if (!object || object->elementType != iocp::AspElementInt32 || object->value.size() < 4)
            continue;
        std::int32_t value = 0;
        std::memcpy(&value, object->value.data(), 4);
        ++value;
        std::memcpy(object->value.data(), &value, 4);
        device.Store().Put(*object);
        writer.AddPacket(DataType(object->elementType), id, sid, object->value);
        ++streamed_;
    }
    return writer.IsEmpty() ? std::vector<std::uint8_t>{} : writer.Finish();
}

int ControlObjects::StreamPollMs() const { return 10; }

} // namespace sim
