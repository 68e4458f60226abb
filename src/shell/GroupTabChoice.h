#pragma once

// The group tab bar's binding to object (61000, 0) of device key 0: a value published there is
// the group whose tab is to be shown.
// Threading: the hub calls OnDispatch on the publishing thread; the show action must be safe
// there (the main window posts it to the GUI thread).

#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"

#include <functional>

namespace model {
class CDispatchBase;
}

namespace shell {

class GroupTabChoice final : public model::CDispatchObject0, public model::CDispatchObject<int> {
public:
    GroupTabChoice(model::CDispatchBase& hub, std::function<void(int groupid)> show);
    ~GroupTabChoice() override;

    void OnDispatch(int device, model::ObjectO* object, int flags) override;

private:
    std::function<void(int)> show_;
};

} // namespace shell
