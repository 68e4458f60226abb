/*
 * Looks the device up anew on each call and passes the daisy-chain operation on to its handler.
 */
#include "shell/HandlerMapDaisyChain.h"

#include "models/ModelHandler.h"

#include <algorithm>

namespace shell {

bool HandlerMapDaisyChain::SendToken(int devid, int token)
{
    device::CDeviceHandler* handler = map_.find(devid);
    if (!handler)
        return false;
    // The result tells only whether the device has a handler; one that is no ModelHandler gets no
    // token and still gives true.
    if (auto* model = dynamic_cast<models::ModelHandler*>(handler))
        model->SendDaisyChainToken(token);
    return true;
}

bool HandlerMapDaisyChain::ReadResult(int devid, std::array<int32_t, 6>& words)
{
    device::CDeviceHandler* handler = map_.find(devid);
    if (!handler)
        return false;
    // For any other handler, words keeps what the caller put in.
    if (auto* model = dynamic_cast<models::ModelHandler*>(handler)) {
        models::ModelHandler::DaisyChainResult result;
        model->GetDaisyChainResult(result);
        std::copy(std::begin(result.words), std::end(result.words), words.begin());
    }
    return true;
}

void HandlerMapDaisyChain::SetDaisyChain(int devid, const std::vector<int>& followers)
{
    if (device::CDeviceHandler* handler = map_.find(devid))
        handler->SetDaisyChain(followers);
}

} // namespace shell
