#pragma once

// The connection of a device: not set, a serial COM port or an Ethernet address. A plain value;
// copy it, never share it.

#include <cstdint>
#include <string>
#include <vector>

namespace device {

enum ConnType : int32_t {
    ConNotSet = -1,
    ConCom = 0,
    ConEthernet = 1,
};

class ConnString {
public:
    ConnString() = default;
    ConnString(const ConnString& other) { Copy(other); }
    ConnString& operator=(const ConnString& other)
    {
        Copy(other);
        return *this;
    }
    virtual ~ConnString() = default;

    virtual void Copy(const ConnString& other);

    // From the four numbers of a dotted address; -1 and no change unless there are exactly four.
    int Ethernet(const std::vector<int>& parts);
    int Com(int port, int address);

    // The dotted address of an Ethernet connection, the text of any other.
    std::string GetAddress() const;
    // "%d.%d.%d.%d" of Ip, whatever the kind.
    std::string IpToString() const;

    int32_t Kind = ConNotSet;
    std::string Text = "Con not set";
    uint32_t Ip = 0;
    int32_t ComPort = 0;
    std::vector<uint8_t> Mac;
};

} // namespace device
