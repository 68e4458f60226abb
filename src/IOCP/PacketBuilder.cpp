#include "IOCP/PacketBuilder.h"

#include "IOCP/Connection.h"
#include "IOCP/ObjectKey.h"
#include "base/Log.h"

#include <algorithm>

namespace iocp {

namespace {
// The lost signal handed to the packet function: a packet of 12 zero bytes.
constexpr std::uint8_t kLostSignal[kAspPacketHeaderSize] = {};
} // namespace

PacketBuilder0::PacketBuilder0(Connection& output)
    : output_(output)
{
}

PacketBuilder0::~PacketBuilder0() = default;

void PacketBuilder0::SetKeepAlive(bool on)
{
    keepAlive_ = on;
}

void PacketBuilder0::Reset()
{
    std::lock_guard guard(lock_);
    SetKeepAlive(false);
    output_.Seek(0);
    scanner_.Reset();
}

int PacketBuilder0::Send(int)
{
    std::lock_guard guard(lock_);
    output_.Flush();
    return 0;
}

void PacketBuilder0::MakeRoomFor(std::size_t n)
{
    if (output_.GetSize() - output_.GetPos() < n)
        Send(0);
}

std::uint8_t* PacketBuilder0::AddData(int n)
{
    std::lock_guard guard(lock_);
    const std::size_t need = static_cast<std::size_t>(std::max(n, 0));
    const std::size_t bufferSize = 2 * static_cast<std::size_t>(MaxFrameSize());
    // The stream is sized for two whole frames whenever it is smaller, so that a packet of the
    // largest size always finds room once the current frame has gone out.
    if (output_.GetSize() < bufferSize)
        output_.SetSize(bufferSize);
    MakeRoomFor(need);
    if (output_.GetSize() < bufferSize)
        output_.SetSize(bufferSize); // a frame that went out took the buffer along
    if (output_.GetSize() - output_.GetPos() < need) {
        SV_LOG(base::LogNone, "PacketBuilder0::AddData: STREAM ERROR");
        return nullptr;
    }
    std::uint8_t* at = output_.Data() + output_.GetPos();
    output_.Seek(output_.GetPos() + need);
    queued_.store(queued_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    return at;
}

PacketBuilder<ASPPacket>::PacketBuilder(Connection& output, LinkTiming timing, LinkClock& clock)
    : PacketBuilder0(output)
    , timing_(timing)
    , clock_(clock)
    , answers_(timing.keepAliveIntervalMs * timing.maxUnansweredKeepAlives)
{
    std::lock_guard guard(lock_);
    frameStart_ = output_.GetPos();
    WriteFrameHeader();
}

PacketBuilder<ASPPacket>::~PacketBuilder()
{
    clock_.RemoveAndWait(this);
    busy_.WaitIdle([] { SV_LOG(base::LogWarning, "PacketBuilder::~PacketBuilder: timer jobs still running"); });
}

void PacketBuilder<ASPPacket>::SetPacketFunction(PacketFunction function)
{
    auto shared = function ? std::make_shared<const PacketFunction>(std::move(function)) : nullptr;
    std::lock_guard guard(functionLock_);
    packetFunction_ = std::move(shared);
}

std::shared_ptr<const PacketBuilder<ASPPacket>::PacketFunction> PacketBuilder<ASPPacket>::CurrentPacketFunction()
{
    std::lock_guard guard(functionLock_);
    return packetFunction_;
}

void PacketBuilder<ASPPacket>::WriteFrameHeader()
{
    std::uint8_t header[kAspFrameHeaderSize];
    AspWriteFrameHeader(header);
    output_.Put(header, sizeof header);
}

// A packet that would take the open frame past the largest frame a receiver accepts goes into a
// frame of its own: the open frame leaves first.
void PacketBuilder<ASPPacket>::MakeRoomFor(std::size_t n)
{
    const std::size_t frame = output_.GetPos() - frameStart_;
    if (frame > static_cast<std::size_t>(kAspFrameHeaderSize)
        && frame + n + kAspFrameTrailerSize > static_cast<std::size_t>(MaxFrameSize()))
        FinishFrame();
    PacketBuilder0::MakeRoomFor(n);
}

void PacketBuilder<ASPPacket>::SetKeepAlive(bool on)
{
    PacketBuilder0::SetKeepAlive(on);
    if (on)
        SendKeepAlive();
    else
        clock_.Remove(this);
}

int PacketBuilder<ASPPacket>::Send(int hint)
{
    std::lock_guard guard(lock_);
    if (!HoldsPacket())
        return 0; // no frame without a request: the keep-alive stays due
    const int limit = std::min(MaxFrameSize() / 2, kFrameSizeLimit);
    const int size = static_cast<int>(output_.GetPos());
    const int expected = hint <= kMaxExpectedHint ? hint : 0;
    if (size + expected > limit || hint == kSendNowHint) {
        clock_.Remove(this);
        FinishFrame();
    } else if (!flushTimerArmed_) {
        flushTimerArmed_ = true;
        clock_.Remove(this);
        clock_.Add(timing_.flushDelayMs, [this] { OnFlushTimer(); }, this);
    } else if (size > limit) {
        FinishFrame();
    }
    return 0;
}

void PacketBuilder<ASPPacket>::OnFlushTimer()
{
    base::ActivityScope busy(busy_);
    FinishFrame();
}

bool PacketBuilder<ASPPacket>::HoldsPacket() const
{
    return output_.GetPos() > frameStart_ + kAspFrameHeaderSize;
}

bool PacketBuilder<ASPPacket>::FinishFrame()
{
    {
        std::lock_guard guard(lock_);
        // A frame holding no packet never leaves, so that it holds back no keep-alive.
        flushTimerArmed_ = flushTimerArmed_ && HoldsPacket();
        if (!HoldsPacket())
            return false;
        clock_.Remove(this);
        const std::uint8_t trailer[kAspFrameTrailerSize] = {};
        output_.Put(trailer, sizeof trailer);
        std::uint8_t* frame = output_.Data() + frameStart_;
        AspCloseFrame(frame, output_.GetPos() - frameStart_);
        // Noted before the frame leaves, so that their answers always come after. Writes may go
        // unanswered and are not waited for; their answers time what was sent behind them.
        answers_.RequestsSent(frame, clock_.Now());
        PacketBuilder0::Send(0);
        frameStart_ = output_.GetPos();
        flushTimerArmed_ = false;
        readsInFrame_.clear();
        WriteFrameHeader();
    }
    // Re-armed after every frame, whether or not keep-alive was switched on.
    ArmKeepAlive(timing_.keepAliveIntervalMs);
    return true;
}

bool PacketBuilder<ASPPacket>::AddRead(std::uint16_t id, std::uint16_t sid)
{
    return AddFilled(kAspPacketHeaderSize, [&](std::uint8_t* at) {
        AspWritePacketHeader(at, kAspTypeRead, 0, id, sid);
        readsInFrame_.push_back(ObjectKey(id, sid));
    });
}

bool PacketBuilder<ASPPacket>::ReadOwed(std::uint16_t id, std::uint16_t sid) const
{
    const std::uint32_t key = ObjectKey(id, sid);
    {
        std::lock_guard guard(lock_);
        if (std::find(readsInFrame_.begin(), readsInFrame_.end(), key) != readsInFrame_.end())
            return true;
    }
    return answers_.ReadOwed(key);
}

void PacketBuilder<ASPPacket>::ArmKeepAlive(int ms)
{
    const std::optional<int> lostIn = answers_.MsLeft(clock_.Now());
    clock_.Add(lostIn ? std::min(ms, *lostIn) : ms, [this] { SendKeepAlive(); }, this);
}

void PacketBuilder<ASPPacket>::SendKeepAlive()
{
    base::ActivityScope busy(busy_);
    if (answers_.IsOverdue(clock_.Now())) {
        SignalLost();
        return;
    }
    std::lock_guard guard(lock_);
    // A frame with requests stands in for the keep-alive.
    if (HoldsPacket()) {
        FinishFrame();
        return;
    }
    // While an answer is owed, it tells: looked at again a quarter interval on.
    if (answers_.NeedsAnswer()) {
        ArmKeepAlive(std::max(timing_.keepAliveIntervalMs / 4, 1));
        return;
    }
    if (std::uint8_t* packet = AddData(kAspPacketHeaderSize))
        AspWritePacketHeader(packet, kAspTypeRead, 0, 0, 0);
    // With no room for it, the next keep-alive is due an interval on.
    if (!FinishFrame())
        ArmKeepAlive(timing_.keepAliveIntervalMs);
}

void PacketBuilder<ASPPacket>::SignalLost()
{
    if (lostSignalled_.exchange(true))
        return;
    clock_.Remove(this);
    if (const auto function = CurrentPacketFunction())
        (*function)(*this, ASPPacket(kLostSignal));
}

void PacketBuilder<ASPPacket>::Receive(BufferStream& in)
{
    const std::size_t start = in.GetPos();
    if (in.GetSize() <= start)
        return;
    const auto function = CurrentPacketFunction();
    const auto now = [this] { return clock_.Now(); };
    const std::size_t consumed =
        scanner_.Scan(in.Data() + start, in.GetSize() - start,
                      [&](const std::uint8_t* frame, std::size_t) {
                          answers_.AnswersReceived(
                              [&](const auto& take) { scanner_.ForEachPacket(frame, take); }, now);
                          if (function)
                              scanner_.ForEachPacket(frame, [&](const ASPPacket& packet) {
                                  (*function)(*this, packet);
                              });
                      });
    framesReceived_ = scanner_.FramesReceived();
    framesRejected_ = scanner_.FramesRejected();
    in.Seek(start + consumed);
}

} // namespace iocp
