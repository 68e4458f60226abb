#pragma once

// Twin of the time diagram: the same curves, operations and timer; its plot takes the full
// height and its curves are drawn without anti-aliasing over the shaded background.
// GUI thread only.

#include "widgets/CTimeDiagram2.h"

class CUIPMeter : public CTimeDiagram2 {
public:
    using CTimeDiagram2::CTimeDiagram2;

protected:
    int PlotHeightFor(int h) const override;
    void DrawPicture(QImage& image) const override;
};
