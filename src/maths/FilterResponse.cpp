/*
 * Computes how strongly equaliser and crossover filters pass each frequency and adds the result in
 * dB onto the y of the caller's points, so that stages applied one after another sum to a total
 * curve. A frequency is divided by f0, the type selects a formula for the linear magnitude, and
 * MagnitudeToDb turns that into dB or into nothing, in which case the point keeps its y. IirBand
 * settles validity and gain amplitude once in its constructor, while crossover stages are checked
 * at each point. The caller sets the starting y values.
 */
#include "maths/FilterResponse.h"

#include "base/VectorState.h"

#include <cmath>
#include <numbers>

namespace maths {
namespace {

// Magnitudes of shelving and peaking sections are mirrored for cuts: the reciprocal of the
// boost for |G|.
float BoostAmplitude(float gainDb) { return static_cast<float>(std::pow(10.0, std::fabs(gainDb) / 20.0)); }
float Amplitude(float gainDb) { return static_cast<float>(std::pow(10.0, gainDb / 20.0)); }
// Inverts the boost curve for a cut, which makes equal boosts and cuts mirror images: at the
// centre of a peak with gain -6 the boost is about 1.995 and the result 1 / 1.995 = 0.501.
float Mirror(float boost, float gainDb) { return gainDb >= 0 ? boost : 1 / boost; }
float Sqrt(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
float Sq(float v) { return v * v; }

// The magnitudes below take the amplitude of the gain worked out by their caller: a = 10^(|G|/20)
// for the sections mirrored for cuts.
float PeakEq(float w, float a, float gainDb, float q)
{
    // d vanishes at w = 1, so the centre reaches exactly the amplitude a whatever q is; far from
    // the centre d dominates and the ratio tends to 1.
    const float d = Sq(1 - w * w);
    return Mirror(Sqrt((d + Sq(a * w / q)) / (d + Sq(w / q))), gainDb);
}

float Shelf(float w, float a, float gainDb, bool high)
{
    // At w = 1 both shelves give sqrt((a * a + 1) / 2): with a = 2 that is 1.58, about 4 dB of the
    // full 6 dB.
    const float w4 = w * w * w * w;
    const float num = high ? a * a * w4 + 1 : a * a + w4;
    return Mirror(Sqrt(num / (w4 + 1)), gainDb);
}

float ShelfQ(float w, float a, float gainDb, float q, bool high)
{
    // The weight of the w² term. With q = 0.7071 it is about 0 and the curve becomes that of
    // Shelf; q = 1 gives -1.
    const float l = 1 / (q * q) - 2;
    const float w2 = w * w;
    const float w4 = w2 * w2;
    const float num = high ? a * a * w4 + 1 + a * l * w2 : a * a + w4 + a * l * w2;
    return Mirror(Sqrt(num / (w4 + 1 + l * w2)), gainDb);
}

// Must list the types whose formula ends in Mirror. With a signed amplitude a cut would be
// inverted twice: a = 0.5 gives 0.5 at a peak's centre, and Mirror would turn it into a boost of
// 2.
bool IsMirrored(int type)
{
    return type == IIR_PEAKEQ || type == IIR_HISHELV || type == IIR_LOSHELV || type == IIR_HISHELV_Q
        || type == IIR_LOSHELV_Q;
}

// The types whose formula divides by q. IirBand rejects a bad q for these alone, so a type that
// starts using q has to be added here.
bool UsesQ(int type)
{
    return type == IIR_PEAKEQ || type == IIR_HISHELV_Q || type == IIR_LOSHELV_Q || type == IIR_NOTCH
        || type == IIR_BANDPASS || type == IIR_NOTCHOO;
}

// Magnitude of 1 - w² + jkw, the second-order denominator, where k is 1/Q. With k = 1.41421 it is
// 1.41421 at w = 1, so the low-pass there is 0.7071, about -3 dB.
float SecondOrder(float w, float k) { return Sqrt(Sq(k * w) + Sq(1 - w * w)); }

} // namespace

bool IsIirFilterType(int type)
{
    return (type >= 1 && type <= 7) || (type >= 10 && type <= 16) || type == IIR_GAIN;
}

const char* IirFilterName(int type)
{
    switch (type) {
    case IIR_PEAKEQ: return "PEAKEQ";
    case IIR_HP2O: return "HP2O";
    case IIR_TP2O: return "TP2O";
    case IIR_HISHELV: return "HISHELV";
    case IIR_LOSHELV: return "LOSHELV";
    case IIR_HP1O: return "HP1O";
    case IIR_TP1O: return "TP1O";
    case IIR_HISHELV_Q: return "HISHELV_Q";
    case IIR_LOSHELV_Q: return "LOSHELV_Q";
    case IIR_NOTCH: return "NOTCH";
    case IIR_ALLPASS1: return "Allpass1.O";
    case IIR_ALLPASS2: return "Allpass2.O";
    case IIR_NOTCHOO: return "NOTCHoo";
    case IIR_GAIN: return "GAIN";
    default: return nullptr;
    }
}

namespace {

// Expects a from AmplitudeFor for the same type; gainDb itself only tells Mirror the sign.
float Magnitude(int type, float w, float a, float gainDb, float q)
{
    switch (type) {
    case IIR_PEAKEQ: return PeakEq(w, a, gainDb, q);
    case IIR_HP2O: return w * w / SecondOrder(w, 1.41421f);
    case IIR_TP2O: return 1 / SecondOrder(w, 1.41421f);
    case IIR_HISHELV: return Shelf(w, a, gainDb, true);
    case IIR_LOSHELV: return Shelf(w, a, gainDb, false);
    case IIR_HP1O: return w / Sqrt(w * w + 1);
    case IIR_TP1O: return 1 / Sqrt(w * w + 1);
    case IIR_HISHELV_Q: return ShelfQ(w, a, gainDb, q, true);
    case IIR_LOSHELV_Q: return ShelfQ(w, a, gainDb, q, false);
    case IIR_NOTCH: {
        const float d = Sq(1 - w * w);
        return Sqrt((a * a * Sq(w / q) + d) / (Sq(w / q) + d));
    }
    case IIR_BANDPASS: return a * (w / q) / SecondOrder(w, 1 / q);
    // Exactly 0 at w = 1, which MagnitudeToDb shows as the floor.
    case IIR_NOTCHOO: return Sqrt(Sq(1 - w * w) / (Sq(w / q) + Sq(1 - w * w)));
    default: return 1; // all-pass and unknown: flat
    }
}

float AmplitudeFor(int type, float gainDb)
{
    if (IsMirrored(type))
        return BoostAmplitude(gainDb);
    if (type == IIR_NOTCH || type == IIR_BANDPASS)
        return Amplitude(gainDb);
    return 1;
}

} // namespace

// Does no checking of q, and gives 1 for IIR_GAIN, whose gain is applied only in
// IirBand::ResponseDb.
float IirMagnitude(int type, float w, float gainDb, float q)
{
    return Magnitude(type, w, AmplitudeFor(type, gainDb), gainDb, q);
}

std::optional<float> MagnitudeToDb(double magnitude)
{
    if (std::isnan(magnitude))
        return std::nullopt;
    if (magnitude <= 0)
        return kResponseFloorDb;
    // 20 log10 |H| through the natural logarithm: the same double-precision value to an ulp, at a
    // fraction of the cost of log10 on the 2048 points of every band of a curve.
    constexpr double kDbPerNeper = 20 / std::numbers::ln10;
    const double db = kDbPerNeper * std::log(magnitude);
    if (std::isnan(db))
        return std::nullopt;
    // Tiny magnitudes end here too: 1e-12 would be -240 dB and is raised to the floor of -200.
    if (!(db > kResponseFloorDb))
        return kResponseFloorDb;
    return std::isinf(db) ? std::nullopt : std::optional<float>(static_cast<float>(db));
}

namespace {
// With 0 dB the amplitude is 1, which makes numerator and denominator of these formulas equal, so
// the evaluation can be skipped.
bool IsFlatWithoutGain(int type)
{
    return type == IIR_PEAKEQ || type == IIR_HISHELV || type == IIR_LOSHELV || type == IIR_HISHELV_Q
           || type == IIR_LOSHELV_Q;
}
} // namespace

IirBand::IirBand(int type, float f0, float gainDb, float q)
    : type_(type)
    , f0_(f0)
    , gainDb_(gainDb)
    , q_(q)
{
    // The order matters: gain and all-pass types are settled before f0 and q are looked at,
    // because they use neither. The flat test comes after that check, so a 0 dB peak with an
    // invalid f0 or q still counts as None.
    if (!std::isfinite(gainDb))
        kind_ = Kind::None;
    else if (type == IIR_GAIN)
        kind_ = Kind::Gain;
    else if (type == IIR_ALLPASS1 || type == IIR_ALLPASS2)
        kind_ = Kind::Flat;
    else if (!(f0 > 0) || !std::isfinite(f0) || (UsesQ(type) && (!(q > 0) || !std::isfinite(q))))
        kind_ = Kind::None;
    else if (gainDb == 0 && IsFlatWithoutGain(type))
        kind_ = Kind::Flat; // most bands of a page at delivery
    else
        kind_ = Kind::Filter;
    if (kind_ == Kind::Filter)
        amplitude_ = AmplitudeFor(type, gainDb);
}

float IirBand::magnitude(float omega) const { return Magnitude(type_, omega, amplitude_, gainDb_, q_); }

std::optional<float> IirBand::ResponseDb(float f) const
{
    // Tested ahead of the kinds so that even a constant gain gives nothing at a non-finite
    // frequency.
    if (!std::isfinite(f))
        return std::nullopt;
    switch (kind_) {
    case Kind::Gain: return gainDb_;
    case Kind::Flat: return 0.0f;
    case Kind::Filter: return MagnitudeToDb(magnitude(f / f0_));
    default: return std::nullopt;
    }
}

void IirBand::AddTo(DiagramValues& response) const
{
    if (kind_ == Kind::None || kind_ == Kind::Flat) // a flat band adds 0 dB everywhere
        return;
    base::ClearUpperVectorState();
    for (DiagramValue& point : response)
        if (const auto db = ResponseDb(point.x))
            point.y += *db;
}

std::optional<float> IirResponseDb(int type, float f, float f0, float gainDb, float q)
{
    return IirBand(type, f0, gainDb, q).ResponseDb(f);
}

namespace {

// Low-pass prototypes of the crossover families; high-passes are these at 1/omega.
float BesselLp12(float w) { return 1 / Sqrt(Sq(1.3617f * w) + Sq(1 - 0.618f * w * w)); }
float BesselLp18(float w)
{
    // In these prototypes the odd powers of w form the imaginary part and the even powers the real
    // part of the denominator polynomial; the magnitude is the reciprocal of its length.
    const float w2 = w * w;
    return 1 / Sqrt(Sq(1.7556f * w - 0.3608f * w2 * w) + Sq(1 - 1.2329f * w2));
}
float BesselLp24(float w)
{
    const float w2 = w * w;
    return 1 / Sqrt(Sq(2.114f * w - 0.8997f * w2 * w) + Sq(1 - 1.9152f * w2 + 0.1902f * w2 * w2));
}
float ButterworthLp12(float w) { return 1 / SecondOrder(w, 1.41421f); }
// At w = 1 both parts have size 1, giving 1 / sqrt(2) = 0.7071, about -3 dB.
float ButterworthLp18(float w) { return 1 / Sqrt(Sq(2 * w - w * w * w) + Sq(1 - 2 * w * w)); }
float ButterworthLp24(float w)
{
    const float w2 = w * w;
    return 1 / Sqrt(Sq(2.613f * w - 2.613f * w2 * w) + Sq(1 - 3.414f * w2 + w2 * w2));
}
float BesselLp48(float w)
{
    const float w2 = w * w, w3 = w2 * w, w4 = w2 * w2, w5 = w4 * w, w6 = w4 * w2, w7 = w6 * w, w8 = w4 * w4;
    const float i = 3.1796f * w - 4.286f * w3 + 1.111f * w5 - 0.0583f * w7;
    const float r = 1 - 4.718f * w2 + 2.6206f * w4 - 0.3211f * w6 + 0.0052f * w8;
    return 1 / Sqrt(i * i + r * r);
}
float ButterworthLp48(float w)
{
    const float w2 = w * w, w3 = w2 * w, w4 = w2 * w2, w5 = w4 * w, w6 = w4 * w2, w7 = w6 * w, w8 = w4 * w4;
    // At w = 1 the odd terms nearly cancel and r is about 1.414, so the cutoff again lies at -3
    // dB.
    const float i = 5.1258f * w - 21.846f * w3 + 21.8469f * w5 - 5.1258f * w7;
    const float r = 1 - 13.137f * w2 + 25.6881f * w4 - 13.137f * w6 + w8;
    return 1 / Sqrt(i * i + r * r);
}
// Left without a root on purpose: it is the square of a second-order section's denominator, as for
// two such sections in series. With k = 0.7071 it is 2 at w = 1, so the response is 0.5, about -6
// dB.
float LrSquared(float w, float k) { return Sq(w / k) + Sq(1 - w * w); }
// Multiplies out to 1 + w^6, since the first factor equals 1 + w²; at w = 1 it is 2, again -6 dB.
float LrBwDenominator(float w) { return SecondOrder(w, 2) * (Sq(1 - w * w) + w * w); }
float LrLp48Denominator(float w) { return LrSquared(w, 1.34f) * LrSquared(w, 0.54f); }

} // namespace

bool IsXOverFilterType(int type) { return (type >= 1 && type <= 26) || type == 30 || type == 31; }

const char* XOverFilterName(int type)
{
    // Indexed by type, so the order must stay; slot 0 only fills the place below type 1.
    static const char* const names[] = {
        nullptr,    "BSTP6",    "BSHP6",    "BSTP12",   "BSHP12",   "BSTP18",   "BSHP18",
        "BSTP24",   "BSHP24",   "BWTP6",    "BWHP6",    "BWTP12",   "BWHP12",   "BWTP18",
        "BWHP18",   "BWTP24",   "BWHP24",   "LRBSTP24", "LRBSHP24", "LRBWTP24", "LRBWHP24",
        "BSTP48",   "BSHP48",   "BWTP48",   "BWHP48",   "LRTP48",   "LRHP48"};
    if (type >= 1 && type <= 26)
        return names[type];
    if (type == 30)
        return "HMHP24";
    if (type == 31)
        return "HMHP48";
    return nullptr;
}

float XOverMagnitude(int type, float w)
{
    const float w2 = w * w;
    switch (type) {
    case 1: case 9: return 1 / Sqrt(w2 + 1);
    case 2: case 10: return w / Sqrt(w2 + 1);
    case 3: return BesselLp12(w);
    case 4: return BesselLp12(1 / w);
    case 5: return BesselLp18(w);
    case 6: return BesselLp18(1 / w);
    case 7: return BesselLp24(w);
    case 8: return BesselLp24(1 / w);
    case 11: return ButterworthLp12(w);
    case 12: return ButterworthLp12(1 / w);
    case 13: return ButterworthLp18(w);
    case 14: return ButterworthLp18(1 / w);
    case 15: return ButterworthLp24(w);
    case 16: return ButterworthLp24(1 / w);
    case 17: return 1 / LrSquared(w, 0.7071f);
    // A power of w in the numerator, matching the denominator's degree, turns the low-pass into
    // its high-pass without forming 1 / w, so w = 0 gives a plain 0.
    case 18: return w2 * w2 / LrSquared(w, 0.7071f);
    case 19: return 1 / LrBwDenominator(w);
    case 20: return w2 * w2 * w2 / LrBwDenominator(w);
    case 21: return BesselLp48(w);
    case 22: return BesselLp48(1 / w);
    case 23: return ButterworthLp48(w);
    case 24: return ButterworthLp48(1 / w);
    case 25: return 1 / LrLp48Denominator(w);
    case 26: return w2 * w2 * w2 * w2 / LrLp48Denominator(w);
    case 30:
        // The numerator has a zero near w = 0.565 (0.565² = 0.319225), a notch below the cutoff:
        // with f0 = 100 Hz it lies at about 56.5 Hz. Well above f0 the response tends to 1.
        return std::fabs(w2 * (w2 - 0.319225f)) / (SecondOrder(w, 1.8478f) * SecondOrder(w, 0.7654f));
    case 31:
        return w2 * w2 * Sq(0.319225f - w2)
            / (SecondOrder(w, 1.9616f) * SecondOrder(w, 1.6629f) * SecondOrder(w, 1.1111f)
               * SecondOrder(w, 0.3902f));
    default: return 1;
    }
}

std::optional<float> XOverResponseDb(int type, float f, float f0)
{
    if (!std::isfinite(f) || !(f0 > 0) || !std::isfinite(f0))
        return std::nullopt;
    // An unknown type has magnitude 1 and so gives 0 dB, not nothing.
    return MagnitudeToDb(XOverMagnitude(type, f / f0));
}

void AddXOverResponse(int type, float f0, DiagramValues& response)
{
    base::ClearUpperVectorState();
    for (DiagramValue& point : response)
        if (const auto db = XOverResponseDb(type, point.x, f0))
            point.y += *db;
}

std::vector<float> ResponseGrid(float lo, float hi, int points, bool log)
{
    std::vector<float> xs;
    if (points <= 0 || !std::isfinite(lo) || !std::isfinite(hi))
        return xs;
    xs.reserve(points);
    const bool useLog = log && lo > 0 && hi > 0;
    const double llo = useLog ? std::log10(lo) : 0;
    const double lhi = useLog ? std::log10(hi) : 0;
    for (int i = 0; i < points; ++i) {
        // Dividing by points, not points - 1, leaves hi out: 20 to 20000 in 3 points gives about
        // 20, 200 and 2000.
        const double x = useLog ? std::pow(10.0, llo + i * (lhi - llo) / points)
                                : lo + i * (static_cast<double>(hi) - lo) / points;
        xs.push_back(static_cast<float>(x));
    }
    return xs;
}

void AddInterpolatedCurve(const DiagramValues& handles, DiagramValues& response)
{
    if (handles.size() == 1) {
        for (DiagramValue& r : response)
            r.y += handles.front().y;
        return;
    }
    // Written as h + 1 < size so that an empty list does not wrap around; no handles add nothing.
    for (std::size_t h = 0; h + 1 < handles.size(); ++h) {
        const DiagramValue& a = handles[h];
        const DiagramValue& b = handles[h + 1];
        for (DiagramValue& r : response) {
            // The half-open test keeps a point on a shared handle from being counted twice, and
            // handles with equal x never reach the division. Handles must ascend in x. Between
            // (100, 0) and (200, 6) a point at 150 gains 3; points outside the handles stay
            // unchanged.
            if (a.x <= r.x && r.x < b.x)
                r.y += a.y + (b.y - a.y) * (r.x - a.x) / (b.x - a.x);
        }
    }
}

float LevelCurveSlope(float ratio, float rmax)
{
    // Ratio 1 gives slope 0 and ratio 2 gives tan(atan(0.5) - pi/4), about -0.333.
    const double t = ratio == 0 ? rmax : 1.0 / ratio;
    return static_cast<float>(std::tan(std::atan(t) - 0.7853982f));
}

} // namespace maths
