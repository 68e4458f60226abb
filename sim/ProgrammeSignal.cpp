/*
 * Computes levels and readings by hashing the seed, a stream number and a time step instead of
 * drawing from a running generator. No state changes between calls, so times may be asked for in
 * any order and repeat exactly. Level adds a slow sine, a decaying beat, smooth noise and an
 * occasional peak around a mean; Reading blends a slow sine with noise.
 */
#include "sim/ProgrammeSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kMeanDb = -20.0;
constexpr double kPhraseDb = 5.0;   // swell of a phrase over some seconds
constexpr double kBeatDb = 3.0;     // the pulse of the beat
constexpr double kSurfaceDb = 4.0;  // the restless surface
constexpr double kPeakDb = 18.0;    // a peak lifts the level this much
constexpr double kBeatsPerSecond = 2.0;
constexpr double kSurfaceRate = 6.0; // noise knots per second
constexpr double kPeakSlotSeconds = 2.0;
constexpr double kPeakChance = 0.2;   // of a slot holding a peak
constexpr double kPeakStart = 0.55;   // the peak's place within its slot
constexpr double kPeakLength = 0.35;
constexpr double kReadingPeriodSeconds = 240.0;

// A 32-bit mixing hash (the finaliser of MurmurHash3).
std::uint32_t Mix(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b) { return Mix(a ^ Mix(b + 0x9E3779B9u)); }

enum Stream : std::uint32_t { PhraseStream = 1, BeatStream, SurfaceStream, PeakStream, ReadingStream };

// The kind fills the top byte and the index the rest, so channel 3 of the beat is 0x02000003.
// Streams stay apart while indexes are from 0 to below 2^24.
std::uint32_t StreamOf(Stream kind, int index) { return (std::uint32_t(kind) << 24) ^ std::uint32_t(index); }

} // namespace

ProgrammeSignal::ProgrammeSignal(std::uint32_t seed) : seed_(seed) {}

std::uint32_t ProgrammeSignal::DeviceSeed(std::uint32_t runSeed, std::uint32_t address)
{
    return Mix(runSeed, address);
}

double ProgrammeSignal::Fraction(std::uint32_t stream, std::int64_t step) const
{
    const std::uint32_t h = Mix(Mix(seed_, stream), std::uint32_t(step) ^ std::uint32_t(step >> 32));
    // Dividing by 2^32 keeps the result below 1, as a double holds any 32-bit value exactly.
    return double(h) / 4294967296.0;
}

double ProgrammeSignal::Noise(std::uint32_t stream, double x) const
{
    const double knot = std::floor(x);
    const double t = x - knot;
    // The easing curve is flat at both ends, so neighbouring pieces meet at a knot without a kink;
    // halfway, t = 0.5 gives 0.5.
    const double ease = t * t * (3.0 - 2.0 * t);
    const double a = Fraction(stream, std::int64_t(knot)) * 2.0 - 1.0;
    const double b = Fraction(stream, std::int64_t(knot) + 1) * 2.0 - 1.0;
    return a + (b - a) * ease;
}

int ProgrammeSignal::Level(int channel, double seconds) const
{
    const double phrasePeriod = 6.0 + 5.0 * Fraction(StreamOf(PhraseStream, channel), 0);
    const double phrasePhase = kTwoPi * Fraction(StreamOf(PhraseStream, channel), 1);
    const double phrase = kPhraseDb * std::sin(kTwoPi * seconds / phrasePeriod + phrasePhase);

    const double beatPhase = Fraction(StreamOf(BeatStream, channel), 0);
    const double inBeat = std::fmod(seconds * kBeatsPerSecond + beatPhase, 1.0);
    // Jumps to +3 dB on the beat and decays to about -2.99 dB just before the next, half a second
    // later.
    const double beat = kBeatDb * (2.0 * std::exp(-6.0 * inBeat) - 1.0);

    const double surface = kSurfaceDb * Noise(StreamOf(SurfaceStream, channel), seconds * kSurfaceRate);

    // Time is cut into slots of 2 s, and about one in five holds a peak, from 1.1 s to 1.8 s into
    // the slot.
    const auto slot = std::int64_t(std::floor(seconds / kPeakSlotSeconds));
    const double inSlot = seconds / kPeakSlotSeconds - double(slot);
    const bool peakSlot = Fraction(StreamOf(PeakStream, channel), slot) < kPeakChance;
    const bool inPeak = peakSlot && inSlot >= kPeakStart && inSlot < kPeakStart + kPeakLength;
    const double peak = inPeak ? kPeakDb : 0.0;

    const double db = kMeanDb + phrase + beat + surface + peak;
    // The parts can add up to -20 + 5 + 3 + 4 + 18 = +10 dB, hence the clamp. Without a peak they
    // stay at or below -8 dB.
    const int tenths = int(std::lround(db * 10.0));
    return std::clamp(tenths, kFloorTenths, kFullScaleTenths);
}

float ProgrammeSignal::Reading(int index, double seconds, float base, float spread) const
{
    const std::uint32_t stream = StreamOf(ReadingStream, index);
    const double period = kReadingPeriodSeconds * (1.0 + Fraction(stream, 0));
    const double phase = kTwoPi * Fraction(stream, 1);
    // The weights 0.7 and 0.3 add up to 1, which keeps the reading within spread of base.
    const double wander = 0.7 * std::sin(kTwoPi * seconds / period + phase) + 0.3 * Noise(stream, seconds / 20.0);
    return float(double(base) + double(spread) * wander);
}

} // namespace sim
