#pragma once

#include "IOCP/PacketBuilder.h"
#include "base/LongWait.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace iocp {
class BufferStream;
class Connection;
class IOCPPool;
class SocketConnector;
} // namespace iocp

namespace comm {

class Executor;

enum ComClassState : int {
    ComIdle = 0,
    ComConnecting = 1,
    ComConnected = 2,
    ComLost = 3,
    ComClosing = 4,
};

// The connection to one device as its owner sees it: connect, reconnect, disconnect, read and
// write requests, and typed callbacks for every answer.
// Connect and Reconnect return at once: the owner hears 1 (connected) when the link is up, or 2
// (disconnected) when the attempt failed or timed out.
// Threading: Connect, Reconnect, Disconnect, Kill and PickConnection run on the owner's thread;
// any thread may send. The owner's functions are called on pool workers, with no lock of this
// object held; from them an owner may send, Disconnect or Kill (which then closes without waiting),
// but should post anything else to its own thread. Set the owner's functions before connecting.
// PollClose runs on the executor given; pool and executor must outlive the object.
// Lock order: control lock, report lock, read lock, ComClass lock, then the packet builder's lock.
// A link's builder is retired (its timer jobs removed and finished) when the link is lost and
// before a new builder writes into the connection's output stream.
class ComClass {
public:
    enum _CON_CHANGE : int { CON_CONNECTED = 1, CON_DISCONNECTED = 2 };

    using ConChangeFunction = std::function<void(_CON_CHANGE)>;
    using IntFunction = std::function<void(int, int, const std::vector<int>&)>;
    using FloatFunction = std::function<void(int, int, const std::vector<float>&)>;
    using CharFunction = std::function<void(int, int, const std::vector<char>&)>;
    using ErrorFunction = std::function<void(int, int, int)>;
    using AckFunction = std::function<void(int, int)>;

    struct Counters {
        int floatAnswers = 0;
        int intAnswers = 0;
        int charAnswers = 0;
        int acknowledges = 0;
        int errors = 0;
    };

    ComClass(iocp::IOCPPool& pool, Executor& executor);
    ~ComClass();
    ComClass(const ComClass&) = delete;
    ComClass& operator=(const ComClass&) = delete;

    void SetConChangeFunction(ConChangeFunction function);
    void SetIntFunction(IntFunction function);
    void SetFloatFunction(FloatFunction function);
    void SetCharFunction(CharFunction function);
    void SetErrorFunction(ErrorFunction function);
    void SetAckFunction(AckFunction function);
    // Shorter keep-alive and flush timings for tools and tests; takes effect on the next connect.
    void SetLinkTiming(const iocp::LinkTiming& timing);

    // 0 started (the owner hears 1 or 2), -1 no connector, -2 reconnect before the first connect,
    // -3 the connection could not start (malformed host or port), -4 busy.
    int Connect(int guard, const std::string& host, int port);
    int Reconnect();
    // The device answers at host from now on (it was given that address): the next connect or
    // reconnect goes there. A link that is up stays until it is lost.
    void MoveTo(const std::string& host);
    // kill: Kill, 0. Else 1 close started, 0 already idle or closing, -1 no connector.
    int Disconnect(bool kill);
    // Closes at once and waits for the end of the connection; the owner hears nothing more.
    void Kill();
    // Finishes a close under way once the connection is idle; posts itself again until then.
    void PollClose();
    // Takes over the live connection of `other`. 0, or -1 when other has none.
    int PickConnection(ComClass& other);

    // Places a read of exactly (id, sid). 0 queued, -1 not connected or no room for it.
    int SendReadI32(int id, int sid, bool now);
    int WriteI32s(int id, int sid, const std::vector<int>& values, bool now);
    int WriteFloats(int id, int sid, const std::vector<float>& values, bool now);
    int WriteString(int id, int sid, const std::vector<char>& characters, bool now);
    // A load on one link: which link, and its number there (0: none).
    struct LoadTicket {
        std::uint64_t link = 0;
        std::uint32_t number = 0;
    };
    using LoadOutcome = iocp::AnswerWatch::LoadOutcome;
    // The next write of (id, sid) on the current link is a load command: the device sends the
    // values it holds, which nobody reads, up to the answer of the next read of (endId, endSid);
    // while they arrive, it counts as answering.
    LoadTicket ExpectLoadAfterWrite(int id, int sid, int endId, int endSid);
    // What the device answered to that load: Unknown once its link is gone (or for no load).
    LoadOutcome LoadOutcomeOf(const LoadTicket& load) const;

    // The requests of this object, numbered in the order they are queued on each link and apart
    // from those of its other links; 0 names none. Any thread.
    using Request = std::uint64_t;
    enum class RequestProgress {
        Ahead,   // queued or sent; the device has not reached it yet
        Reached, // the device has dealt with everything before it
        Passed,  // the device has dealt with it
        Gone,    // its link is lost, closing or gone (or no request): it will not be answered
    };
    // The last request queued on the current link (0: none). A sender's own request when no other
    // thread sends meanwhile; otherwise a later one.
    Request LastRequest() const;
    RequestProgress Progress(Request request) const;
    // Whether the device answered a request queued after this one on its link, a keep-alive too
    // (which a device that dropped this one may still answer).
    bool AnsweredAfter(Request request) const;
    // How many answers the current link counted from the device (0: no link): it grows while the
    // device answers.
    std::uint64_t AnswersHeard() const;
    // The writes queued from now on push the program's values into the device, as a load, until
    // WritesEnd: refused when it answers them with errors and acknowledges none.
    LoadTicket ExpectWritesAnswered();
    void WritesEnd(const LoadTicket& push);

    // Whether a read of the object is queued or owed on the current link: one read of an object
    // at a time is enough, whatever the device's pace.
    bool ReadOwed(int id, int sid) const;

    int GetState() const { return state_; }
    // How long the link waits for an answer to what is owed before it counts as lost, with the
    // timings of the next connect.
    int AnswerLimitMs() const;
    std::string GetHost() const;
    int GetPort() const;
    Counters GetCounters() const;

private:
    struct Callbacks {
        ConChangeFunction conChange;
        IntFunction intAnswer;
        FloatFunction floatAnswer;
        CharFunction charAnswer;
        ErrorFunction error;
        AckFunction ack;
    };
    struct PollToken;
    struct LinkGate;

    int ConnectLocked(int guard, const std::string& host, int port);
    bool HasMoved() const;
    void FinishClose();
    void DestroyLink();
    void RetireBuilder();
    void ReportLoss();
    void ReportFailedAttempt();
    void DropOwnLink();
    void CloseFromOwnerCall();
    bool InOwnerCall() const;
    template <typename Function>
    auto Bound(Function function);
    void PostPollClose();
    void BindLink();
    std::shared_ptr<const Callbacks> CurrentCallbacks() const;
    template <typename Change>
    void ChangeCallbacks(Change&& change);
    void ReportConChange(_CON_CHANGE change);

    void OnConnect(iocp::Connection& connection);
    void OnClose(iocp::Connection& connection);
    void OnRead(iocp::Connection& connection, iocp::BufferStream& stream, int n);
    void KeepReadPos(const iocp::ASPPacketBuilder& builder, std::size_t readPos);
    void OnBuilderPacket(iocp::ASPPacketBuilder& builder, const iocp::ASPPacket& packet);
    void OnPacket(iocp::ASPPacketBuilder& builder, const iocp::ASPPacket& packet);
    void Dispatch(const iocp::ASPPacket& packet);
    int WriteBytes(std::uint8_t type, int id, int sid, const void* payload, std::size_t bytes,
                    bool now);
    // Places a request with place (false: no room) and sends; -1 while not connected.
    template <typename PlaceFn>
    int Place(bool now, PlaceFn&& place);

    iocp::IOCPPool& pool_;
    Executor& executor_;
    std::shared_ptr<PollToken> pollToken_;

    std::mutex controlLock_;
    std::mutex readLock_;
    mutable std::mutex lock_;
    mutable std::mutex callbacksLock_;
    std::shared_ptr<const Callbacks> callbacks_;

    std::unique_ptr<iocp::SocketConnector> connector_;
    // Shared with a read in progress, which uses the builder outside the locks.
    std::shared_ptr<iocp::ASPPacketBuilder> builder_;
    std::uintptr_t connectorId_ = 0;
    std::uintptr_t connectionId_ = 0;
    int guard_ = -1;
    std::atomic<int> state_{ComIdle};
    // Connection changes reach the owner in the order they happened; the loss of a link that was
    // reported up is reported once, however many close events it brings.
    std::mutex reportLock_;
    bool linkUp_ = false; // under reportLock_
    // Set when PickConnection gave this object's link away: events that were already on their
    // way here are passed on to the new owner.
    std::atomic<ComClass*> handedTo_{nullptr};
    // Every function bound into the link holds the gate; the destructor waits until the last
    // copy of one (an event on its way here) is gone.
    base::ActivityCount gateHolders_;
    std::shared_ptr<LinkGate> gate_;
    bool attempt_ = false; // under lock_: a connect or reconnect was started and has not ended
    std::atomic<bool> packetsEnabled_{true};
    int port_ = 0;
    std::string host_;
    bool moved_ = false; // under lock_: host_ is another address than the connector's
    std::size_t readPos_ = 0;
    iocp::LinkTiming timing_;
    // Under lock_: which link of this object builder_ is; the high bits of its request numbers.
    std::uint64_t linkNumber_ = 0;

    std::atomic<int> floatAnswers_{0};
    std::atomic<int> intAnswers_{0};
    std::atomic<int> charAnswers_{0};
    std::atomic<int> acknowledges_{0};
    std::atomic<int> errors_{0};
};

} // namespace comm
