/*
 * Makes a stored set of objects act like a device of a known family. The constructor fills gaps in
 * the store, writes the first live values, links to the chain and then becomes the device's
 * behaviour. From then on reads of the live object refresh it from the programme's time, while
 * writes and refusals go to stores_ first and a written token goes on to the bus. Chain reports
 * pass through the store: ReceiveToken puts the report there and sets chainReportDue_, and
 * AfterWrite or TakeStream, whichever clears the flag, sends it.
 */
#include "sim/DeviceModel.h"

#include "IOCP/AspFrame.h"
#include "sim/DaisyChainBus.h"
#include "sim/SimDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>

namespace sim {

namespace {

constexpr std::uint16_t kControlId = 1;
constexpr std::uint16_t kFirstControlSid = 100;
constexpr std::uint16_t kLastControlSid = 103;
constexpr std::uint16_t kPresetId = 5;
constexpr std::uint16_t kPresetCountSid = 4;
constexpr std::uint16_t kSpeakerCountSid = 5;
constexpr std::uint16_t kPresetCommandSids[] = {9, 10, 12, 13, 14};
constexpr int kDefaultPresets = 24;
constexpr int kMostNames = 1000;
constexpr std::uint16_t kStatusId = 6;
constexpr std::uint16_t kLevelId = 8;
constexpr std::uint16_t kChainId = 7;
constexpr std::uint16_t kTokenSid = 22;
constexpr std::uint16_t kChainReportSid = 23;
constexpr int kChainReportWords = 6;
constexpr std::uint16_t kNameId = 9;
constexpr std::uint16_t kFirstNameSid = 9;
constexpr std::size_t kNameBytes = 16;
constexpr std::uint16_t kFirstGroupId = 100;
constexpr std::uint16_t kLastGroupId = 103;
constexpr std::uint16_t kLastGroupTextSid = 9;
constexpr std::uint16_t kOutputSumId = 34;
constexpr std::uint16_t kSpeakerTestId = 21;
constexpr std::uint16_t kSpeakerTestSid = 39;
constexpr std::uint16_t kLiveId = 48;
constexpr std::uint16_t kLiveValuesSid = 100;
constexpr std::uint16_t kLiveConvertedSid = 101;
constexpr std::uint16_t kStatusWordSids[] = {102, 103};
constexpr std::uint16_t kFloatReadingsSid = 104;

// Whole integers only: ten bytes give two values and the last two bytes are dropped.
std::vector<std::int32_t> IntsOf(const SimObject& object)
{
    std::vector<std::int32_t> values(object.value.size() / 4);
    if (!values.empty())
        std::memcpy(values.data(), object.value.data(), values.size() * 4);
    return values;
}

// Gives the first integer of an object, or otherwise when it is missing, of another element type
// or shorter than four bytes; the length test is what makes front() valid.
int IntOf(const ObjectStore& store, std::uint16_t id, std::uint16_t sid, int otherwise)
{
    const auto object = store.Read(id, sid);
    if (!object || object->elementType != iocp::AspElementInt32 || object->value.size() < 4)
        return otherwise;
    return IntsOf(*object).front();
}

// The object holds exactly count integers: missing ones (or all, when the object is missing or of
// another element type) get initial(k).
void EnsureInts(ObjectStore& store, std::uint16_t id, std::uint16_t sid, int count,
                const std::function<std::int32_t(int)>& initial)
{
    const auto object = store.Read(id, sid);
    std::vector<std::int32_t> values;
    if (object && object->elementType == iocp::AspElementInt32)
        values = IntsOf(*object);
    // The byte length is compared too, so an object of ten bytes is rewritten as eight for a count
    // of 2, although it already yields two integers.
    if (object && static_cast<int>(values.size()) == count && object->value.size() == values.size() * 4)
        return;
    // Values present are kept and only the tail changes: {7, 8} with a count of 4 becomes 7, 8,
    // initial(2), initial(3), and with a count of 1 just 7.
    values.resize(std::min<std::size_t>(values.size(), static_cast<std::size_t>(count)));
    for (int k = static_cast<int>(values.size()); k < count; ++k)
        values.push_back(initial(k));
    store.Put(SimObject::Ints(id, sid, values));
}

void EnsureFloats(ObjectStore& store, std::uint16_t id, std::uint16_t sid, int count)
{
    const auto object = store.Read(id, sid);
    std::vector<float> values;
    if (object && object->elementType == iocp::AspElementFloat) {
        values.resize(object->value.size() / 4);
        if (!values.empty())
            std::memcpy(values.data(), object->value.data(), values.size() * 4);
    }
    if (object && static_cast<int>(values.size()) == count)
        return;
    // Same rule as for integers: cut or extend at the end. A missing object with a count of 3
    // becomes 20, 21, 22.
    values.resize(std::min<std::size_t>(values.size(), static_cast<std::size_t>(count)));
    for (int k = static_cast<int>(values.size()); k < count; ++k)
        values.push_back(20.0f + static_cast<float>(k)); // readings of a warm device
    store.Put(SimObject::Floats(id, sid, values));
}

void EnsureZero(ObjectStore& store, std::uint16_t id, std::uint16_t sid, int count = 1)
{
    EnsureInts(store, id, sid, count, [](int) { return 0; });
}

// A text held as four int32 words: its first 16 bytes, padded with NULs.
SimObject PackedText(std::uint16_t id, std::uint16_t sid, std::vector<std::uint8_t> bytes)
{
    // Cuts a longer text as well as padding a shorter one, so the value is exactly four words.
    bytes.resize(kNameBytes, 0);
    return {id, sid, iocp::AspElementInt32, std::move(bytes)};
}

bool HoldsPackedText(std::uint16_t id, std::uint16_t sid)
{
    return id == kNameId || (id >= kFirstGroupId && id <= kLastGroupId && sid <= kLastGroupTextSid);
}

// The device holds what an output sums as one word, which the program writes as one integer and
// shows as its four bytes.
bool HoldsOneWord(const SimObject& object)
{
    return object.id == kOutputSumId && object.value.size() == 4;
}

void PackNames(ObjectStore& store)
{
    for (const SimObject& object : store.All()) {
        if (object.elementType != iocp::AspElementBytes)
            continue;
        // Only byte objects get here, so a text already packed is not touched again. A name is cut
        // or padded to 16 bytes, while the one-word object keeps its four bytes and changes only
        // its element type.
        if (HoldsPackedText(object.id, object.sid))
            store.Put(PackedText(object.id, object.sid, object.value));
        else if (HoldsOneWord(object))
            store.Put({object.id, object.sid, iocp::AspElementInt32, object.value});
    }
    const int presets = IntOf(store, kPresetId, kPresetCountSid, kDefaultPresets);
    const int speakers = IntOf(store, kPresetId, kSpeakerCountSid, 0);
    // Presets and speakers share one run of names. With the defaults of 24 and 0, names are made
    // for sids 10 to 33 where the store has none; the clamp bounds the loop when the stored counts
    // are negative or large.
    const int names = std::clamp(presets + std::max(speakers, 0), 0, kMostNames);
    for (int n = 1; n <= names; ++n) {
        const auto sid = static_cast<std::uint16_t>(kFirstNameSid + n);
        if (!store.Read(kNameId, sid))
            store.Put(PackedText(kNameId, sid, {}));
    }
}

void PrepareFamilyObjects(ObjectStore& store, const FamilyTraits& family)
{
    // Places without a value count up from 1, so each can be told apart: three missing values
    // become 1, 2, 3.
    EnsureInts(store, kLiveId, kLiveValuesSid, family.liveValues, [](int k) { return k + 1; });
    EnsureInts(store, kLiveId, kLiveConvertedSid, family.liveConverted, [](int k) { return k + 1; });
    for (std::uint16_t sid : kStatusWordSids)
        EnsureZero(store, kLiveId, sid);
    EnsureFloats(store, kLiveId, kFloatReadingsSid, family.floatReadings);
    // A finished test of every channel: active, state 1, result 100 + channel.
    EnsureInts(store, kSpeakerTestId, kSpeakerTestSid, family.speakerTestWords,
               [](int k) { return (1 << 28) | (1 << 24) | (100 + k); });
    EnsureZero(store, kStatusId, 4);
    for (std::uint16_t sid = 80; sid <= 88; ++sid)
        EnsureZero(store, kStatusId, sid);
    EnsureZero(store, kStatusId, 90);
    for (std::uint16_t sid = 10; sid <= 19; ++sid)
        EnsureZero(store, kLevelId, sid);
    for (std::uint16_t sid : kPresetCommandSids)
        EnsureZero(store, kPresetId, sid);
    // One store command per speaker output, but no more than LibraryStores has stores for.
    for (int x = 0; x < std::min(family.speakerOutputs, LibraryStores::kSpeakerStores); ++x)
        EnsureZero(store, kPresetId, static_cast<std::uint16_t>(LibraryStores::kFirstSpeakerStoreSid + x));
    if (family.daisyChain) {
        EnsureZero(store, kChainId, kTokenSid);
        EnsureZero(store, kChainId, kChainReportSid, kChainReportWords);
    }
    PackNames(store);
}

// Every device gets the control objects (1, 100) to (1, 103); the rest needs a known family.
// Values the description brought along are kept where their type and count fit.
void PrepareStore(SimDevice& device, const std::optional<FamilyTraits>& family)
{
    ObjectStore& store = device.Store();
    for (std::uint16_t sid = kFirstControlSid; sid <= kLastControlSid; ++sid)
        if (!store.Read(kControlId, sid))
            store.Put(SimObject::Ints(kControlId, sid, {0}));
    if (family)
        PrepareFamilyObjects(store, *family);
}

std::vector<std::uint8_t> ChainReportFrame(const SimObject& report)
{
    iocp::AspFrameWriter writer;
    writer.AddPacket(static_cast<std::uint8_t>(iocp::AspKindData | report.elementType), report.id, report.sid,
                     report.value);
    return writer.Finish();
}

} // namespace

// The order matters: the store is complete before live values are written, and the device is given
// this behaviour last, when its calls find everything set up. bus_ is set only for a family with a
// daisy chain, so elsewhere a set bus_ means that this model is linked.
DeviceModel::DeviceModel(SimDevice& device, const TypeProfile& profile, DaisyChainBus* bus, std::uint32_t seed)
    : device_(device)
    , family_(FamilyOf(device.Type(), profile.name))
    , control_({}) // a load-all sends whatever the device holds
    , stores_(control_, profile.library)
    , start_(Clock::now())
{
    PrepareStore(device, family_);
    if (family_) {
        live_.emplace(*family_, seed);
        // Written once here so that the store holds live values of time 0 before the first read.
        live_->Write(0.0, device.Store());
    }
    if (bus && family_ && family_->daisyChain) {
        bus_ = bus;
        linkId_ = bus->Link(*this);
    }
    device.SetBehaviour(this);
}

// Unlinks first: the bus waits for a running Pass, and after that no token can reach this object.
// The behaviour is cleared only if it is still this one, so a successor set in the meantime stays.
DeviceModel::~DeviceModel()
{
    if (bus_)
        bus_->Unlink(*this);
    if (device_.Behaviour() == this)
        device_.SetBehaviour(nullptr);
}

// Called by the bus while it holds its lock, for the written device too, so nothing here may call
// the bus. Token 7 at link 102 behind 101 is stored as {7, 102, 101, 0, 0, 0}, or with 8 in front
// under the wrongChainToken fault. The flag is set after the report is stored, so whoever takes it
// finds this report.
void DeviceModel::ReceiveToken(std::int32_t token, int ownLinkId, int predecessorLinkId)
{
    const std::int32_t reported = device_.Faults().wrongChainToken ? token + 1 : token;
    device_.Store().Put(SimObject::Ints(kChainId, kChainReportSid, {reported, ownLinkId, predecessorLinkId, 0, 0, 0}));
    chainReportDue_ = true;
}

// Kept in whole milliseconds, 12.3456 s as 12346. Negative times become 0 because a negative value
// means that the programme runs.
void DeviceModel::HoldProgrammeAt(double seconds) { heldAtMs_ = std::max<std::int64_t>(0, std::llround(seconds * 1000.0)); }

// Tries the programme from 0.0 to 599.9 s in steps of a tenth and holds it at the first moment the
// output limits. Without live values or such a moment it returns nothing and leaves the hold as it
// was.
std::optional<double> DeviceModel::HoldProgrammeWhereLimiting(int output)
{
    constexpr int kTenthsInTenMinutes = 6000;
    if (!live_)
        return std::nullopt;
    for (int tenths = 0; tenths < kTenthsInTenMinutes; ++tenths) {
        const double seconds = tenths / 10.0;
        const LiveStatus::Moment moment = live_->At(seconds, device_.Store());
        if (output < int(moment.limiting.size()) && moment.limiting[size_t(output)]) {
            HoldProgrammeAt(seconds);
            return seconds;
        }
    }
    return std::nullopt;
}

// The clock has run on during the hold, so the programme jumps to the time since the start and
// does not go on from the held moment.
void DeviceModel::ReleaseProgramme() { heldAtMs_ = -1; }

double DeviceModel::ProgrammeTime() const
{
    // Copied once, so the test and the division use the same value even if the hold changes in
    // between.
    const std::int64_t held = heldAtMs_;
    if (held >= 0)
        return double(held) / 1000.0;
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

void DeviceModel::BeforeRead(SimDevice& device, std::uint16_t id, std::uint16_t)
{
    // Any sid of the live object refreshes the live values, so the answer taken from the store
    // afterwards belongs to this moment, or to the held one.
    if (id == kLiveId && live_)
        live_->Write(ProgrammeTime(), device.Store());
}

bool DeviceModel::Refuses(SimDevice& device, std::uint16_t id, std::uint16_t sid, const std::uint8_t* payload,
                          std::size_t size)
{
    return stores_.Refuses(device, id, sid, payload, size);
}

void DeviceModel::AfterWrite(SimDevice& device, std::uint16_t id, std::uint16_t sid, const AnswerSink& add)
{
    stores_.AfterWrite(device, id, sid, add);
    if (id != kChainId || sid != kTokenSid || !bus_)
        return;
    // The token is taken from the store, where the write has already put it. Pass calls
    // ReceiveToken on this device as well, which sets the flag tested next; clearing it here keeps
    // TakeStream from sending the same report again. The other devices send theirs from their own
    // TakeStream.
    bus_->Pass(IntOf(device.Store(), kChainId, kTokenSid, 0));
    // The written device reports at once, right after the acknowledge.
    if (chainReportDue_.exchange(false))
        if (const auto report = device.Store().Read(kChainId, kChainReportSid))
            add(static_cast<std::uint8_t>(iocp::AspKindData | report->elementType), report->id, report->sid,
                report->value);
}

std::vector<std::uint8_t> DeviceModel::TakeStream(SimDevice& device, Clock::time_point now)
{
    std::vector<std::uint8_t> bytes = stores_.TakeStream(device, now);
    // The flag and the store hold one report, so two tokens arriving between polls lead to a
    // single report with the later token. It goes out as a frame of its own behind those of
    // stores_.
    if (chainReportDue_.exchange(false))
        if (const auto report = device.Store().Read(kChainId, kChainReportSid)) {
            const auto frame = ChainReportFrame(*report);
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
    return bytes;
}

// This also bounds how long a report waits on a device that was not written to itself.
int DeviceModel::StreamPollMs() const { return stores_.StreamPollMs(); }

} // namespace sim
