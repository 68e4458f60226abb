#include "comm/ComClass.h"

#include "IOCP/BufferStream.h"
#include "IOCP/ConnSpec.h"
#include "IOCP/SocketConnector.h"
#include "base/Log.h"
#include "comm/CommConstants.h"
#include "comm/Executor.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

namespace comm {

static_assert(std::endian::native == std::endian::little,
              "payload values are copied as little-endian bytes");

using iocp::ASPPacket;
using iocp::ASPPacketBuilder;

// Lets a posted PollClose find out whether its object still exists.
struct ComClass::PollToken {
    std::mutex lock;
    ComClass* target = nullptr;
};

ComClass::ComClass(iocp::IOCPPool& pool, Executor& executor)
    : pool_(pool)
    , executor_(executor)
    , pollToken_(std::make_shared<PollToken>())
    , callbacks_(std::make_shared<Callbacks>())
{
    pollToken_->target = this;
}

ComClass::~ComClass()
{
    Kill();
    std::lock_guard guard(pollToken_->lock);
    pollToken_->target = nullptr;
}

// Owner's functions -------------------------------------------------------------------------

std::shared_ptr<const ComClass::Callbacks> ComClass::CurrentCallbacks() const
{
    std::lock_guard guard(callbacksLock_);
    return callbacks_;
}

template <typename Change>
void ComClass::ChangeCallbacks(Change&& change)
{
    std::lock_guard guard(callbacksLock_);
    auto next = std::make_shared<Callbacks>(*callbacks_);
    change(*next);
    callbacks_ = std::move(next);
}

void ComClass::SetConChangeFunction(ConChangeFunction function)
{
    ChangeCallbacks([&](Callbacks& c) { c.conChange = std::move(function); });
}
void ComClass::SetIntFunction(IntFunction function)
{
    ChangeCallbacks([&](Callbacks& c) { c.intAnswer = std::move(function); });
}
void ComClass::SetFloatFunction(FloatFunction function)
{
    ChangeCallbacks([&](Callbacks& c) { c.floatAnswer = std::move(function); });
}
void ComClass::SetCharFunction(CharFunction function)
{
    ChangeCallbacks([&](Callbacks& c) { c.charAnswer = std::move(function); });
}
void ComClass::SetErrorFunction(ErrorFunction function)
{
    ChangeCallbacks([&](Callbacks& c) { c.error = std::move(function); });
}
void ComClass::SetAckFunction(AckFunction function)
{
    ChangeCallbacks([&](Callbacks& c) { c.ack = std::move(function); });
}

void ComClass::SetLinkTiming(const iocp::LinkTiming& timing)
{
    std::lock_guard guard(lock_);
    timing_ = timing;
}

void ComClass::ReportConChange(_CON_CHANGE change)
{
    const auto callbacks = CurrentCallbacks();
    if (callbacks->conChange)
        callbacks->conChange(change);
}

std::string ComClass::GetHost() const
{
    std::lock_guard guard(lock_);
    return host_;
}

int ComClass::GetPort() const
{
    std::lock_guard guard(lock_);
    return port_;
}

ComClass::Counters ComClass::GetCounters() const
{
    return {floatAnswers_, intAnswers_, charAnswers_, acknowledges_, errors_};
}

// Control operations (owner's thread) --------------------------------------------------------

int ComClass::Connect(int guard, const std::string& host, int port)
{
    std::lock_guard control(controlLock_);
    return ConnectLocked(guard, host, port);
}

int ComClass::ConnectLocked(int guard, const std::string& host, int port)
{
    const int state = state_;
    if (state != ComIdle && state != ComClosing)
        return -4;
    if (state == ComClosing)
        FinishClose();
    floatAnswers_ = intAnswers_ = charAnswers_ = acknowledges_ = errors_ = 0;
    auto connector = std::make_unique<iocp::SocketConnector>(pool_);
    {
        std::lock_guard guardLock(lock_);
        connectorId_ = connector->GetId();
        port_ = port;
        host_ = host;
    }
    if (guard != 0)
        return -2;
    guard_ = 0;
    connector->SetConnectFunction([this](iocp::Connection& c) { OnConnect(c); });
    connector->SetCloseFunction([this](iocp::Connection& c) { OnClose(c); });
    packetsEnabled_ = true;
    {
        std::scoped_lock locks(readLock_, lock_);
        connector_ = std::move(connector);
        state_ = ComConnecting;
    }
    if (connector_->Connect(iocp::MakeConnSpec(host, port)) < 0) {
        state_ = ComIdle;
        DestroyLink();
        return -3;
    }
    return 0;
}

int ComClass::Reconnect()
{
    std::lock_guard control(controlLock_);
    const int state = state_;
    if (state == ComLost && connector_) {
        // The old socket's close events are handled before the new connection comes up, so that
        // none of them can be taken for a loss of the new one.
        connector_->Close();
        connector_->Shutdown();
        return connector_->Reconnect();
    }
    if (state == ComIdle)
        return ConnectLocked(guard_, GetHost(), GetPort());
    return -1;
}

int ComClass::Disconnect(bool kill)
{
    if (kill) {
        Kill();
        return 0;
    }
    std::lock_guard control(controlLock_);
    {
        std::lock_guard guard(lock_);
        const int state = state_;
        if (state == ComIdle || state == ComClosing)
            return 0;
        state_ = ComClosing;
        if (!connector_)
            return -1;
        connector_->Close();
    }
    PostPollClose();
    return 1;
}

void ComClass::Kill()
{
    std::lock_guard control(controlLock_);
    const int state = state_;
    // With the control lock held no Connect runs, so "connecting" here means that the connect
    // event is still on its way: close that connection too.
    if (state == ComConnecting || state == ComConnected || state == ComLost) {
        SetConChangeFunction(nullptr);
        std::lock_guard guard(lock_);
        if (connector_)
            connector_->Close();
        state_ = ComClosing;
    } else if (state != ComClosing) {
        return;
    }
    if (!connector_) {
        SV_LOG(base::LogNone, "ComClass::Kill: Error Soket allready killed");
        return;
    }
    if (!connector_->IsIdle())
        std::this_thread::sleep_for(std::chrono::milliseconds(kKillSettleMs));
    packetsEnabled_ = false;
    FinishClose();
}

// Waits until the closing connection is idle, then destroys it. Control lock held.
void ComClass::FinishClose()
{
    if (connector_) {
        connector_->Close();
        connector_->Shutdown();
    }
    DestroyLink();
    state_ = ComIdle;
}

// Control lock held. Builder and connector are destroyed outside the other locks: the builder
// waits for its timer jobs, which may be reporting a loss through this object.
void ComClass::DestroyLink()
{
    std::unique_ptr<ASPPacketBuilder> builder;
    std::unique_ptr<iocp::SocketConnector> connector;
    {
        std::scoped_lock locks(readLock_, lock_);
        builder = std::move(builder_);
        connector = std::move(connector_);
    }
    builder.reset();
    connector.reset();
}

void ComClass::PostPollClose()
{
    executor_.Post(kPollCloseDelayMs, [token = pollToken_] {
        std::lock_guard guard(token->lock);
        if (token->target)
            token->target->PollClose();
    });
}

void ComClass::PollClose()
{
    std::unique_lock control(controlLock_, std::try_to_lock);
    if (!control.owns_lock()) {
        PostPollClose();
        return;
    }
    if (state_ != ComClosing || !connector_)
        return;
    if (!connector_->IsIdle()) {
        PostPollClose();
        return;
    }
    connector_->Shutdown();
    DestroyLink();
    state_ = ComIdle;
}

int ComClass::PickConnection(ComClass& other)
{
    if (&other == this)
        return -1;
    std::unique_ptr<ASPPacketBuilder> oldBuilder;
    std::unique_ptr<iocp::SocketConnector> oldConnector;
    {
        std::scoped_lock control(controlLock_, other.controlLock_);
        std::scoped_lock locks(readLock_, lock_, other.readLock_, other.lock_);
        if (!other.builder_) {
            SV_LOG(base::LogNone, "ComClass::PickConnection: ERROR pb is NULL");
            return -1;
        }
        oldBuilder = std::move(builder_);
        oldConnector = std::move(connector_);
        connector_ = std::move(other.connector_);
        builder_ = std::move(other.builder_);
        connectorId_ = other.connectorId_;
        connectionId_ = other.connectionId_;
        guard_ = other.guard_;
        state_ = other.state_.load();
        port_ = other.port_;
        host_ = other.host_;
        readPos_ = other.readPos_;
        floatAnswers_ = other.floatAnswers_.load();
        intAnswers_ = other.intAnswers_.load();
        charAnswers_ = other.charAnswers_.load();
        acknowledges_ = other.acknowledges_.load();
        errors_ = other.errors_.load();
        packetsEnabled_ = true;
        BindLink();
        other.state_ = ComIdle;
    }
    oldBuilder.reset();
    oldConnector.reset();
    return 0;
}

// Points the builder, connection and connector of the link at this object. Locks held.
void ComClass::BindLink()
{
    builder_->SetPacketFunction(
        [this](ASPPacketBuilder& b, const ASPPacket& p) { OnBuilderPacket(b, p); });
    if (iocp::Connection* connection = connector_->GetConnection(connectionId_))
        connection->SetReadFunction(
            [this](iocp::Connection& c, iocp::BufferStream& s, int n) { OnRead(c, s, n); });
    connector_->SetConnectFunction([this](iocp::Connection& c) { OnConnect(c); });
    connector_->SetCloseFunction([this](iocp::Connection& c) { OnClose(c); });
}

// Events (pool workers, frame timer) --------------------------------------------------------

void ComClass::OnConnect(iocp::Connection& connection)
{
    std::unique_ptr<ASPPacketBuilder> oldBuilder;
    ASPPacketBuilder* builder = nullptr;
    {
        std::scoped_lock locks(readLock_, lock_);
        const int state = state_;
        if (state != ComConnecting && state != ComLost)
            return; // a close was asked for before the connection came up
        connectionId_ = connection.GetId();
        oldBuilder = std::move(builder_);
        builder_ = std::make_unique<ASPPacketBuilder>(connection, timing_);
        builder_->SetPacketFunction(
            [this](ASPPacketBuilder& b, const ASPPacket& p) { OnBuilderPacket(b, p); });
        builder = builder_.get();
        connection.SetDestination(std::make_unique<iocp::BufferStream>());
        readPos_ = 0;
        connection.SetReadFunction(
            [this](iocp::Connection& c, iocp::BufferStream& s, int n) { OnRead(c, s, n); });
    }
    oldBuilder.reset();
    connection.InitiateRead(iocp::kReadBufferSize);
    builder->SetKeepAlive(true);
    {
        std::lock_guard guard(lock_);
        const int state = state_;
        if (state != ComConnecting && state != ComLost)
            return;
        state_ = ComConnected;
    }
    ReportConChange(CON_CONNECTED);
}

void ComClass::OnClose(iocp::Connection&)
{
    int expected = ComConnected;
    state_.compare_exchange_strong(expected, ComLost);
    ReportConChange(CON_DISCONNECTED);
}

void ComClass::OnRead(iocp::Connection& connection, iocp::BufferStream& stream, int)
{
    std::lock_guard guard(readLock_);
    if (!builder_)
        return;
    const std::size_t end = stream.GetPos();
    stream.SetSize(end);
    stream.Seek(readPos_);
    builder_->Receive(stream);
    readPos_ = stream.GetPos();
    if (readPos_ == end) {
        readPos_ = 0;
        stream.Seek(0);
    } else if (readPos_ > static_cast<std::size_t>(kReadRewindThreshold)) {
        // Keep the buffer bounded under steady traffic: move the unparsed tail to the front.
        const std::size_t rest = end - readPos_;
        std::memmove(stream.Data(), stream.Data() + readPos_, rest);
        readPos_ = 0;
        stream.Seek(rest);
    } else {
        stream.Seek(end);
    }
    connection.InitiateRead(iocp::kReadBufferSize);
}

void ComClass::OnBuilderPacket(ASPPacketBuilder& builder, const ASPPacket& packet)
{
    if (packetsEnabled_ && state_ == ComConnected)
        OnPacket(builder, packet);
}

void ComClass::OnPacket(ASPPacketBuilder&, const ASPPacket& packet)
{
    // The builder's lost signal, or the same 12 zero bytes from the device: a read request of
    // (0, 0) with no payload. Answers of the device to the keep-alive (acknowledge, error, data
    // of (0, 0)) are answers, not a loss.
    const bool lost = packet.Type() == 0 && packet.Id() == 0 && packet.Sid() == 0
        && packet.PayloadLength() == 0;
    if (lost) {
        bool close = false;
        {
            std::lock_guard guard(lock_);
            const int state = state_;
            if (state != ComIdle && state != ComClosing) {
                state_ = ComClosing;
                if (connector_) {
                    connector_->Close();
                    close = true;
                }
            }
        }
        if (close)
            PostPollClose();
        return;
    }
    Dispatch(packet);
}

namespace {
template <typename T>
std::vector<T> PayloadValues(const ASPPacket& packet)
{
    std::vector<T> values(static_cast<std::size_t>(iocp::AspPayloadCount(packet)));
    if (!values.empty())
        std::memcpy(values.data(), packet.Payload(), values.size() * sizeof(T));
    return values;
}
} // namespace

void ComClass::Dispatch(const ASPPacket& packet)
{
    const int id = packet.Id();
    const int sid = packet.Sid();
    const auto callbacks = CurrentCallbacks();
    switch (packet.Kind()) {
    case iocp::AspKindWrite:
    case iocp::AspKindData:
        switch (packet.ElementType()) {
        case iocp::AspElementInt32:
            ++intAnswers_;
            if (callbacks->intAnswer)
                callbacks->intAnswer(id, sid, PayloadValues<int>(packet));
            break;
        case iocp::AspElementFloat:
            ++floatAnswers_;
            if (callbacks->floatAnswer)
                callbacks->floatAnswer(id, sid, PayloadValues<float>(packet));
            break;
        case iocp::AspElementBytes:
            ++charAnswers_;
            if (callbacks->charAnswer)
                callbacks->charAnswer(id, sid, PayloadValues<char>(packet));
            break;
        default:
            break;
        }
        break;
    case iocp::AspKindAck:
        ++acknowledges_;
        if (callbacks->ack)
            callbacks->ack(id, sid);
        break;
    case iocp::AspKindError:
    case iocp::AspKindError2:
        ++errors_;
        if (iocp::AspPayloadCount(packet) > 0 && packet.PayloadLength() >= 4 && callbacks->error) {
            std::int32_t code = 0;
            std::memcpy(&code, packet.Payload(), sizeof code);
            callbacks->error(id, sid, code);
        }
        break;
    default:
        break;
    }
}

// Senders (any thread) -----------------------------------------------------------------------

int ComClass::WritePacket(std::uint8_t type, int id, int sid, const void* payload,
                          std::size_t bytes, bool now)
{
    if (state_ != ComConnected)
        return -1;
    if (bytes > static_cast<std::size_t>(iocp::kAspMaxPayloadSize)) {
        SV_LOG(base::LogWarning, "ComClass::WritePacket: packet too large for a frame, id=", id,
               " sid=", sid, " bytes=", bytes);
        return -1;
    }
    std::lock_guard guard(lock_);
    if (!builder_ || state_ != ComConnected)
        return -1;
    std::uint8_t* at = builder_->AddData(static_cast<int>(iocp::kAspPacketHeaderSize + bytes));
    if (!at)
        return -1;
    iocp::AspWritePacketHeader(at, type, static_cast<std::uint32_t>(bytes),
                               static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(sid));
    if (bytes)
        std::memcpy(at + iocp::kAspPacketHeaderSize, payload, bytes);
    builder_->Send(now ? iocp::kSendNowHint : 0);
    return 0;
}

int ComClass::SendReadI32(int id, int sid, bool now)
{
    return WritePacket(iocp::kAspTypeRead, id, sid, nullptr, 0, now);
}

int ComClass::WriteI32s(int id, int sid, const std::vector<int>& values, bool now)
{
    return WritePacket(iocp::kAspTypeWriteInts, id, sid, values.data(),
                       values.size() * sizeof(int), now);
}

int ComClass::WriteFloats(int id, int sid, const std::vector<float>& values, bool now)
{
    return WritePacket(iocp::kAspTypeWriteFloats, id, sid, values.data(),
                       values.size() * sizeof(float), now);
}

int ComClass::WriteString(int id, int sid, const std::vector<char>& characters, bool now)
{
    std::size_t length = 0;
    while (length < characters.size() && characters[length] != '\0')
        ++length;
    return WritePacket(iocp::kAspTypeWriteBytes, id, sid, characters.data(), length, now);
}

} // namespace comm
