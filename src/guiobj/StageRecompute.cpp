/*
 * Collects stage ids in marked_ and works them off in one queued pass.
 */
#include "guiobj/StageRecompute.h"

#include "widgets/FilterDiagramBase.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace guiobj {

void StageRecompute::Mark(int stageId)
{
    if (!diagram_.HasCurves())
        return;
    if (std::find(marked_.begin(), marked_.end(), stageId) == marked_.end())
        marked_.push_back(stageId);
    if (scheduled_)
        return;
    scheduled_ = true;
    // The diagram is the context: a pass still queued when it goes is dropped with it.
    QTimer::singleShot(0, &diagram_, [this] { Flush(); });
}

void StageRecompute::Flush()
{
    // Cleared before the work, so a Mark made during the pass can queue another. After a direct
    // Flush the queued call still comes, and returns early if nothing is marked.
    scheduled_ = false;
    if (!diagram_.HasCurves())
        marked_.clear();
    if (marked_.empty())
        return;
    const std::vector<int> marked = std::exchange(marked_, {});
    for (int id : marked) {
        const int index = diagram_.GraphIndex(id);
        // Stages that have no graph or no values are skipped.
        if (index >= 0 && !diagram_.GraphAt(index).values.empty())
            diagram_.CalcResponse(index, diagram_.GraphAt(index), 0, true, false);
    }
    diagram_.UpdateSum(0, false);
    diagram_.Refresh();
}

void StageRecompute::Complete()
{
    // Must precede Flush, which drops the marks of a diagram without curves.
    diagram_.EnsureCurves();
    Flush();
}

} // namespace guiobj
