/*
 * Resets the register state, then returns false so the event still reaches its receiver.
 */
#include "app/VectorStateFilter.h"

#include "base/VectorState.h"

namespace app {

bool VectorStateFilter::eventFilter(QObject*, QEvent*)
{
    base::ClearUpperVectorState();
    return false;
}

} // namespace app
