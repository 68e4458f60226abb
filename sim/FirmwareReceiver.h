#pragma once

#include "sim/ObjectStore.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace iocp {
class ASPPacket;
}

namespace sim {

// How a device answers one step of an update.
enum class AnswerFault : int {
    None = 0,
    Silent = 1,    // no answer
    Late = 2,      // the answer leaves delayMs later
    Error = 3,     // an error answer
    SecondTry = 4, // the first request gets no answer, the repeated one is acknowledged
};

struct StepFault {
    std::atomic<int> mode{0}; // AnswerFault
    std::atomic<int> delayMs{0};

    void Set(AnswerFault fault, int delay = 0)
    {
        delayMs = delay;
        mode = static_cast<int>(fault);
    }
    AnswerFault Get() const { return static_cast<AnswerFault>(mode.load()); }
};

// Fault switches of the update protocol of one device; may be changed from any thread.
struct FirmwareFaults {
    std::atomic<bool> refuseConnections{false}; // the device takes no connection
    std::atomic<int> connectDelayMs{0};         // the connection comes up this late (links that can)
    std::atomic<int> missingIdentitySid{0};     // (1, sid) is answered with an error
    std::atomic<bool> wrongKennung{false};      // the identity reads report other values
    std::atomic<bool> wrongSerial{false};
    std::atomic<bool> wrongVersion{false};
    StepFault start;        // (10, 9) = 1; without a fault the store keeps and answers the write
    StepFault headerValues; // (2, 6), (2, 7) and (2, 8)
    StepFault header;       // the name, (2, 4)
    StepFault erase;
    StepFault page;
    std::atomic<int> faultPage{0}; // the page the page fault hits
    StepFault end;                 // Silent: the image is taken without a word
    std::atomic<int> dropAfterPage{-1};      // the link closes once this page was acknowledged
    std::atomic<bool> restartAfterEnd{false}; // after answering the first end command the device
                                              // restarts: the link closes, nothing more is answered
};

// The update protocol of a simulated device: (10, 9) = 1 opens an update (the store keeps that
// write); the header (2, 6) date, (2, 7) version, (2, 8) revision, (2, 4) name; (2, 9) erases;
// 64-word pages on (2, 10..255), (3, 0..255) and (4, n), taken from the erase to the end; (2, 5)
// ends it. At the end command the device rebuilds the image from the pages and takes it when it
// was erased first, the pages run from 0 without a gap and, when an expected image was given,
// they hold exactly that image (zero-filled to the last page); unless its end fault refuses, it
// then reports the header's version, revision and date in (1, 12) and (1, 13), goes by the
// header's name in (9, 2) and acknowledges (or answers as its end fault says). A release it
// cannot take is answered with an error. A repeated end command is answered as the first.
// Outside an update these objects belong to the store.
// Threading: Take runs on the simulator's thread; faults, expectations and results from any.
class FirmwareReceiver {
public:
    using AnswerSink = std::function<void(std::uint8_t type, std::uint16_t id, std::uint16_t sid,
                                          const std::vector<std::uint8_t>& payload)>;
    struct Header {
        std::int32_t date = 0;
        std::int32_t version = 0;
        std::int32_t revision = 0;
        std::string name;
    };
    struct Taken {
        int delayMs = 0;   // the latest answer of the request leaves this much later
        bool drop = false; // close the link after the answers
    };

    explicit FirmwareReceiver(ObjectStore& store) : store_(store) {}

    FirmwareFaults& Faults() { return faults_; }
    void ExpectImage(std::string binary);

    // True when the request belongs to the update protocol; its answers went to add.
    bool Take(const iocp::ASPPacket& packet, const AnswerSink& add, Taken& taken);

    int ImagesTaken() const;
    // The bytes of the last image taken, as rebuilt from its pages (whole pages).
    std::string LastImage() const;
    Header LastHeader() const;
    // Pages received in the running or last update (repeats counted), and erases.
    int PagesReceived() const;
    int Erases() const;

private:
    bool takeIdentityRead(const iocp::ASPPacket& packet, const AnswerSink& add);
    bool takeWrite(const iocp::ASPPacket& packet, const AnswerSink& add, Taken& taken);
    // Answers a write by the step's fault; tries counts the requests of this step so far.
    void answer(const StepFault& fault, int tries, bool ok, const iocp::ASPPacket& packet, const AnswerSink& add,
                Taken& taken);
    bool complete() const;
    void commit();

    ObjectStore& store_;
    FirmwareFaults faults_;
    mutable std::mutex lock_;
    std::string expected_;
    bool session_ = false;
    bool erased_ = false;
    bool committed_ = false;
    bool restarted_ = false; // after the end command, with restartAfterEnd
    Header header_;
    std::map<int, std::vector<std::uint8_t>> pages_; // page -> 256 payload bytes
    std::map<int, int> tries_;                        // page -> requests; -1 header, -2 erase, -3 end
    int pagesReceived_ = 0;
    int erases_ = 0;
    int imagesTaken_ = 0;
    std::string lastImage_;
    Header lastHeader_;
};

} // namespace sim
