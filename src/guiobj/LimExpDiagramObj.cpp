/*
 * Keeps a set of dynamics curves in step with device parameters in both directions. Init binds the
 * object and adds a curve for each band number; AddBand subscribes to the curve's threshold and
 * ratio and draws it with starting values. Incoming values reach the curves through OnGuiDispatch,
 * which marks the changed stage for recomputation, while user changes leave through ParamChangeCB.
 * The key of a curve serves as its stage id, its threshold's sid and its entry in curves_, which
 * ties these paths together.
 */
#include "guiobj/LimExpDiagramObj.h"

#include "guiobj/BandBinding.h"

#include <algorithm>

namespace guiobj {

namespace {

using widgets::LimExpAgcDiagram;

constexpr float kLevelLow = -120, kLevelHigh = 20;
constexpr float kRatioLow = 0, kRatioHigh = 1;
constexpr int kResponsePoints = 512;
constexpr float kShortSteps = 30;

QColor ToQColor(maths::Rgb c) { return QColor(c.red, c.green, c.blue); }

struct CurveRanges {
    maths::CollectedRange threshold{kLevelLow, kLevelHigh};
    maths::CollectedRange ratio{kRatioLow, kRatioHigh};
};

void ApplyCurveLimits(LimExpAgcDiagram& diagram, const CurveRanges& ranges)
{
    diagram.inmin = ranges.threshold.low;
    diagram.inmax = ranges.threshold.high;
    diagram.rmin = ranges.ratio.low;
    diagram.rmax = ranges.ratio.high;
    diagram.UpdateAll(false);
    diagram.Refresh();
}

} // namespace

CLimExpDiagramObj::CLimExpDiagramObj()
{
    // A page holds many diagrams and shows few: the curves are worked out while it is shown.
    SetCurvesOnDemand(true);
    // The callback captures this object, and it may arrive for stages that are not listed;
    // ParamChangeCB sorts those out.
    SetWhenChange([this](int id, int what, std::uint32_t drag) { ParamChangeCB(id, what, drag != 0); });
    title = "LimExpAgcDiagram";
    showTitle = false; // the page's caption names the diagram, not its class
    xname = "Gain In [dB]";
    yname = "Gain Out [dB]";
    SetXLog(false);
    SetYLog(false);
    SetLogGrid(false);
}

bool CLimExpDiagramObj::Init(int device, const CInit& descriptor)
{
    // Graphs and keys are dropped together, so a repeated Init can add the same bands again
    // without AddBand taking them for duplicates.
    RemoveAllGraphs(false);
    curves_.clear();
    // The base must be bound before the bands are added, since AddBand needs a subscription and
    // init.sid.
    CBase::Init(device, descriptor);
    ApplyCurveLimits(*this, {});
    SetScale({kLevelLow, kLevelHigh, kLevelHigh, kLevelLow}, true);
    liveupdate = true;
    for (int curve : BandNumbers(descriptor, "Band", 0, kMaxCurve))
        AddBand(curve);
    FinishResponseInit(descriptor, kShortSteps, true, kResponsePoints);
    Refresh();
    return true;
}

bool CLimExpDiagramObj::Refresh()
{
    const auto list = DeviceList();
    if (!list)
        return false;
    CurveRanges ranges;
    const int id = First()->id;
    // The ranges start from the fixed defaults and take in the limits of the parameters found in
    // the device list; a parameter that is not there adds nothing.
    for (int key : curves_) {
        if (const auto* threshold = list->FindObjectT<int>(model::Obj(id, key).Key()))
            ranges.threshold.Take(maths::GainDb(threshold->min), maths::GainDb(threshold->max));
        if (const auto* ratio = list->FindObjectT<float>(model::Obj(id, key + kRatioOffset).Key()))
            ranges.ratio.Take(ratio->min, ratio->max);
    }
    ApplyCurveLimits(*this, ranges);
    // Input and output share the threshold range, so both axes get the same ends.
    SetScale({ranges.threshold.low, ranges.threshold.high, ranges.threshold.high, ranges.threshold.low}, true);
    PullAll();
    stages_.Flush();
    return true;
}

int CLimExpDiagramObj::OnGuiDispatch(int, const model::ObjectO& object, int)
{
    const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object);
    const auto* floats = dynamic_cast<const model::ObjectT<float>*>(&object);
    if (!ints && !floats)
        return 0;
    // Both branches below read the first element, so an empty array has to leave here.
    if (ints ? ints->data.empty() : floats->data.empty())
        return -1;
    // The distance from the object's own sid gives curve and field: with sid 100, an object at 126
    // has offset 26, so curve 2, key 120 and field 6, the ratio.
    const int offset = static_cast<int>(object.sid) - static_cast<int>(init.sid);
    const int curve = offset / kCurveStride;
    const int key = static_cast<int>(init.sid) + kCurveStride * curve;
    const int field = offset - kCurveStride * curve;
    if (field == 0) {
        if (floats)
            return 0; // a threshold arrives as tenths of a dB only
        SetThreshold(key, maths::GainDb(ints->data.front()), false, false);
    } else if (field == kRatioOffset) {
        SetRatio(key, ints ? static_cast<float>(ints->data.front()) : floats->data.front(), false, false);
    } else {
        return -1;
    }
    // A value may belong to a curve that has no graph here; such a key is not marked.
    if (GraphIndex(key) >= 0)
        stages_.Mark(key);
    return 0;
}

bool CLimExpDiagramObj::AddBand(int curve)
{
    if (!HasSubscription() || curve < 0)
        return false;
    // The key is kept to 16 bits: sid 100 and curve 3 give 130 for the threshold, and the ratio
    // follows at 136.
    const int key = (init.sid + kCurveStride * curve) & 0xFFFF;
    // A second curve with the same key would share its stage id, so it is refused before anything
    // is subscribed.
    if (std::find(curves_.begin(), curves_.end(), key) != curves_.end())
        return false;
    // A copy, so the device and id stay valid even if adding subscriptions moves the list.
    const model::Subscription first = *First();
    // Listed only: they reach the hub with the object's other subscriptions.
    AddSubscription(first.device, first.id, key);
    AddSubscription(first.device, first.id, key + kRatioOffset);
    const std::string* dynamic = init.FindParam("Dynamic");
    const bool dyneq = dynamic && *dynamic == "true";
    const maths::Rgb colour = maths::HueBandColour(curve);
    // The curve starts at -10 or -30 dB with ratio 1; the Refresh below then applies the limits
    // and pulls the values.
    const int stage = AddCurve(dyneq ? LimExpAgcDiagram::CURVE_DYNEQ : LimExpAgcDiagram::CURVE_RMSLIM,
                               dyneq ? -10.0f : -30.0f, 1.0f, ToQColor(colour), ToQColor(maths::HandleColour(colour)),
                               false, key);
    curves_.push_back(stage);
    SetStageName(stage, "");
    stages_.Mark(stage);
    Refresh();
    return true;
}

// A type change of a curve writes nothing: the curve type comes from the page, and the device
// has no parameter for it.
void CLimExpDiagramObj::ParamChangeCB(int stageId, int code, int drag)
{
    if (!MayWrite() || std::find(curves_.begin(), curves_.end(), stageId) == curves_.end())
        return;
    const int flags = drag ? kDragFlag : 0;
    // Code 2 is a threshold, sent in tenths, so -12.5 dB leaves as -125; code 3 is a ratio, sent
    // unscaled to the sid 6 above the key. Other codes publish nothing.
    if (code == 2)
        PublishInt(stageId, maths::GainTenths(GetThreshold(stageId)), flags);
    else if (code == 3)
        PublishFloat(stageId + kRatioOffset, GetRatio(stageId), flags);
}

} // namespace guiobj
