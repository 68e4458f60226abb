#include "platform/CompletionPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr int kMaxEvents = 64;
constexpr int kTakeOverMs = 100;
// Set while this thread turns readiness into completions.
thread_local const CompletionPort* pollingPort = nullptr;
} // namespace

CompletionPort::CompletionPort()
{
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || wake_ < 0) {
        if (epoll_ >= 0)
            close(epoll_);
        if (wake_ >= 0)
            close(wake_);
        epoll_ = wake_ = -1;
        return;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
}

CompletionPort::~CompletionPort()
{
    if (epoll_ >= 0)
        close(epoll_);
    if (wake_ >= 0)
        close(wake_);
}

int CompletionPort::Associate(int handle, std::uintptr_t key)
{
    if (!IsValid() || handle < 0)
        return -EBADF;
    std::lock_guard guard(handlesLock_);
    if (handles_.count(handle))
        return -EEXIST;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.fd = handle;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, handle, &event) != 0)
        return -errno;
    handles_[handle].key = key;
    return 0;
}

void CompletionPort::Dissociate(int handle)
{
    std::lock_guard guard(handlesLock_);
    auto found = handles_.find(handle);
    if (found == handles_.end())
        return;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, handle, nullptr);
    Handle& state = found->second;
    if (state.connect)
        Queue({false, ECANCELED, 0, state.key, state.connect->context});
    if (state.read)
        Queue({false, ECANCELED, 0, state.key, state.read->context});
    for (const Operation& write : state.writes)
        Queue({false, ECANCELED, static_cast<std::uint32_t>(write.done), state.key, write.context});
    handles_.erase(found);
}

int CompletionPort::StartConnectWait(int handle, void* context)
{
    std::lock_guard guard(handlesLock_);
    auto found = handles_.find(handle);
    if (found == handles_.end())
        return -EBADF;
    if (found->second.connect)
        return -EBUSY;
    found->second.connect = Operation{context, nullptr, nullptr, 0, 0};
    TryConnect(found->second, handle);
    return 0;
}

int CompletionPort::StartRead(int handle, void* context, std::uint8_t* buffer, std::size_t size)
{
    std::lock_guard guard(handlesLock_);
    auto found = handles_.find(handle);
    if (found == handles_.end())
        return -EBADF;
    if (found->second.read)
        return -EBUSY;
    found->second.read = Operation{context, buffer, nullptr, size, 0};
    if (found->second.mayHoldBytes)
        TryRead(found->second, handle);
    return 0;
}

int CompletionPort::StartWrite(int handle, void* context, const std::uint8_t* buffer,
                               std::size_t size, bool skipOnSuccess)
{
    std::lock_guard guard(handlesLock_);
    auto found = handles_.find(handle);
    if (found == handles_.end())
        return -EBADF;
    Operation write{context, nullptr, buffer, size, 0};
    if (skipOnSuccess && found->second.writes.empty()) {
        const int error = SendRest(handle, write);
        if (error == 0)
            return 1;
        if (error != EAGAIN) {
            Queue({false, error, static_cast<std::uint32_t>(write.done), found->second.key, context});
            return 0;
        }
    }
    found->second.writes.push_back(write);
    TryWrites(found->second, handle);
    return 0;
}

int CompletionPort::Post(std::uint32_t bytes, std::uintptr_t key, void* context)
{
    if (!IsValid())
        return -1;
    Queue({true, 0, bytes, key, context});
    return 0;
}

bool CompletionPort::Get(Completion& out, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    std::unique_lock lock(queueLock_);
    bool polled = false;
    for (;;) {
        if (!queue_.empty()) {
            out = queue_.front();
            queue_.pop_front();
            return out.ok;
        }
        int remainingMs = -1;
        if (timeoutMs >= 0) {
            remainingMs = std::max(0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(
                                          deadline - Clock::now()).count()));
            if (remainingMs == 0 && polled) {
                out = {false, kWaitTimeout, 0, 0, nullptr};
                return false;
            }
        }
        if (!polling_) {
            polling_ = true;
            lock.unlock();
            PollEvents(remainingMs);
            lock.lock();
            polling_ = false;
            polled = true;
            continue;
        }
        if (remainingMs == 0) {
            out = {false, kWaitTimeout, 0, 0, nullptr};
            return false;
        }
        // The poller may be busy with a completion of its own for a while: a waiter checks back
        // now and then, so that readiness is never left unwatched for long.
        ++waiters_;
        auto until = Clock::now() + std::chrono::milliseconds(kTakeOverMs);
        if (timeoutMs >= 0 && deadline < until)
            until = deadline;
        queueReady_.wait_until(lock, until);
        --waiters_;
    }
}

// Queues a completion and makes sure a thread will take it. The polling thread keeps the
// completions of its round and takes them one by one itself: a burst of readiness on many links
// then costs no thread switch and no fight over the locks the completions' handlers share, and a
// handler that blocks leaves the rest to a waiter checking back (see Get). Any other completion
// wakes a waiting thread, or the poller.
void CompletionPort::Queue(const Completion& completion)
{
    bool notify = false;
    bool wakePoller = false;
    {
        std::lock_guard guard(queueLock_);
        queue_.push_back(completion);
        if (pollingPort != this) {
            notify = waiters_ > 0;
            wakePoller = polling_ && queue_.size() > static_cast<std::size_t>(waiters_);
        }
    }
    if (notify)
        queueReady_.notify_one();
    if (wakePoller) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
    }
}

// Waits for readiness once and turns it into completions.
void CompletionPort::PollEvents(int timeoutMs)
{
    epoll_event events[kMaxEvents];
    const int count = epoll_wait(epoll_, events, kMaxEvents, timeoutMs);
    pollingPort = this;
    for (int i = 0; i < count; ++i) {
        if (events[i].data.fd == wake_) {
            std::uint64_t value = 0;
            [[maybe_unused]] auto got = read(wake_, &value, sizeof value);
            continue;
        }
        Service(events[i].data.fd, events[i].events);
    }
    pollingPort = nullptr;
}

void CompletionPort::Service(int handle, std::uint32_t events)
{
    std::lock_guard guard(handlesLock_);
    auto found = handles_.find(handle);
    if (found == handles_.end())
        return;
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        found->second.mayHoldBytes = true;
    if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        found->second.ended = true;
    TryConnect(found->second, handle);
    TryRead(found->second, handle);
    TryWrites(found->second, handle);
}

// Called with handlesLock_ held. Readiness may have been reported before the wait started, so
// the socket is asked directly.
void CompletionPort::TryConnect(Handle& handle, int fd)
{
    if (!handle.connect)
        return;
    pollfd entry{fd, POLLOUT, 0};
    if (poll(&entry, 1, 0) <= 0)
        return;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    Queue({error == 0, error, 0, handle.key, handle.connect->context});
    handle.connect.reset();
}

// Called with handlesLock_ held.
void CompletionPort::TryRead(Handle& handle, int fd)
{
    if (!handle.read)
        return;
    Operation& op = *handle.read;
    ssize_t got;
    do {
        got = recv(fd, op.readBuffer, op.size, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        handle.mayHoldBytes = false;
        return;
    }
    // A receive that filled the buffer may have left bytes behind; a shorter one took all there
    // were, and bytes arriving later are reported as readiness. The end of the stream and errors
    // stay to be seen by the next read, also when they were reported with the bytes just taken.
    handle.mayHoldBytes = handle.ended || got <= 0 || static_cast<std::size_t>(got) == op.size;
    if (got < 0)
        Queue({false, errno, 0, handle.key, op.context});
    else
        Queue({true, 0, static_cast<std::uint32_t>(got), handle.key, op.context});
    handle.read.reset();
}

// Sends what is left of one write: 0 when all is sent, EAGAIN when the socket is full, else errno.
int CompletionPort::SendRest(int fd, Operation& op)
{
    while (op.done < op.size) {
        const ssize_t sent = send(fd, op.writeBuffer + op.done, op.size - op.done,
                                  MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return errno == EWOULDBLOCK ? EAGAIN : errno;
        op.done += static_cast<std::size_t>(sent);
    }
    return 0;
}

// Called with handlesLock_ held. Writes finish in the order they were started.
void CompletionPort::TryWrites(Handle& handle, int fd)
{
    while (!handle.writes.empty()) {
        Operation& op = handle.writes.front();
        const int error = SendRest(fd, op);
        if (error == EAGAIN)
            return;
        Queue({error == 0, error, static_cast<std::uint32_t>(op.done), handle.key, op.context});
        handle.writes.pop_front();
    }
}

} // namespace platform
