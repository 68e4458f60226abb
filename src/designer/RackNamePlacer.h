#pragma once

// The names and captions on one canvas: the names of the devices standing in racks where
// rack::PlaceRackNames says (free room beside, below or above the rack), and the captions of the
// other elements (racks, pictures, groups, devices in no rack) where rack::PlaceCaption says
// (above the element while it reads there, else beside or below it), out of the room above the
// others. An element that comes, moves, is renamed, shows or hides its name or goes tells the
// area it touched: only the names of the racks and the captions whose room reaches into that area
// are placed again, captions first. What is told while a batch lasts (a selection moved as a
// whole, a system loaded) is placed once, when the last batch ends. A name reads at a zoom only
// from a height on (rack::ReadableNameHeight): a change of zoom that changes it places every name
// again. GUI thread only.

#include "rack/Geometry.h"

#include <optional>
#include <vector>

namespace designer {

class DParentCtrl;

class RackNamePlacer {
public:
    explicit RackNamePlacer(DParentCtrl& canvas) : canvas_(canvas) {}
    RackNamePlacer(const RackNamePlacer&) = delete;
    RackNamePlacer& operator=(const RackNamePlacer&) = delete;

    // The names and captions around this area (metres) find their place again: now, or when the
    // batch ends.
    void Changed(const rack::MetreRect& area);
    // The canvas's zoom changed: where names read changes with it.
    void ZoomChanged();
    void BeginBatch() { ++batches_; }
    void EndBatch();
    // How many times names were placed so far; a batch counts once, however much it told.
    int Rounds() const { return rounds_; }

    // Places what is told while it lives once, at its end.
    class Batch {
    public:
        explicit Batch(RackNamePlacer& placer) : placer_(placer) { placer_.BeginBatch(); }
        ~Batch() { placer_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        RackNamePlacer& placer_;
    };

private:
    void place(const std::vector<rack::MetreRect>& areas);

    DParentCtrl& canvas_;
    int batches_ = 0;
    int rounds_ = 0;
    std::vector<rack::MetreRect> pending_;
    std::optional<float> readable_; // the readable height the names were last placed with
};

} // namespace designer
