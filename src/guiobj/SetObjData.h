#pragma once

// The write of a GUI object's new value to its device parameter: element `index` of the
// parameter (device, key) takes the value where it may, and every other subscriber hears of it.
// U is char, int (also for the fixed-point types) or float. Any thread; GUI objects call it on
// the GUI thread.

#include "model/CDispatchBase.h"

#include <cstdint>

namespace guiobj {

// 0 for key 0, -1 without a hub, else the hub's notification result. When the device's list
// has no parameter of exactly class ObjectT<U> under key, or the hub does not store, the value
// travels alone in a one-element parameter with DispatchFlag::Temporary.
template <typename U>
int SetObjData(model::CDispatchBase* hub, int device, uint32_t key, const U& value, int index, int flags,
               model::CDispatchObject0* sender);

} // namespace guiobj
