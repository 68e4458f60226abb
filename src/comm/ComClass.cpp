#include "comm/ComClass.h"

#include "IOCP/BufferStream.h"
#include "IOCP/ConnSpec.h"
#include "IOCP/SocketConnector.h"
#include "base/Log.h"
#include "comm/CommConstants.h"
#include "comm/Executor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <utility>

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

// What the functions bound into a link call through; see gate_.
struct ComClass::LinkGate {
    ComClass* owner;
};

namespace {
// The object whose owner's function this thread is calling now, if any.
thread_local const ComClass* ownerCallOf = nullptr;

class OwnerCallScope {
public:
    explicit OwnerCallScope(const ComClass* com) : previous_(std::exchange(ownerCallOf, com)) {}
    ~OwnerCallScope() { ownerCallOf = previous_; }
    OwnerCallScope(const OwnerCallScope&) = delete;
    OwnerCallScope& operator=(const OwnerCallScope&) = delete;

private:
    const ComClass* previous_;
};

void ReportLongWait()
{
    SV_LOG(base::LogWarning, "ComClass::~ComClass: events of the link still on their way");
}
} // namespace

ComClass::ComClass(iocp::IOCPPool& pool, Executor& executor)
    : pool_(pool)
    , executor_(executor)
    , pollToken_(std::make_shared<PollToken>())
    , callbacks_(std::make_shared<Callbacks>())
{
    pollToken_->target = this;
    gateHolders_.Enter();
    gate_ = std::shared_ptr<LinkGate>(new LinkGate{this}, [this](LinkGate* gate) {
        delete gate;
        gateHolders_.Leave();
    });
}

ComClass::~ComClass()
{
    Kill();
    {
        // Whatever Kill left (a link in a state it does not close) goes too: its functions hold
        // the gate waited for below.
        std::lock_guard control(controlLock_);
        if (connector_ || builder_)
            FinishClose();
    }
    {
        std::lock_guard guard(pollToken_->lock);
        pollToken_->target = nullptr;
    }
    gate_.reset();
    gateHolders_.WaitIdle(ReportLongWait);
}

// A function for the link that reaches this object through the gate.
template <typename Function>
auto ComClass::Bound(Function function)
{
    return [gate = gate_, function](auto&&... arguments) {
        function(*gate->owner, std::forward<decltype(arguments)>(arguments)...);
    };
}

bool ComClass::InOwnerCall() const
{
    return ownerCallOf == this;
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

bool ComClass::ReadOwed(int id, int sid) const
{
    std::lock_guard guard(lock_);
    return builder_ && builder_->ReadOwed(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(sid));
}

int ComClass::AnswerLimitMs() const
{
    std::lock_guard guard(lock_);
    return timing_.keepAliveIntervalMs * timing_.maxUnansweredKeepAlives;
}

void ComClass::ReportConChange(_CON_CHANGE change)
{
    const auto callbacks = CurrentCallbacks();
    if (callbacks->conChange) {
        OwnerCallScope call(this);
        callbacks->conChange(change);
    }
}

bool ComClass::HasMoved() const
{
    std::lock_guard guard(lock_);
    return moved_;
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
        moved_ = false;
    }
    if (guard != 0)
        return -2;
    guard_ = 0;
    handedTo_ = nullptr;
    {
        std::lock_guard report(reportLock_);
        linkUp_ = false;
    }
    connector->SetConnectFunction(Bound([](ComClass& self, iocp::Connection& c) { self.OnConnect(c); }));
    connector->SetCloseFunction(Bound([](ComClass& self, iocp::Connection& c) { self.OnClose(c); }));
    packetsEnabled_ = true;
    iocp::SocketConnector* starting = connector.get();
    {
        std::scoped_lock locks(readLock_, lock_);
        connector_ = std::move(connector);
        state_ = ComConnecting;
        attempt_ = true;
    }
    if (starting->Connect(iocp::MakeConnSpec(host, port)) < 0) {
        {
            std::lock_guard guardLock(lock_);
            attempt_ = false;
        }
        state_ = ComIdle;
        DestroyLink();
        return -3;
    }
    return 0;
}

void ComClass::MoveTo(const std::string& host)
{
    std::lock_guard control(controlLock_);
    std::lock_guard guard(lock_);
    moved_ = moved_ || host != host_;
    host_ = host;
}

int ComClass::Reconnect()
{
    std::lock_guard control(controlLock_);
    if (state_ == ComLost && connector_ && HasMoved()) {
        // The device answers elsewhere now: the lost link goes and a new one is made there.
        FinishClose();
    }
    const int state = state_;
    if (state == ComLost && connector_) {
        // The old socket's close events are handled before the new connection comes up, so that
        // none of them can be taken for a loss of the new one.
        connector_->Close();
        connector_->Shutdown();
        {
            std::lock_guard guard(lock_);
            attempt_ = true;
        }
        const int result = connector_->Reconnect();
        if (result < 0) {
            std::lock_guard guard(lock_);
            attempt_ = false;
        }
        return result;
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
    // From an owner's function the control lock may be held by a thread that waits for this very
    // event to end: the close is started under the object lock alone.
    std::unique_lock<std::mutex> control;
    if (!InOwnerCall())
        control = std::unique_lock(controlLock_);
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
    if (InOwnerCall()) {
        CloseFromOwnerCall();
        return;
    }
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
    packetsEnabled_ = false;
    FinishClose();
}

// Kill from one of the owner's functions: the event being handled is part of the connection,
// so its end cannot be waited for here. The owner hears nothing more; PollClose finishes.
void ComClass::CloseFromOwnerCall()
{
    SetConChangeFunction(nullptr);
    packetsEnabled_ = false;
    {
        std::lock_guard guard(lock_);
        const int state = state_;
        if (state == ComIdle || state == ComClosing || !connector_)
            return;
        state_ = ComClosing;
        connector_->Close();
    }
    PostPollClose();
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

// Destroys the builder outside the locks: it waits for its timer jobs, which may be reporting a
// loss through this object. Not from a timer job of that builder.
void ComClass::RetireBuilder()
{
    std::shared_ptr<ASPPacketBuilder> builder;
    {
        std::scoped_lock locks(readLock_, lock_);
        builder = std::move(builder_);
    }
    builder.reset();
}

// Control lock held. Builder and connector are destroyed outside the other locks: the builder
// waits for its timer jobs, which may be reporting a loss through this object.
void ComClass::DestroyLink()
{
    std::shared_ptr<ASPPacketBuilder> builder;
    std::unique_ptr<iocp::SocketConnector> connector;
    {
        std::scoped_lock locks(readLock_, lock_);
        builder = std::move(builder_);
        connector = std::move(connector_);
        attempt_ = false;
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

// Closes this object's own link, silently, before it takes another over. Control lock held.
void ComClass::DropOwnLink()
{
    {
        std::lock_guard report(reportLock_);
        linkUp_ = false; // the owner goes on with the link it takes over
    }
    packetsEnabled_ = false;
    {
        std::lock_guard guard(lock_);
        attempt_ = false;
        if (!connector_)
            return;
        connector_->Close();
        state_ = ComClosing;
    }
    FinishClose();
}

int ComClass::PickConnection(ComClass& other)
{
    if (&other == this)
        return -1;
    std::scoped_lock control(controlLock_, other.controlLock_);
    const auto otherHasLink = [&other] {
        std::lock_guard guard(other.lock_);
        return other.builder_ != nullptr;
    };
    if (otherHasLink())
        DropOwnLink();
    std::scoped_lock reports(reportLock_, other.reportLock_);
    std::scoped_lock locks(readLock_, lock_, other.readLock_, other.lock_);
    if (!other.builder_) {
        SV_LOG(base::LogNone, "ComClass::PickConnection: ERROR pb is NULL");
        return -1;
    }
    connector_ = std::move(other.connector_);
    builder_ = std::move(other.builder_);
    connectorId_ = other.connectorId_;
    connectionId_ = other.connectionId_;
    guard_ = other.guard_;
    state_ = other.state_.load();
    attempt_ = std::exchange(other.attempt_, false);
    port_ = other.port_;
    host_ = other.host_;
    moved_ = std::exchange(other.moved_, false);
    readPos_ = other.readPos_;
    floatAnswers_ = other.floatAnswers_.load();
    intAnswers_ = other.intAnswers_.load();
    charAnswers_ = other.charAnswers_.load();
    acknowledges_ = other.acknowledges_.load();
    errors_ = other.errors_.load();
    packetsEnabled_ = true;
    ++linkNumber_; // requests numbered on the other object are not this one's
    BindLink();
    handedTo_ = nullptr;
    linkUp_ = other.linkUp_;
    other.linkUp_ = false;
    // Marked before other goes idle: an event that finds other idle finds the new owner too.
    other.handedTo_ = this;
    other.state_ = ComIdle;
    return 0;
}

// Points the builder, connection and connector of the link at this object. Locks held.
void ComClass::BindLink()
{
    builder_->SetPacketFunction(
        Bound([](ComClass& self, ASPPacketBuilder& b, const ASPPacket& p) { self.OnBuilderPacket(b, p); }));
    if (iocp::Connection* connection = connector_->GetConnection(connectionId_))
        connection->SetReadFunction(Bound([](ComClass& self, iocp::Connection& c, iocp::BufferStream& s, int n) {
            self.OnRead(c, s, n);
        }));
    connector_->SetConnectFunction(Bound([](ComClass& self, iocp::Connection& c) { self.OnConnect(c); }));
    connector_->SetCloseFunction(Bound([](ComClass& self, iocp::Connection& c) { self.OnClose(c); }));
}

// Events (pool workers, frame timer) --------------------------------------------------------

void ComClass::OnConnect(iocp::Connection& connection)
{
    if (ComClass* owner = handedTo_) {
        owner->OnConnect(connection);
        return;
    }
    // The builder of an earlier link finishes its timer jobs before the new one writes into the
    // connection's output stream; what it left unsent does not belong on the new link.
    RetireBuilder();
    std::shared_ptr<ASPPacketBuilder> builder;
    {
        std::scoped_lock locks(readLock_, lock_);
        const int state = state_;
        if (state != ComConnecting && state != ComLost)
            return; // a close was asked for before the connection came up
        attempt_ = false;
        connectionId_ = connection.GetId();
        connection.SetSize(0);
        builder_ = std::make_shared<ASPPacketBuilder>(connection, timing_);
        ++linkNumber_;
        builder_->SetPacketFunction(
            Bound([](ComClass& self, ASPPacketBuilder& b, const ASPPacket& p) { self.OnBuilderPacket(b, p); }));
        builder = builder_;
        connection.SetDestination(std::make_unique<iocp::BufferStream>());
        readPos_ = 0;
        connection.SetReadFunction(Bound([](ComClass& self, iocp::Connection& c, iocp::BufferStream& s, int n) {
            self.OnRead(c, s, n);
        }));
    }
    connection.InitiateRead(iocp::kReadBufferSize);
    builder->SetKeepAlive(true);
    builder.reset();
    std::lock_guard report(reportLock_);
    {
        std::lock_guard guard(lock_);
        const int state = state_;
        if (state != ComConnecting && state != ComLost)
            return;
        state_ = ComConnected;
    }
    linkUp_ = true;
    ReportConChange(CON_CONNECTED);
}

void ComClass::OnClose(iocp::Connection& connection)
{
    if (ComClass* owner = handedTo_) {
        owner->OnClose(connection);
        return;
    }
    std::shared_ptr<ASPPacketBuilder> lostBuilder;
    bool failedAttempt = false;
    bool finishClose = false;
    {
        std::scoped_lock locks(readLock_, lock_);
        int expected = ComConnected;
        if (state_.compare_exchange_strong(expected, ComLost)) {
            lostBuilder = std::move(builder_);
        } else if (attempt_) {
            // The connect or reconnect under way failed or timed out.
            attempt_ = false;
            failedAttempt = true;
            if (expected == ComConnecting) {
                state_ = ComClosing;
                finishClose = true;
            }
        }
    }
    // A lost link sends nothing more: its flush and keep-alive jobs end here.
    lostBuilder.reset();
    if (finishClose)
        PostPollClose();
    if (failedAttempt)
        ReportFailedAttempt();
    else
        ReportLoss();
}

// Tells the owner once that the link it heard coming up has gone down.
void ComClass::ReportLoss()
{
    std::lock_guard report(reportLock_);
    if (!linkUp_)
        return;
    linkUp_ = false;
    ReportConChange(CON_DISCONNECTED);
}

// Tells the owner that the connect it asked for did not come up.
void ComClass::ReportFailedAttempt()
{
    std::lock_guard report(reportLock_);
    linkUp_ = false;
    ReportConChange(CON_DISCONNECTED);
}

void ComClass::OnRead(iocp::Connection& connection, iocp::BufferStream& stream, int n)
{
    // The builder is used outside the locks, so that the owner's functions, called from it for
    // each packet, may call back into this object.
    std::shared_ptr<ASPPacketBuilder> builder;
    std::size_t readPos = 0;
    {
        std::lock_guard guard(readLock_);
        builder = builder_;
        readPos = readPos_;
    }
    if (!builder) {
        if (ComClass* owner = handedTo_)
            owner->OnRead(connection, stream, n);
        return;
    }
    const std::size_t end = stream.GetPos();
    stream.SetSize(end);
    stream.Seek(readPos);
    builder->Receive(stream);
    readPos = stream.GetPos();
    if (readPos == end) {
        readPos = 0;
        stream.Seek(0);
    } else if (readPos > static_cast<std::size_t>(kReadRewindThreshold)) {
        // Keep the buffer bounded under steady traffic: move the unparsed tail to the front.
        const std::size_t rest = end - readPos;
        std::memmove(stream.Data(), stream.Data() + readPos, rest);
        readPos = 0;
        stream.Seek(rest);
    } else {
        stream.Seek(end);
    }
    KeepReadPos(*builder, readPos);
    builder.reset();
    connection.InitiateRead(iocp::kReadBufferSize);
}

// Keeps where the parser stopped for the link's next read. The link may have been handed over
// while this read was parsed: its next read reaches the new owner, so the position goes there.
// A link that was lost or closed meanwhile starts afresh and needs none.
void ComClass::KeepReadPos(const ASPPacketBuilder& builder, std::size_t readPos)
{
    ComClass* owner = nullptr;
    {
        std::lock_guard guard(readLock_);
        if (builder_.get() == &builder) {
            readPos_ = readPos;
            return;
        }
        owner = handedTo_;
    }
    if (owner)
        owner->KeepReadPos(builder, readPos);
}

void ComClass::OnBuilderPacket(ASPPacketBuilder& builder, const ASPPacket& packet)
{
    // The state is read before the hand-over mark, which PickConnection sets before it idles
    // this object: a packet of a link handed over meanwhile is never dropped as "not connected".
    const bool connected = state_ == ComConnected;
    if (ComClass* owner = handedTo_) {
        owner->OnBuilderPacket(builder, packet);
        return;
    }
    if (packetsEnabled_ && connected)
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
    OwnerCallScope call(this);
    // An answer the owner fails to take is lost alone; the frame's other answers still go.
    try {
        Dispatch(packet);
    } catch (const std::exception& error) {
        SV_LOG(base::LogWarning, "ComClass::OnPacket: ERROR answer of Obj(", packet.Id(), ",", packet.Sid(),
               ") not taken: ", error.what());
    }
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
        if (iocp::AspPayloadCount(packet) > 0 && callbacks->error) {
            // Byte and 16-bit payloads may be shorter than the code word: the rest reads as 0.
            std::int32_t code = 0;
            std::memcpy(&code, packet.Payload(), std::min<std::size_t>(sizeof code, packet.PayloadLength()));
            callbacks->error(id, sid, code);
        }
        break;
    default:
        break;
    }
}

// Senders (any thread) -----------------------------------------------------------------------

template <typename PlaceFn>
int ComClass::Place(bool now, PlaceFn&& place)
{
    if (state_ != ComConnected)
        return -1;
    std::lock_guard guard(lock_);
    if (!builder_ || state_ != ComConnected || !place(*builder_))
        return -1;
    builder_->Send(now ? iocp::kSendNowHint : 0);
    return 0;
}

int ComClass::WriteBytes(std::uint8_t type, int id, int sid, const void* payload,
                          std::size_t bytes, bool now)
{
    if (bytes > static_cast<std::size_t>(iocp::kAspMaxPayloadSize)) {
        SV_LOG(base::LogWarning, "ComClass::WriteBytes: packet too large for a frame, id=", id,
               " sid=", sid, " bytes=", bytes);
        return -1;
    }
    return Place(now, [&](iocp::ASPPacketBuilder& builder) {
        return builder.AddFilled(static_cast<int>(iocp::kAspPacketHeaderSize + bytes), [&](std::uint8_t* at) {
            iocp::AspWritePacketHeader(at, type, static_cast<std::uint32_t>(bytes), static_cast<std::uint16_t>(id),
                                       static_cast<std::uint16_t>(sid));
            if (bytes)
                std::memcpy(at + iocp::kAspPacketHeaderSize, payload, bytes);
        });
    });
}

ComClass::LoadTicket ComClass::ExpectLoadAfterWrite(int id, int sid, int endId, int endSid)
{
    std::lock_guard guard(lock_);
    if (!builder_)
        return {};
    return {linkNumber_, builder_->ExpectLoadAfterWrite(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(sid),
                                                        static_cast<std::uint16_t>(endId), static_cast<std::uint16_t>(endSid))};
}

ComClass::LoadOutcome ComClass::LoadOutcomeOf(const LoadTicket& load) const
{
    std::lock_guard guard(lock_);
    if (load.number == 0 || !builder_ || load.link != linkNumber_)
        return LoadOutcome::Unknown;
    return builder_->LoadOutcomeOf(load.number);
}

namespace {
// A request's number: its link's number above its number on the link.
constexpr int kLinkShift = 40;
constexpr ComClass::Request kOnLink = (ComClass::Request{1} << kLinkShift) - 1;
} // namespace

ComClass::Request ComClass::LastRequest() const
{
    std::lock_guard guard(lock_);
    if (!builder_ || builder_->LastQueued() == 0)
        return 0;
    return linkNumber_ << kLinkShift | builder_->LastQueued();
}

ComClass::RequestProgress ComClass::Progress(Request request) const
{
    std::shared_ptr<const ASPPacketBuilder> builder;
    {
        std::lock_guard guard(lock_);
        // A link lost or closing answers nothing more, though its builder may still be there.
        if (request == 0 || !builder_ || request >> kLinkShift != linkNumber_ || state_ != ComConnected)
            return RequestProgress::Gone;
        builder = builder_;
    }
    const Request onLink = request & kOnLink;
    const Request position = builder->Position();
    if (onLink < position)
        return RequestProgress::Passed;
    if (onLink == position && onLink < builder->NextToLeave())
        return RequestProgress::Reached;
    return RequestProgress::Ahead;
}

ComClass::LoadTicket ComClass::ExpectWritesAnswered()
{
    std::lock_guard guard(lock_);
    if (!builder_)
        return {};
    return {linkNumber_, builder_->ExpectWritesAnswered(builder_->LastQueued() + 1)};
}

void ComClass::WritesEnd(const LoadTicket& push)
{
    std::lock_guard guard(lock_);
    if (push.number != 0 && builder_ && push.link == linkNumber_)
        builder_->WritesEnd(push.number, builder_->LastQueued());
}

bool ComClass::AnsweredAfter(Request request) const
{
    std::shared_ptr<const ASPPacketBuilder> builder;
    {
        std::lock_guard guard(lock_);
        if (request == 0 || !builder_ || request >> kLinkShift != linkNumber_ || state_ != ComConnected)
            return false;
        builder = builder_;
    }
    return builder->LastAnswered() > (request & kOnLink);
}

std::uint64_t ComClass::AnswersHeard() const
{
    std::shared_ptr<const ASPPacketBuilder> builder;
    {
        std::lock_guard guard(lock_);
        builder = builder_;
    }
    return builder ? builder->AnswersHeard() : 0;
}

int ComClass::SendReadI32(int id, int sid, bool now)
{
    return Place(now, [&](iocp::ASPPacketBuilder& builder) {
        return builder.AddRead(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(sid));
    });
}

int ComClass::WriteI32s(int id, int sid, const std::vector<int>& values, bool now)
{
    return WriteBytes(iocp::kAspTypeWriteInts, id, sid, values.data(),
                       values.size() * sizeof(int), now);
}

int ComClass::WriteFloats(int id, int sid, const std::vector<float>& values, bool now)
{
    return WriteBytes(iocp::kAspTypeWriteFloats, id, sid, values.data(),
                       values.size() * sizeof(float), now);
}

int ComClass::WriteString(int id, int sid, const std::vector<char>& characters, bool now)
{
    std::size_t length = 0;
    while (length < characters.size() && characters[length] != '\0')
        ++length;
    return WriteBytes(iocp::kAspTypeWriteBytes, id, sid, characters.data(), length, now);
}

} // namespace comm
