#pragma once

#include "IOCP/IOCPConstants.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace iocp {

// The log mask of one object of the socket layer. Its error lines are written only when the mask
// has the error bit. Thread-safe.
class IOState {
public:
    explicit IOState(std::uint32_t mask = kIOStateDefaultMask) : mask_(mask) {}
    std::uint32_t Mask() const { return mask_.load(std::memory_order_relaxed); }
    void SetMask(std::uint32_t mask) { mask_.store(mask, std::memory_order_relaxed); }

private:
    std::atomic<std::uint32_t> mask_;
};

// Writes one error line of the socket layer: a running line number, the method, the source
// position, then the message and its value. Nothing is written unless the state allows it.
void WriteIOError(const IOState& state, std::string_view method, const char* file, int line,
                  std::string_view message, std::optional<long long> value = std::nullopt);

} // namespace iocp

#define SV_IO_ERROR(state, method, ...) \
    ::iocp::WriteIOError((state), (method), __FILE__, __LINE__, __VA_ARGS__)
