#pragma once

// The probe of one IPv4 address: connects to the device port, asks for the identity objects and
// builds a DeviceInfo from the answers. It writes to the peer (the two framing objects around the
// identity requests) only after the peer told its manufacturer id, so that a host that is not a
// device of the family is never written to. The connection stays open after the probe, so that
// the device handler made for the found device can take it over; deleting the probe closes it.
// Threading: Scan runs on one scan thread; the answers arrive on the IOCP workers; Stop may be
// called from any thread. Counters and flags are atomics; Info is guarded by its own lock.

#include "device/DeviceInfo.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace iocp {
class IOCPPool;
}
namespace comm {
class ComClass;
class Executor;
} // namespace comm

namespace netscan {

class Sleeper;

enum ScanResult : int {
    ScanFound = 0,
    ScanNoConnection = -1,
    ScanNoUserName = -2,
    ScanTooFewAnswers = -3,
    ScanStopped = -4, // Stop was called
};

class ScanC {
public:
    // pool, executor and sleeper must outlive the probe.
    ScanC(iocp::IOCPPool& pool, comm::Executor& executor, Sleeper& sleeper, bool loopbackOnly = false);
    ~ScanC();
    ScanC(const ScanC&) = delete;
    ScanC& operator=(const ScanC&) = delete;

    // 0 found (out holds the identity), -1 no connection, -2 no user name (or no answer at all),
    // -3 too few answers, -4 stopped; out is left alone unless 0. The time-out is held to
    // 500..10000 ms.
    int Scan(const std::string& address, int port, device::DeviceInfo& out, int timeoutMs);
    // Ends a running Scan at its next look (within one poll step) and every later one at once.
    void Stop() { stop_ = true; }

    comm::ComClass& ComLink() { return *comLink_; }
    int Answers() const { return answers_; }
    int UnknownAnswers() const { return unknownAnswers_; }
    int EmptyAnswers() const { return emptyAnswers_; }
    int ErrorAnswers() const { return errorAnswers_; }
    int Acks() const { return acks_; }

private:
    void OnConChange(int change);
    void OnReadI32(int id, int sid, const std::vector<int>& values);
    void OnError(int id, int sid, int code);
    bool StoreAnswer(int id, int sid, const std::vector<int>& values);
    bool WaitForConnection(int timeoutMs);
    // Asks for the manufacturer id alone; false when the peer did not answer it in time.
    bool AskManufacturerId();
    void ClearCounters();
    // The identity requests; how many were sent.
    int RequestIdentity(bool framed);
    // Polls every kProbePollMs until done or stopped, at most waitMs; true when done.
    template <typename Done>
    bool PollUntil(Done done, int waitMs);
    // As PollUntil, but each answer to one of the `requests` sent gives the device waitMs more: a
    // device that keeps answering, however slowly, is waited for; what it sends beyond an answer
    // to each request gives nothing.
    template <typename Done>
    bool PollWhileAnswering(Done done, int waitMs, int requests);
    // The answers to this scan's requests so far: identity, empty and error answers, acknowledges.
    int AnswersHeard() const;

    Sleeper& sleeper_;
    bool loopbackOnly_;
    std::string address_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> connectFailed_{false}; // the connect of this scan was refused or timed out
    std::atomic<bool> userNameRead_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> idAnswered_{false}; // any answer to the manufacturer id
    std::atomic<bool> idTold_{false};     // an answer with its value
    std::atomic<int> answers_{0};
    std::atomic<int> unknownAnswers_{0};
    std::atomic<int> emptyAnswers_{0};
    std::atomic<int> errorAnswers_{0};
    std::atomic<int> acks_{0};
    std::mutex infoLock_;
    device::DeviceInfo info_;
    // Last member: destroyed first, so no callback reaches the fields above while they die.
    std::unique_ptr<comm::ComClass> comLink_;
};

} // namespace netscan
