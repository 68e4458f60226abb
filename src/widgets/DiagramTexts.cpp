/*
 * Works out where an axis diagram's texts go, as boxes with their strings, and draws nothing
 * itself. XLabels and YLabels make one box for each mark and hand both lists to Thinned, which
 * drops what does not fit and keeps a regular selection through EveryNth and FitsApart. PointLabel
 * takes the titles' boxes, as Titles returns them, and tries to keep a point's label clear of
 * them. The font metrics are held by reference, so they must outlive the object.
 */
#include "widgets/DiagramTexts.h"

#include <algorithm>
#include <cstddef>

namespace widgets {

namespace {

struct Candidate {
    float value = 0;
    PlacedText text;
};

// The boxes apart by at least gap pixels (in either direction).
bool Apart(const QRect& a, const QRect& b, int gap)
{
    // Growing one box by gap on each side is enough: with gap 2, a box ending at pixel 9 is apart
    // from one starting at 12, but not from one starting at 11.
    return !a.adjusted(-gap, -gap, gap, gap).intersects(b);
}

// The labels of the kept candidates: every stride-th counted from anchor.
std::vector<PlacedText> EveryNth(const std::vector<Candidate>& candidates, std::size_t anchor, std::size_t stride)
{
    std::vector<PlacedText> kept;
    // The remainder makes the row pass through the anchor: anchor 5 with stride 3 starts at 2 and
    // keeps 2, 5 and 8. The stride must not be 0.
    for (std::size_t i = anchor % stride; i < candidates.size(); i += stride)
        kept.push_back(candidates[i].text);
    return kept;
}

} // namespace

DiagramTexts::DiagramTexts(const QFontMetrics& metrics, const QRect& plot, const QRect& area)
    : metrics_(metrics), plot_(plot), area_(area), gap_(std::max(2, metrics.horizontalAdvance(QLatin1Char(' '))))
{
}

QRect DiagramTexts::Box(int x, int y, const QString& text) const
{
    return QRect(x, y, metrics_.horizontalAdvance(text), metrics_.height());
}

std::vector<PlacedText> DiagramTexts::XLabels(const std::vector<AxisLabel>& marks) const
{
    std::vector<PlacedText> placed;
    const std::size_t n = marks.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int tw = metrics_.horizontalAdvance(marks[i].text);
        const int px = marks[i].pixel;
        const int x = i == 0 ? px : i == n - 1 ? px - tw : px - tw / 2;
        placed.push_back({Box(x, plot_.bottom(), marks[i].text), marks[i].text});
    }
    return Thinned(marks, placed);
}

std::vector<PlacedText> DiagramTexts::YLabels(const std::vector<AxisLabel>& marks) const
{
    std::vector<PlacedText> placed;
    const std::size_t n = marks.size();
    const int th = metrics_.height();
    for (std::size_t i = 0; i < n; ++i) {
        const int tw = metrics_.horizontalAdvance(marks[i].text);
        const int py = marks[i].pixel;
        // Pixels count downward, so subtracting the height puts the first label above its line.
        const int y = i == 0 ? py - th : i == n - 1 ? py : py - th / 2;
        placed.push_back({Box(plot_.left() - tw - 1, y, marks[i].text), marks[i].text});
    }
    return Thinned(marks, placed);
}

// The labelled marks whose labels lie within the control, every one when they stand apart,
// else every second, third, ... counted from the mark at 0 (or the first), the fewest left out.
std::vector<PlacedText> DiagramTexts::Thinned(const std::vector<AxisLabel>& marks,
                                              const std::vector<PlacedText>& placed) const
{
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (!marks[i].text.isEmpty() && area_.contains(placed[i].box))
            candidates.push_back({marks[i].value, placed[i]});
    const auto zero = std::find_if(candidates.begin(), candidates.end(),
                                   [](const Candidate& c) { return c.value == 0.0f; });
    const std::size_t anchor = zero == candidates.end() ? 0 : std::size_t(zero - candidates.begin());
    for (std::size_t stride = 1; stride < candidates.size(); ++stride) {
        std::vector<PlacedText> kept = EveryNth(candidates, anchor, stride);
        if (FitsApart(kept))
            return kept;
    }
    // Reached when no stride below the count works, or with fewer than two candidates. A stride
    // equal to the count keeps the anchor alone; the minimum of 1 keeps EveryNth from dividing by
    // 0 when the list is empty.
    return EveryNth(candidates, anchor, std::max<std::size_t>(candidates.size(), 1));
}

bool DiagramTexts::FitsApart(const std::vector<PlacedText>& texts) const
{
    for (std::size_t i = 0; i + 1 < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (!Apart(texts[i].box, texts[j].box, gap_))
                return false;
    return true;
}

std::vector<PlacedText> DiagramTexts::Titles(const QString& yname, const QString& xname, const QString& title) const
{
    const int th = metrics_.height();
    std::vector<PlacedText> titles;
    if (!yname.isEmpty())
        titles.push_back({Box(plot_.left() + gap_, plot_.top(), yname), yname});
    if (!xname.isEmpty())
        titles.push_back({Box(plot_.right() - gap_ - metrics_.horizontalAdvance(xname), plot_.bottom() - th, xname), xname});
    if (!title.isEmpty())
        titles.push_back({Box(plot_.right() - gap_ - metrics_.horizontalAdvance(title), plot_.top(), title), title});
    return titles;
}

PlacedText DiagramTexts::PointLabel(const QString& text, QPoint at, int pointwidth,
                                    const std::vector<PlacedText>& titles) const
{
    const auto free = [&](const QRect& box) {
        return plot_.contains(box) && std::all_of(titles.begin(), titles.end(), [&](const PlacedText& t) {
                   return Apart(box, t.box, 1);
               });
    };
    QRect box = Box(at.x() - pointwidth, at.y() - pointwidth - metrics_.height(), text);
    // std::clamp needs its lower bound not above the upper. In a plot from 10 to 109, a box 98
    // wide gives 11 for both; a wider one skips the clamp and keeps its place.
    if (box.width() <= plot_.width() - 2)
        box.moveLeft(std::clamp(box.left(), plot_.left() + 1, plot_.right() - box.width()));
    if (!free(box)) {
        QRect below = box;
        below.moveTop(at.y() + pointwidth);
        // Below also wins when it covers a title, provided the place above leaves the plot and the
        // one below does not. If neither rule holds, the label stays above.
        if (free(below) || (!plot_.contains(box) && plot_.contains(below)))
            box = below;
    }
    return {box, text};
}

} // namespace widgets
