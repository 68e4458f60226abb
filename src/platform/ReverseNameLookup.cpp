/*
 * Runs each blocking getnameinfo call on a thread of its own and waits for the answer only as long
 * as the caller allows. Lookup starts the thread under the mutex and keeps a shared future both in
 * running_ and locally, then waits with the mutex released so that other callers can start theirs.
 * Finished entries stay in running_ until the next Lookup or the destructor.
 */
#include "platform/ReverseNameLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {
namespace {

constexpr size_t kMaxStuckLookups = 8;

std::optional<std::string> lookupNow(uint32_t address)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = htonl(address);
    char host[NI_MAXHOST] = {};
    // Without NI_NAMEREQD an address that has no name would come back as its numeric text.
    if (getnameinfo(reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD)
        != 0)
        return std::nullopt;
    return std::string(host);
}

bool isReady(const std::shared_future<std::optional<std::string>>& result)
{
    return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

ReverseNameLookup::~ReverseNameLookup()
{
    std::lock_guard lock(mutex_);
    running_.clear(); // each jthread joins
}

void ReverseNameLookup::reapFinished()
{
    std::erase_if(running_, [](const Running& item) { return isReady(item.result); });
}

std::optional<std::string> ReverseNameLookup::Lookup(uint32_t address, std::chrono::milliseconds wait)
{
    std::shared_future<std::optional<std::string>> result;
    {
        std::lock_guard lock(mutex_);
        reapFinished();
        // Unfinished lookups whose callers are still waiting count too; with 8 of them the next
        // call returns at once.
        if (running_.size() >= kMaxStuckLookups)
            return std::nullopt;
        std::promise<std::optional<std::string>> promise;
        result = promise.get_future().share();
        running_.push_back({result, std::jthread([address, promise = std::move(promise)]() mutable {
                                promise.set_value(lookupNow(address));
                            })});
    }
    if (result.wait_for(wait) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

} // namespace platform
