#pragma once

// The update engine's own connection to one device: connect, read and write requests, and the
// device's answers through handlers. The program's link is a ComClass (ComFirmwareLink); tests
// give the engine a link of their own.
// Threading: the engine calls from its updating thread; handlers are called on the link's I/O
// threads (never under a lock the engine holds).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace firmware {

class FirmwareLink {
public:
    struct Handlers {
        std::function<void(bool up)> connection; // true: connected; false: down, or the attempt failed
        std::function<void(int id, int sid, const std::vector<int>& values)> value;
        std::function<void(int id, int sid)> ack;
        std::function<void(int id, int sid, int code)> error;
    };

    virtual ~FirmwareLink() = default;
    // Empty handlers unbind; no handler runs after an unbinding call returns.
    virtual void SetHandlers(Handlers handlers) = 0;
    // 0 started (the connection handler tells the outcome), negative when it cannot start.
    virtual int Connect(const std::string& host, int port) = 0;
    // Closes at once; requests not yet sent are dropped.
    virtual void Close() = 0;
    // 0 queued, negative when not connected. now: the frame leaves at once with this request;
    // otherwise it leaves with the link's regular flush or when it is full.
    virtual int Read(int id, int sid, bool now) = 0;
    virtual int Write(int id, int sid, const std::vector<int32_t>& words, bool now) = 0;
    // The address of the last connect.
    virtual std::string Host() const = 0;
};

} // namespace firmware
