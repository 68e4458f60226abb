#pragma once

// Reverse name lookups whose caller waits a bounded time. A lookup that takes longer keeps
// running on its own thread and its late result is dropped; the destructor joins such threads.
// Thread-safe: any thread may call Lookup.

#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class ReverseNameLookup {
public:
    ReverseNameLookup() = default;
    ~ReverseNameLookup();
    ReverseNameLookup(const ReverseNameLookup&) = delete;
    ReverseNameLookup& operator=(const ReverseNameLookup&) = delete;

    // The host name of `address`; none when there is no entry, the wait ran out, or too many
    // earlier lookups are still stuck.
    std::optional<std::string> Lookup(uint32_t address, std::chrono::milliseconds wait);

private:
    struct Running {
        std::shared_future<std::optional<std::string>> result;
        std::jthread thread;
    };
    void reapFinished();

    std::mutex mutex_;
    std::vector<Running> running_;
};

} // namespace platform
