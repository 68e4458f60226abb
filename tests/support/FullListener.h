#pragma once

#include "platform/TcpListener.h"
#include "platform/TcpSocket.h"

#include <string>
#include <vector>

namespace testsupport {

// A listener whose queue is full: a further connect to it is never answered, so it times out.
class FullListener {
public:
    // 0, or the listener's error.
    int Open(const std::string& host)
    {
        if (const int result = listener_.Listen(host, 0, 0); result != 0)
            return result;
        fillers_.resize(3);
        for (auto& filler : fillers_) {
            filler.StartConnect(host, listener_.Port());
            filler.WaitConnected(50);
        }
        return 0;
    }
    int Port() const { return listener_.Port(); }

private:
    platform::TcpListener listener_;
    std::vector<platform::TcpSocket> fillers_;
};

} // namespace testsupport
