#pragma once

#include "IOCP/Connection.h"
#include "IOCP/Connector0.h"
#include "IOCP/IOCPPool.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace iocp::test {

// A connector whose connection records every flush instead of writing to a socket.
class RecordingConnector final : public Connector0 {
public:
    explicit RecordingConnector(IOCPPool& pool) : Connector0(pool) {}
    int Connect(const std::string&) override { return -1; }
    bool IsOpen() const override { return false; }
    int Close() override { return 0; }
};

class RecordingConnection final : public Connection {
public:
    using Clock = std::chrono::steady_clock;

    explicit RecordingConnection(Connector0& connector) : Connection(connector) {}

    void Flush() override
    {
        std::vector<std::uint8_t> bytes;
        TakeBuffer(bytes);
        std::lock_guard guard(lock_);
        writes_.push_back(std::move(bytes));
        times_.push_back(Clock::now());
        changed_.notify_all();
    }

    std::vector<std::vector<std::uint8_t>> Writes() const
    {
        std::lock_guard guard(lock_);
        return writes_;
    }
    // When each write was made, in the order of Writes.
    std::vector<Clock::time_point> WriteTimes() const
    {
        std::lock_guard guard(lock_);
        return times_;
    }

    // Waits until at least `count` writes were made; false on time-out.
    bool WaitForWrites(std::size_t count, int timeoutMs)
    {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return writes_.size() >= count; });
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::vector<std::uint8_t>> writes_;
    std::vector<Clock::time_point> times_;
};

} // namespace iocp::test
