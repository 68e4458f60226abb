#pragma once

// Coalesces the recomputation of a response diagram while device values arrive: each value
// only moves its stage's handle and marks the stage; one pass later (at the next turn of the
// event loop, or when Flush is called) recomputes just the marked stages, the sum once, and
// asks for one repaint. A device load of many band values so costs one response per band.
// GUI thread only.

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
    bool IsPending() const { return !marked_.empty(); }

private:
    widgets::FilterDiagramBase& diagram_;
    std::vector<int> marked_;
    bool scheduled_ = false;
};

} // namespace guiobj
