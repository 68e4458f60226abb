/*
 * Produces the live meter objects of a simulated device for a given time. At works out one Moment:
 * input levels, output levels after limiting, and the limiting and clipping flags. Levels,
 * Converted, StatusWord, SummaryWord and Readings each turn that Moment into one object's values,
 * and Write stores all five from the same Moment so that they agree with each other. Levels are in
 * tenths of a dB, and the family traits set how many values each block has.
 */
#include "sim/LiveStatus.h"

#include "IOCP/AspFrame.h"
#include "sim/ObjectStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

constexpr std::uint16_t kLiveId = 48;
constexpr std::uint16_t kLevelsSid = 100;
constexpr std::uint16_t kConvertedSid = 101;
constexpr std::uint16_t kStatusSid = 102;
constexpr std::uint16_t kSummarySid = 103;
constexpr std::uint16_t kReadingsSid = 104;
constexpr int kRoundStepTenths = 5;   // each further round of outputs is half a dB quieter
constexpr int kConvertedStepTenths = 5; // (48, 101) counts steps of -0.5 dB
constexpr int kPairedStepDb = 5;        // a paired level counts steps of -5 dB
constexpr int kCurrentBelowVoltageDb = 3;
constexpr int kSummaryChannels = 4;
constexpr int kSignalBits = 8;
constexpr double kFullScaleVolts = 100.0;
constexpr int kCompressorThresholdTenths = -100;

// Where the channel temperatures start in a block of readings of that length.
int ChannelTemperaturesAt(int count)
{
    // The first four readings are general ones. A block of 12 has output voltages at 4 to 7 and
    // temperatures at 8 to 11; a block of 6 goes straight to temperatures at 4. For other lengths
    // the start equals the count, so there are no temperatures.
    switch (count) {
    case 6: return 4;
    case 12: return 8;
    case 24: return 16;
    default: return count;
    }
}

// Both arguments must share a unit. A level of -63 tenths in steps of 5 is 12.6, rounded to 13;
// levels above zero give 0.
int StepsBelow(int tenths, int stepTenths) { return std::max(0, int(std::lround(-double(tenths) / stepTenths))); }

} // namespace

LiveStatus::LiveStatus(const FamilyTraits& family, std::uint32_t seed) : family_(family), signal_(seed) {}

int LiveStatus::ThresholdOf(const ObjectStore& store, int output) const
{
    // A limiterId of 0 means the family has no threshold object to read.
    if (family_.limiterId == 0)
        return kDefaultThresholdTenths;
    // Thresholds lie ten sids apart: output 0 at sid 10, output 2 at sid 30. A missing object,
    // another element type or a short value falls back to the default.
    const auto object = store.Read(std::uint16_t(family_.limiterId), std::uint16_t(10 * output + 10));
    if (!object || object->elementType != iocp::AspElementInt32 || object->value.size() < 4)
        return kDefaultThresholdTenths;
    std::int32_t threshold = 0;
    std::memcpy(&threshold, object->value.data(), 4);
    return threshold;
}

LiveStatus::Moment LiveStatus::At(double seconds, const ObjectStore& store) const
{
    Moment moment;
    // At least 1, because it is used below as a divisor even for a family without live inputs.
    const int inputs = std::max(family_.liveInputs, 1);
    for (int c = 0; c < family_.liveInputs; ++c)
        moment.inputs.push_back(signal_.Level(c, seconds));
    for (int k = 0; k < Outputs(); ++k) {
        // Outputs take the inputs in turn. With two inputs, output 5 follows input 1 in round 2
        // and is 10 tenths, or 1 dB, quieter. Without inputs each output has its own signal.
        const int source = family_.liveInputs > 0 ? moment.inputs[std::size_t(k % inputs)] : signal_.Level(k, seconds);
        const int fed = std::max(source - kRoundStepTenths * (k / inputs), ProgrammeSignal::kFloorTenths);
        const int threshold = ThresholdOf(store, k);
        // Both flags are judged on the level before limiting, so an output held down by its
        // limiter can still show clipping. Fed -30 against a threshold of -60, an output is
        // limiting and reads -60; a level equal to the threshold is not limiting.
        moment.limiting.push_back(fed > threshold);
        moment.clipping.push_back(fed >= kClipTenths);
        moment.outputs.push_back(std::min(fed, threshold));
    }
    return moment;
}

std::vector<std::int32_t> LiveStatus::Levels(const Moment& moment) const
{
    std::vector<std::int32_t> values(moment.inputs.begin(), moment.inputs.end());
    values.insert(values.end(), moment.outputs.begin(), moment.outputs.end());
    // Fixes the block at the family's length: missing values read as the floor, surplus ones are
    // cut off.
    values.resize(std::size_t(family_.liveValues), ProgrammeSignal::kFloorTenths);
    return values;
}

std::vector<std::int32_t> LiveStatus::Converted(const Moment& moment) const
{
    std::vector<std::int32_t> values;
    if (family_.pairedLevels) {
        for (int level : moment.outputs) {
            // Whole dB, with the fraction dropped: -64 tenths is -6 dB. The pair is then 6 / 5,
            // rounded to 1, and 9 / 5, rounded to 2.
            const int db = level / 10;
            values.push_back(StepsBelow(db, kPairedStepDb));
            values.push_back(StepsBelow(db - kCurrentBelowVoltageDb, kPairedStepDb));
        }
    } else {
        for (int c = 0; c < family_.convertedInputs && c < int(moment.inputs.size()); ++c)
            values.push_back(StepsBelow(moment.inputs[std::size_t(c)], kConvertedStepTenths));
        for (int level : moment.outputs)
            values.push_back(StepsBelow(level, kConvertedStepTenths));
    }
    // The filler is the floor's step count, not 0, because 0 steps stands for a level of 0 dB or
    // more.
    values.resize(std::size_t(family_.liveConverted), StepsBelow(ProgrammeSignal::kFloorTenths, kConvertedStepTenths));
    return values;
}

std::int32_t LiveStatus::StatusWord(const Moment& moment) const
{
    std::uint32_t word = 0;
    const int group = family_.statusGroup;
    // Limiting flags fill the first group of bits and clipping flags the next: in a group of 4,
    // output 1 uses bits 1 and 5. Both fit the 32-bit word for groups up to 16; outputs beyond the
    // group are left out.
    for (int k = 0; k < group && k < int(moment.outputs.size()); ++k) {
        word |= std::uint32_t(moment.limiting[std::size_t(k)]) << k;
        word |= std::uint32_t(moment.clipping[std::size_t(k)]) << (group + k);
    }
    return std::int32_t(word);
}

std::int32_t LiveStatus::SummaryWord(const Moment& moment) const
{
    // Bit 0 is any input with signal, bit 1 any output limiting, bits 4 to 11 signal on the first
    // eight outputs, bits 12 to 15 limiting and 16 to 19 clipping on the first four. The remaining
    // bits stay 0.
    std::uint32_t word = 0;
    const auto loud = [](int level) { return level > kSignalTenths; };
    word |= std::uint32_t(std::any_of(moment.inputs.begin(), moment.inputs.end(), loud));
    word |= std::uint32_t(std::find(moment.limiting.begin(), moment.limiting.end(), true) != moment.limiting.end()) << 1;
    for (int k = 0; k < kSignalBits && k < int(moment.outputs.size()); ++k)
        word |= std::uint32_t(loud(moment.outputs[std::size_t(k)])) << (4 + k);
    for (int k = 0; k < kSummaryChannels && k < int(moment.outputs.size()); ++k) {
        word |= std::uint32_t(moment.limiting[std::size_t(k)]) << (12 + k);
        word |= std::uint32_t(moment.clipping[std::size_t(k)]) << (16 + k);
    }
    return std::int32_t(word);
}

std::vector<float> LiveStatus::Readings(const Moment& moment, double seconds) const
{
    const int count = family_.floatReadings;
    std::vector<float> values(std::size_t(std::max(count, 0)), 0.0f);
    if (family_.inputReadings) {
        for (int c = 0; c < count && c < int(moment.inputs.size()); ++c) {
            // Half of what exceeds -10 dB, as a negative number: an input at -60 tenths is 40 over
            // and reads -2.0.
            const int over = moment.inputs[std::size_t(c)] - kCompressorThresholdTenths;
            values[std::size_t(c)] = over > 0 ? -0.05f * float(over) : 0.0f;
        }
        return values;
    }
    const float general[] = {signal_.Reading(0, seconds, 230.0f, 3.0f), signal_.Reading(1, seconds, 2.0f, 0.8f),
                             signal_.Reading(2, seconds, 45.0f, 6.0f), signal_.Reading(3, seconds, 40.0f, 4.0f)};
    for (int k = 0; k < 4 && k < count; ++k)
        values[std::size_t(k)] = general[k];
    const int temperatures = ChannelTemperaturesAt(count);
    // A tenth of a dB divided by 200 is the exponent of a voltage ratio: 0 gives 100 and -200 (-20
    // dB) gives 10. Positions without an output keep 0.
    for (int k = 4; k < temperatures && k - 4 < int(moment.outputs.size()); ++k)
        values[std::size_t(k)] = float(kFullScaleVolts * std::pow(10.0, moment.outputs[std::size_t(k - 4)] / 200.0));
    // Signal numbers start at 8, clear of the 0 to 3 used by the general readings.
    for (int k = temperatures; k < count; ++k)
        values[std::size_t(k)] = signal_.Reading(8 + k - temperatures, seconds, 50.0f, 8.0f);
    return values;
}

void LiveStatus::Write(double seconds, ObjectStore& store) const
{
    // The limiter thresholds are read from this same store, so a changed threshold shows in the
    // next call.
    const Moment moment = At(seconds, store);
    store.Put(SimObject::Ints(kLiveId, kLevelsSid, Levels(moment)));
    store.Put(SimObject::Ints(kLiveId, kConvertedSid, Converted(moment)));
    store.Put(SimObject::Ints(kLiveId, kStatusSid, {StatusWord(moment)}));
    store.Put(SimObject::Ints(kLiveId, kSummarySid, {SummaryWord(moment)}));
    store.Put(SimObject::Floats(kLiveId, kReadingsSid, Readings(moment, seconds)));
}

} // namespace sim
