/*
 * Shows the equaliser bands of one channel as filter curves and writes the user's drags back to
 * the device. Init adds the sum curve and the bands named by the descriptor; AddBand subscribes a
 * band's four parameters and records its key in bands_, which decides what the other methods
 * accept. Incoming integers reach OnGuiDispatch and change the matching stage, while changes made
 * in the widget come back through ParamChangeCB. The stages marked in stages_ have their curves
 * worked out later, or at once by FlushPending.
 */
#include "guiobj/IIRDiagramObj.h"

#include "base/Log.h"
#include "guiobj/BandBinding.h"
#include "model/DispatchFlags.h"
#include "widgets/CDiagram.h"

#include <algorithm>
#include <cstdio>

namespace guiobj {

namespace {

using widgets::FilterDiagramBase;

constexpr float kFreqLow = 20, kFreqHigh = 80000;
constexpr float kGainLow = -20, kGainHigh = 20;
constexpr float kQLow = 0.05f, kQHigh = 100;
constexpr float kScaleMarginDb = 5;
constexpr int kResponsePoints = 2048;
// Plausible device values; a drag outside them is logged.
constexpr int kPlausibleFreqLow = 10, kPlausibleFreqHigh = 100000;
constexpr double kPlausibleGainLow = -20.0, kPlausibleGainHigh = 15.0;

QColor ToQColor(maths::Rgb c) { return QColor(c.red, c.green, c.blue); }

BandRanges StartingRanges()
{
    BandRanges r;
    r.frequency = {kFreqLow, kFreqHigh};
    r.gain = {kGainLow, kGainHigh};
    r.q = {kQLow, kQHigh};
    return r;
}

// The view from 10 Hz to twice the highest band frequency, the gains with a margin.
widgets::CDiagram::SCALE ViewOf(const BandRanges& r)
{
    // The starting ranges give a view from 10 to 160000 Hz and from 25 down to -25 dB.
    return {10, 2 * r.frequency.high, r.gain.high + kScaleMarginDb, r.gain.low - kScaleMarginDb};
}

} // namespace

CIIRDiagramObj::CIIRDiagramObj()
{
    // A page holds many diagrams and shows few: the curves are worked out while it is shown.
    SetCurvesOnDemand(true);
    SetWhenChange([this](int id, int what, std::uint32_t drag) { ParamChangeCB(id, what, drag != 0); });
    title = "IIRDiagram";
    showTitle = false; // the page's caption names the diagram, not its class
    xname = "Freq [Hz]";
    yname = "Gain [dB]";
    SetXLog(true);
    SetYLog(false);
}

bool CIIRDiagramObj::Init(int device, const CInit& descriptor)
{
    // Cleared first, because AddBand refuses a band whose key is still held and a second Init
    // would then add nothing for it.
    bands_.clear();
    const ResponseStart start{StartingRanges(), {5, 100000, 100, -100}, ViewOf(StartingRanges()), 10, kResponsePoints};
    // The callback adds the bands, and AddBand needs a subscription to take device and id from, so
    // one must exist by the time it runs.
    return InitResponse(device, descriptor, start, [&] {
        // The sum curve is not entered in bands_, so BandKeys leaves it out and removing all bands
        // keeps it.
        AddFilter(FilterDiagramBase::STAGE_SUMMATION, 1000.0f, 0.0f, 10.0f, QColor(127, 0, 0), QColor(255, 0, 0), true,
                  -1, true);
        // Draggable bands go first: a number listed under both attributes stays draggable, since
        // the second AddBand finds its key held and returns false.
        for (int band : BandNumbers(descriptor, "Band", 0, kMaxBand))
            AddBand(band, true);
        for (int band : BandNumbers(descriptor, "VBand", 0, kMaxBand))
            AddBand(band, false);
    });
}

bool CIIRDiagramObj::Refresh() { return RefreshResponse(BandKeys(), StartingRanges(), ViewOf, stages_); }

int CIIRDiagramObj::OnGuiDispatch(int, const model::ObjectO& object, int)
{
    const auto* parameter = dynamic_cast<const model::ObjectT<int>*>(&object);
    if (!parameter)
        return 0; // the float and char receivers do not act
    if (parameter->data.empty())
        return -1;
    // Only the first element counts; the object's sid tells which band and which of its fields the
    // value belongs to.
    return ShowBandValue(*this, stages_, object.sid, parameter->data.front());
}

bool CIIRDiagramObj::AddBand(int band, bool editable)
{
    // Band numbers are never negative; the group equaliser handling sends none.
    if (!HasSubscription() || band < 0)
        return false;
    const int key = maths::BandKey(band);
    if (HoldsKey(key))
        return false;
    // The four fields have consecutive sids. Band 2 has key 4 * 2 + 10 = 18 and follows 18 to 21:
    // type, frequency, gain and Q.
    SubscribeRun(key, 4);
    const maths::Rgb curve = maths::EqBandColour(band);
    const int stage = AddFilter(0, 1000.0f, 10.0f, 10.0f, ToQColor(curve), ToQColor(maths::HandleColour(curve)), false,
                                key, editable);
    // The stage id is stored as the band's key and later compared with BandKey, so AddFilter has
    // to return the key it was given.
    bands_.emplace_back(stage, editable);
    stages_.Mark(stage);
    Refresh();
    return true;
}

bool CIIRDiagramObj::RemoveBand(int band)
{
    if (band < 0) {
        // Ends because RemoveKey erases the entry it is called for. It takes the key by value, so
        // erasing the entry the key came from does no harm.
        while (!bands_.empty())
            RemoveKey(bands_.back().first);
        return true;
    }
    const int key = maths::BandKey(band);
    if (!HoldsKey(key))
        return false;
    RemoveKey(key);
    return true;
}

bool CIIRDiagramObj::HasBand(int band) const
{
    return HasSubscription() && band >= 0 && HoldsKey(maths::BandKey(band));
}

std::vector<int> CIIRDiagramObj::BandKeys() const
{
    std::vector<int> keys;
    for (const auto& [key, editable] : bands_)
        keys.push_back(key);
    return keys;
}

bool CIIRDiagramObj::HoldsKey(int key) const
{
    return std::any_of(bands_.begin(), bands_.end(), [key](const auto& entry) { return entry.first == key; });
}

void CIIRDiagramObj::RemoveKey(int key)
{
    RemoveStage(key);
    if (const model::Subscription* first = First()) {
        // A copy, since First() points at a held subscription and the loop may remove that very
        // one.
        const model::Subscription own = *first;
        for (int field = 0; field < 4; ++field)
            Unsubscribe(own.device, own.id, key + field);
    }
    std::erase_if(bands_, [key](const auto& entry) { return entry.first == key; });
}

void CIIRDiagramObj::ParamChangeCB(int stageId, int code, int drag)
{
    if (!MayWrite() || !HoldsKey(stageId))
        return;
    // Turns the stage's change into one parameter write, with sid, field and value; an empty
    // result means there is nothing to write for this code.
    const auto write = BandWriteOf(*this, stageId, code);
    if (!write)
        return;
    // The plausibility checks only log; the value is published below either way.
    if (write->field == maths::BandField::Frequency
        && (write->value < kPlausibleFreqLow || write->value > kPlausibleFreqHigh))
        SV_LOG(base::LogWarning, "CIIRDiagramObj::ParamChangeCB: ERROR FREQ=", write->value);
    if (write->field == maths::BandField::Gain) {
        // The device holds gains in tenths of a dB: 55 is 5.5 dB, and 160 gives 16.0 dB, which is
        // above the limit and logged.
        const double db = write->value / 10.0;
        if (db < kPlausibleGainLow || db > kPlausibleGainHigh) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", db);
            SV_LOG(base::LogWarning, "CIIRDiagramObj::ParamChangeCB: ERROR GAIN=", text);
        }
    }
    // The flag marks writes made during a drag; a change outside a drag carries 0.
    PublishInt(write->sid, write->value, drag ? kDragFlag : 0);
}

} // namespace guiobj
