#pragma once

// Which device addresses the system can reach, which new addresses a device may be given, and
// which devices of a module may be re-addressed on their own. Plain functions.

#include <array>
#include <string>

namespace netscan {

class AdapterTable;
class DeviceTable;

// Marks every maker row "Valid" when its address lies in an adapter's subnet and no other row
// shares it, "Invalid" otherwise; returns the number of invalid maker rows. With loopbackOnly the
// loopback subnet counts as the PC's own too: the program then reaches its devices there.
int CheckAddresses(DeviceTable& devices, const AdapterTable& adapters, bool loopbackOnly);

struct NewAddress {
    enum Verdict {
        Accepted,
        WrongFormat,   // not four dotted numbers of 0..255
        NotAssignable, // unspecified, broadcast, multicast, or a loopback address off the loopback switch
    };
    Verdict verdict = WrongFormat;
    std::array<int, 4> parts{};
    std::string text; // "a.b.c.d" without leading zeros
};

// The address a user typed for a device. With loopbackOnly only loopback addresses are accepted,
// since the program then reaches nothing else.
NewAddress CheckNewAddress(const std::string& typed, bool loopbackOnly);

// What a double click on a maker row leads to.
enum class SingleChangeStep {
    Refuse,    // a slave outside manufacturer debug mode: its master takes it along
    AskMaster, // a master: its slaves change with it
    Proceed,
};
SingleChangeStep SingleChangeRule(const std::string& module, bool manufacturerDebugMode);

// True when a device of this module kind may be given an address of its own by a group change
// the user selected it for: the same rule as the single change.
bool MayChangeOnItsOwn(const std::string& module, bool manufacturerDebugMode);

} // namespace netscan
