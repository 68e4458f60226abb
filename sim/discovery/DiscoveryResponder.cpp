/*
 * Answers discovery datagrams for a list of simulated devices from a single worker thread. The
 * thread waits on two UDP sockets and a wakeup event, turns each received text into an identity
 * reply, an address change or a notification, then completes address changes whose delay has run
 * out. Callers on other threads share the device list and the callbacks with it under one mutex.
 * That mutex is not recursive, so it is released before a callback runs or a method that locks it
 * again is called.
 */
#include "discovery/DiscoveryResponder.h"

#include "platform/Ipv4Address.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace sim {
namespace {

constexpr size_t kMaxDatagram = 256;
constexpr int kIdleWaitMs = 1000;
constexpr std::string_view kChangeIp = "CHANGEIP=";
constexpr std::string_view kNotify = "NOTIFY=";

bool openFamilySocket(platform::DatagramSocket& socket, int port)
{
    // Address reuse has to be set before Bind to take effect, and a socket may send to the
    // broadcast address only once broadcast is enabled. The chain stops at the first step that
    // fails.
    return socket.Open() && socket.SetReuseAddress(true) && socket.SetBroadcast(true)
        && socket.Bind({0, static_cast<uint16_t>(port)});
}

} // namespace

DiscoveryResponder::DiscoveryResponder(int firstPort, int secondPort) : firstPort_(firstPort), secondPort_(secondPort) {}

DiscoveryResponder::~DiscoveryResponder() { Stop(); }

size_t DiscoveryResponder::AddDevice(SimDeviceIdentity identity)
{
    std::lock_guard lock(mutex_);
    devices_.push_back({std::move(identity)});
    // The index is the device's handle in every other call. Devices are only appended, so it stays
    // valid.
    return devices_.size() - 1;
}

bool DiscoveryResponder::Start()
{
    if (!openFamilySocket(first_, firstPort_) || !openFamilySocket(second_, secondPort_))
        return false;
    // Set before the thread exists; otherwise run() could read false and leave at once.
    running_ = true;
    thread_ = std::jthread([this] { run(); });
    return true;
}

void DiscoveryResponder::Stop()
{
    // The flag is cleared before the signal, so the woken loop finds it false instead of waiting
    // again. The joinable check lets the destructor call this after an earlier Stop or without a
    // Start.
    running_ = false;
    wakeup_.Signal();
    if (thread_.joinable())
        thread_.join();
}

void DiscoveryResponder::SetSilent(size_t device, bool silent)
{
    std::lock_guard lock(mutex_);
    devices_.at(device).silent = silent;
}

void DiscoveryResponder::SetRebindDelay(size_t device, std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    // Applies to later address changes; one already pending keeps its due time.
    devices_.at(device).rebindDelay = delay;
}

uint32_t DiscoveryResponder::AddressOf(size_t device) const
{
    std::lock_guard lock(mutex_);
    return devices_.at(device).identity.address;
}

int DiscoveryResponder::NotifyCount(size_t device) const
{
    std::lock_guard lock(mutex_);
    return devices_.at(device).notifyCount;
}

void DiscoveryResponder::SetWhenChangeIp(std::function<bool(size_t, uint32_t)> callback)
{
    std::lock_guard lock(mutex_);
    whenChangeIp_ = std::move(callback);
}

void DiscoveryResponder::SetWhenNotify(std::function<void(size_t)> callback)
{
    std::lock_guard lock(mutex_);
    whenNotify_ = std::move(callback);
}

platform::DatagramSocket& DiscoveryResponder::socketOf(char family) { return family == '#' ? first_ : second_; }

bool DiscoveryResponder::SendText(size_t device, std::string_view text, char family)
{
    const uint32_t source = AddressOf(device);
    const platform::Ipv4Endpoint target{platform::kIpv4LimitedBroadcast, static_cast<uint16_t>(portOf(family))};
    return socketOf(family).SendTo(text, target, source);
}

std::string DiscoveryResponder::IdentityReply(size_t device, char family) const
{
    std::lock_guard lock(mutex_);
    const SimDeviceIdentity& id = devices_.at(device).identity;
    const bool manufacturerForm = family == '#' && id.manufacturerId.has_value();
    const char separator = manufacturerForm && id.semicolonForm ? ';' : '_';
    // With type T, MAC M, module 2 and manufacturer 7, the '#' reply is "#DEVINF2_T_M_2_7", or
    // "#DEVINF3;T;M;2;7" in the semicolon form. Without a manufacturer it is "#DEVINFO_T_M_2", and
    // '*' gives "*DEVINFO_T_M_2" either way.
    std::string reply = family == '*' ? "*DEVINFO" : manufacturerForm ? (id.semicolonForm ? "#DEVINF3" : "#DEVINF2")
                                                                      : "#DEVINFO";
    for (const std::string& field : {id.typeName, id.mac})
        reply += separator + field;
    if (id.moduleNumber)
        reply += separator + std::to_string(*id.moduleNumber);
    if (manufacturerForm)
        reply += separator + std::to_string(*id.manufacturerId);
    return reply;
}

void DiscoveryResponder::run()
{
    std::string data;
    while (running_.load()) {
        // The order of the handles fixes the indexes used below: 0 is the '#' socket, 1 the '*'
        // socket. The wakeup event only ends the wait, and the loop condition does the rest.
        const auto ready = platform::WaitReadable({first_.Handle(), second_.Handle(), wakeup_.Handle()},
                                                  msUntilNextRebind());
        for (char family : {'#', '*'}) {
            if (!ready[family == '#' ? 0 : 1])
                continue;
            platform::Ipv4Endpoint sender;
            if (socketOf(family).Receive(data, sender, kMaxDatagram, 0)
                == platform::DatagramSocket::ReceiveStatus::Received)
                handle(data, family);
        }
        finishDueRebinds();
    }
}

int DiscoveryResponder::msUntilNextRebind() const
{
    const Clock::time_point now = Clock::now();
    int wait = kIdleWaitMs;
    std::lock_guard lock(mutex_);
    for (const Device& device : devices_) {
        if (!device.rebinding)
            continue;
        // Rounded up, so that a remainder of 0.4 ms waits 1 ms rather than spinning on zero waits
        // until it is due. An overdue change gives 0, and one 5000 ms away is capped at the idle
        // wait of 1000 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(device.rebinding->due - now).count();
        wait = std::min(wait, static_cast<int>(std::max<decltype(left)>(left, 0)));
    }
    return wait;
}

void DiscoveryResponder::finishDueRebinds()
{
    const Clock::time_point now = Clock::now();
    std::unique_lock lock(mutex_);
    for (size_t device = 0; device < devices_.size(); ++device) {
        // A copy, because the lock is dropped below and the vector may reallocate or the pending
        // change be replaced in the meantime.
        const std::optional<Rebind> rebind = devices_[device].rebinding;
        if (!rebind || rebind->due > now)
            continue;
        lock.unlock();
        moveDevice(device, rebind->address);
        lock.lock();
        // A change that came in meanwhile waits for its own time.
        if (devices_[device].rebinding && devices_[device].rebinding->due == rebind->due)
            devices_[device].rebinding.reset();
    }
}

void DiscoveryResponder::handle(std::string_view text, char family)
{
    if (text.size() < 2 || (text.front() != '#' && text.front() != '*'))
        return;
    const std::string_view body = text.substr(1);
    // Either request text is accepted on either port; the form of the reply follows the port it
    // came in on, not the text.
    if (text == "#GET_DEVINFO" || text == "*GETDEVINFO")
        answerRequest(family);
    else if (body.starts_with(kChangeIp))
        changeAddress(body.substr(kChangeIp.size()));
    else if (body.starts_with(kNotify))
        notify(body.substr(kNotify.size()));
}

void DiscoveryResponder::answerRequest(char family)
{
    ++requests_;
    size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        // A device added while the replies go out is first answered for at the next request.
        count = devices_.size();
    }
    for (size_t device = 0; device < count; ++device) {
        bool silent = false;
        {
            std::lock_guard lock(mutex_);
            silent = devices_[device].silent || devices_[device].rebinding.has_value();
        }
        if (!silent)
            SendText(device, IdentityReply(device, family), family);
    }
}

// "ddd.ddd.ddd.ddd:MAC": only the device with that MAC moves.
void DiscoveryResponder::changeAddress(std::string_view argument)
{
    // Splitting at the first colon leaves any colons within the MAC intact.
    const size_t colon = argument.find(':');
    if (colon == std::string_view::npos)
        return;
    const auto address = platform::ParseIpv4(argument.substr(0, colon));
    const std::string_view mac = argument.substr(colon + 1);
    if (!address)
        return;
    std::unique_lock lock(mutex_);
    for (size_t device = 0; device < devices_.size(); ++device) {
        // The comparison is exact, including letter case. The loop goes on after a match, so
        // devices sharing a MAC all change.
        if (devices_[device].identity.mac != mac)
            continue;
        if (devices_[device].rebindDelay.count() > 0) {
            // A second change during the delay replaces the first and starts the delay afresh.
            devices_[device].rebinding = Rebind{*address, Clock::now() + devices_[device].rebindDelay};
            continue;
        }
        lock.unlock();
        moveDevice(device, *address);
        lock.lock();
    }
}

void DiscoveryResponder::moveDevice(size_t device, uint32_t address)
{
    std::unique_lock lock(mutex_);
    // The callback is copied and called unlocked, so it may use this object's locking methods or
    // even replace itself. Until it returns, AddressOf still gives the old address.
    auto callback = whenChangeIp_;
    lock.unlock();
    // Without a callback the move always succeeds; a callback returning false leaves the device at
    // its old address.
    const bool moved = !callback || callback(device, address);
    lock.lock();
    if (moved)
        devices_[device].identity.address = address;
}

void DiscoveryResponder::notify(std::string_view mac)
{
    std::unique_lock lock(mutex_);
    for (size_t device = 0; device < devices_.size(); ++device) {
        if (devices_[device].identity.mac != mac)
            continue;
        // Counted before the callback, which therefore already sees this notification in
        // NotifyCount.
        ++devices_[device].notifyCount;
        auto callback = whenNotify_;
        lock.unlock();
        if (callback)
            callback(device);
        lock.lock();
    }
}

std::string DeviceMac(uint32_t address, int index, const std::string& firstMac)
{
    // Address 0x01020304 without a first MAC gives "020001020304"; first MAC "0200000000FF" with
    // index 1 gives "020000000100". The first MAC must be plain hex digits, since stoull stops at
    // a separator and throws if no digit leads.
    const uint64_t mac = firstMac.empty() ? (uint64_t{0x0200} << 32) | address
                                          : std::stoull(firstMac, nullptr, 16) + static_cast<uint64_t>(index);
    char text[13];
    // The mask keeps 48 bits, so the text is exactly 12 digits and fits the buffer with its
    // terminator; counting past FFFFFFFFFFFF wraps to zero.
    std::snprintf(text, sizeof text, "%012" PRIX64, static_cast<uint64_t>(mac & 0xFFFFFFFFFFFFu));
    return text;
}

} // namespace sim
