/*
 * Draws one dB curve over frequency from a float array of filter coefficients. Refresh only calls
 * PullAll; the curve is built in OnGuiDispatch, which replaces the old graph with the spectrum of
 * the array it is handed.
 */
#include "guiobj/FirViewerObj.h"

#include "maths/DiagramBands.h"

namespace guiobj {

namespace {

constexpr widgets::CDiagram::SCALE kView{20, 20000, 20, -90};
constexpr int kGraphId = 0;

} // namespace

CFirViewerObj::CFirViewerObj()
{
    title = "FIRDiagram";
    showTitle = false; // the page's caption names the diagram, not its class
    xname = "Freq [Hz]";
    yname = "Gain [dB]";
    SetXLog(true);
    SetYLog(false);
}

bool CFirViewerObj::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    Refresh();
    limits = {kView.xlow, kView.xhigh, kView.ytop, kView.ybottom};
    limited = true;
    SetScale(limits, true);
    return true;
}

bool CFirViewerObj::Refresh()
{
    PullAll();
    return true;
}

int CFirViewerObj::OnGuiDispatch(int, const model::ObjectO& object, int)
{
    const auto* coefficients = dynamic_cast<const model::ObjectT<float>*>(&object);
    if (!coefficients || coefficients->data.empty())
        return 0;
    // Cleared only after the checks above, so an object of another type or an empty array leaves
    // the last curve on screen.
    RemoveAllGraphs(true);
    const maths::FirSpectrum spectrum = maths::FirSpectrumOf(coefficients->data, kSampleRate);
    AddGraph(spectrum.db.data(), static_cast<int>(spectrum.db.size()), spectrum.step, QColor(0, 0, 255), 1, true,
             kGraphId);
    SetGraphName(kGraphId, "FFT");
    return 0;
}

} // namespace guiobj
