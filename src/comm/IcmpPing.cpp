/*
 * Measures one ICMP echo round trip per call and folds the different failures into -1. A source of
 * 0, 0 skips binding; otherwise the first successful bind sets bound_, and sources given later are
 * ignored.
 */
#include "comm/IcmpPing.h"

#include "base/Log.h"
#include "platform/Ipv4Address.h"

#include <utility>

namespace comm {

int IcmpPing::Ping(const std::string& host, int timeoutMs) { return Ping(host, EchoSource{}, timeoutMs); }

int IcmpPing::Ping(const std::string& host, const EchoSource& from, int timeoutMs)
{
    const auto address = platform::ParseIpv4(host);
    if (!address || *address == platform::kIpv4LimitedBroadcast)
        return -1;
    if ((from.address != 0 || from.interfaceIndex != 0) && !bound_ && !echo_.IsNotPermitted()) {
        bound_ = echo_.BindTo(from.address, from.interfaceIndex);
        if (!bound_) {
            SV_LOG(base::LogDebug, "IcmpPing::Ping: cannot send from ", platform::FormatIpv4(from.address), " to ", host);
            return -1;
        }
    }
    std::string payload(kEchoPayloadText);
    payload.resize(kEchoPayloadSize, '\0');
    const platform::EchoResult result = echo_.Echo(*address, payload, timeoutMs);
    // The object's own flag is tested first, so the shared flag is touched only on this object's
    // first refusal. Whichever object finds the shared flag still false writes the warning.
    if (result.status == platform::EchoStatus::NotPermitted && !std::exchange(notPermittedLogged_, true)
        && !(refusalLogged_ && refusalLogged_->exchange(true)))
        SV_LOG(base::LogWarning, "IcmpPing::Ping: ICMP echo not permitted for this process");
    return result.status == platform::EchoStatus::Replied ? result.roundTripMs : -1;
}

} // namespace comm
