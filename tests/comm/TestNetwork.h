#pragma once

// A private IPv4 network for one test process, built from network namespaces: a "PC" namespace
// with one bridge per subnet (10.77.0.1, 10.78.0.1, ..., /24 unless a test asks for less) and
// device namespaces, each joined to a bridge by a veth pair. Everything is removed by the
// destructor. Needs root; Available() tells why not otherwise. Nothing here reaches beyond these
// namespaces, except that the kernel's neighbour table is shared by all namespaces of the machine
// (1024 entries by default): a test that probes every host of its subnets keeps them small.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A program whose standard input stays open until the object dies; it ends at end of input.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool IsRunning() const { return pid_ > 0; }

private:
    int pid_ = -1;
    int input_ = -1;
};

class TestNetwork {
public:
    TestNetwork() = default;
    ~TestNetwork();
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    // Empty when namespaces can be made; otherwise the reason.
    static std::string Unavailable();

    // The PC namespace with `subnets` bridges, each subnet with the prefix length given. False
    // on failure.
    bool Create(int subnets, int prefixLength = 24);

    // A device namespace on subnet `subnet` whose eth0 has the address and MAC given.
    // Returns the namespace name (empty on failure).
    std::string AddDevice(int subnet, uint32_t address, const std::string& macColons);
    bool AddAddress(const std::string& ns, uint32_t address);
    bool MoveAddress(const std::string& ns, uint32_t from, uint32_t to);

    // Runs ip with the arguments on the PC namespace ("addr", "add", ...). False on failure.
    bool PcIp(const std::vector<std::string>& arguments);

    // Takes CAP_NET_RAW from the calling thread only (capabilities are per thread; threads it
    // starts later inherit the loss). False on failure.
    static bool DropRawSocketCapability();

    // Switches the calling thread into the PC namespace and back.
    bool EnterPc();
    void Leave();

    // Runs fn on a thread inside the namespace; threads and sockets fn creates stay there.
    bool RunIn(const std::string& ns, const std::function<void()>& fn);

    static uint32_t SubnetAddress(int subnet, int host) { return (10u << 24) | ((77u + subnet) << 16) | host; }

private:
    std::string name(const std::string& suffix) const;
    std::string withPrefix(uint32_t address) const;
    bool ip(const std::vector<std::string>& arguments);
    void removeAll();

    std::vector<std::string> namespaces_;
    int originalNs_ = -1;
    int deviceCount_ = 0;
    int prefixLength_ = 24;
};

// The fixture of the tests on such a network: skipped where namespaces cannot be made; otherwise
// two subnets of SubnetPrefixLength() bits, with the test thread in the PC namespace. A derived fixture's TearDown drops what
// it made inside the network first, then calls this one.
class TestNetworkTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = TestNetwork::Unavailable();
        if (!why.empty())
            GTEST_SKIP() << "skipped: " << why;
        ASSERT_TRUE(net.Create(2, SubnetPrefixLength())) << "could not build the test network";
        ASSERT_TRUE(net.EnterPc());
    }
    void TearDown() override { net.Leave(); }
    virtual int SubnetPrefixLength() const { return 24; }

    TestNetwork net;
};
