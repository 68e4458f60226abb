/*
 * Supplies the IIR filter types, names and responses that BandDiagram asks for through its virtual
 * methods, and adds filters to the diagram. Reduction curves are set up here as stages of their
 * own; other types go to AddBand.
 */
#include "widgets/IIRDiagram.h"

#include "maths/FilterResponse.h"

#include <algorithm>
#include <cmath>

namespace widgets {

IIRDiagram::IIRDiagram(int points, QWidget* parent) : BandDiagram(points, parent) {}

int IIRDiagram::AddFilter(int type, float freq, float gain, float q, QColor colour, QColor responsecolour,
                          bool update, int id, bool pickable)
{
    // For this type freq and q carry the curve's upper x and its point count, and gain is not
    // used. Both are clamped to 0 to 1e9, which fits an int, and NaN or infinity becomes 0, since
    // converting those to int is undefined.
    if (type == STAGE_LINREDUCT) {
        id = AddStage(type, colour, responsecolour, 0, id, pickable);
        if (GraphIndex(id) < 0)
            return -1;
        // A reduction curve of q points up to freq.
        SetReductionPoints(id, std::isfinite(freq) ? static_cast<int>(std::clamp(freq, 0.0f, 1e9f)) : 0,
                           std::isfinite(q) ? static_cast<int>(std::clamp(q, 0.0f, 1e9f)) : 0);
        if (update)
            UpdateStage(id, 0, true, false);
        return id;
    }
    return AddBand(type, freq, gain, q, colour, responsecolour, update, id, pickable);
}

bool IIRDiagram::IsFilterType(int type) const { return maths::IsIirFilterType(type); }

const char* IIRDiagram::FilterName(int type) const { return maths::IirFilterName(type); }

bool IIRDiagram::HonoursAlt(int type) const
{
    switch (type) {
    case maths::IIR_HP2O: case maths::IIR_TP2O: case maths::IIR_HP1O: case maths::IIR_TP1O: case maths::IIR_BANDPASS: case maths::IIR_NOTCHOO:
        return false;
    // Types not listed, unknown ones included, honour it.
    default:
        return true;
    }
}

void IIRDiagram::AddResponse(int type, float f0, float gainDb, float q, DiagramValues& response) const
{
    maths::IirBand(type, f0, gainDb, q).AddTo(response);
}

} // namespace widgets
