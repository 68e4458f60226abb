/*
 * Builds the labelled text form of a group description; the DUID is not part of it.
 */
#include "device/GroupRecords.h"

namespace device {

std::string GroupInfo::ToString() const
{
    return "TypeName: " + TypeName + "\n" + "UserName: " + UserName + "\n" + "Type: " + std::to_string(Type) +
           "\n" + "groupid: " + std::to_string(groupid) + "\n" + "ActGroupid: " + std::to_string(ActGroupid) + "\n";
}

} // namespace device
