#pragma once

// The crossover view: Bessel, Butterworth and Linkwitz-Riley high- and low-passes (and two
// high-passes with a transmission zero) with their magnitude responses. GUI thread only.

#include "widgets/BandDiagram.h"

namespace widgets {

class XOverDiagram : public BandDiagram {
    Q_OBJECT

public:
    explicit XOverDiagram(int points, QWidget* parent = nullptr);

    int AddFilter(int type, float freq, float gain, float q, QColor colour, QColor responsecolour, bool update,
                  int id);

protected:
    bool IsFilterType(int type) const override;
    const char* FilterName(int type) const override;
    bool HonoursAlt(int type) const override;
    void AddResponse(int type, float f0, float gainDb, float q, DiagramValues& response) const override;
};

} // namespace widgets
