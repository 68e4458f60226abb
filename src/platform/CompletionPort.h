#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace platform {

// One finished operation as a worker takes it from the port.
struct Completion {
    bool ok = false;            // false: the operation failed (error holds errno) or the wait timed out
    int error = 0;              // errno of a failed operation, kWaitTimeout for a timed-out wait
    std::uint32_t bytes = 0;    // bytes transferred, or the count given to Post
    std::uintptr_t key = 0;     // key of the handle, or the key given to Post
    void* context = nullptr;    // the caller's operation context; null only for timed-out waits
};

// A completion port over epoll. Sockets are associated with a key; reads and writes are started on
// them and finish later as Completion records that worker threads take with Get. A write completes
// when all its bytes are sent; a read when at least one byte (or the end of the stream, 0 bytes)
// arrived. Each handle has at most one read in flight. Removing a handle fails its pending
// operations (they complete with ok false), so a close reaches every operation still waiting.
// Threading: every member may be called from any thread; any number of threads may wait in Get.
// The threads waiting in Get drive the I/O themselves: one of them at a time waits for readiness
// and turns it into completions, so a completion usually costs no extra thread switch.
class CompletionPort {
public:
    static constexpr int kWaitTimeout = 258;

    CompletionPort();
    ~CompletionPort();
    CompletionPort(const CompletionPort&) = delete;
    CompletionPort& operator=(const CompletionPort&) = delete;

    bool IsValid() const { return epoll_ >= 0; }

    // 0, or -errno. The handle must be a non-blocking socket.
    int Associate(int handle, std::uintptr_t key);
    // Stops watching the handle; its pending operations complete as failed (ECANCELED).
    // Call before closing the handle, so that its number cannot be reused under a pending operation.
    void Dissociate(int handle);

    // 0 when started (a completion follows), or -errno when it could not start (none follows).
    int StartRead(int handle, void* context, std::uint8_t* buffer, std::size_t size);
    // As StartRead; with skipOnSuccess a write that is sent whole at once returns 1 and queues no
    // completion (the caller completes it).
    int StartWrite(int handle, void* context, const std::uint8_t* buffer, std::size_t size,
                   bool skipOnSuccess = false);

    // Completes when the connect started on the handle has finished: ok when it is up, else
    // failed with the connect's error. 0 when started (a completion follows), or -errno.
    int StartConnectWait(int handle, void* context);

    // Queues a completion by hand. 0, or -1 without a port.
    int Post(std::uint32_t bytes, std::uintptr_t key, void* context);

    // Takes the oldest completion, waiting up to timeoutMs (negative: for ever). Returns its ok
    // flag; a timed-out wait gives false with error kWaitTimeout and no context.
    bool Get(Completion& out, int timeoutMs = -1);

private:
    struct Operation {
        void* context = nullptr;
        std::uint8_t* readBuffer = nullptr;
        const std::uint8_t* writeBuffer = nullptr;
        std::size_t size = 0;
        std::size_t done = 0;
    };
    struct Handle {
        std::uintptr_t key = 0;
        // False only while the socket is known to hold no unread bytes (the last receive
        // drained it and no readiness was reported since): a read started then waits for the
        // next readiness instead of asking the socket.
        bool mayHoldBytes = true;
        // The peer closed its side or the socket failed: what follows the bytes still unread is
        // the end of the stream or an error, which no further readiness reports.
        bool ended = false;
        std::optional<Operation> read;
        std::optional<Operation> connect;
        std::deque<Operation> writes;
    };

    void PollEvents(int timeoutMs);
    void Service(int handle, std::uint32_t events);
    void TryConnect(Handle& handle, int fd);
    void TryRead(Handle& handle, int fd);
    void TryWrites(Handle& handle, int fd);
    static int SendRest(int fd, Operation& op);
    void Queue(const Completion& completion);

    std::mutex handlesLock_;
    std::unordered_map<int, Handle> handles_;
    std::mutex queueLock_;
    std::condition_variable queueReady_;
    std::deque<Completion> queue_;
    bool polling_ = false; // under queueLock_: a thread waits in epoll
    int waiters_ = 0;      // under queueLock_: threads waiting for a completion
    int epoll_ = -1;
    int wake_ = -1;
};

} // namespace platform
