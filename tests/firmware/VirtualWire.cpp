/*
 * Carries the engine's packets to a simulated device and its answers back, on one thread and in
 * virtual time. Connections, flushes and answers are events with a due time, and they run only
 * while the engine sleeps or waits on the clock, so a timeout of seconds costs no real time and
 * each run repeats exactly. Packets gather in a frame, the device answers it at once, and the
 * answer reaches the handlers when its event is due. Each event remembers the link epoch it was
 * made in, so what belongs to a closed or dropped link is ignored.
 */
#include "VirtualWire.h"

#include "IOCP/IOCPConstants.h"

#include <algorithm>
#include <cstring>

namespace firmwaretest {

class VirtualWire::VirtualClock final : public firmware::EngineClock {
public:
    explicit VirtualClock(VirtualWire& wire) : wire_(wire) {}
    void SleepMs(int ms) override { wire_.advanceTo(wire_.now_ + std::max(ms, 0)); }
    // The condition is tested before the time limit, so something that becomes true exactly at the
    // limit still counts. With a limit of 1000 and a poll of 300 it is tested at 0, 300, 600, 900
    // and 1000.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs, int pollMs) override
    {
        const int start = wire_.now_;
        for (;;) {
            if (done())
                return true;
            if (wire_.now_ - start >= timeoutMs)
                return false;
            // At least 1 ms per step, or a poll of 0 would never reach the limit.
            wire_.advanceTo(std::min(wire_.now_ + std::max(pollMs, 1), start + timeoutMs));
        }
    }
    // Nothing to wake: handlers run inside advanceTo() on the waiting thread, and WaitFor() tests
    // its condition again after each step.
    void Wake() override {}

private:
    VirtualWire& wire_;
};

// Keeps the connection's state in the wire, so all links of a wire share it and only one can be
// used at a time.
class VirtualWire::VirtualLink final : public firmware::FirmwareLink {
public:
    explicit VirtualLink(VirtualWire& wire) : wire_(wire) {}
    ~VirtualLink() override { Close(); }

    void SetHandlers(Handlers handlers) override { wire_.handlers_ = std::move(handlers); }
    // Returns 0 even when the device will refuse: the outcome comes later through the connection
    // handler. -4 means that a link is already up.
    int Connect(const std::string& host, int) override
    {
        if (wire_.connected_)
            return -4;
        host_ = host;
        const uint64_t epoch = ++wire_.linkEpoch_;
        auto& faults = wire_.device_.Firmware().Faults();
        const bool refused = faults.refuseConnections;
        const int delay = refused ? VirtualWire::kRoundTripMs : std::max(faults.connectDelayMs.load(), 1);
        wire_.schedule(wire_.now_ + delay, [this, epoch, refused] {
            if (epoch != wire_.linkEpoch_)
                return;
            wire_.connected_ = !refused;
            if (wire_.handlers_.connection)
                wire_.handlers_.connection(!refused);
        });
        // dropAfterFrames counts per connection, so a new one starts again from zero.
        wire_.framesOnLink_ = 0;
        return 0;
    }
    // Discards packets not yet sent and makes pending events void through the epoch. The
    // connection handler is not called.
    void Close() override
    {
        ++wire_.linkEpoch_;
        wire_.connected_ = false;
        wire_.frame_ = iocp::AspFrameWriter();
        wire_.flushArmed_ = false;
    }
    int Read(int id, int sid, bool now) override
    {
        if (!wire_.connected_)
            return -1;
        wire_.queue(iocp::kAspTypeRead, id, sid, {}, now);
        return 0;
    }
    int Write(int id, int sid, const std::vector<int32_t>& words, bool now) override
    {
        if (!wire_.connected_)
            return -1;
        wire_.queue(iocp::kAspTypeWriteInts, id, sid, words, now);
        return 0;
    }
    std::string Host() const override { return host_; }

private:
    VirtualWire& wire_;
    std::string host_;
};

VirtualWire::VirtualWire(sim::SimDevice& device) : device_(device), clock_(std::make_shared<VirtualClock>(*this)) {}

VirtualWire::~VirtualWire() = default;

std::shared_ptr<firmware::EngineClock> VirtualWire::Clock() { return clock_; }

std::unique_ptr<firmware::FirmwareLink> VirtualWire::Link() { return std::make_unique<VirtualLink>(*this); }

// The running number keeps events with the same due time in the order they were scheduled.
void VirtualWire::schedule(int due, std::function<void()> run) { events_.push_back({due, order_++, std::move(run)}); }

void VirtualWire::advanceTo(int target)
{
    for (;;) {
        auto next = std::min_element(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == events_.end() || next->due > target)
            break;
        now_ = std::max(now_, next->due);
        // Taken out of the list before it runs, because the event may schedule others, and growing
        // the vector would invalidate the iterator.
        auto run = std::move(next->run);
        events_.erase(next);
        run();
    }
    now_ = std::max(now_, target);
}

// A packet with now set takes along those already waiting. Otherwise the first packet of a frame
// starts the flush timer and later ones join it.
void VirtualWire::queue(uint8_t type, int id, int sid, const std::vector<int32_t>& words, bool now)
{
    std::vector<uint8_t> payload(words.size() * 4);
    if (!payload.empty())
        std::memcpy(payload.data(), words.data(), payload.size());
    frame_.AddPacket(type, static_cast<uint16_t>(id), static_cast<uint16_t>(sid), payload);
    if (now) {
        sendFrame();
    } else if (!flushArmed_) {
        flushArmed_ = true;
        const uint64_t epoch = linkEpoch_;
        schedule(now_ + kFlushDelayMs, [this, epoch] {
            if (epoch == linkEpoch_ && flushArmed_)
                sendFrame();
        });
    }
}

void VirtualWire::sendFrame()
{
    flushArmed_ = false;
    if (frame_.IsEmpty())
        return;
    const std::vector<uint8_t> frame = frame_.Finish();
    sim::SimDevice::Reply reply = device_.Respond(frame.data());
    // A device that drops its link after so many frames answers nothing of the last one.
    const int dropAfter = device_.Faults().dropAfterFrames;
    // With a limit of 1 the first frame already loses its answer and the link.
    if (dropAfter > 0 && ++framesOnLink_ >= dropAfter) {
        reply.bytes.clear();
        reply.dropLink = true;
    }
    // Answers come back in order: a late one holds up those behind it.
    const int due = std::max(now_ + kRoundTripMs + device_.Faults().answerDelayMs + reply.extraDelayMs, lastAnswerDue_);
    // An answer due at 1500 moves a later one due at 1040 to 1500 as well.
    lastAnswerDue_ = due;
    const uint64_t epoch = linkEpoch_;
    schedule(due, [this, epoch, answer = std::move(reply.bytes), drop = reply.dropLink] {
        if (epoch != linkEpoch_)
            return;
        // The answer is delivered before the link goes, so a last acknowledgement still arrives.
        deliver(answer);
        if (drop) {
            ++linkEpoch_;
            connected_ = false;
            if (handlers_.connection)
                handlers_.connection(false);
        }
    });
}

void VirtualWire::deliver(const std::vector<uint8_t>& answer)
{
    iocp::AspFrameScanner scanner;
    scanner.Scan(answer.data(), answer.size(), [&](const uint8_t* frame, std::size_t) {
        iocp::AspForEachPacket(frame, [&](const iocp::ASPPacket& packet) {
            const int id = packet.Id();
            const int sid = packet.Sid();
            switch (packet.Kind()) {
            case iocp::AspKindData: {
                // Whole 32-bit values only; leftover bytes are ignored.
                std::vector<int> values(packet.PayloadLength() / 4);
                if (!values.empty())
                    std::memcpy(values.data(), packet.Payload(), values.size() * 4);
                if (handlers_.value)
                    handlers_.value(id, sid, values);
                break;
            }
            case iocp::AspKindAck:
                if (handlers_.ack)
                    handlers_.ack(id, sid);
                break;
            case iocp::AspKindError: {
                // Stays 0 if the error carries no full code.
                int32_t code = 0;
                if (packet.PayloadLength() >= 4)
                    std::memcpy(&code, packet.Payload(), 4);
                if (handlers_.error)
                    handlers_.error(id, sid, code);
                break;
            }
            default: break;
            }
        });
    });
}

} // namespace firmwaretest
