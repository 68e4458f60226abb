/*
 * Links a crossover diagram with the device parameters of its bands in both directions. Arriving
 * values pass from OnGuiDispatch to ShowBandValue, while a change made in the diagram passes from
 * its callback through ParamChangeCB to PublishInt. The keys in bands_ guard the way back: a stage
 * not listed there writes nothing.
 */
#include "guiobj/XOVDiagramObj.h"

#include "guiobj/BandBinding.h"

#include <algorithm>

namespace guiobj {

namespace {

using widgets::FilterDiagramBase;

constexpr float kFreqHigh = 80000;
constexpr float kYTop = 5, kYBottom = -60;
constexpr int kResponsePoints = 512;

QColor ToQColor(maths::Rgb c) { return QColor(c.red, c.green, c.blue); }

BandRanges StartingRanges()
{
    BandRanges r;
    r.frequency = {20, kFreqHigh};
    r.gain = {-20, 20};
    r.q = {0.05f, 100};
    return r;
}

// The view from 10 Hz to twice the highest band frequency.
widgets::CDiagram::SCALE ViewUpTo(float freqHigh) { return {10, 2 * freqHigh, kYTop, kYBottom}; }

} // namespace

CXOVDiagramObj::CXOVDiagramObj()
{
    // A page holds many diagrams and shows few: the curves are worked out while it is shown.
    SetCurvesOnDemand(true);
    SetWhenChange([this](int id, int what, std::uint32_t drag) { ParamChangeCB(id, what, drag != 0); });
    title = "XOverDiagram";
    showTitle = false; // the page's caption names the diagram, not its class
    xname = "Freq [Hz]";
    yname = "Gain [dB]";
    SetXLog(true);
    SetYLog(false);
}

bool CXOVDiagramObj::Init(int device, const CInit& descriptor)
{
    // Emptied first: AddBand refuses a key it finds here, so left-over keys would keep a repeated
    // Init from adding its bands.
    bands_.clear();
    const ResponseStart start{StartingRanges(), {5, 100000, 100, -100}, ViewUpTo(kFreqHigh), 20, kResponsePoints};
    return InitResponse(device, descriptor, start, [&] {
        // The sum curve has the key -1 and is not entered in bands_, so ParamChangeCB does not
        // write it to the device.
        AddFilter(FilterDiagramBase::STAGE_SUMMATION, 1000.0f, 0.0f, 10.0f, QColor(127, 0, 0), QColor(255, 0, 0), true,
                  -1);
        for (int band : BandNumbers(descriptor, "Band", 0, kMaxBand))
            AddBand(band);
    });
}

bool CXOVDiagramObj::Refresh()
{
    return RefreshResponse(bands_, StartingRanges(), [](const BandRanges& r) { return ViewUpTo(r.frequency.high); },
                           stages_);
}

// Read-only takes the mouse away as well; editable again gives it back.
void CXOVDiagramObj::SetReadOnly(bool readOnly)
{
    SetEditable(!readOnly);
    setEnabled(!readOnly);
    setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
}

int CXOVDiagramObj::OnGuiDispatch(int, const model::ObjectO& object, int)
{
    const auto* parameter = dynamic_cast<const model::ObjectT<int>*>(&object);
    if (!parameter)
        return 0;
    // An int parameter without values is answered with -1; other types are ignored with 0.
    if (parameter->data.empty())
        return -1;
    return ShowBandValue(*this, stages_, object.sid, parameter->data.front());
}

bool CXOVDiagramObj::AddBand(int band)
{
    if (!HasSubscription() || band < 0)
        return false;
    const int key = maths::BandKey(band);
    if (std::find(bands_.begin(), bands_.end(), key) != bands_.end())
        return false;
    // A band takes four parameters in a row, for band 2 those numbered 18 to 21.
    SubscribeRun(key, 4);
    const maths::Rgb curve = maths::HueBandColour(band);
    bands_.push_back(
        AddFilter(0, 1000.0f, 0.0f, 10.0f, ToQColor(curve), ToQColor(maths::HandleColour(curve)), false, key));
    stages_.Mark(key);
    // The new filter holds fixed starting values until this refresh, which goes through bands_, so
    // the key must be listed by then.
    Refresh();
    return true;
}

void CXOVDiagramObj::ParamChangeCB(int stageId, int code, int drag)
{
    if (!MayWrite() || std::find(bands_.begin(), bands_.end(), stageId) == bands_.end())
        return;
    if (const auto write = BandWriteOf(*this, stageId, code))
        PublishInt(write->sid, write->value, drag ? kDragFlag : 0);
}

} // namespace guiobj
