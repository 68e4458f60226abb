/*
 * Computes the level map of a set of beams and turns it into pixel colours. CalcWeights sets a
 * beam's element weights; LayoutBeams then derives pixel positions, the map scale and the prepared
 * beams, and must run again after a change to the beams, weights or size. RowLevels and RenderRow
 * work from that prepared state, while LevelAt evaluates a single point directly from the beams.
 * Beams are added as powers, not as amplitudes, and become decibels only at the end.
 */
#include "maths/BeamField.h"

#include "base/VectorState.h"

#include "maths/HsvColor.h"
#include "maths/DiagramPixel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace maths {
namespace {

constexpr double kPi = std::numbers::pi;

// Needs x of at least 1. For large x the root is practically x, so log(2x) gives the same value
// and avoids an overflow of the product.
double Acosh(double x) { return x > 67108864.0 ? std::log(2 * x) : std::log(x + std::sqrt((x - 1) * (x + 1))); }

struct RotatedPoint {
    int x;
    int y;
};

// Turns a pixel about the pivot (px, py). As y grows downwards, a positive angle turns clockwise
// on the screen: 90 degrees takes the point 10 right of the pivot to 10 below it.
RotatedPoint Rotate(int x, int y, int px, int py, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {ClampToPixel(c * (x - px) + px - s * (y - py)), ClampToPixel(s * (x - px) + py + c * (y - py))};
}

} // namespace

// Uses cosh above 1, where acos is undefined. Below -1 the result would be NaN; the calls in this
// class pass no negative x.
double ChebyshevT(int n, double x)
{
    if (x > 1)
        return std::cosh(n * Acosh(x));
    return std::cos(n * std::acos(x));
}

// Brings an angle into -pi to pi, so 3/2 pi becomes -pi/2; a non-finite angle passes through
// unchanged.
double WrapAngle(double a)
{
    return std::isfinite(a) ? std::remainder(a, 2 * kPi) : a;
}

// Gives the ratio of main lobe to side lobes, in decibels, for which a Chebyshev taper has its
// first null at angle h. A result of 0 means no usable level, for which CalcWeights keeps uniform
// weights.
double BeamField::SideLobeLevel(double d, int n, double f, double h) const
{
    if (n < 2)
        return 0;
    const double lambda = c / f;
    // The numerator is the outermost zero of the polynomial of degree n - 1; dividing by the
    // cosine makes the pattern reach that zero at angle h.
    const double x0 = std::fabs(std::cos(kPi / (2 * (n - 1))) / std::cos(kPi * d * std::sin(h) / lambda));
    const double r = ChebyshevT(n - 1, x0);
    return r > 0 && std::isfinite(r) ? 20 * std::log10(r) : 0;
}

// Fills weights for side lobes s decibels below the main lobe; returns 0, or 1 when the count is
// out of range or a weight came out as NaN.
int BeamField::ChebyshevWeights(int n, double s, std::vector<float>& weights)
{
    if (n > kMaxTaperElements || n < 2)
        return 1;
    const double r = std::pow(10.0, s / 20);
    const double x0 = std::cosh(Acosh(r) / (n - 1));
    // The integer division is intended: m0 is the middle of the array, 2 for five elements and 1 +
    // 0.5 for four. The sum below then runs to k = 2 and k = 1.
    const double m0 = (n - 1) / 2 + (n % 2 == 0 ? 0.5 : 0.0);
    std::vector<double> w(n, 0.0);
    for (int m = 0; m <= n / 2; ++m) {
        double sum = 0;
        for (int k = 1; k <= static_cast<int>(m0); ++k)
            sum += ChebyshevT(n - 1, x0 * std::cos(kPi * k / n)) * std::cos(2 * kPi * (m - m0) * k / n);
        w[m] = w[n - 1 - m] = (1 + 2 / r * sum) / n;
    }
    // Normalised to the largest weight (usually the middle one): dividing by a smaller element,
    // such as a neighbour of the middle for an odd count, would clip weights at 1 and spoil the
    // equal side lobes.
    const double ref = *std::max_element(w.begin(), w.end());
    int result = 0;
    weights.assign(n, 1.0f);
    for (int i = 0; i < n; ++i) {
        const double v = w[i] / ref;
        if (std::isnan(v)) {
            result = 1;
            continue;
        }
        // The lower bound turns zero or negative weights into a tiny positive value.
        weights[i] = static_cast<float>(std::clamp(v, 1e-8, 1.0));
    }
    return result;
}

// Returns 0 when the weights are set as wanted, 1 when the taper failed and uniform weights stand
// in, and -1 for a count out of range. In that last case the weights are empty, and the beam adds
// nothing to the map.
int BeamField::CalcWeights(BeamParams& beam) const
{
    const int n = beam.count;
    if (n <= 0 || n > kMaxElements) {
        beam.weights.clear();
        return -1;
    }
    const double s = SideLobeLevel(beam.spacing, n, beam.frequency, beam.opening);
    beam.weights.assign(n, 1.0f);
    if (!taper)
        return 0;
    if (s > 0 && ChebyshevWeights(n, s, beam.weights) == 0) {
        if (normalise) {
            double sum = 0;
            for (float w : beam.weights)
                sum += w;
            // Raises the mean weight to 1, but by no more than 3.16: 16 weights with sum 8 are
            // doubled, while 10 with sum 2.5 get 3.16 instead of 4.
            const float factor = static_cast<float>(std::min(3.16, n / sum));
            for (float& w : beam.weights)
                w *= factor;
        }
        return 0;
    }
    // ChebyshevWeights may have written part of the list before failing, so it is reset.
    beam.weights.assign(n, 1.0f);
    return 1;
}

double BeamField::BeamPower(const BeamParams& beam, double r, double theta, double rf) const
{
    const int n = static_cast<int>(beam.weights.size());
    if (n == 0)
        return 0;
    const double k = 2 * kPi * beam.frequency / c;
    const double phi = k * beam.spacing * (std::sin(theta) - std::sin(beam.aim));
    // Element i contributes w(i)·e^(i·phi·i); the phasor is advanced by one rotation per element.
    const float rotRe = static_cast<float>(std::cos(phi)), rotIm = static_cast<float>(std::sin(phi));
    float re = 0, im = 0, zRe = 1, zIm = 0;
    const float* w = beam.weights.data();
    for (int i = 0; i < n; ++i) {
        re += w[i] * zRe;
        im += w[i] * zIm;
        const float t = zRe * rotRe - zIm * rotIm;
        zIm = zRe * rotIm + zIm * rotRe;
        zRe = t;
    }
    const double a = std::sqrt(static_cast<double>(re) * re + static_cast<double>(im) * im) / n;
    // Power falls with r beyond r0 and with the square of r beyond rf. At r = rf both formulas
    // give rf / r0, so there is no jump. Outside the opening, ten times the distance means 10 dB
    // less.
    double distance = 1;
    if (r > rf && rf > 0)
        distance = r * r / (r0 * rf);
    else if (r > r0)
        distance = r / r0;
    if (std::fabs(WrapAngle(theta - beam.aim)) > beam.opening)
        distance *= 10;
    return a * a / distance * n / 8;
}

// Relies on the centres and the scale from LayoutBeams. Returns 0 when no beam contributes.
double BeamField::LevelAt(double x, double y) const
{
    double sum = 0;
    for (const BeamParams& beam : beams) {
        if (!beam.enabled)
            continue;
        const double rf = static_cast<double>(beam.length) * beam.length * beam.frequency / kFarFieldDivisor;
        const double dx = x - beam.centrex * static_cast<double>(mppx);
        const double dy = y - beam.centrey * static_cast<double>(mppy);
        const double r = std::sqrt(dx * dx + dy * dy);
        // dy is negated because map y grows downwards while angles count upwards.
        const double theta = std::atan2(-dy, dx) + beam.tilt;
        // Only the half-plane in front of the aim is covered; the angle difference is wrapped
        // so that a tilt of a full turn or a point mirrored across the axis is judged correctly.
        if (!(std::fabs(WrapAngle(theta - beam.aim)) < kPi / 2))
            continue;
        sum += beam.gain * BeamPower(beam, r, theta, rf);
    }
    return sum > 0 && std::isfinite(sum) ? 10 * std::log10(sum) + kLevelOffsetDb : 0;
}

void BeamField::LayoutBeams(int width, int height)
{
    mppx = width > 0 ? mapWidth / width : 0;
    mppy = height > 0 ? mapHeight / height : 0;
    const double pxmX = mapWidth > 0 ? width / static_cast<double>(mapWidth) : 0;
    const double pxmY = mapHeight > 0 ? height / static_cast<double>(mapHeight) : 0;
    for (BeamParams& b : beams) {
        b.basex = ClampToPixel(b.posx * pxmX);
        // Positions count from the bottom edge and pixels from the top: with 300 pixels for a
        // height of 15, posy 3 lands at 300 - 60 = 240.
        b.basey = ClampToPixel(height - b.posy * pxmY);
        b.widthpx = ClampToPixel(kArrayDrawWidth * pxmX);
        b.lengthpx = ClampToPixel(b.length * pxmY);
        b.pivotx = ClampToPixel(b.pivotxm * pxmX);
        b.pivoty = ClampToPixel(height - b.pivotym * pxmY);
        // A centre value of 0 means the middle of the array; -1 and 1 shift the point to its two
        // ends before the tilt is applied.
        const int cy = height - ClampToPixel((b.posy + b.length / 2 + b.centre * b.length / 2) * pxmY);
        const RotatedPoint centre = Rotate(b.basex, cy, b.pivotx, b.pivoty, b.tilt);
        b.centrex = centre.x;
        b.centrey = centre.y;
    }
    // Each prepared beam points into beams, so this list has to be rebuilt whenever that vector
    // changes.
    prepared.clear();
    for (const BeamParams& b : beams)
        prepared.push_back(Prepare(b));
}

// Works out once per layout what does not depend on the pixel. Weights equal from both ends allow
// the element sum to be folded into cosines; for others RowLevels falls back to LevelAt.
BeamField::PreparedBeam BeamField::Prepare(const BeamParams& b) const
{
    PreparedBeam pb;
    pb.beam = &b;
    const int n = static_cast<int>(b.weights.size());
    pb.symmetric = n > 0;
    for (int i = 0; i < n / 2 && pb.symmetric; ++i)
        pb.symmetric = b.weights[i] == b.weights[n - 1 - i];
    pb.oddCount = n % 2 == 1;
    // Folded from the middle outwards: element pairs at distance t from the centre count twice.
    for (int i = n > 0 ? (n - 1) / 2 : -1; i >= 0; --i)
        pb.folded.push_back(pb.oddCount && i == (n - 1) / 2 ? b.weights[i] : 2 * b.weights[i]);
    pb.kd = 2 * kPi * b.frequency / c * b.spacing;
    pb.sinAim = std::sin(b.aim);
    pb.cosAim = std::cos(b.aim);
    pb.cosTilt = std::cos(b.tilt);
    pb.sinTilt = std::sin(b.tilt);
    // AddBeamRow compares cosines instead of angles. The values -2 and 2 lie outside their range,
    // so an opening of pi or more never costs the 10 dB and a negative one always does.
    pb.cosOpening = b.opening >= kPi ? -2.0 : b.opening < 0 ? 2.0 : std::cos(b.opening);
    pb.rf = static_cast<double>(b.length) * b.length * b.frequency / kFarFieldDivisor;
    return pb;
}

// Adds one symmetric beam's power to a row, using the same formulas as BeamPower but in chunks and
// without computing angles per pixel.
void BeamField::AddBeamRow(const PreparedBeam& pb, double y, int width, double* power) const
{
    constexpr int kChunk = 16;
    const BeamParams& b = *pb.beam;
    const int n = static_cast<int>(b.weights.size());
    const double cx = b.centrex * static_cast<double>(mppx);
    const double dy = y - b.centrey * static_cast<double>(mppy);
    for (int x0 = 0; x0 < width; x0 += kChunk) {
        const int count = std::min(kChunk, width - x0);
        float prev[kChunk], cur[kChunk], twoCos[kChunk], sum[kChunk];
        double factor[kChunk];
        for (int j = 0; j < count; ++j) {
            const double dx = (x0 + j) * static_cast<double>(mppx) - cx;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double sinA = r > 0 ? -dy / r : 0, cosA = r > 0 ? dx / r : 1;
            // The addition theorems apply the tilt to sine and cosine directly, replacing atan2
            // and the wrapping of angles.
            const double sinT = sinA * pb.cosTilt + cosA * pb.sinTilt;
            const double cosT = cosA * pb.cosTilt - sinA * pb.sinTilt;
            const double cosOff = cosT * pb.cosAim + sinT * pb.sinAim; // cos of the angle to the aim
            double distance = 1;
            if (r > pb.rf && pb.rf > 0)
                distance = r * r / (r0 * pb.rf);
            else if (r > r0)
                distance = r / r0;
            if (cosOff < pb.cosOpening)
                distance *= 10;
            // A cosine of 0 or less lies behind the aim and gets no power. The divisor n * 8
            // matches BeamPower, where (sum / n) squared times n / 8 is the same as sum squared /
            // (8 * n).
            factor[j] = cosOff > 0 ? b.gain / distance / (static_cast<double>(n) * 8) : 0;
            const double phi = pb.kd * (sinT - pb.sinAim);
            const float half = static_cast<float>(std::cos(phi / 2));
            const float full = 2 * half * half - 1;
            twoCos[j] = 2 * full;
            // cos(t·phi) for t = -1, 0 (odd count) or t = -1/2, +1/2 (even count).
            prev[j] = pb.oddCount ? full : half;
            cur[j] = pb.oddCount ? 1.0f : half;
            sum[j] = 0;
        }
        for (float w : pb.folded) {
            for (int j = 0; j < kChunk; ++j) {
                sum[j] += w * cur[j];
                // Chebyshev recurrence: cos((t+1)phi) = 2 cos(phi) cos(t phi) - cos((t-1)phi), so
                // no cosine is computed per element.
                const float next = twoCos[j] * cur[j] - prev[j];
                prev[j] = cur[j];
                cur[j] = next;
            }
        }
        for (int j = 0; j < count; ++j)
            power[x0 + j] += factor[j] * static_cast<double>(sum[j]) * sum[j];
    }
}

void BeamField::RowLevels(int y, int width, float* levels) const
{
    std::vector<double> power(std::max(width, 0), 0.0);
    const double my = y * static_cast<double>(mppy);
    for (const PreparedBeam& pb : prepared) {
        if (!pb.beam->enabled || pb.beam->weights.empty())
            continue;
        if (pb.symmetric) {
            AddBeamRow(pb, my, width, power.data());
            continue;
        }
        // A copy holding just this beam keeps the scale that LevelAt needs and leaves the other
        // beams out of its sum.
        BeamField single = *this;
        single.beams = {*pb.beam};
        for (int x = 0; x < width; ++x) {
            const double level = single.LevelAt(x * static_cast<double>(mppx), my);
            // Undoes the decibel conversion so that the beam can be added to the others as power.
            power[x] += level > 0 ? std::pow(10.0, (level - kLevelOffsetDb) / 10) : 0;
        }
    }
    for (int x = 0; x < width; ++x) {
        const double sum = power[x];
        levels[x] = sum > 0 && std::isfinite(sum) ? static_cast<float>(10 * std::log10(sum) + kLevelOffsetDb) : 0.0f;
    }
}

std::uint32_t BeamField::LevelColour(double level)
{
    level = std::clamp(std::isfinite(level) ? level : 0.0, static_cast<double>(kMapFloorDb),
                       static_cast<double>(kMapCeilingDb));
    // The hue runs from blue, 240 degrees, at the floor down to red at 30 dB above it, 8 degrees
    // per dB; 10 dB above the floor gives 160.
    const double turn = std::clamp((240 - 8 * (level - kMapFloorDb)) / 360, 0.0, 2.0 / 3.0);
    const Rgb rgb = HsvToRgbValues(static_cast<float>(turn * 360), 1, 1);
    return 0xFF000000u | (std::uint32_t(rgb.red) << 16) | (std::uint32_t(rgb.green) << 8) | rgb.blue;
}

// Writes one opaque pixel per column to out, which must hold width entries; a width of 0 or less
// writes nothing.
void BeamField::RenderRow(int y, int width, std::uint32_t* out) const
{
    base::ClearUpperVectorState();
    std::vector<float> levels(std::max(width, 0));
    RowLevels(y, width, levels.data());
    for (int x = 0; x < width; ++x)
        out[x] = LevelColour(levels[x]);
}

} // namespace maths
