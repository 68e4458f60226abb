#pragma once

#include "IOCP/AnswerWatch.h"
#include "IOCP/AspFrame.h"
#include "IOCP/IOCPConstants.h"
#include "IOCP/LinkClock.h"
#include "base/LongWait.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace iocp {

class BufferStream;
class Connection;

// The timings of a link; tools and tests may shorten them.
struct LinkTiming {
    int flushDelayMs = kFlushDelayMs;
    int keepAliveIntervalMs = kKeepAliveIntervalMs;
    int maxUnansweredKeepAlives = kMaxUnansweredKeepAlives;
};

// Builds outgoing frames in place in a connection's output stream and cuts the received byte
// stream into frames. Threading: packets are added from any thread (the re-entrant builder lock
// serialises them with the timer jobs); Receive runs on one pool worker at a time and does not
// take the builder lock.
class PacketBuilder0 {
public:
    explicit PacketBuilder0(Connection& output);
    virtual ~PacketBuilder0();
    PacketBuilder0(const PacketBuilder0&) = delete;
    PacketBuilder0& operator=(const PacketBuilder0&) = delete;

    virtual void SetKeepAlive(bool on);
    virtual void Reset();
    // Has the connection write everything buffered. Returns 0.
    virtual int Send(int hint);
    virtual int MaxFrameSize() const { return 0; }
    // Parses the stream from its position to its size and leaves the position after the last
    // byte consumed.
    virtual void Receive(BufferStream& in) = 0;

    // The address of n reserved bytes at the end of the output stream for one packet, or null
    // (logged) when they cannot be placed. The caller fills them while no frame can go out
    // (AddFilled). Each packet placed is the link's next request.
    std::uint8_t* AddData(int n);
    // Reserves n bytes and fills them with fill(address) under the builder lock, so that a frame
    // that the timer sends meanwhile never carries them half written. False when they cannot be
    // placed.
    template <typename Fill>
    bool AddFilled(int n, Fill fill)
    {
        std::lock_guard guard(lock_);
        std::uint8_t* at = AddData(n);
        if (!at)
            return false;
        fill(at);
        return true;
    }

    int FramesReceived() const { return framesReceived_; }
    int FramesRejected() const { return framesRejected_; }
    // The number of the last packet placed (0: none yet); packets are numbered from 1 in the
    // order they are placed, which is the order they leave.
    std::uint64_t LastQueued() const { return queued_.load(std::memory_order_acquire); }

protected:
    // Called under the lock before n bytes are reserved: sends what is buffered when the stream
    // has no room for them.
    virtual void MakeRoomFor(std::size_t n);

    Connection& output_;
    mutable std::recursive_mutex lock_;
    std::atomic<bool> keepAlive_{false};
    AspFrameScanner scanner_;
    std::atomic<int> framesReceived_{0};
    std::atomic<int> framesRejected_{0};
    std::atomic<std::uint64_t> queued_{0}; // written under lock_
};

template <typename Packet>
class PacketBuilder;

// The builder of ASP frames. Frames go out at once when asked, when they pass kFrameSizeLimit
// bytes, or flushDelayMs after their first packet; a packet that would take a frame past
// kAspMaxFrameSize starts a new one. A keep-alive read of (0, 0) follows keepAliveIntervalMs after
// the last frame sent, while no request that needs an answer is owed: while one is, its answer
// tells whether the peer works, and a keep-alive queued behind a slow peer's work would only hold
// later answers back. The packet function gets the lost signal (12 zero bytes) once, when a request
// that needs an answer has been owed for the bound (maxUnansweredKeepAlives intervals) with no
// answer since (AnswerWatch).
// Threading: see PacketBuilder0; the timed jobs run on the clock's timer thread and call the
// packet function there for the lost signal. The destructor waits for running timed jobs of this
// builder; it must not run from one of them. A connection has one builder at a time: the previous
// one is destroyed before a new one is made on the same connection.
template <>
class PacketBuilder<ASPPacket> final : public PacketBuilder0 {
public:
    using PacketFunction = std::function<void(PacketBuilder<ASPPacket>&, const ASPPacket&)>;

    explicit PacketBuilder(Connection& output, LinkTiming timing = {}, LinkClock& clock = LinkClock::System());
    ~PacketBuilder() override;

    void SetPacketFunction(PacketFunction function);

    void SetKeepAlive(bool on) override;
    int Send(int hint) override;
    int MaxFrameSize() const override { return kAspMaxFrameSize; }
    void Receive(BufferStream& in) override;

    // Sends the open frame when it holds a packet. Returns whether it did.
    bool FinishFrame();
    // Places a read of (id, sid); false when it found no room.
    bool AddRead(std::uint16_t id, std::uint16_t sid);
    // Whether a read of (id, sid) waits in the open frame or is owed by the peer.
    bool ReadOwed(std::uint16_t id, std::uint16_t sid) const;
    // Timed job, and at once when keep-alive is switched on: gives the lost signal when the peer
    // has answered nothing owed for the bound; else sends the keep-alive unless an answer is owed.
    void SendKeepAlive();
    void OnFlushTimer();
    // The next write of (id, sid) to leave is a load command: the peer sends its values, which no
    // read asks for, up to the next read of (endId, endSid), its end marker. Returns the load's
    // number (AnswerWatch).
    std::uint32_t ExpectLoadAfterWrite(std::uint16_t id, std::uint16_t sid, std::uint16_t endId, std::uint16_t endSid)
    {
        return answers_.ExpectLoadAfterWrite(ObjectKey(id, sid), ObjectKey(endId, endSid));
    }
    AnswerWatch::LoadOutcome LoadOutcomeOf(std::uint32_t load) const { return answers_.LoadOutcomeOf(load); }
    std::uint32_t ExpectWritesAnswered(std::uint64_t first) { return answers_.ExpectWritesAnswered(first); }
    void WritesEnd(std::uint32_t load, std::uint64_t last) { answers_.WritesEnd(load, last); }
    // The first request the peer has not dealt with yet, and the number the next request to leave
    // gets (AnswerWatch).
    std::uint64_t Position() const { return answers_.Position(); }
    std::uint64_t NextToLeave() const { return answers_.NextRequest(); }
    // The last request the peer answered (AnswerWatch).
    std::uint64_t LastAnswered() const { return answers_.LastAnswered(); }
    std::uint64_t AnswersHeard() const { return answers_.AnswersHeard(); }

protected:
    void MakeRoomFor(std::size_t n) override;

private:
    std::shared_ptr<const PacketFunction> CurrentPacketFunction();
    void WriteFrameHeader();
    // Arms SendKeepAlive in ms, or sooner when the link would be lost before.
    void ArmKeepAlive(int ms);
    // Under lock_: whether the open frame holds a packet.
    bool HoldsPacket() const;
    // The lost signal, once; on the timer thread only, where no sender's lock is held.
    void SignalLost();

    std::mutex functionLock_;
    // Shared with a Receive in progress, which takes it without copying the function.
    std::shared_ptr<const PacketFunction> packetFunction_;
    bool flushTimerArmed_ = false; // under lock_
    base::ActivityCount busy_; // timer jobs of this builder running now
    std::atomic<bool> lostSignalled_{false};
    std::size_t frameStart_ = 0; // under lock_
    std::vector<std::uint32_t> readsInFrame_; // under lock_: the reads of the open frame
    const LinkTiming timing_;
    LinkClock& clock_;
    AnswerWatch answers_;
};

using ASPPacketBuilder = PacketBuilder<ASPPacket>;

} // namespace iocp
