/*
 * Fills a connection's kind, text and numbers together, so that its text and numeric forms agree.
 */
#include "device/ConnString.h"

namespace device {

void ConnString::Copy(const ConnString& other)
{
    Kind = other.Kind;
    Text = other.Text;
    Ip = other.Ip;
    ComPort = other.ComPort;
    Mac = other.Mac;
}

int ConnString::Ethernet(const std::vector<int>& parts)
{
    if (parts.size() != 4)
        return -1;
    Text = "ETHER:" + std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "."
           + std::to_string(parts[2]) + "." + std::to_string(parts[3]);
    // The first part takes the highest byte: 1, 2, 3, 4 give 0x01020304, which IpToString takes
    // apart in the same order.
    Ip = (uint32_t(parts[0]) << 24) | (uint32_t(parts[1]) << 16) | (uint32_t(parts[2]) << 8)
         | uint32_t(parts[3]);
    Kind = ConEthernet;
    return 0;
}

int ConnString::Com(int port, int address)
{
    Text = "COM:" + std::to_string(port) + "_" + std::to_string(address);
    ComPort = port;
    // Ip holds the plain serial address here, not four packed bytes, which is why GetAddress
    // returns Text for this kind.
    Ip = uint32_t(address);
    Kind = ConCom;
    return 0;
}

std::string ConnString::GetAddress() const
{
    return Kind == ConEthernet ? IpToString() : Text;
}

std::string ConnString::IpToString() const
{
    return std::to_string((Ip >> 24) & 0xFF) + "." + std::to_string((Ip >> 16) & 0xFF) + "."
           + std::to_string((Ip >> 8) & 0xFF) + "." + std::to_string(Ip & 0xFF);
}

} // namespace device
