#pragma once

#include "platform/TcpListener.h"
#include "sim/FirmwareReceiver.h"
#include "sim/ObjectStore.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace iocp {
class ASPPacket;
}

namespace sim {

class DeviceBehaviour;
class ObjectSource;

// What begins the pushes of the push fault on a link (DeviceFaults::pushBeginsWith).
enum PushBegin : int {
    PushWithLink = 0,  // the link itself: the pushes begin as soon as they are switched on
    PushWithWrite = 1, // a write the device receives (a burst of writes: a preset selected)
    PushWithLoad = 2,  // the load command the device receives: pushes from the start of its load
};

enum GarbageMode : int {
    GarbageNone = 0,
    GarbagePrefix = 1,  // a few bad bytes (with a false start mark) before each answer frame
    GarbageReplace = 2, // bad bytes in place of each answer frame
};

// Objects named by id and sub-id; changed and read from any thread.
class ObjectList {
public:
    using Object = std::pair<std::uint16_t, std::uint16_t>;
    void Set(std::vector<Object> objects)
    {
        std::lock_guard guard(lock_);
        objects_ = std::move(objects);
    }
    std::vector<Object> Get() const
    {
        std::lock_guard guard(lock_);
        return objects_;
    }

private:
    mutable std::mutex lock_;
    std::vector<Object> objects_;
};

// Fault switches of one device; may be changed at any time from any thread.
struct DeviceFaults {
    std::atomic<bool> silent{false};        // reads and writes are taken, nothing is answered
    std::atomic<int> answerDelayMs{0};      // answers leave this much later (still in order)
    // A device slower than it is asked: one answer packet leaves at most every this many
    // milliseconds, each in a frame of its own (still in order; 0: as fast as asked). Changed, it
    // holds from then on for the answers already waiting too.
    std::atomic<int> answerPaceMs{0};
    std::atomic<bool> errorAnswers{false};  // every request is answered with an error
    std::atomic<int> garbage{GarbageNone};
    std::atomic<int> dropAfterFrames{0};    // close the link after this many frames (0: never)
    std::atomic<bool> dropMidFrame{false};  // when dropping, send half an answer frame first
    std::atomic<bool> refuseStores{false};  // preset and speaker store commands get an error answer
    // The load command, 1 written to (1, 100), gets an error answer, and no value follows it.
    std::atomic<bool> refuseLoadAll{false};
    // Every write is refused: answered with an error (code 4) when the device is done with it
    // (writeTimeMs), nothing stored; reads are answered as before.
    std::atomic<bool> refuseWrites{false};
    std::atomic<bool> wrongChainToken{false}; // the daisy chain reports another token than it got
    // Hung behind a live network side: only the link's keep-alive read (0, 0) is answered, every
    // other request is taken and left unanswered. The pushes go on.
    std::atomic<bool> keepAliveOnly{false};
    // Hung behind a network side that answers every read of object 0 (none is held: an error),
    // and leaves every other request unanswered. The pushes go on.
    std::atomic<bool> objectZeroOnly{false};
    // Writes are slow: the device works on each write this many milliseconds, one after the other,
    // from the moment it could turn to the write's frame (it arrived and the answers before it
    // left); each write's answer leaves when that write is done, and the answers to the requests
    // behind it with or after it (still in order). Reads take no time (0: off).
    std::atomic<int> writeTimeMs{0};
    // The load command, 1 written to (1, 100), is acknowledged after the values it sends, not
    // before them.
    std::atomic<bool> ackLoadAfterValues{false};
    // An empty frame (no packets) on every link this often, whatever else the device does, silent
    // or not (0: never).
    std::atomic<int> emptyFramePeriodMs{0};
    // A device falling ever further behind: on top of answerDelayMs, each answer leaves this many
    // milliseconds later for every second since the fault was switched on on the link (0: off).
    std::atomic<int> lagGrowthMsPerSecond{0};
    // A value the device sends nobody asked for: the object (pushId, pushSid) this often, on every
    // link, ahead of the answers waiting to leave (0: never; nothing while silent).
    std::atomic<int> pushPeriodMs{0};
    std::atomic<std::uint16_t> pushId{0};
    std::atomic<std::uint16_t> pushSid{0};
    // How many more times the value is sent (-1: as long as pushPeriodMs is set).
    std::atomic<int> pushesLeft{-1};
    // Each push names the next object on: (pushId, pushSid), then (pushId, pushSid + 1) and on, on
    // each link; one the device does not hold goes as one 32-bit 0 (a newer firmware's object).
    std::atomic<bool> pushNewObjects{false};
    // Otherwise each push names the next of this many objects from (pushId, pushSid), in turn.
    std::atomic<int> pushObjects{1};
    // Objects sent with every push too, after the push's own, in the same frame (each counts as
    // a value sent unasked).
    ObjectList pushAlso;
    // What begins the pushes on a link: the link itself (as soon as the pushes are on), a write
    // the device receives, or its load command (PushBegin).
    std::atomic<int> pushBeginsWith{0};
    // The first push this many milliseconds after the pushes began (-1: one period after).
    std::atomic<int> pushFirstMs{-1};
    // The pushes on a link stop this many milliseconds after they began on it (0: no end).
    std::atomic<int> pushForMs{0};
    // Pushes in bursts: once they stopped (pushForMs), they begin again this many milliseconds
    // later, or with the next write or load command that begins them (0: never again).
    std::atomic<int> pushPauseMs{0};
    // A device that sends each value it was asked for once more: this many milliseconds after the
    // answer to a read of a held object left, that object's value is sent unasked (0: never;
    // nothing while silent).
    std::atomic<int> pushReadObjectsMs{0};
    // A device that hangs in the middle of its work: so many more answer packets leave, then it
    // turns silent and the answers still waiting to leave are never sent (-1: never; the frame
    // that holds the last of them leaves whole).
    std::atomic<int> answersBeforeHang{-1};
};

// Control object: writing 1 makes the device send the values of all its objects.
constexpr std::uint16_t kSimLoadAllId = 1;
constexpr std::uint16_t kSimLoadAllSid = 100;
// Whether a packet is the load command: 1 written to the load-all control object.
bool IsLoadAll(const iocp::ASPPacket& packet);

// Error codes a simulated device answers with.
constexpr std::int32_t kSimErrorNoObject = 1;
constexpr std::int32_t kSimErrorWrongType = 2;
constexpr std::int32_t kSimErrorForced = 3;
constexpr std::int32_t kSimErrorRefused = 4;

struct ReceivedPacket {
    std::uint8_t type = 0; // kind in bits 0-2, element type in bits 3-5
    std::uint16_t id = 0;
    std::uint16_t sid = 0;
    std::uint32_t payloadLength = 0;

    int Kind() const { return type & 7; }
};

// One simulated device: its listening address, its object store, its fault switches and a record
// of the frames it received. Answers requests strictly in order: reads with the object's values or
// an error for an object it does not have, writes with an acknowledge after storing them or an
// error when the behaviour refuses them; a write
// of 1 to the load-all control object is followed by the values of all objects. Further device
// behaviour (more control objects, presets, firmware) belongs in Answer's write handling.
// Threading: the simulator's thread serves the link; store, faults and records are thread-safe.
class SimDevice {
public:
    SimDevice(std::string address, int type, const ObjectSource& source);

    std::string Address() const;
    int Port() const { return port_; }
    int Type() const { return type_; }
    ObjectStore& Store() { return store_; }
    DeviceFaults& Faults() { return faults_; }
    // What the device does beyond answering (not owned; null: nothing).
    void SetBehaviour(DeviceBehaviour* behaviour) { behaviour_ = behaviour; }
    DeviceBehaviour* Behaviour() const { return behaviour_; }

    // The update protocol (firmware writes) and its fault switches.
    FirmwareReceiver& Firmware() { return firmware_; }

    // A run of the answer frames that leaves at one moment.
    struct ReplyPart {
        std::size_t end = 0; // where it ends in the answer's bytes; it begins where the one before ends
        int workMs = 0;      // the device's work on the frame's writes before it can leave
        std::vector<std::uint32_t> readValues; // objects (SimObjectKey) whose values answer reads
    };
    struct Reply {
        std::vector<std::uint8_t> bytes; // the answer frames; empty when the device keeps silent
        std::vector<ReplyPart> parts;    // the bytes in parts, in order; none when bytes is empty
        int extraDelayMs = 0;            // they leave this much later than the device's own delay
        bool dropLink = false;           // the link closes after them
    };
    // The answer to one received frame.
    Reply Respond(const std::uint8_t* frame);
    std::vector<std::uint8_t> Answer(const std::uint8_t* frame) { return Respond(frame).bytes; }
    // A frame with the value of (id, sid) as the device would send it unasked; empty when it has
    // no such object, unless told to send one it does not hold (as one 32-bit 0).
    std::vector<std::uint8_t> UnaskedValue(std::uint16_t id, std::uint16_t sid, bool unheldToo = false);
    // One frame with the values of these objects, sent unasked; empty when it holds none of them.
    std::vector<std::uint8_t> UnaskedFrame(const std::vector<ObjectList::Object>& objects, bool unheldToo = false);
    // How many values the device has queued to send unasked: a link took each ahead of the
    // answers waiting at that moment.
    int UnaskedValues() const { return unaskedValues_; }

    int FramesReceived() const;
    int Connections() const { return connections_; }
    // Links the simulator still serves: a link leaves once its end was read and every frame
    // that came before it was handled.
    int OpenConnections() const { return openConnections_; }
    // Answer packets queued on the device's links that have not left yet; the most there were,
    // and the longest the device held one between its request's arrival and the moment its pace
    // and delays let it leave, since the record was last cleared.
    int AnswersWaiting() const { return answersWaiting_; }
    // Answer packets that left the device on its links, in all (values sent unasked aside).
    int AnswersSent() const { return answersSent_; }
    int MostAnswersWaiting() const { return mostAnswersWaiting_; }
    // The most values answering reads of one object that waited to leave at once (two: the device
    // owed two reads of an object), since ClearAnswerWaits().
    int MostReadsOfOneObjectWaiting() const;
    int LongestAnswerWaitMs() const { return longestAnswerWaitMs_; }
    // The longest the device went without an answer packet leaving while one waited, since
    // ClearAnswerWaits() (what a peer that times the device's answers sees of it).
    int LongestAnswerGapMs() const;
    void ClearAnswerWaits();
    // The packets of the last frames received (oldest first, at most kFrameRecordSize frames).
    std::vector<std::vector<ReceivedPacket>> ReceivedFrames() const;
    // The longest the device went without receiving a frame, since the record was cleared (a
    // link's quiet time: what a network that closes idle links sees).
    int LongestQuietMs() const;
    void ClearReceived();

    static constexpr std::size_t kFrameRecordSize = 1000;

private:
    friend class Simulator;
    int Listen(int port);
    // Listens on address at the current port instead (old clients are the simulator's to close);
    // 0, or -errno with the old address kept listening.
    int MoveTo(const std::string& address);
    void Record(const std::uint8_t* frame);
    // Simulator thread: packets queued to leave, and packets that left after waiting waitMs.
    void NoteAnswersQueued(int packets);
    void NoteAnswersSent(int packets, int waitMs);
    // Simulator thread: packets queued to leave that never will (the link closed or the device hung).
    void NoteAnswersDropped(int packets);
    // Simulator thread: values answering reads of these objects (SimObjectKey) queued, and left or dropped.
    void NoteReadsQueued(const std::vector<std::uint32_t>& objects);
    void NoteReadsGone(const std::vector<std::uint32_t>& objects);
    // Simulator thread: closes or reopens the listener as the refuseConnections fault asks.
    void FollowConnectionFault();

    mutable std::mutex addressLock_;
    std::string address_;
    int type_;
    ObjectStore store_;
    DeviceFaults faults_;
    FirmwareReceiver firmware_{store_};
    std::atomic<DeviceBehaviour*> behaviour_{nullptr};
    platform::TcpListener listener_;
    std::atomic<int> port_{0};
    std::atomic<int> connections_{0};
    std::atomic<int> openConnections_{0};
    std::atomic<int> answersWaiting_{0};
    std::atomic<int> answersSent_{0};
    std::atomic<int> mostAnswersWaiting_{0};
    std::atomic<int> longestAnswerWaitMs_{0};
    std::atomic<int> unaskedValues_{0};
    mutable std::mutex gapLock_;
    std::chrono::steady_clock::time_point lastAnswerLeft_{}; // under gapLock_: the last answer, or when they began to wait
    int longestAnswerGapMs_ = 0;                             // under gapLock_
    mutable std::mutex readsLock_;
    std::unordered_map<std::uint32_t, int> readsWaiting_; // under readsLock_: by object
    int mostReadsOfOne_ = 0;                              // under readsLock_
    mutable std::mutex recordLock_;
    std::deque<std::vector<ReceivedPacket>> frames_;
    int framesReceived_ = 0;
    std::chrono::steady_clock::time_point lastFrameAt_ = std::chrono::steady_clock::now();
    int longestQuietMs_ = 0;
};

} // namespace sim
