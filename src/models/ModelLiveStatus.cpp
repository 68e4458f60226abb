// Live status decoding of the models: the answer operations' part.

#include "models/LiveStatusDecoder.h"
#include "models/ModelHandler.h"

namespace models {

void ModelHandler::DecodeLiveValues(int sid, const std::vector<int>& values)
{
    liveStatus->PublishInts(*this, sid, values, &liveShown_);
}

void ModelHandler::DecodeLiveFloats(const std::vector<float>& values)
{
    liveStatus->PublishFloats(*this, values, &liveShown_);
}

} // namespace models
