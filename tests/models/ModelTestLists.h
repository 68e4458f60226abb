#pragma once

// Parameter lists for the model helpers' tests: int objects over whole ranges of ids and
// sub-ids, so that a helper touching an object it should leave shows up.

#include "model/ObjectList.h"

#include <initializer_list>

namespace modeltests {

// Adds (id, sub) for every id and sub-id of the ranges: one int, value `value`, default 0.
void AddIntRange(model::ObjectList& list, int firstId, int lastId, int firstSub, int lastSub, int value = 7);

// Ids 40 .. 110 with sub-ids 0 .. 70, and ids 6, 22, 24, 26, 28, 29, 34, 37 with 0 .. 260.
model::ObjectList WideList();

} // namespace modeltests
