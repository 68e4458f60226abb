/*
 * Runs simulated devices from one poll loop: a turn applies waiting address moves, polls the wake
 * event, listeners and links, then takes the links one by one through reading, streaming, unasked
 * pushes, pace changes and writing. An answer is not sent where it is made; it joins its link's
 * output queue with a due time, and the timing faults work by shifting that time. While the thread
 * runs, the link list belongs to it, so MoveDevice hands its work over through a locked list and
 * an eventfd. Links are marked closed first and removed later in one place, which keeps the
 * waiting counts right.
 */
#include "sim/Simulator.h"

#include "platform/TcpSocket.h"
#include "sim/DeviceBehaviour.h"
#include "sim/DeviceModel.h"
#include "sim/ProgrammeSignal.h"
#include "sim/ObjectSource.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace sim {

namespace {
// Changing a fault switch is a plain atomic store that does not wake the poll, so this also bounds
// how long an idle loop takes to notice one.
constexpr int kIdlePollMs = 100;
constexpr std::size_t kReadChunk = 4096;
const std::uint8_t kGarbagePrefix[] = {0x00, 0xDA, 0xFE, 0x55, 0xAA};
const std::uint8_t kGarbageFrame[] = {0x55, 0xAA, 0xDA, 0x00, 0xFE, 0x01, 0x02, 0x03,
                                      0x55, 0xAA, 0x10, 0x20, 0xFE, 0xDA, 0x11, 0x22};

// Calls fn(frame, length) for each whole frame at the start of bytes, in order; the bytes left
// over (none, garbage or a cut frame) are not frames.
template <typename Fn>
std::size_t ForEachWholeFrame(const std::vector<std::uint8_t>& bytes, Fn&& fn)
{
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const std::size_t length = iocp::AspWholeFrameLength(bytes.data() + offset, bytes.size() - offset);
        if (length == 0 || length == iocp::kAspNotAFrame)
            break;
        fn(bytes.data() + offset, length);
        offset += length;
    }
    // The offset of the first byte that belongs to no whole frame; QueuePaced cuts its tail there.
    return offset;
}

// The waiting and sent records and the hang fault count packets, not frames: two frames with 3 and
// 2 packets count as 5, and an empty frame as 0.
int CountPackets(const std::vector<std::uint8_t>& bytes)
{
    int packets = 0;
    ForEachWholeFrame(bytes, [&packets](const std::uint8_t* frame, std::size_t) {
        iocp::AspForEachPacket(frame, [&packets](const iocp::ASPPacket&) { ++packets; });
    });
    return packets;
}

bool IsLoopback(unsigned address)
{
    return (address >> 24) == 127;
}

std::string FormatIPv4(unsigned address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "."
        + std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}
} // namespace

// The eventfd does not block, so neither Wake nor the read that clears it in PollOnce can stall
// its thread.
Simulator::Simulator(const ObjectSource& source)
    : source_(source)
    , wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

Simulator::~Simulator()
{
    // The thread has to be gone first: it still uses the links and the wake event closed below.
    Stop();
    for (auto& client : clients_)
        if (client->fd >= 0)
            close(client->fd);
    if (wake_ >= 0)
        close(wake_);
}

SimDevice* Simulator::AddDevice(const std::string& address, int port, int type, std::string& error)
{
    if (!Accepts(address, error))
        return nullptr;
    auto device = std::make_unique<SimDevice>(address, type, source_);
    // Listening comes before the device enters the lists, so a failed bind leaves nothing to undo.
    if (const int result = device->Listen(port); result < 0) {
        error = address + ":" + std::to_string(port) + ": cannot listen: " + std::strerror(-result);
        return nullptr;
    }
    // Taken now because the unique_ptr is moved away below; the device itself stays where it is
    // when the vector grows.
    SimDevice* added = device.get();
    {
        std::lock_guard guard(devicesLock_);
        std::unique_ptr<DeviceModel> model;
        if (useModels_) {
            TypeProfile profile = source_.ProfileOf(type);
            if (!modelTypeName_.empty())
                profile.name = modelTypeName_;
            unsigned ip = 0;
            // The result needs no check, since Accepts has already parsed the same address.
            platform::ParseIPv4(address, ip);
            model = std::make_unique<DeviceModel>(*added, profile, &chain_,
                                                  ProgrammeSignal::DeviceSeed(programmeSeed_, ip));
        }
        devices_.push_back(std::move(device));
        // Pushed even when null, so that one index names both a device and its model.
        models_.push_back(std::move(model));
    }
    // A poll already under way does not know the new listener; waking it lets the next turn
    // include it.
    Wake();
    return added;
}

bool Simulator::AddDevices(const std::string& address, int port, int type, int count,
                           std::string& error)
{
    unsigned first = 0;
    if (!platform::ParseIPv4(address, first)) {
        error = address + ": not an IPv4 address";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!AddDevice(FormatIPv4(first + static_cast<unsigned>(i)), port, type, error))
            return false;
    }
    return true;
}

bool Simulator::Accepts(const std::string& address, std::string& error) const
{
    unsigned parsed = 0;
    if (!platform::ParseIPv4(address, parsed)) {
        error = address + ": not an IPv4 address";
        return false;
    }
    if (!IsLoopback(parsed) && !anyAddress_) {
        error = address + ": not a loopback address";
        return false;
    }
    return true;
}

// With the thread running, the caller blocks until PollOnce or Stop has carried out the move, so
// calling this from the simulator's own thread would wait for itself. Without the thread the move
// is done here, with movesLock_ held so that Start cannot bring the thread up in the middle of it.
bool Simulator::MoveDevice(int index, const std::string& address, std::string& error)
{
    if (!Accepts(address, error))
        return false;
    SimDevice* device = nullptr;
    {
        std::lock_guard guard(devicesLock_);
        if (index < 0 || index >= static_cast<int>(devices_.size())) {
            error = "no device " + std::to_string(index);
            return false;
        }
        device = devices_[static_cast<std::size_t>(index)].get();
    }
    int result = 0;
    std::unique_lock lock(movesLock_);
    if (running_) {
        auto move = std::make_shared<Move>();
        move->device = device;
        move->address = address;
        // The future is taken before the push, which leaves this shared pointer empty.
        std::future<int> done = move->done.get_future();
        moves_.push_back(std::move(move));
        // ApplyMoves and Stop need this lock to fetch the move, so holding it while waiting would
        // deadlock.
        lock.unlock();
        Wake();
        result = done.get();
    } else {
        result = Relocate(*device, address);
    }
    if (result < 0) {
        error = address + ": cannot listen: " + std::strerror(-result);
        return false;
    }
    return true;
}

void Simulator::ApplyMoves()
{
    // The list is swapped out under the lock and worked through without it, so other callers can
    // queue moves while sockets are closed and opened.
    std::vector<std::shared_ptr<Move>> moves;
    {
        std::lock_guard guard(movesLock_);
        moves.swap(moves_);
    }
    for (const auto& move : moves)
        move->done.set_value(Relocate(*move->device, move->address));
}

// Closes the device's links before it listens at the new address. When that fails, the old
// listener stays but these links are gone. It changes clients_, so it may run only on the
// simulator's thread or while there is none.
int Simulator::Relocate(SimDevice& device, const std::string& address)
{
    for (auto& client : clients_)
        if (client->device == &device)
            client->closed = true;
    DropClosedClients();
    return device.MoveTo(address);
}

void Simulator::DropClosedClients()
{
    std::erase_if(clients_, [](const std::unique_ptr<Client>& client) {
        if (!client->closed)
            return false;
        // Takes the answers still queued off the device's waiting counts, which would otherwise
        // stay raised after the link is gone.
        DropOutput(*client);
        if (client->fd >= 0)
            close(client->fd);
        --client->device->openConnections_;
        return true;
    });
}

void Simulator::Start()
{
    // Setting running_ and creating the thread under one lock means MoveDevice sees either no
    // thread or one that will take its move. A second call finds the thread joinable and does
    // nothing.
    std::lock_guard guard(movesLock_);
    if (!thread_.joinable()) {
        running_ = true;
        thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
}

// Joins before taking movesLock_, because the thread takes that lock in ApplyMoves. Moves queued
// too late for its last turn are then carried out here, so their callers do not wait on a future
// nobody fulfils.
void Simulator::Stop()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        Wake();
        thread_.join();
    }
    std::lock_guard guard(movesLock_);
    running_ = false;
    for (const auto& move : moves_)
        move->done.set_value(Relocate(*move->device, move->address));
    moves_.clear();
}

int Simulator::DeviceCount() const
{
    std::lock_guard guard(devicesLock_);
    return static_cast<int>(devices_.size());
}

// An index out of range throws std::out_of_range from at(), unlike MoveDevice, which reports it as
// an error text.
SimDevice& Simulator::Device(int index)
{
    std::lock_guard guard(devicesLock_);
    return *devices_.at(static_cast<std::size_t>(index));
}

// Holds for devices added from now on; those already added keep their null model. An empty name
// leaves the profile's own name in place.
void Simulator::UseDeviceModels(std::string typeName)
{
    std::lock_guard guard(devicesLock_);
    useModels_ = true;
    modelTypeName_ = std::move(typeName);
}

DeviceModel* Simulator::Model(int index)
{
    std::lock_guard guard(devicesLock_);
    return models_.at(static_cast<std::size_t>(index)).get();
}

void Simulator::Wake()
{
    // An eventfd takes eight bytes and adds them to its counter, so several wakes before the next
    // read merge into one. A write refused because the counter is full loses nothing, as the event
    // is readable already.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
}

void Simulator::Run(std::stop_token stop)
{
    while (!stop.stop_requested())
        PollOnce(NextTimeoutMs());
}

// Finds the nearest moment at which some link has work, at most kIdlePollMs away. What is already
// overdue gives a negative wait, which the clamp turns into 0.
int Simulator::NextTimeoutMs() const
{
    const auto now = std::chrono::steady_clock::now();
    int timeout = kIdlePollMs;
    for (const auto& client : clients_) {
        if (const DeviceBehaviour* behaviour = client->device->Behaviour())
            timeout = std::min(timeout, behaviour->StreamPollMs());
        std::optional<std::chrono::steady_clock::time_point> nextReadPush;
        if (!client->readPushes.empty())
            nextReadPush = client->readPushes.front().due;
        for (const auto& next : {client->nextEmptyFrame, client->nextPush, nextReadPush, NextPushRun(*client)})
            if (next) {
                // Rounded up, so that the poll does not end just before the moment: 0.4 ms left
                // waits 1 ms instead of spinning on zero timeouts.
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
                timeout = std::clamp(static_cast<int>(wait), 0, timeout);
            }
        if (client->output.empty())
            continue;
        // The front alone decides, since WriteClient sends strictly in queue order. Rounded down,
        // unlike above: 2.7 ms left waits 2, and the last fraction passes in zero timeouts, so the
        // answer is not held up to a millisecond too long.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            client->output.front().due - now).count();
        timeout = std::clamp(static_cast<int>(wait), 0, timeout);
    }
    return timeout;
}

// One turn of the loop; returns poll's count or -errno. The results are found again by position:
// entry 0 is the wake event, then one listener per device, then one entry per link, so the three
// groups must be built and read in the same order.
int Simulator::PollOnce(int timeoutMs)
{
    ApplyMoves();
    // A copy of the pointers, so that devicesLock_ is not held during the poll, where it would
    // block AddDevice and Device.
    std::vector<SimDevice*> devices;
    {
        std::lock_guard guard(devicesLock_);
        for (const auto& device : devices_)
            devices.push_back(device.get());
    }
    // Done before the handles are collected, because it may close or reopen a listener.
    for (SimDevice* device : devices)
        device->FollowConnectionFault();
    std::vector<pollfd> fds;
    fds.push_back({wake_, POLLIN, 0});
    for (SimDevice* device : devices)
        fds.push_back({device->listener_.Handle(), POLLIN, 0});
    for (const auto& client : clients_) {
        // Writability is asked for only when an answer is due; an idle socket is nearly always
        // writable, and poll would return at once each time.
        const bool waiting = !client->output.empty()
            && client->output.front().due <= std::chrono::steady_clock::now();
        fds.push_back({client->fd, static_cast<short>(POLLIN | (waiting ? POLLOUT : 0)), 0});
    }
    const int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready < 0)
        return -errno;
    if (fds[0].revents) {
        std::uint64_t value = 0;
        // Resets the counter; left set, it would end the next poll immediately.
        [[maybe_unused]] auto got = read(wake_, &value, sizeof value);
    }
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (fds[1 + i].revents & POLLIN)
            AcceptClients(*devices[i]);
    const std::size_t clientBase = 1 + devices.size();
    // Links accepted just above were appended behind the polled ones and have no entry in fds, so
    // they wait for the next turn. Nothing is removed before the loop ends, so index i still names
    // the same link.
    const std::size_t polledClients = fds.size() - clientBase;
    for (std::size_t i = 0; i < polledClients; ++i) {
        Client& client = *clients_[i];
        if (fds[clientBase + i].revents & (POLLIN | POLLHUP | POLLERR))
            ReadClient(client);
        if (DeviceBehaviour* behaviour = client.device->Behaviour(); behaviour && !client.closed) {
            auto streamed = behaviour->TakeStream(*client.device, std::chrono::steady_clock::now());
            // A silent device sends nothing at all, streamed data included.
            if (!streamed.empty() && !client.device->Faults().silent)
                Queue(client, std::move(streamed), false);
        }
        // A link whose end was read in this turn sends nothing more, although its last frames were
        // still handled. For the others writing comes last, so what the steps before it queued can
        // leave in the same turn if due.
        if (!client.closed)
            SendEmptyFrameWhenDue(client);
        if (!client.closed)
            PushValueWhenDue(client);
        if (!client.closed)
            PushReadValuesWhenDue(client);
        if (!client.closed)
            FollowPaceChange(client);
        if (!client.closed)
            WriteClient(client);
    }
    DropClosedClients();
    return ready;
}

void Simulator::AcceptClients(SimDevice& device)
{
    for (;;) {
        const int fd = device.listener_.Accept();
        if (fd < 0)
            return;
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->device = &device;
        ++device.connections_;
        // Paired with the decrement in DropClosedClients, the one place here that removes links.
        ++device.openConnections_;
        clients_.push_back(std::move(client));
    }
}

// The frames that arrived before the peer closed or reset the link are handled like a device
// does: the same read may bring them together with the end of the link.
void Simulator::ReadClient(Client& client)
{
    std::uint8_t chunk[kReadChunk];
    bool ended = false;
    for (;;) {
        const ssize_t got = recv(client.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        // Zero is the peer's orderly close, and other errors end the link too. EAGAIN, EWOULDBLOCK
        // and EINTR merely mean nothing more for now, so the link stays open.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            ended = true;
            break;
        }
        if (got < 0)
            break;
        client.input.insert(client.input.end(), chunk, chunk + got);
    }
    const std::size_t consumed = client.scanner.Scan(
        client.input.data(), client.input.size(),
        [&](const std::uint8_t* frame, std::size_t) { HandleFrame(client, frame); });
    // What Scan did not consume stays in front of the next read's bytes, so a frame arriving in
    // pieces can be completed.
    client.input.erase(client.input.begin(), client.input.begin() + static_cast<long>(consumed));
    // Set after the scan, because HandleFrame ignores frames of a closed link.
    if (ended)
        client.closed = true;
}

void Simulator::HandleFrame(Client& client, const std::uint8_t* frame)
{
    // With the link's closing queued last, a later frame is not even passed to the device.
    if (client.closed || (!client.output.empty() && client.output.back().closeAfter))
        return;
    DeviceFaults& faults = client.device->Faults();
    NotePushCue(client, frame);
    SimDevice::Reply reply = client.device->Respond(frame);
    const int dropAfter = faults.dropAfterFrames;
    // With dropAfterFrames at 3, two frames are answered and the third drops the link. The short
    // circuit means frames are not counted while the fault is off.
    const bool drop = dropAfter > 0 && ++client.frames >= dropAfter;
    if (reply.dropLink) {
        // The reply leaves in one piece here, so it waits for the work of its last part; a part's
        // workMs is counted from the start of the frame, not from the part before.
        const int workMs = reply.parts.empty() ? 0 : reply.parts.back().workMs;
        Queue(client, std::move(reply.bytes), true, {reply.extraDelayMs, workMs, TurnedTo(client)});
        return;
    }
    if (drop) {
        std::vector<std::uint8_t> answer = std::move(reply.bytes);
        if (faults.dropMidFrame)
            answer.resize(answer.size() / 2);
        else
            answer.clear();
        // Queued even when there are no bytes, since the entry carries the close and lets the
        // answers ahead of it leave first.
        Queue(client, std::move(answer), true);
        return;
    }
    QueueReply(client, std::move(reply));
}

// The start of work on a frame. With writes of 50 ms, one arriving at 0 is done at 50; a second
// arriving at 10 is turned to at 50 and done at 100.
std::chrono::steady_clock::time_point Simulator::TurnedTo(const Client& client)
{
    const auto now = std::chrono::steady_clock::now();
    return client.output.empty() ? now : std::max(now, client.output.back().due);
}

// Queues the parts with one common starting moment, taken before the first of them joins the
// queue. Parts with workMs 50 and 100 thus leave at 50 and 100; a start taken anew for the second
// would put it at 150.
void Simulator::QueueReply(Client& client, SimDevice::Reply reply)
{
    // The device turns to the frame once the answers before it have left.
    const auto turnedTo = TurnedTo(client);
    const int garbage = client.device->Faults().garbage;
    std::size_t begin = 0;
    for (SimDevice::ReplyPart& part : reply.parts) {
        std::vector<std::uint8_t> answer(reply.bytes.begin() + static_cast<long>(begin),
                                         reply.bytes.begin() + static_cast<long>(part.end));
        begin = part.end;
        if (garbage == GarbagePrefix)
            answer.insert(answer.begin(), std::begin(kGarbagePrefix), std::end(kGarbagePrefix));
        else if (garbage == GarbageReplace)
            answer.assign(std::begin(kGarbageFrame), std::end(kGarbageFrame));
        Queue(client, std::move(answer), false, {reply.extraDelayMs, part.workMs, turnedTo},
              std::move(part.readValues));
    }
}

// Sets the moment an answer may leave: now plus the delays, but not before its writes are done.
// With a delay of 20 ms, work of 50 ms and the device turning to the frame in 30 ms, that is
// max(20, 80) = 80 ms from now.
void Simulator::Queue(Client& client, std::vector<std::uint8_t> bytes, bool closeAfter, const Timing& timing,
                      std::vector<std::uint32_t> readValues)
{
    const DeviceFaults& faults = client.device->Faults();
    const auto now = std::chrono::steady_clock::now();
    const int delayMs = faults.answerDelayMs.load() + timing.extraDelayMs + GrowingLagMs(client, now);
    auto due = now + std::chrono::milliseconds(delayMs);
    // The answers already waiting follow a pace that changed since the last poll before this one
    // joins them, so that a frame read in the same poll cannot hide the change.
    FollowPaceChange(client);
    if (timing.workMs > 0)
        due = std::max(due, timing.turnedTo + std::chrono::milliseconds(timing.workMs));
    if (const int pace = client.pace; pace > 0) {
        QueuePaced(client, std::move(bytes), closeAfter, now, due, pace, std::move(readValues));
        return;
    }
    // Counted while the bytes are still here; the next push moves them and the read marks into the
    // queue.
    const int packets = CountPackets(bytes);
    client.device->NoteReadsQueued(readValues);
    client.output.push_back({due, std::move(bytes), closeAfter, now, packets, std::move(readValues)});
    client.device->NoteAnswersQueued(packets);
}

// Splits an answer into one frame per packet, a pace apart. With a pace of 100 ms, nothing sent
// lately and three packets free to leave now, they are due at 0, 100 and 200 ms. pacedUntil
// carries the last of these times over to the next answer.
void Simulator::QueuePaced(Client& client, std::vector<std::uint8_t> bytes, bool closeAfter,
                           std::chrono::steady_clock::time_point now,
                           std::chrono::steady_clock::time_point earliest, int paceMs,
                           std::vector<std::uint32_t> readValues)
{
    // `now` is the moment the answer was queued, the same one `earliest` was counted from, so a
    // packet's recorded wait is never short of its pace.
    const auto pace = std::chrono::milliseconds(paceMs);
    // Such bytes share the time of the paced packet before them and do not move pacedUntil. Their
    // packet count of 0 keeps them out of the answer records.
    const auto leaveAsIs = [&](std::vector<std::uint8_t> part, bool close) {
        client.output.push_back({std::max(earliest, client.pacedUntil), std::move(part), close, now, 0, {}});
    };
    const std::size_t whole = ForEachWholeFrame(bytes, [&](const std::uint8_t* frame, std::size_t length) {
        bool any = false;
        iocp::AspForEachPacket(frame, [&](const iocp::ASPPacket& packet) {
            iocp::AspFrameWriter writer;
            writer.AddPacket(packet.Type(), packet.Id(), packet.Sid(), {packet.Payload(), packet.PayloadLength()});
            client.pacedUntil = std::max(earliest, client.pacedUntil + pace);
            // A value answering a read takes that read's mark along into its own frame.
            std::vector<std::uint32_t> read;
            const auto mark = std::find(readValues.begin(), readValues.end(), SimObjectKey(packet.Id(), packet.Sid()));
            if (packet.Kind() == iocp::AspKindData && mark != readValues.end()) {
                read.push_back(*mark);
                // A mark is used up by one value, so two reads of an object mark two values, and a
                // further value of it, such as one a load sends, goes unmarked.
                readValues.erase(mark);
            }
            client.device->NoteReadsQueued(read);
            client.output.push_back({client.pacedUntil, writer.Finish(), false, now, 1, std::move(read)});
            client.device->NoteAnswersQueued(1);
            any = true;
        });
        if (!any) // an empty frame
            leaveAsIs(std::vector<std::uint8_t>(frame, frame + length), false);
    });
    // Bytes that are no whole frame (garbage, a cut frame) and the end of the link follow.
    if (whole < bytes.size() || closeAfter)
        leaveAsIs(std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(whole), bytes.end()), closeAfter);
}

// Re-times the queue when the pace changed and otherwise returns at once. Three single-packet
// answers due in 5 ms become due in 5, 105 and 205 ms when the pace turns 100; back at pace 0,
// those still waiting fall together on the first one's time.
void Simulator::FollowPaceChange(Client& client)
{
    const int paceMs = std::max(client.device->Faults().answerPaceMs.load(), 0);
    if (paceMs == client.pace)
        return;
    client.pace = paceMs;
    const auto now = std::chrono::steady_clock::now();
    const auto pace = std::chrono::milliseconds(paceMs);
    // The next paced packet leaves as it was to; each after it a pace after the one before, and
    // the rest in their order.
    std::optional<std::chrono::steady_clock::time_point> at;
    for (Outgoing& outgoing : client.output) {
        // Already free to leave, and perhaps partly sent, so its time stays.
        if (outgoing.due <= now)
            continue;
        // Frames of several packets, queued while there was no pace, are not split afterwards;
        // like entries without packets they keep their time, unless something ahead is due later.
        if (outgoing.packets == 1)
            at = at ? *at + pace : outgoing.due;
        else
            at = std::max(at.value_or(now), outgoing.due);
        outgoing.due = *at;
    }
    // The next answer queued continues a pace after the last one waiting.
    if (at)
        client.pacedUntil = *at;
}

// Decides, before a frame's first byte goes out, whether the device hangs instead. Pushes and
// empty frames carry a packet count of 0 and pass uncounted, and a frame already partly sent is
// let through without being counted again. The count belongs to the device, so its links use it up
// together.
bool Simulator::HangsBefore(Client& client, const Outgoing& next)
{
    DeviceFaults& faults = client.device->Faults();
    const int left = faults.answersBeforeHang;
    if (left < 0 || next.packets == 0 || client.sent > 0)
        return false;
    if (left > 0) {
        // The last answers leave; from then on the device takes requests and answers nothing.
        const int after = std::max(left - next.packets, 0);
        faults.answersBeforeHang = after;
        if (after == 0)
            faults.silent = true;
        return false;
    }
    faults.silent = true;
    // This destroys the entry next refers to, so the caller must return without touching it.
    DropOutput(client);
    return true;
}

// Empties the queue and corrects the device's counts. client.sent is left alone: a caller that
// drops a partly sent front has to zero it, as WriteClient does, or the next answer would lose its
// first bytes.
void Simulator::DropOutput(Client& client)
{
    for (const Outgoing& outgoing : client.output) {
        client.device->NoteAnswersDropped(outgoing.packets);
        client.device->NoteReadsGone(outgoing.readValues);
    }
    client.output.clear();
    // Nothing waits now: a later answer leaves at the pace from when it is queued.
    client.pacedUntil = {};
}

void Simulator::SendEmptyFrameWhenDue(Client& client)
{
    const int period = client.device->Faults().emptyFramePeriodMs;
    if (period <= 0) {
        client.nextEmptyFrame.reset();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (client.nextEmptyFrame && now < *client.nextEmptyFrame)
        return;
    // The first call after switching on just sets the timer, so the first empty frame comes a
    // period later.
    if (client.nextEmptyFrame)
        Queue(client, iocp::AspFrameWriter().Finish(), false);
    client.nextEmptyFrame = now + std::chrono::milliseconds(period);
}

// Called for whatever is queued, so the lag is counted from the first entry queued after switching
// on. At 50 ms per second, an answer queued 4 s later gets 4000 * 50 / 1000 = 200 ms more.
int Simulator::GrowingLagMs(Client& client, std::chrono::steady_clock::time_point now)
{
    const int growth = client.device->Faults().lagGrowthMsPerSecond;
    if (growth <= 0) {
        client.lagSince.reset();
        return 0;
    }
    if (!client.lagSince)
        client.lagSince = now;
    const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(now - *client.lagSince).count();
    return static_cast<int>(ran * growth / 1000);
}

// Drives a link's runs of pushes: pushesBegan is set during a run, pushesEnded after one that
// reached its time limit, and nextPush is the timer within it. Switching the period off forgets
// these, so switching it on starts afresh; silence or a used-up count stops just the timer, and
// the run's time goes on.
void Simulator::PushValueWhenDue(Client& client)
{
    DeviceFaults& faults = client.device->Faults();
    const int period = faults.pushPeriodMs;
    if (period <= 0) {
        client.pushesBegan.reset();
        client.pushesEnded.reset();
        client.pushCue = false;
    }
    if (period <= 0 || faults.silent || faults.pushesLeft == 0) {
        client.nextPush.reset();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!client.pushesBegan && !BeginPushes(client, now))
        return;
    if (const int pushFor = faults.pushForMs; pushFor > 0 && now >= *client.pushesBegan + std::chrono::milliseconds(pushFor)) {
        client.pushesBegan.reset();
        client.pushesEnded = now;
        client.nextPush.reset();
        return;
    }
    if (!client.nextPush) // the pushes resume: the next one a period from now
        client.nextPush = now + std::chrono::milliseconds(period);
    if (now < *client.nextPush)
        return;
    const bool newObjects = faults.pushNewObjects;
    // Advances even if the device holds no such object, so a gap in the sub-ids is stepped over,
    // not tried again and again.
    const std::uint16_t push = client.pushes++;
    // From pushSid 10 with pushObjects 3 the sub-ids go 10, 11, 12, 10; with pushNewObjects they
    // go on to 13.
    const auto sid = static_cast<std::uint16_t>(faults.pushSid + (newObjects ? push : push % std::max(1, faults.pushObjects.load())));
    std::vector<ObjectList::Object> objects{{faults.pushId, sid}};
    const std::vector<ObjectList::Object> also = faults.pushAlso.Get();
    objects.insert(objects.end(), also.begin(), also.end());
    std::vector<std::uint8_t> values = client.device->UnaskedFrame(objects, newObjects);
    if (!values.empty()) {
        PushAhead(client, std::move(values));
        // Counts down only for a frame really queued, and leaves -1, no limit, as it is.
        if (faults.pushesLeft > 0)
            --faults.pushesLeft;
    }
    // Counted from now, not from the missed moment, so a late turn does not cause a burst of
    // pushes to catch up.
    client.nextPush = now + std::chrono::milliseconds(period);
}

// Only notes the cue; BeginPushes uses it later in the same turn. Frames during a run are ignored,
// so they do not start another after it. The load command is itself a write and therefore begins
// the pushes in PushWithWrite mode too.
void Simulator::NotePushCue(Client& client, const std::uint8_t* frame)
{
    const DeviceFaults& faults = client.device->Faults();
    const int begins = faults.pushBeginsWith;
    if (begins == PushWithLink || faults.pushPeriodMs <= 0 || client.pushesBegan)
        return;
    iocp::AspForEachPacket(frame, [&](const iocp::ASPPacket& packet) {
        if (packet.Kind() == iocp::AspKindWrite && (begins == PushWithWrite || IsLoadAll(packet)))
            client.pushCue = true;
    });
}

bool Simulator::BeginPushes(Client& client, std::chrono::steady_clock::time_point now)
{
    const DeviceFaults& faults = client.device->Faults();
    if (client.pushesEnded) {
        const int pause = faults.pushPauseMs;
        if (pause <= 0 || now < *client.pushesEnded + std::chrono::milliseconds(pause)) {
            client.pushCue = false; // only a cue after the pause begins the next run
            return false;
        }
    }
    // The exchange uses the cue up, so one cue starts one run.
    if (faults.pushBeginsWith != PushWithLink && !std::exchange(client.pushCue, false))
        return false;
    client.pushesBegan = now;
    const int first = faults.pushFirstMs;
    // A pushFirstMs of 0 is due at once, and the caller sends that push in the same turn; -1 with
    // a period of 500 waits 500 ms.
    client.nextPush = now + std::chrono::milliseconds(first >= 0 ? first : faults.pushPeriodMs.load());
    return true;
}

// Gives the poll timeout the end of a pause. Runs begun by a write or load need no timer, as the
// frame that brings the cue wakes the poll.
std::optional<std::chrono::steady_clock::time_point> Simulator::NextPushRun(const Client& client)
{
    const DeviceFaults& faults = client.device->Faults();
    const int pause = faults.pushPauseMs;
    if (client.pushesBegan || !client.pushesEnded || pause <= 0 || faults.pushPeriodMs <= 0
        || faults.pushBeginsWith != PushWithLink)
        return std::nullopt;
    return *client.pushesEnded + std::chrono::milliseconds(pause);
}

void Simulator::PushReadValuesWhenDue(Client& client)
{
    const DeviceFaults& faults = client.device->Faults();
    // Repeats still pending are forgotten, not held back until the fault or the device's voice
    // returns.
    if (faults.pushReadObjectsMs <= 0 || faults.silent) {
        client.readPushes.clear();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    std::vector<ObjectList::Object> objects;
    while (!client.readPushes.empty() && client.readPushes.front().due <= now) {
        const std::uint32_t key = client.readPushes.front().object;
        // Undoes SimObjectKey: 0x00640001 gives id 1 and sub-id 100. Objects due together go out
        // in one frame.
        objects.emplace_back(static_cast<std::uint16_t>(key & 0xFFFF), static_cast<std::uint16_t>(key >> 16));
        client.readPushes.pop_front();
    }
    if (!objects.empty())
        if (std::vector<std::uint8_t> values = client.device->UnaskedFrame(objects); !values.empty())
            PushAhead(client, std::move(values));
}

void Simulator::PushAhead(Client& client, std::vector<std::uint8_t> bytes)
{
    const auto now = std::chrono::steady_clock::now();
    // A front entry already partly sent must be finished first, or the pushed frame would land in
    // the middle of it. The packet count of 0 and the missing read marks keep pushes out of the
    // answer records.
    client.output.insert(client.output.begin() + (client.sent > 0 ? 1 : 0), {now, std::move(bytes), false, now, 0, {}});
}

void Simulator::WriteClient(Client& client)
{
    const auto now = std::chrono::steady_clock::now();
    while (!client.output.empty() && client.output.front().due <= now) {
        Outgoing& next = client.output.front();
        if (HangsBefore(client, next))
            return;
        while (client.sent < next.bytes.size()) {
            // MSG_NOSIGNAL makes a broken link return an error here instead of raising SIGPIPE,
            // which by default ends the process.
            const ssize_t sent = send(client.fd, next.bytes.data() + client.sent,
                                      next.bytes.size() - client.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent < 0) {
                // A broken link: nothing more goes out, and the reader ends the link once it
                // has handled what came before the break.
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    DropOutput(client);
                    client.sent = 0;
                }
                // When the socket is merely full, client.sent keeps its value, and a later turn
                // goes on from that byte.
                return;
            }
            client.sent += static_cast<std::size_t>(sent);
        }
        client.sent = 0;
        // Copied out because next refers to the entry that pop_front destroys.
        const bool closeAfter = next.closeAfter;
        // The wait the device's own pace and delays set; a simulator thread that a busy machine
        // holds up sends late, but the device did not keep the answer longer.
        client.device->NoteAnswersSent(
            next.packets,
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next.due - next.queued).count()));
        client.device->NoteReadsGone(next.readValues);
        // Only values answering reads carry marks, so a repeated value does not set off another
        // repeat.
        if (const int again = client.device->Faults().pushReadObjectsMs; again > 0)
            for (const std::uint32_t object : next.readValues)
                client.readPushes.push_back({now + std::chrono::milliseconds(again), object});
        client.output.pop_front();
        if (closeAfter) {
            // PollOnce closes the socket and removes the link at the end of the turn.
            client.closed = true;
            return;
        }
    }
}

} // namespace sim
