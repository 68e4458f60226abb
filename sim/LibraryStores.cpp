/*
 * Adds numbered preset and speaker memories to a device by reacting to writes after they have
 * reached its object store. AfterWrite reads the written number back from the store; a store
 * command copies the listed objects into a map with Snapshot, and a load command puts them back
 * with Restore, which also reports them through the sink. Refuses decides beforehand whether a
 * store command is turned down. lock_ guards both maps and the refused number, and streaming goes
 * straight to the wrapped behaviour.
 */
#include "sim/LibraryStores.h"

#include "IOCP/AspFrame.h"
#include "sim/SimDevice.h"

#include <cstring>

namespace sim {

namespace {
constexpr std::uint16_t kPresetId = 5;
constexpr std::uint16_t kActivePresetSid = 10;
constexpr std::uint16_t kStorePresetSid = 12;
constexpr std::uint16_t kStoreSpeakerSid = 13;
constexpr std::uint16_t kOutputPresetSid = 9;
constexpr std::uint16_t kSpeakerSid = 14;
constexpr std::uint16_t kControlId = 1;
constexpr std::uint16_t kLoadPresetSid = 101;
constexpr std::uint16_t kLoadSpeakerSid = 103;
constexpr std::uint16_t kNameId = 9;
constexpr std::uint16_t kMarkerId = 10;
constexpr std::uint16_t kMarkerSid = 9;
} // namespace

// inner is held by reference and must outlive this object. keys_ is const, so it can be read
// without the lock.
LibraryStores::LibraryStores(DeviceBehaviour& inner, Keys keys)
    : inner_(inner)
    , keys_(std::move(keys))
{
}

void LibraryStores::RefuseSlot(int number)
{
    // AfterWrite acts on numbers above 0, so 0 or a negative number turns the refusal off.
    std::lock_guard guard(lock_);
    refused_ = number;
}

std::vector<SimObject> LibraryStores::Preset(int number) const
{
    std::lock_guard guard(lock_);
    auto found = presets_.find(number);
    // A number that was not stored and one stored with no objects both give an empty list.
    return found == presets_.end() ? std::vector<SimObject>{} : found->second;
}

std::vector<SimObject> LibraryStores::Speaker(int number) const
{
    std::lock_guard guard(lock_);
    auto found = speakers_.find(number);
    return found == speakers_.end() ? std::vector<SimObject>{} : found->second;
}

void LibraryStores::PutPreset(int number, std::vector<SimObject> objects)
{
    std::lock_guard guard(lock_);
    presets_[number] = std::move(objects);
}

void LibraryStores::PutSpeaker(int number, std::vector<SimObject> objects)
{
    std::lock_guard guard(lock_);
    speakers_[number] = std::move(objects);
}

int LibraryStores::IntOf(SimDevice& device, std::uint16_t id, std::uint16_t sid)
{
    // A missing object and one under four bytes read as 0, the same as a stored 0.
    const auto object = device.Store().Read(id, sid);
    std::int32_t value = 0;
    if (object && object->value.size() >= 4)
        std::memcpy(&value, object->value.data(), 4);
    return value;
}

std::vector<SimObject> LibraryStores::Snapshot(SimDevice& device, const std::vector<std::uint32_t>& keys)
{
    std::vector<SimObject> objects;
    // A key holds the id in its low 16 bits and the sid in its high 16: 0x000A0005 is (5, 10).
    // Objects the device lacks are skipped, so the result can be shorter than the key list.
    for (std::uint32_t key : keys)
        if (auto object = device.Store().Read(std::uint16_t(key & 0xFFFF), std::uint16_t(key >> 16)))
            objects.push_back(*object);
    return objects;
}

void LibraryStores::Restore(SimDevice& device, const std::vector<SimObject>& objects, const AnswerSink& add)
{
    for (const SimObject& object : objects) {
        // Stored before it is reported, so the store already holds the value when the data goes to
        // the sink.
        device.Store().Put(object);
        add(std::uint8_t(iocp::AspKindData | object.elementType), object.id, object.sid, object.value);
    }
}

namespace {
bool IsSpeakerStore(std::uint16_t id, std::uint16_t sid)
{
    return id == kPresetId && sid >= LibraryStores::kFirstSpeakerStoreSid
        && sid < LibraryStores::kFirstSpeakerStoreSid + LibraryStores::kSpeakerStores;
}
} // namespace

bool LibraryStores::Refuses(SimDevice& device, std::uint16_t id, std::uint16_t sid, const std::uint8_t* payload,
                            std::size_t size)
{
    if (!device.Faults().refuseStores)
        return false;
    const bool store = (id == kPresetId && (sid == kStorePresetSid || sid == kStoreSpeakerSid)) || IsSpeakerStore(id, sid);
    // A payload too short for an integer counts as 0 and is let through, as is a real 0.
    std::int32_t value = 0;
    if (size >= sizeof value)
        std::memcpy(&value, payload, sizeof value);
    return store && value != 0;
}

void LibraryStores::AfterWrite(SimDevice& device, std::uint16_t id, std::uint16_t sid, const AnswerSink& add)
{
    // Runs before the lock is taken, so the wrapped behaviour sees the write first and is not
    // called under lock_.
    inner_.AfterWrite(device, id, sid, add);
    std::lock_guard guard(lock_);
    // Entry n has its name at (9, n + 9), so refusing entry 4 triggers on (9, 13). This works only
    // if the name is written before the store command.
    if (id == kNameId && refused_ > 0 && sid == refused_ + 9) {
        // The coming store command of this entry gets an error answer (a wrong element type).
        device.Store().Put(SimObject::Floats(kPresetId, kStorePresetSid, {0}));
        device.Store().Put(SimObject::Floats(kPresetId, kStoreSpeakerSid, {0}));
    } else if (id == kMarkerId && sid == kMarkerSid && IntOf(device, id, sid) == 0) {
        // Writing 0 to the marker makes both store objects integers again, undoing the float type
        // set above so that later entries can be stored.
        device.Store().Put(SimObject::Ints(kPresetId, kStorePresetSid, {0}));
        device.Store().Put(SimObject::Ints(kPresetId, kStoreSpeakerSid, {0}));
    } else if (id == kPresetId && sid == kStorePresetSid) {
        // Number 0 uses the setting keys but lands in the same map, so Preset(0) returns the
        // settings.
        const int number = IntOf(device, id, sid);
        presets_[number] = Snapshot(device, number == 0 ? keys_.setting : keys_.preset);
    } else if (id == kPresetId && sid == kStoreSpeakerSid) {
        speakers_[IntOf(device, id, sid)] = Snapshot(device, keys_.speaker);
    } else if (id == kControlId && sid == kLoadPresetSid) {
        auto stored = presets_.find(IntOf(device, kPresetId, kActivePresetSid));
        // Loading a number with nothing stored changes nothing and reports nothing.
        if (stored != presets_.end())
            Restore(device, stored->second, add);
    } else if (IsSpeakerStore(id, sid)) {
        // The sid picks the output: (5, 33) is output 3. A 0 stores nothing, and neither does an
        // output without a key list.
        const auto output = static_cast<std::size_t>(sid - kFirstSpeakerStoreSid);
        if (const int number = IntOf(device, id, sid); number != 0 && output < keys_.speakerOfOutput.size())
            speakers_[number] = Snapshot(device, keys_.speakerOfOutput[output]);
    } else if (id == kControlId && sid == kLoadSpeakerSid) {
        auto stored = speakers_.find(IntOf(device, kPresetId, kSpeakerSid));
        if (stored != speakers_.end())
            Restore(device, stored->second, add);
        // The preset goes in after the speaker, so its values win for objects both contain. It is
        // loaded even when no speaker was found, and the test for above 0 keeps the settings under
        // 0 from being loaded as an output preset.
        const int outputPreset = IntOf(device, kPresetId, kOutputPresetSid);
        if (auto preset = presets_.find(outputPreset); outputPreset > 0 && preset != presets_.end())
            Restore(device, preset->second, add);
    }
}

std::vector<std::uint8_t> LibraryStores::TakeStream(SimDevice& device, Clock::time_point now)
{
    return inner_.TakeStream(device, now);
}

int LibraryStores::StreamPollMs() const { return inner_.StreamPollMs(); }

} // namespace sim
