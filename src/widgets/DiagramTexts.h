#pragma once

// Where the graph control puts its texts: the axis labels beside and under the plot, the three
// titles in its corners and the points' labels over their markers. Labels go where the usual
// rule puts them; where that would run them together, or out of the control, an axis shows
// every second (third, ...) label, counted from the mark at 0, and a point's label moves below
// its marker. GUI thread only (font metrics).

#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

namespace widgets {

// A text and the box it is drawn in: its advance wide and the font's height high.
struct PlacedText {
    QRect box;
    QString text;
};

// An axis mark as the axis shows it: its value, its pixel along the axis, its label (may be empty).
struct AxisLabel {
    float value = 0;
    int pixel = 0;
    QString text;
};

class DiagramTexts {
public:
    // plot is the plot rectangle, area the control's rectangle.
    DiagramTexts(const QFontMetrics& metrics, const QRect& plot, const QRect& area);

    // Labels under the plot: the first left-aligned at its mark, the last right-aligned, the
    // others centred.
    std::vector<PlacedText> XLabels(const std::vector<AxisLabel>& marks) const;
    // Labels right-aligned left of the plot: the first (lowest) above its line, the last below,
    // the others centred on it.
    std::vector<PlacedText> YLabels(const std::vector<AxisLabel>& marks) const;
    // The y title at the plot's top left, the x title right-aligned just above its bottom, the
    // title (when not empty) right-aligned at its top right; each kept a space's width clear of
    // the frame and the labels beside it.
    std::vector<PlacedText> Titles(const QString& yname, const QString& xname, const QString& title) const;
    // A point's label at the top left of its marker (pointwidth) at `at`; below the marker when
    // it would leave the plot or cover a title, and kept within the plot's width.
    PlacedText PointLabel(const QString& text, QPoint at, int pointwidth,
                          const std::vector<PlacedText>& titles) const;

private:
    QRect Box(int x, int y, const QString& text) const;
    std::vector<PlacedText> Thinned(const std::vector<AxisLabel>& marks, const std::vector<PlacedText>& placed) const;
    bool FitsApart(const std::vector<PlacedText>& texts) const;

    const QFontMetrics& metrics_;
    QRect plot_;
    QRect area_;
    int gap_;
};

} // namespace widgets
