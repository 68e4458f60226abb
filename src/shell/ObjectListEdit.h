#pragma once

// The object-list editor's work on one device's parameters in the dispatch hub: the table's
// rows of the device, and a typed value sent as a publication of the object (the hub stores it
// and the device's handler writes it to the device). The editor never changes the list itself.
// Threading: GUI thread (the publications go through the hub there).

#include "shell/ObjectTable.h"

#include <string>
#include <vector>

namespace model {
class CDispatchBase;
}

namespace shell {

struct ObjectEditResult {
    bool sent = false;
    std::string error; // why nothing was sent
};

class ObjectListEdit {
public:
    explicit ObjectListEdit(model::CDispatchBase& hub) : hub_(hub) {}

    // The rows of the device's objects in list order; none when it has no list.
    std::vector<ObjectTableRow> Rows(int devid, bool mergeSpecialParameters) const;
    // The value text the table shows for the object now; empty when there is no such object.
    std::string CurrentValueText(int devid, const std::string& objectText) const;
    // Sends the value text of a row (its object, type and value cells) to the device.
    ObjectEditResult Change(int devid, const std::string& objectText, const std::string& typeText,
                            const std::string& valueText);

private:
    model::CDispatchBase& hub_;
};

} // namespace shell
