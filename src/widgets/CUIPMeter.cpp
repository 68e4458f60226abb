/*
 * Overrides the base chart's two drawing hooks; smoothing is switched off between background and
 * curves because both share one painter.
 */
#include "widgets/CUIPMeter.h"

#include <QPainter>

#include <algorithm>

int CUIPMeter::PlotHeightFor(int h) const
{
    return std::max(h, 0);
}

void CUIPMeter::DrawPicture(QImage& image) const
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawBackground(painter, image.width(), image.height());
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawCurves(painter);
}
