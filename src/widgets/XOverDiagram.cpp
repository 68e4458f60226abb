/*
 * Adapts the shared band diagram to crossover filters, answering the base class's questions about
 * types, names and responses from the maths functions.
 */
#include "widgets/XOverDiagram.h"

#include "maths/FilterResponse.h"

namespace widgets {

XOverDiagram::XOverDiagram(int points, QWidget* parent) : BandDiagram(points, parent) {}

int XOverDiagram::AddFilter(int type, float freq, float gain, float q, QColor colour, QColor responsecolour,
                            bool update, int id)
{
    return AddBand(type, freq, gain, q, colour, responsecolour, update, id, true);
}

bool XOverDiagram::IsFilterType(int type) const { return maths::IsXOverFilterType(type); }

const char* XOverDiagram::FilterName(int type) const { return maths::XOverFilterName(type); }

bool XOverDiagram::HonoursAlt(int type) const { return type == STAGE_OFF; }

// Gain and q stay unnamed because the curve is computed from the type and f0 alone.
void XOverDiagram::AddResponse(int type, float f0, float, float, DiagramValues& response) const
{
    maths::AddXOverResponse(type, f0, response);
}

} // namespace widgets
