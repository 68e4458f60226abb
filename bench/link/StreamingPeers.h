#pragma once

// Devices that stream: listeners on loopback addresses in a child process, each connection of
// which is sent one frame with one changed integer every 100 ms, all connections in the same
// turn, as a simulator's devices do whose values move at their panels; what arrives from the
// program (keep-alives) is answered as a device answers it, with an error of (0, 0). The child is forked when the object is made, before
// any thread of this process exists, and ends with the object.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace linkbench {

class StreamingPeers {
public:
    static constexpr int kFramesPerSecond = 10;
    // The bytes of one frame a connection is sent: a change, or a keep-alive's answer (the same
    // size).
    static std::size_t FrameSize();

    // count listeners on first.x.y.(1 ...) addresses, e.g. "127.0.7."
    StreamingPeers(int count, std::string addressPrefix);
    ~StreamingPeers();
    StreamingPeers(const StreamingPeers&) = delete;
    StreamingPeers& operator=(const StreamingPeers&) = delete;

    bool IsRunning() const { return ports_.size() == static_cast<std::size_t>(count_); }
    int Count() const { return count_; }
    std::string Address(int index) const;
    int Port(int index) const { return ports_.at(static_cast<std::size_t>(index)); }

private:
    void Serve(int portsOut) const;

    int count_;
    std::string prefix_;
    pid_t child_ = -1;
    std::vector<int> ports_;
};

} // namespace linkbench
