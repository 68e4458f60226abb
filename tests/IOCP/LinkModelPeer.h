#pragma once

// The far end of the modelled link: a device that takes requests in the order they reach it and
// works them off one after another, each at its own pace, while it sends values nobody asked for.

#include "LinkModelScenario.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <queue>
#include <unordered_map>
#include <vector>

namespace linkmodel {

inline constexpr std::uint8_t kValue = 0x1A; // 32-bit integers
inline constexpr std::uint8_t kAck = 0x1B;
inline constexpr std::uint8_t kError = 0x1C;

// A request as it reached the peer (at once as it left the program); numbered from 0.
struct Request {
    std::size_t index = 0;
    Time left = 0;
    std::uint32_t key = 0;
    bool read = false;
};

// A packet the peer sends, and when it reaches the program.
struct Emission {
    enum class Source { Answer, Push, Network };
    std::uint8_t type = kValue;
    std::uint32_t key = 0;
    Source source = Source::Push;
    std::size_t request = 0; // Answer, Network: what it answers
    bool last = true;        // the request's last packet (a load's values and acknowledge are several)
    Time sent = 0;
    Time arrives = 0;
    std::uint64_t order = 0; // among packets sent at the same time
    // Push: it came sooner after the push of its object before it (for one that echoes a value,
    // after that value) than the peer then answers a packet: it pushes that object more often
    // than it answers.
    bool outpacesAnswers = false;
};

class Peer {
public:
    // `start`: when the run's time begins.
    Peer(const PeerSetup& setup, Time start);

    // What the peer does with a request: how many packets it sends itself for it, and whether it
    // hung before it sent what it meant to.
    struct Taken {
        int packets = 0;
        bool dropped = false;
    };
    // A request reaches the peer.
    Taken Take(const Request& request);
    // When the next packet reaches the program; none while nothing more comes.
    std::optional<Time> NextArrival();
    // The packets that reached the program by now, in the order the peer sent them.
    std::vector<Emission> Arrivals(Time now);

    bool HungAt(Time at) const { return setup_.kind == PeerKind::Hanging && at >= At(setup_.changesAtMs); }

private:
    // What the peer works at from start to end, taking a packet each paceMs (before it slows).
    struct Work {
        Time start;
        Time end;
        std::uint32_t paceMs;
    };
    // Pushes every period from `next` while on, until `end`.
    struct Stream {
        std::uint32_t key;
        std::uint32_t periodMs;
        Time next;
        Time end;               // none: 0xFFFFFFFF
        Time windowStart;
        std::uint32_t onMs = 0; // 0: for good
        std::uint32_t offMs = 0;
        bool afterHang = false;
    };
    struct Later {
        bool operator()(const Emission& a, const Emission& b) const
        {
            return a.sent != b.sent ? a.sent > b.sent : a.order > b.order;
        }
    };

    Time At(Time ofRun) const { return start_ + ofRun; }
    std::uint32_t PaceAt(Time at, std::uint32_t pace) const;
    Time Arrival(Time sent) const;
    // A fixed choice of the peer's for request `index`: a number below 100.
    std::uint32_t Percentile(std::size_t index, std::uint32_t salt) const;
    bool RefusesLoad(std::size_t index) const;
    std::uint32_t PushedKey(std::uint32_t key);
    // Queues a packet the peer itself sends; false when it hangs before.
    bool Send(std::uint8_t type, std::uint32_t key, const Request& request, Time at, bool last);
    // echoes: the value it sends again, when it does.
    void Push(std::uint32_t key, Time at, bool afterHang, std::optional<Time> echoes = std::nullopt);
    // How long the peer takes to answer a packet at `at`: that of its work then, or a read's
    // while it has none; never once it hung.
    std::uint32_t AnswerPaceAt(Time at) const;
    // A push leaves the peer: whether it outpaces its answers.
    void NotePush(Emission& push, std::optional<Time> echoes);
    Time TakeRead(const Request& request, Time start, int& packets);
    Time TakeWrite(const Request& request, Time start, int& packets);
    Time TakeLoad(const Request& request, Time start, int& packets);
    void TakeAsNetwork(const Request& request);
    bool StreamLive(const Stream& stream) const;
    std::optional<std::size_t> NextStream() const;
    void Advance(Stream& stream);

    PeerSetup setup_;
    Time start_;
    Time workEnd_;
    std::priority_queue<Emission, std::vector<Emission>, Later> outbox_;
    std::vector<Work> work_; // in the order it took it
    std::unordered_map<std::uint32_t, Time> lastPush_;
    std::unordered_map<std::uint64_t, Time> echoed_; // the order of an echo -> the value it echoes
    std::vector<Stream> streams_;
    std::uint64_t order_ = 0;
    std::uint32_t unread_ = 0;
    std::uint32_t loads_ = 0;
    bool dropped_ = false; // of the request being taken
};

} // namespace linkmodel
