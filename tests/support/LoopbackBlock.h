#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport {

// A block of loopback addresses, 127.N.0.0/16, that belongs to this test process alone.
// Tests that listen on fixed ports (a device port that the scans probe) or that count on nobody
// listening at an address take their addresses from it, so that test processes running at the
// same time (a parallel ctest, other worktrees' runs on the same machine) never meet.
// The block is claimed for the life of the process by binding an abstract socket named after it:
// the claim ends with the process, however it ends. Thread-safe.
class LoopbackBlock {
public:
    static const LoopbackBlock& OfThisProcess()
    {
        static const LoopbackBlock block;
        return block;
    }

    ~LoopbackBlock() { ::close(claim_); }
    LoopbackBlock(const LoopbackBlock&) = delete;
    LoopbackBlock& operator=(const LoopbackBlock&) = delete;

    // "127.N.subnet.host"; the numbers are not checked, so that tests can write invalid texts.
    std::string Address(int subnet, int host) const { return Subnet(subnet) + std::to_string(host); }
    int SecondOctet() const { return secondOctet_; }
    // "127.N.subnet."
    std::string Subnet(int subnet) const
    {
        return "127." + std::to_string(secondOctet_) + "." + std::to_string(subnet) + ".";
    }

private:
    // 127.0.x.x holds the fixed addresses of the other tests and of the scripts' devices.
    static constexpr int kFirstOctet = 32;
    static constexpr int kBlocks = 254 - kFirstOctet;

    LoopbackBlock()
    {
        const int start = static_cast<int>(::getpid() % kBlocks);
        for (int i = 0; i < kBlocks; ++i) {
            const int octet = kFirstOctet + (start + i) % kBlocks;
            if (Claim(octet)) {
                secondOctet_ = octet;
                return;
            }
        }
        std::fprintf(stderr, "LoopbackBlock: all %d loopback blocks are claimed by other processes\n", kBlocks);
        std::abort();
    }

    bool Claim(int octet)
    {
        const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (handle < 0)
            return false;
        const std::string name = "sonvard-tests-loopback-127." + std::to_string(octet);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size()); // sun_path[0] = 0: abstract
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
            ::close(handle);
            return false;
        }
        claim_ = handle;
        return true;
    }

    int claim_ = -1;
    int secondOctet_ = 0;
};

// An address of this process's loopback block: "127.N.subnet.host".
inline std::string LoopbackAddress(int subnet, int host)
{
    return LoopbackBlock::OfThisProcess().Address(subnet, host);
}

} // namespace testsupport
