// Live status decoding of the models: the blocks of object 48 spread over display objects.
// Placeholder bodies, replaced by the live status decoding: nothing is published.

#include "models/ModelHandler.h"

namespace models {

void ModelHandler::DecodeLiveValues(int, const std::vector<int>&) {}

void ModelHandler::DecodeLiveFloats(const std::vector<float>&) {}

} // namespace models
