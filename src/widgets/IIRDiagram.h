#pragma once

// The equaliser view: parametric bands (peak, shelving, high- and low-pass, notch, all-pass,
// band-pass, gain) shown with their magnitude responses and their sum. GUI thread only.

#include "widgets/BandDiagram.h"

namespace widgets {

class IIRDiagram : public BandDiagram {
    Q_OBJECT

public:
    explicit IIRDiagram(int points, QWidget* parent = nullptr);

    int AddFilter(int type, float freq, float gain, float q, QColor colour, QColor responsecolour, bool update,
                  int id, bool pickable);

protected:
    bool IsFilterType(int type) const override;
    const char* FilterName(int type) const override;
    bool HonoursAlt(int type) const override;
    void AddResponse(int type, float f0, float gainDb, float q, DiagramValues& response) const override;
};

} // namespace widgets
