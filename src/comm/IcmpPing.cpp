#include "comm/IcmpPing.h"

#include "base/Log.h"
#include "platform/Ipv4Address.h"

namespace comm {

int IcmpPing::Ping(const std::string& host, int timeoutMs)
{
    const auto address = platform::ParseIpv4(host);
    if (!address || *address == platform::kIpv4LimitedBroadcast)
        return -1;
    std::string payload(kEchoPayloadText);
    payload.resize(kEchoPayloadSize, '\0');
    const platform::EchoResult result = echo_.Echo(*address, payload, timeoutMs);
    if (result.status == platform::EchoStatus::NotPermitted && !notPermittedLogged_) {
        notPermittedLogged_ = true;
        SV_LOG(base::LogWarning, "IcmpPing::Ping: ICMP echo not permitted for this process");
    }
    return result.status == platform::EchoStatus::Replied ? result.roundTripMs : -1;
}

} // namespace comm
