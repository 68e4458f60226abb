// Live-data polling of the model handlers. Placeholder bodies, replaced by the live polling:
// the tick announces the values stored off the GUI thread and reconnects a dropped link.

#include "models/ModelHandler.h"

namespace models {

int ModelHandler::PopulateLiveData()
{
    ReannounceChangedKeys();
    if (!IsConnected() && !IsReconnecting() && nRetriesLeft > 0 && IsPhysical()) {
        --nRetriesLeft;
        ++nReconnectCount;
        QueueReconnect();
    }
    return 0;
}

int ModelHandler::RequestChannelData(int, int) { return 0; }

} // namespace models
