// Packed selector objects of the models. Placeholder bodies, replaced by the packed selectors:
// nothing is unpacked or packed.

#include "models/ModelHandler.h"

namespace models {

void ModelHandler::UnpackSelector(int, int) {}

void ModelHandler::PackSelector(int, int) {}

} // namespace models
