/*
 * Probes one address in a fixed sequence: connect, ask for the manufacturer id alone, then request
 * the whole identity and wait until the user name has arrived. Scan drives this by polling flags
 * and counters that the ComClass callbacks set from other threads. The values collect in info_
 * under infoLock_ and are copied out only once enough answers have come. Stop raises a flag that
 * the waits check between sleeps and that nothing here lowers again.
 */
#include "netscan/ScanC.h"

#include "base/Log.h"
#include "comm/ComClass.h"
#include "model/StringHelpers.h"
#include "netscan/NetscanConstants.h"
#include "netscan/Sleeper.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace netscan {

namespace {

// The identity objects, in the order they are asked for; the user name comes last and marks the
// end of the identity.
constexpr std::pair<int, int> kIdentityRequests[] = {
    {15, 1}, {15, 2}, {1, 3}, {1, 5}, {1, 6}, {1, 13}, {1, 12}, {1, 23},
    {1, 24}, {6, 6}, {9, 2}, {9, 6}, {9, 7}, {9, 9}, {9, 8},
};
// Also part of the list above, so a device that answers is asked for it twice.
constexpr std::pair<int, int> kManufacturerId{1, 5};
constexpr int kFramingId = 10;
constexpr int kFramingStartSid = 9;
constexpr int kFramingSid = 15;

// Puts the lowest byte of each word first: 0x00434241 becomes 'A', 'B', 'C', 0.
std::vector<char> WordBytes(const std::vector<int>& words)
{
    std::vector<char> bytes;
    bytes.reserve(words.size() * 4);
    for (int word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((static_cast<unsigned>(word) >> shift) & 0xFF));
    return bytes;
}

// Cuts at the first zero byte, so padding in the last word is dropped; without one, all bytes are
// kept.
std::string TextOf(const std::vector<int>& words)
{
    const std::vector<char> bytes = WordBytes(words);
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), end);
}

bool IsLoopbackText(const std::string& address)
{
    std::vector<int> parts;
    return model::ParseIPv4(address, parts) && parts[0] == 127;
}

} // namespace

ScanC::ScanC(iocp::IOCPPool& pool, comm::Executor& executor, Sleeper& sleeper, bool loopbackOnly)
    : sleeper_(sleeper), loopbackOnly_(loopbackOnly),
      comLink_(std::make_unique<comm::ComClass>(pool, executor))
{
    comLink_->SetConChangeFunction([this](comm::ComClass::_CON_CHANGE change) { OnConChange(change); });
    comLink_->SetIntFunction([this](int id, int sid, const std::vector<int>& values) { OnReadI32(id, sid, values); });
    comLink_->SetErrorFunction([this](int id, int sid, int code) { OnError(id, sid, code); });
    // An acknowledge carries nothing to store, but its count keeps PollWhileAnswering waiting.
    comLink_->SetAckFunction([this](int, int) { ++acks_; });
}

// Defined here because deleting comLink_ needs the complete ComClass, which the header only
// declares.
ScanC::~ScanC() = default;

void ScanC::OnConChange(int change)
{
    if (change == comm::ComClass::CON_CONNECTED) {
        connected_ = true;
        SV_LOG(base::LogDebug, "ScanC::OnConChange: Connect ", address_);
    } else if (change == comm::ComClass::CON_DISCONNECTED) {
        connected_ = false;
        // Lets WaitForConnection give up at once instead of using up its time-out.
        connectFailed_ = true;
        SV_LOG(base::LogDebug, "ScanC::OnConChange: DisConnect");
    }
}

void ScanC::OnReadI32(int id, int sid, const std::vector<int>& values)
{
    SV_LOG(base::LogDebug, "ScanC::OnReadI32: id=", id, " sid=", sid);
    if (std::pair(id, sid) == kManufacturerId) {
        // Set before idAnswered_, because Scan reads idTold_ as soon as idAnswered_ ends its wait.
        // An empty answer sets only idAnswered_.
        idTold_ = idTold_ || !values.empty();
        idAnswered_ = true;
    }
    if (values.empty()) {
        ++emptyAnswers_;
        return;
    }
    bool counts = false;
    {
        std::lock_guard guard(infoLock_);
        counts = StoreAnswer(id, sid, values);
    }
    if (counts)
        ++answers_;
    if (id == 9 && sid == 8)
        userNameRead_ = true; // after the name was stored and counted
}

// Stores one identity answer into info_ (lock held); true when it counts as an identity answer.
bool ScanC::StoreAnswer(int id, int sid, const std::vector<int>& values)
{
    const int first = values.front();
    // Folds both numbers into one case label: (1,12) becomes 112 and (15,1) becomes 1501.
    switch (id * 100 + sid) {
    case 103: info_.Serial = first; return true;
    case 105: info_.Kennung = first; return true;
    case 106: info_.Ident6 = first; return true;
    case 112:
        // Two versions share the word: 0x00020005 gives hardware 2 and software 5. The unsigned
        // cast keeps a set top bit from being shifted in as a sign.
        info_.HwVersion = static_cast<int>(static_cast<unsigned>(first) >> 16);
        info_.SwVersion = first & 0xFFFF;
        return true;
    // Requested, but neither stored nor counted, so 14 of the 15 requests can add to answers_.
    case 113: return false;
    case 123: info_.Ident23 = first; return true;
    case 124: info_.Ident24 = first; return true;
    case 606: device::DeviceInfo::MacFromWords(values, info_.Con.Mac); return true;
    case 902: info_.Name = TextOf(values); return true;
    case 906: device::DeviceInfo::SplitLibraryName(WordBytes(values), info_.SpkLib, info_.SpkVersion); return true;
    case 907: info_.DevName = TextOf(values); return true;
    case 908: info_.UserName = TextOf(values); return true;
    case 909: device::DeviceInfo::SplitLibraryName(WordBytes(values), info_.LibName, info_.Version); return true;
    case 1501: info_.LinkPosition = first; return true;
    case 1502: info_.LinkCount = first; return true;
    default: break;
    }
    // Kept apart from the counters that AnswersHeard sums, so such messages do not prolong the
    // wait.
    ++unknownAnswers_;
    return false;
}

void ScanC::OnError(int id, int sid, int code)
{
    if (id == 0 && (sid == 0 || sid == 1))
        return;
    // An error is an answer as well: it ends the wait in AskManufacturerId, while idTold_ stays
    // false and the framing writes are left out.
    if (std::pair(id, sid) == kManufacturerId)
        idAnswered_ = true;
    // An error for this object counts as an identity answer, so a device without it can still
    // reach the minimum; the name is cleared so that no older one remains.
    if (id == 9 && sid == 6) {
        {
            std::lock_guard guard(infoLock_);
            info_.SpkLib.clear();
        }
        ++answers_;
        return;
    }
    SV_LOG(base::LogDebug, "ScanC::OnError: ", address_, " Obj(", id, ",", sid, ") Errorcode=", code);
    ++errorAnswers_;
}

template <typename Done>
bool ScanC::PollUntil(Done done, int waitMs)
{
    // Counts the pauses asked for, not clock time: 1500 ms allows at most 30 sleeps of 50 ms.
    for (int waited = 0; !done() && !stop_ && waited < waitMs; waited += kProbePollMs)
        sleeper_.SleepMs(kProbePollMs);
    return done();
}

template <typename Done>
bool ScanC::PollWhileAnswering(Done done, int waitMs, int requests)
{
    // Capped at the number of requests: with 18 sent, a 19th message leaves the value at 18, so
    // quiet keeps growing and a peer that never stops sending cannot hold the scan.
    int heard = std::min(AnswersHeard(), requests);
    for (int quiet = 0; !done() && !stop_ && quiet < waitMs;) {
        sleeper_.SleepMs(kProbePollMs);
        const int now = std::min(AnswersHeard(), requests);
        // Only unbroken silence adds up; one new answer starts the count again from zero.
        quiet = now == heard ? quiet + kProbePollMs : 0;
        heard = now;
    }
    return done();
}

int ScanC::AnswersHeard() const { return answers_ + emptyAnswers_ + errorAnswers_ + acks_; }

bool ScanC::WaitForConnection(int timeoutMs)
{
    // A connection that came up during the last pause counts.
    return PollUntil([this] { return connected_ || connectFailed_; }, timeoutMs) && connected_;
}

bool ScanC::AskManufacturerId()
{
    comLink_->SendReadI32(kManufacturerId.first, kManufacturerId.second, true);
    return PollUntil([this] { return idAnswered_.load(); }, kUserNameWaitMs);
}

void ScanC::ClearCounters()
{
    answers_ = unknownAnswers_ = emptyAnswers_ = errorAnswers_ = acks_ = 0;
}

int ScanC::RequestIdentity(bool framed)
{
    // The two opening writes must precede the reads and the closing write must follow them, so
    // that the framing encloses every identity request.
    if (framed) {
        comLink_->WriteI32s(kFramingId, kFramingStartSid, {1}, false);
        comLink_->WriteI32s(kFramingId, kFramingSid, {0}, false);
    }
    for (const auto& [id, sid] : kIdentityRequests)
        comLink_->SendReadI32(id, sid, false);
    if (framed)
        comLink_->WriteI32s(kFramingId, kFramingSid, {1}, false);
    constexpr int kFramingWrites = 3;
    // 15 reads, or 18 messages with the framing; this becomes the cap in PollWhileAnswering.
    return int(std::size(kIdentityRequests)) + (framed ? kFramingWrites : 0);
}

int ScanC::Scan(const std::string& address, int port, device::DeviceInfo& out, int timeoutMs)
{
    userNameRead_ = idAnswered_ = idTold_ = false;
    ClearCounters();
    timeoutMs = std::clamp(timeoutMs, kProbeMinTimeoutMs, kProbeMaxTimeoutMs);
    address_ = address;
    // Tested before Connect, so under the switch no connection is attempted to any other address.
    // Text that does not parse is turned away too.
    if (loopbackOnly_ && !IsLoopbackText(address)) {
        SV_LOG(base::LogDebug, "ScanC::Scan: not probed outside loopback: ", address);
        return ScanNoConnection;
    }
    // Cleared before Connect, or a failure left from an earlier scan would end the new wait
    // immediately.
    connectFailed_ = false;
    if (stop_)
        return ScanStopped;
    if (comLink_->Connect(0, address, port) < 0 || !WaitForConnection(timeoutMs))
        return stop_ ? ScanStopped : ScanNoConnection;
    sleeper_.SleepMs(kProbeSettleMs);
    // Nothing is written to a peer before it has answered as a device of the family does.
    if (!AskManufacturerId())
        return stop_ ? ScanStopped : ScanNoUserName;
    // The manufacturer id is requested again with the rest, so its first answer must not count
    // twice towards the minimum.
    ClearCounters();
    const int requests = RequestIdentity(idTold_);
    if (!PollWhileAnswering([this] { return userNameRead_.load(); }, kUserNameWaitMs, requests))
        return stop_ ? ScanStopped : ScanNoUserName;
    // The user name alone is not enough: at least 11 answers must have been counted by the time it
    // arrives.
    if (answers_ < kMinIdentityAnswers) {
        SV_LOG(base::LogWarning, "ScanC::Scan: Error get not all requests Ip=", address_, " Msgs=",
               answers_.load());
        return ScanTooFewAnswers;
    }
    // Late answers may still be arriving on the callback threads, so the copy is made under the
    // lock StoreAnswer runs under.
    std::lock_guard guard(infoLock_);
    std::vector<int> parts;
    if (model::ParseIPv4(address, parts))
        info_.Con.Ethernet(parts);
    else
        SV_LOG(base::LogWarning, "ConnString::Ethernet: Cant Parse IP");
    out.Copy(info_);
    return ScanFound;
}

} // namespace netscan
