/*
 * Copies each field by hand for the header's copy constructor and assignment, so a field added
 * there needs a line here.
 */
#include "device/NewBar_Group.h"

#include <algorithm>

namespace device {

void NewBar_Group::Copy(const NewBar_Group& other)
{
    Text = other.Text;
    Type = other.Type;
    std::copy(std::begin(other.Duid), std::end(other.Duid), std::begin(Duid));
    Value = other.Value;
    Ints = other.Ints;
    devid = other.devid;
    DevName = other.DevName;
    UserName = other.UserName;
}

} // namespace device
