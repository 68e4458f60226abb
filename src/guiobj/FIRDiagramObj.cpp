/*
 * Draws a filter response as an editable curve of magnitudes together with a set of adjustable
 * bands. Init adds the curve stage and the bands and subscribes to their parameters. Incoming
 * floats replace the curve's points, and incoming ints are sorted by sid into sample rate or band
 * values. User edits go the other way: ParamChangeCB publishes single band values, CurveChangeCB
 * the whole curve. The point layout rests on curveLength_ and curveRate_, which change only when
 * the number of magnitudes does.
 */
#include "guiobj/FIRDiagramObj.h"

#include "base/Log.h"
#include "guiobj/BandBinding.h"

#include <algorithm>

namespace guiobj {

namespace {

using widgets::FilterDiagramBase;

// The view never changes; it is also the zoom limit.
const widgets::CDiagram::SCALE kView{10, 50000, 20, -90};
constexpr float kCurveSpan = 48000;
constexpr int kMinSampleRate = 9600, kMaxSampleRate = 200000;
constexpr int kResponsePoints = 64;

QColor ToQColor(maths::Rgb c) { return QColor(c.red, c.green, c.blue); }

// Only the frequency limits differ between callers; gain and q are the same for initialisation and
// refresh.
BandRanges Ranges(float freqLow, float freqHigh)
{
    BandRanges r;
    r.frequency = {freqLow, freqHigh};
    r.gain = {-20, 20};
    r.q = {0.05f, 100};
    return r;
}

// A missing attribute gives the default silently; a text that is no number or lies outside 1 to
// kMaxTaps gives it with a warning in the log.
int TapsOf(const CInit& descriptor)
{
    const std::string* text = descriptor.FindParam("Taps");
    if (!text)
        return CFIRDiagramObj::kDefaultTaps;
    const auto taps = maths::LeadingDecimal(*text);
    if (taps && *taps >= 1 && *taps <= CFIRDiagramObj::kMaxTaps)
        return *taps;
    SV_LOG(base::LogWarning, "CFIRDiagramObj: Taps out of range: ", *text);
    return CFIRDiagramObj::kDefaultTaps;
}

} // namespace

CFIRDiagramObj::CFIRDiagramObj()
{
    SetWhenChange([this](int id, int what, std::uint32_t drag) { ParamChangeCB(id, what, drag != 0); });
    WhenStageEdit = [this](int id) { CurveChangeCB(id); };
    title = "FIRDiagram";
    showTitle = false; // the page's caption names the diagram, not its class
    xname = "Freq [Hz]";
    yname = "Gain [dB]";
    SetXLog(true);
    SetYLog(false);
}

bool CFIRDiagramObj::Init(int device, const CInit& descriptor)
{
    // Must precede the AddBand calls below: a key left from an earlier Init would count as a
    // duplicate and its band would not be added.
    bands_.clear();
    const ResponseStart start{Ranges(10, 240000), kView, kView, 20, kResponsePoints};
    return InitResponse(device, descriptor, start, [&] {
        curveStage_ = AddFilter(FilterDiagramBase::STAGE_LINREDUCT, kCurveSpan, 0.0f,
                                static_cast<float>(TapsOf(descriptor)), QColor(0, 255, 255), QColor(0, 127, 127), true,
                                -1, true);
        const model::Subscription first = *First();
        for (int sid : {kMagnitudesSid, 100, 102})
            Subscribe(device, first.id, sid);
        for (int band : BandNumbers(descriptor, "Band", 0, kMaxBand))
            AddBand(band);
    });
}

bool CFIRDiagramObj::Refresh()
{
    return RefreshResponse(bands_, Ranges(20, 20000), [](const BandRanges&) { return kView; }, stages_);
}

int CFIRDiagramObj::OnGuiDispatch(int, const model::ObjectO& object, int)
{
    // Only an empty int parameter is answered with -1; floats of another sid and other types are
    // ignored with 0.
    if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object))
        return ints->data.empty() ? -1 : OnInt(*ints);
    const auto* floats = dynamic_cast<const model::ObjectT<float>*>(&object);
    if (!floats || object.sid != kMagnitudesSid || floats->data.empty())
        return 0;
    const bool resized = floats->data.size() != magnitudes_.size();
    magnitudes_ = floats->data;
    if (resized) {
        // The magnitudes cover the lower half of the spectrum, so 64 of them stand for a length of
        // 128. SetCurveSize halves this again to get the number of points.
        curveLength_ = 2 * static_cast<int>(magnitudes_.size());
        SetCurveSize();
    }
    ShowMagnitudes();
    return 0;
}

int CFIRDiagramObj::OnInt(const model::ObjectT<int>& parameter)
{
    const int v = parameter.data.front();
    switch (parameter.sid) {
    case 0: UpdateReduction(curveStage_, -1); return 0;
    case 1:
        // A rate outside the limits is ignored and the previous one stays. An accepted one reaches
        // the curve when SetCurveSize next lays out the points.
        if (v >= kMinSampleRate && v <= kMaxSampleRate)
            sampleRate_ = v;
        return 0;
    case 2:
    case 3: return 0;
    // Every other sid is taken as a band value, with v already reduced to the first element.
    default: return ShowBandValue(*this, stages_, parameter.sid, v);
    }
}

// Points are evenly spaced from 0 Hz: at rate 48000 and length 128, point 1 stands at 375 Hz and
// point 63 at 23625 Hz, one step below half the rate. Calculating in double avoids an integer
// division.
float CFIRDiagramObj::PointFrequency(int i) const
{
    return static_cast<float>(static_cast<double>(curveRate_) * i / curveLength_);
}

void CFIRDiagramObj::SetCurveSize()
{
    GRAPH* curve = FindGraph(curveStage_);
    if (!curve)
        return;
    const int n = curveLength_ / 2;
    // The rate is frozen together with the layout, so that later magnitudes are drawn at the
    // frequencies the points were given here.
    curveRate_ = sampleRate_;
    curve->values.clear();
    for (int i = 0; i < n; ++i)
        curve->values.emplace_back(PointFrequency(i), 0.0f);
    // Qualified on purpose: a plain Refresh() would run this class's own override, which goes
    // through the bands as well.
    CDiagram::Refresh();
}

void CFIRDiagramObj::ShowMagnitudes()
{
    GRAPH* curve = curveStage_ == -1 ? nullptr : FindGraph(curveStage_);
    if (!curve)
        return;
    // Each point stands at its own frequency again, wherever a drag left it: the device holds
    // the magnitudes of the points as they were laid out.
    const std::size_t n = std::min(curve->values.size(), magnitudes_.size());
    for (std::size_t i = 0; i < n; ++i) {
        curve->values[i].x = PointFrequency(static_cast<int>(i));
        curve->values[i].y = maths::FirMagnitudeDb(magnitudes_[i]);
    }
    CDiagram::Refresh();
}

// Returns false without a subscription, for a negative band and for one already present. The
// duplicate check compares the key with ids returned by AddFilter, so it relies on AddFilter
// handing back the key it was given.
bool CFIRDiagramObj::AddBand(int band)
{
    if (!HasSubscription() || band < 0)
        return false;
    const int key = maths::BandKey(band);
    if (std::find(bands_.begin(), bands_.end(), key) != bands_.end())
        return false;
    SubscribeRun(2, 1);
    SubscribeRun(key, 4);
    const maths::Rgb curve = maths::HueBandColour(band);
    bands_.push_back(AddFilter(0, 1000.0f, 10.0f, 10.0f, ToQColor(curve), ToQColor(maths::HandleColour(curve)), false,
                               key, true));
    stages_.Mark(key);
    // Run after the band is in bands_, because Refresh passes that list on and would otherwise
    // miss the new band.
    Refresh();
    return true;
}

void CFIRDiagramObj::ParamChangeCB(int stageId, int code, int drag)
{
    // Changes to the curve stage are dropped here, as its id is not in bands_; CurveChangeCB takes
    // those.
    if (!MayWrite() || std::find(bands_.begin(), bands_.end(), stageId) == bands_.end())
        return;
    // A code that BandWriteOf maps to no parameter publishes nothing. Values sent in mid-drag
    // carry kDragFlag, the others no flag.
    if (const auto write = BandWriteOf(*this, stageId, code))
        PublishInt(write->sid, write->value, drag ? kDragFlag : 0);
}

void CFIRDiagramObj::CurveChangeCB(int stageId)
{
    if (!MayWrite() || stageId != curveStage_)
        return;
    const GRAPH* curve = FindGraph(curveStage_);
    if (!curve)
        return;
    // All points are sent, not just the moved one, because the parameter holds the complete array.
    // Only the y values count; a sideways drag is undone when ShowMagnitudes next sets the x
    // values.
    std::vector<float> values;
    values.reserve(curve->values.size());
    for (const VALUE& point : curve->values)
        values.push_back(maths::FirMagnitudeOf(point.y));
    PublishFloats(First()->id, kMagnitudesSid, values, 0);
}

} // namespace guiobj
