#include "netscan/HostProbes.h"

#include "comm/NetworkProbes.h"

namespace netscan {

int SystemHostProbes::Ping(const std::string& address, const comm::EchoSource& from)
{
    comm::IcmpPing ping(&refusalLogged_); // one echo object per job, as each sweep thread has its own
    return ping.Ping(address, from);
}

std::string SystemHostProbes::MacOf(const std::string& address) { return comm::GetMacAddressOf(address); }

std::string SystemHostProbes::NameOf(const std::string& address) { return comm::GetHostNameOf(address); }

} // namespace netscan
