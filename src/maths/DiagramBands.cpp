/*
 * Gathers the calculations behind a diagram of filter bands: finding the band and field of a sid,
 * turning shown values into device integers, choosing colours, reading numbers from text,
 * collecting a value range, and computing FIR spectra and column positions. Apart from
 * CollectedRange, which builds up its range call by call, the functions keep no state between
 * calls. Input that can't be used yields an empty result, a floor value or a fallback colour.
 */
#include "maths/DiagramBands.h"

#include "maths/CFFT.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace maths {

namespace {

constexpr std::array<Rgb, 28> kEqBandColours{{
    {138, 43, 226}, {95, 158, 160}, {0, 0, 139},    {189, 183, 107}, {0, 100, 0},    {173, 255, 47},
    {255, 20, 147}, {244, 164, 96}, {210, 105, 30}, {211, 211, 211}, {160, 32, 240}, {139, 69, 19},
    {255, 0, 255},  {0, 191, 255},  {0, 139, 139},  {132, 112, 255}, {0, 255, 255},  {112, 128, 144},
    {173, 255, 47}, {189, 183, 107}, {32, 178, 170}, {255, 165, 0},  {255, 127, 0},  {255, 20, 147},
    {255, 105, 180}, {205, 92, 92},  {255, 96, 0},   {255, 215, 0},
}};

constexpr int kHueSteps = 10;

// Truncation toward zero into int, saturating instead of overflowing for huge values.
int TruncateToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(value < lo ? lo : value > hi ? hi : value);
}

} // namespace

// The quotient by the stride is the band and the remainder its field. There is no upper limit on
// the band here, so callers must check it against their own count.
std::optional<BandSlot> BandSlotOf(int sid)
{
    const int offset = sid - kFirstBandSid;
    if (offset < 0)
        return std::nullopt;
    const int band = offset / kBandSidStride;
    return BandSlot{band, BandKey(band), static_cast<BandField>(offset - kBandSidStride * band)};
}

// Gain and Q reach the diagram divided in single precision (14.9 dB is 14.8999996), so they
// go back to the nearest device unit; truncation would lose one unit on the round trip.
int GainTenths(float db) { return TruncateToInt(std::round(static_cast<double>(db) * 10.0)); }
int QThousandths(float q) { return TruncateToInt(std::round(static_cast<double>(q) * 1000.0)); }
// Unlike gain and Q, frequency is cut, not rounded: 999.9 becomes 999.
int FrequencyHz(float hz) { return TruncateToInt(hz); }

int BandDeviceValue(BandField field, float value)
{
    switch (field) {
    case BandField::Frequency: return FrequencyHz(value);
    case BandField::Gain: return GainTenths(value);
    case BandField::Q: return QThousandths(value);
    case BandField::Type: break;
    }
    return TruncateToInt(value);
}

Rgb HueBandColour(int band)
{
    // The second modulo brings negative bands into range: -1 gives step 9, a hue of 324 degrees.
    const int step = ((band % kHueSteps) + kHueSteps) % kHueSteps;
    return HsvToRgbValues(static_cast<float>(step * 360 / kHueSteps), 1.0f, 1.0f);
}

// Bands past the table fall back to the hue circle: band 28 gives step 8, a hue of 288 degrees.
Rgb EqBandColour(int band)
{
    if (band >= 0 && band < static_cast<int>(kEqBandColours.size()))
        return kEqBandColours[static_cast<std::size_t>(band)];
    return HueBandColour(band);
}

Rgb HandleColour(Rgb curve)
{
    const auto half = [](std::uint8_t c) { return static_cast<std::uint8_t>(c * 0.5); };
    return {half(curve.red), half(curve.green), half(curve.blue)};
}

// Reads blanks, one sign and digits, and ignores what follows: " -12 dB" gives -12. Text without
// digits there gives nothing.
std::optional<int> LeadingDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const std::size_t digits = i;
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Checked at each digit, so value can't overflow long long however long the text is.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt; // far outside any band range
        ++i;
    }
    if (i == digits)
        return std::nullopt;
    return static_cast<int>(negative ? -value : value);
}

void CollectedRange::Take(float min, float max)
{
    // The first pair replaces the initial limits, which would otherwise count as data. After that
    // fmin and fmax pass over a NaN in favour of the other operand.
    if (first) {
        low = min;
        high = max;
        first = false;
        return;
    }
    low = std::fmin(low, min);
    high = std::fmax(high, max);
}

float FirMagnitudeDb(float magnitude)
{
    // Written as a negation so that NaN lands on the floor as well as zero and negative values.
    if (!(magnitude > 0))
        return kFirFloorDb;
    const float db = 20.0f * std::log10(magnitude);
    return db < kFirFloorDb || !std::isfinite(db) ? kFirFloorDb : db;
}

// Inverse of FirMagnitudeDb: -20 dB gives 0.1, while the floor itself goes back to exactly 0.
float FirMagnitudeOf(float db)
{
    if (!(db > kFirFloorDb))
        return 0.0f;
    return std::pow(10.0f, db * 0.05f);
}

// Padding makes the spectrum finer than the coefficient count suggests: 100 coefficients are
// padded to 128 and give 64 levels, 375 Hz apart at 48000 Hz. A rate of 0 or less is refused by
// SetSampleRate, which leaves the default rate in force.
FirSpectrum FirSpectrumOf(const std::vector<float>& coefficients, int sampleRate)
{
    FirSpectrum spectrum;
    if (coefficients.empty())
        return spectrum;
    CFFTBuffer samples;
    samples.Append(coefficients);
    samples.SetSampleRate(sampleRate);
    CFFT fft;
    if (fft.Forward(samples, 0, -1) != 0)
        return spectrum;
    CFFTBuffer magnitudes;
    fft.GetMagnitude(magnitudes, true);
    magnitudes.ToDB(20.0f);
    magnitudes.CopyTo(spectrum.db);
    spectrum.step = magnitudes.GetResolution();
    return spectrum;
}

ColumnPlacement PlacementOf(int bottomMm, int xMm, float angle)
{
    constexpr float kMilli = 0.001f;
    return {static_cast<float>(bottomMm) * kMilli, static_cast<float>(xMm) * kMilli, angle};
}

// The numbers are the ids the values go out under, 10 to 15 for the first section and 20 to 25 for
// the second. With the bottom at 1 m and a first length of 2 m, id 11 gets 2 and id 21 gets 3; a
// column without a second section yields three values.
std::vector<SectionValue> PlaceSections(const ColumnPlacement& column, const ColumnSplit& split)
{
    const float first = split.FirstLength();
    std::vector<SectionValue> values{{10, column.x}, {11, column.bottom + 0.5f * first}, {15, column.angle}};
    if (split.second != 0)
        values.insert(values.end(), {{20, column.x}, {21, column.bottom + first}, {25, column.angle}});
    return values;
}

} // namespace maths
