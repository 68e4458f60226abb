/*
 * Judges addresses in two directions: those devices already have, marked in the DeviceTable
 * against the adapter subnets, and those a user types, parsed and tested against reserved ranges.
 * The module rules decide who may be re-addressed alone; the group rule is derived from the single
 * one, so the two cannot drift apart.
 */
#include "netscan/IpValidity.h"

#include "model/StringHelpers.h"
#include "netscan/AdapterTable.h"
#include "netscan/DeviceTable.h"
#include "netscan/NetscanConstants.h"
#include "platform/Ipv4Address.h"

#include <vector>

namespace netscan {

namespace {

constexpr int kLoopbackOctet = 127;
constexpr int kFirstMulticastOctet = 224;
constexpr int kLastMulticastOctet = 239;
constexpr int kAllOnes = 255;

bool IsAssignable(const std::array<int, 4>& parts, bool loopbackOnly)
{
    const int first = parts[0];
    if (loopbackOnly)
        return first == kLoopbackOctet;
    const bool broadcast = parts[0] == kAllOnes && parts[1] == kAllOnes && parts[2] == kAllOnes && parts[3] == kAllOnes;
    return first != 0 && first != kLoopbackOctet && !(first >= kFirstMulticastOctet && first <= kLastMulticastOctet)
        && !broadcast;
}

} // namespace

int CheckAddresses(DeviceTable& devices, const AdapterTable& adapters, bool loopbackOnly)
{
    return devices.MarkValidity([&](const std::string& ip) {
        if (loopbackOnly) {
            const auto address = platform::ParseIpv4(ip);
            if (address && platform::IsLoopback(*address))
                return true;
        }
        // Also reached under loopbackOnly, when the address is not loopback or does not parse.
        return adapters.IsInAdapterSubnet(ip);
    });
}

NewAddress CheckNewAddress(const std::string& typed, bool loopbackOnly)
{
    NewAddress result;
    std::vector<int> parts;
    // The verdict is still WrongFormat here, its default.
    if (!model::ParseIPv4(typed, parts) || parts.size() != 4)
        return result;
    for (std::size_t i = 0; i < 4; ++i)
        result.parts[i] = parts[i];
    result.text = std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "."
                  + std::to_string(parts[3]);
    // Parts and text are filled for NotAssignable too, so callers must look at the verdict.
    result.verdict = IsAssignable(result.parts, loopbackOnly) ? NewAddress::Accepted : NewAddress::NotAssignable;
    return result;
}

SingleChangeStep SingleChangeRule(const std::string& module, bool manufacturerDebugMode)
{
    if (module == kModuleSlave)
        return manufacturerDebugMode ? SingleChangeStep::Proceed : SingleChangeStep::Refuse;
    return module == kModuleMaster ? SingleChangeStep::AskMaster : SingleChangeStep::Proceed;
}

bool MayChangeOnItsOwn(const std::string& module, bool manufacturerDebugMode)
{
    // AskMaster counts as allowed, so a master passes.
    return SingleChangeRule(module, manufacturerDebugMode) != SingleChangeStep::Refuse;
}

} // namespace netscan
