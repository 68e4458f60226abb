#pragma once

// The sound field of up to two steered line arrays over a vertical room section: Dolph-Chebyshev
// taper, array factor, distance law and the false-colour rows of the coverage map. No GUI.
// Thread-safe for concurrent const use (the map rows are computed in parallel); mutate only
// while no row is being computed.

#include <cstdint>
#include <vector>

namespace maths {

inline constexpr float kBeamNearField = 0.4f;       // m
inline constexpr float kFieldSpeedOfSound = 340.0f;      // m/s
inline constexpr double kFarFieldDivisor = 680.0;   // far field at L^2 f / 680
inline constexpr float kMapWidth = 15.0f;           // m
inline constexpr float kMapHeight = 8.0f;           // m

struct BeamParams {
    float aim = 0;          // steering direction of the main lobe, rad
    float opening = 0;      // half-angle from the aim to the first null, rad
    float length = 0.8f;    // array length, m
    float posy = 10.0f;     // y of the lower end, m
    float centre = 0;       // acoustic centre along the array, -1 .. 1
    float posx = 0;         // x of the array, m
    float tilt = 0;         // rotation about the pivot, rad
    int basex = 0, basey = 0;
    int centrex = 0, centrey = 0;
    std::vector<float> weights;
    int pivotx = 0, pivoty = 0;
    float pivotxm = 0, pivotym = 0;
    int count = 8;          // elements
    float spacing = 0.1f;   // element spacing, m
    bool enabled = false;
    int widthpx = 0, lengthpx = 0;
    float frequency = 1500.0f;
    int level = 0;          // tenths of a dB
    float gain = 1.0f;      // 10^(level/100)
};

class BeamField {
public:
    static constexpr int kMaxTaperElements = 128;
    // Cap on a beam's element count, which arrives from the device and sizes the weights.
    static constexpr int kMaxElements = 1024;
    static constexpr float kLevelOffsetDb = 115.0f;
    static constexpr float kMapFloorDb = 70.0f;
    static constexpr float kMapCeilingDb = 100.0f;
    static constexpr float kArrayDrawWidth = 0.15f;

    int CalcWeights(BeamParams& beam) const;
    double SideLobeLevel(double spacing, int n, double frequency, double opening) const;
    static int ChebyshevWeights(int n, double sideLobeDb, std::vector<float>& weights);
    double BeamPower(const BeamParams& beam, double r, double theta, double rf) const;
    // Level in dB at map position (x, y) in metres from the top-left corner, y downwards.
    double LevelAt(double x, double y) const;

    // Pixel positions of the arrays for a map of width x height pixels.
    void LayoutBeams(int width, int height);
    // Levels (dB, as LevelAt) and colours (0xAARRGGBB) of pixel row y of a map laid out by
    // LayoutBeams; the beams must not change between LayoutBeams and the rows.
    void RowLevels(int y, int width, float* levels) const;
    void RenderRow(int y, int width, std::uint32_t* out) const;
    static std::uint32_t LevelColour(double level);

    float r0 = kBeamNearField;          // near-field radius, m
    float c = kFieldSpeedOfSound;         // speed of sound, m/s
    float mppx = 0, mppy = 0; // metres per pixel
    float mapWidth = kMapWidth, mapHeight = kMapHeight;
    bool taper = true;
    bool normalise = false;
    std::vector<BeamParams> beams;

private:
    // Per-beam constants of a map render; symmetric weights are folded to half for a real sum.
    struct PreparedBeam {
        const BeamParams* beam = nullptr;
        bool symmetric = false;
        bool oddCount = false;
        std::vector<float> folded;
        double kd = 0;
        double sinAim = 0, cosAim = 0;
        double cosTilt = 1, sinTilt = 0;
        double cosOpening = 1;
        double rf = 0;
    };

    PreparedBeam Prepare(const BeamParams& beam) const;
    void AddBeamRow(const PreparedBeam& pb, double y, int width, double* power) const;

    std::vector<PreparedBeam> prepared;
};

// Chebyshev polynomial T(n, x) for any real x >= 0 (cosh form above 1, cos form below).
double ChebyshevT(int n, double x);

// Angle wrapped into -pi .. pi.
double WrapAngle(double radians);

} // namespace maths
