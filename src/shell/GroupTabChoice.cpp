/*
 * Subscribes to one integer object of the hub and forwards the first element of what arrives there
 * to the show action.
 */
#include "shell/GroupTabChoice.h"

#include "model/CDispatchBase.h"
#include "model/ObjectT.h"

namespace shell {

namespace {
constexpr int kProgramObjects = 0; // device key of the program's own objects
constexpr model::Obj kGroupChoice{61000, 0};
} // namespace

GroupTabChoice::GroupTabChoice(model::CDispatchBase& hub, std::function<void(int)> show)
    : model::CDispatchObject<int>(this), show_(std::move(show))
{
    SetDispatcher(&hub);
    Subscribe(kProgramObjects, kGroupChoice.id, kGroupChoice.sid);
}

GroupTabChoice::~GroupTabChoice() { SetDispatcher(nullptr); }

void GroupTabChoice::OnDispatch(int device, model::ObjectO* object, int)
{
    // The cast gives null for a null object and for another element type, so ints must be tested
    // before object is dereferenced.
    const auto* ints = dynamic_cast<const model::ObjectT<int>*>(object);
    if (device == kProgramObjects && ints && object->Address() == kGroupChoice && !ints->data.empty() && show_)
        show_(ints->data.front());
}

} // namespace shell
