#pragma once

// Coalesces the recomputation of a response diagram while device values arrive: each value
// only moves its stage's handle and marks the stage; one pass later (at the next turn of the
// event loop, or when Flush is called) recomputes just the marked stages, the sum once, and
// asks for one repaint. A device load of many band values so costs one response per band.
// A diagram whose curves are parked (hidden, curves on demand) needs no pass: it works every
// curve out when it is shown. GUI thread only.

#include <vector>

namespace widgets {
class FilterDiagramBase;
}

namespace guiobj {

class StageRecompute {
public:
    explicit StageRecompute(widgets::FilterDiagramBase& diagram) : diagram_(diagram) {}
    StageRecompute(const StageRecompute&) = delete;
    StageRecompute& operator=(const StageRecompute&) = delete;

    void Mark(int stageId);
    void Flush();
    // The curves now, also those of a hidden diagram: all of them when they were parked, else
    // the marked stages.
    void Complete();
    bool IsPending() const { return !marked_.empty(); }

private:
    widgets::FilterDiagramBase& diagram_;
    std::vector<int> marked_;
    bool scheduled_ = false;
};

} // namespace guiobj
