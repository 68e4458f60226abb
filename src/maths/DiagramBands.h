#pragma once

// The number side of the device-page diagrams: where an equaliser band's parameters sit, the
// conversions between device units and diagram units, band colours, the value ranges a device
// reports for its bands, FIR magnitudes in dB and the split of a beam-steered column into two
// sections with their placement. Pure functions, no GUI.

#include "maths/HsvColor.h"

#include <optional>
#include <string_view>
#include <vector>

namespace maths {

// Band n of an equaliser block with id `id` uses the parameters (id, 4n + 10) type,
// (id, 4n + 11) frequency in Hz, (id, 4n + 12) gain in tenths of a dB and (id, 4n + 13) Q in
// thousandths. The key 4n + 10 is also the band's stage id in the diagram.
inline constexpr int kFirstBandSid = 10;
inline constexpr int kBandSidStride = 4;

enum class BandField { Type = 0, Frequency = 1, Gain = 2, Q = 3 };

inline constexpr int BandKey(int band) { return kBandSidStride * band + kFirstBandSid; }

// The band a parameter sid belongs to: its key and which of the four fields it is; nothing for
// sids below the first band.
struct BandSlot {
    int band = 0;
    int key = 0;
    BandField field = BandField::Type;
};
std::optional<BandSlot> BandSlotOf(int sid);

// Device units to diagram units and back. Gain and Q go back to the nearest whole tenth and
// thousandth, so that a device value survives the trip; frequency truncates toward zero.
inline float GainDb(int tenths) { return static_cast<float>(tenths / 10.0); }
inline float QValue(int thousandths) { return static_cast<float>(thousandths / 1000.0); }
int GainTenths(float db);
int QThousandths(float q);
int FrequencyHz(float hz);
// A diagram value in device units, by field (the type passes through).
int BandDeviceValue(BandField field, float value);

// Curve colour of equaliser band n: a fixed table for bands 0..27, hues in ten steps above.
Rgb EqBandColour(int band);
// Curve colour of the other diagrams' bands and curves: ten hues, repeating.
Rgb HueBandColour(int band);
// The handle colour of a curve: each channel halved, truncated.
Rgb HandleColour(Rgb curve);

// The leading decimal integer of an attribute text (blanks skipped, optional sign); nothing
// when the text does not start with digits.
std::optional<int> LeadingDecimal(std::string_view text);

// A value range collected from several parameters: the first range taken replaces the
// starting one, later ones widen it.
struct CollectedRange {
    float low = 0;
    float high = 0;
    bool first = true;

    void Take(float min, float max);
};

// FIR response magnitudes: shown in dB with a floor, written back as linear magnitudes. A point
// on the floor is written as 0, so that a stored zero survives an edit of another point.
inline constexpr float kFirFloorDb = -130.0f;
float FirMagnitudeDb(float magnitude);
float FirMagnitudeOf(float db);

// The magnitude spectrum in dB of FIR coefficients at a sample rate: the FFT of the
// coefficients zero-padded to the next power of two M, the M / 2 bins from 0 Hz upward, bin i
// at i × step Hz with step = rate / M. A zero magnitude gives -4000 dB. Empty for no input.
struct FirSpectrum {
    std::vector<float> db;
    float step = 0;
};
FirSpectrum FirSpectrumOf(const std::vector<float>& coefficients, int sampleRate);

// A column split into a first and a second section of elements, as the array's rules keep the
// counts; each section is its count times the column's element pitch long. Not valid while no
// split is kept.
inline constexpr float kElementPitchM = 0.1f;

struct ColumnSplit {
    int first = 0;
    int second = 0;
    bool valid = false;
    float pitch = kElementPitchM; // metres

    float FirstLength() const { return static_cast<float>(first) * pitch; }
    float SecondLength() const { return static_cast<float>(second) * pitch; }
};

// Where a column stands, as a device gives it: the lower end (15, 12) and x (15, 13) in
// millimetres, the angle offset (15, 14) in degrees.
struct ColumnPlacement {
    float bottom = 0; // metres
    float x = 0;      // metres
    float angle = 0;  // degrees
};
ColumnPlacement PlacementOf(int bottomMm, int xMm, float angle);

// The beam parameters that place a split column's two sections, by sub-id of the beam block:
// x (10, 20), the middle of the first section (11) and the lower end of the second (21) above
// the column's lower end, and the angle offset (15, 25). The second section's only when it has
// elements.
struct SectionValue {
    int sid = 0;
    float value = 0;
};
std::vector<SectionValue> PlaceSections(const ColumnPlacement& column, const ColumnSplit& split);

} // namespace maths
