/*
 * Flashes one image into one device: UpdateFirmware blocks its thread and drives connect, identity
 * check, header, erase, pages and end command in that order, stopping at the first step that
 * fails. A step that needs a confirmation arms pending_ before its write and then waits on clock_;
 * the link's handlers, on other threads, settle pending_, the connection flags or the device
 * report and wake it. failure_, beganWriting_ and unreached_ tell afterwards what went wrong and
 * how far the run got. ErasePage and WritePage use the same pending request, so they cannot run
 * beside an update.
 */
#include "firmware/FwUpdateBase.h"

#include "base/Log.h"

#include <algorithm>
#include <cstring>

namespace firmware {

namespace {
constexpr int kQuietErrors[][2] = {{0, 0}, {0, 1}, {6, 3}};

bool IsQuietError(int id, int sid)
{
    return std::any_of(std::begin(kQuietErrors), std::end(kQuietErrors),
                       [&](const int(&pair)[2]) { return pair[0] == id && pair[1] == sid; });
}
} // namespace

FwUpdateBase::FwUpdateBase(std::unique_ptr<FirmwareLink> link, std::shared_ptr<EngineClock> clock,
                           FirmwareTimings timings)
    : clock_(std::move(clock)), timings_(timings), link_(std::move(link))
{
}

FwUpdateBase::~FwUpdateBase()
{
    // The handlers capture this, so they are taken off before Close, which might otherwise report
    // the disconnect into an object being destroyed.
    link_->SetHandlers({});
    link_->Close();
    link_.reset();
}

void FwUpdateBase::bind()
{
    link_->SetHandlers({[this](bool up) { onConnection(up); },
                        [this](int id, int sid, const std::vector<int>& values) { onValue(id, sid, values); },
                        [this](int id, int sid) { onAck(id, sid); },
                        [this](int id, int sid, int code) { onError(id, sid, code); }});
}

void FwUpdateBase::clearDeviceInfo()
{
    std::lock_guard guard(infoLock_);
    deviceInfo_.Clear();
    deviceInfo_.Kennung = 0;
    infoFlags_ = 0;
}

FirmwareImage FwUpdateBase::GetDeviceInfo() const
{
    std::lock_guard guard(infoLock_);
    return deviceInfo_;
}

int FwUpdateBase::GetInfoFlags() const
{
    std::lock_guard guard(infoLock_);
    return infoFlags_;
}

void FwUpdateBase::report(int state, int total) const
{
    if (progress_)
        progress_(state, total);
}

int FwUpdateBase::fail(int total, base::UserText what)
{
    // The reason is stored before the final progress call, so a progress function that asks
    // LastFailure already sees it. The result is the -1 that UpdateFirmware passes on.
    failure_ = std::move(what);
    report(-1, total);
    return -1;
}

// A missing confirmation has two causes that the failed step's result does not tell apart: with
// the link still up the given text stands, otherwise the lost connection is the reason shown.
base::UserText FwUpdateBase::unconfirmed(base::UserText what) const
{
    return connected_ ? std::move(what) : base::UserText("the connection was lost");
}

// Answers (I/O threads) ---------------------------------------------------------------------------

void FwUpdateBase::onConnection(bool up)
{
    if (up) {
        connected_ = true;
        SV_LOG(base::LogDebug, "FwUpdateBase::OnConChange: Connect ", ip_);
    } else {
        // A down report before any up means the connect attempt failed, which ends waitConnected
        // early; after an up it is a lost connection and only clears connected_.
        if (!connected_)
            connectFailed_ = true;
        connected_ = false;
        SV_LOG(base::LogDebug, "FwUpdateBase::OnConChange: DisConnect", ip_);
    }
    clock_->Wake();
}

void FwUpdateBase::onValue(int id, int sid, const std::vector<int>& values)
{
    const int v = values.empty() ? 0 : values.front();
    pending_.OnValue(id, sid);
    if (id == kSerialObj.id) {
        std::lock_guard guard(infoLock_);
        const auto word = static_cast<uint32_t>(v);
        if (sid == kSerialObj.sid) {
            deviceInfo_.serial = v;
            infoFlags_ |= InfoSerial;
        } else if (sid == kKennungObj.sid) {
            deviceInfo_.Kennung = v;
            infoFlags_ |= InfoKennung;
        } else if (sid == kVersionObj.sid) {
            // The version word holds the version in the upper half and the revision in the lower:
            // 0x00020005 gives version 2, revision 5. The unsigned copy keeps the shift from
            // dragging a sign bit down.
            deviceInfo_.FwVersion = static_cast<int32_t>(word >> 16);
            deviceInfo_.FwRevision = static_cast<int32_t>(word & 0xFFFF);
            infoFlags_ |= InfoVersion;
        } else if (sid == kDateObj.sid) {
            deviceInfo_.date = v;
            infoFlags_ |= InfoDate;
        }
    }
    clock_->Wake();
}

void FwUpdateBase::onAck(int id, int sid)
{
    if (pending_.OnAck(id, sid))
        clock_->Wake();
}

void FwUpdateBase::onError(int id, int sid, int code)
{
    const bool pending = pending_.OnError(id, sid, code);
    if (!IsQuietError(id, sid))
        SV_LOG(base::LogWarning, "FwUpdateBase::OnError: <<<< ERROR >>>>  IP=", ip_, " Obj(", id, ",", sid, ") ",
               link_->Host(), " Errorcode=", code);
    if (pending)
        clock_->Wake();
}

// The update (updating thread) ------------------------------------------------------------------

bool FwUpdateBase::waitForAck(int timeoutMs, int pollMs)
{
    // The wait ends on any answer to the request, but only an acknowledgement counts: a refusal or
    // a value returns false early, and silence does so after timeoutMs.
    clock_->WaitFor([this] { return !pending_.IsWaiting(); }, timeoutMs, pollMs);
    return pending_.GetState() == PendingRequest::Acknowledged;
}

int FwUpdateBase::WriteText(int id, int sid, const std::string& text, bool now)
{
    char block[kNameBytes] = {};
    std::memcpy(block, text.data(), std::min<size_t>(text.size(), kNameBytes));
    std::vector<int32_t> words(kNameBytes / 4);
    for (size_t w = 0; w < words.size(); ++w) {
        uint32_t word = 0;
        // The cast to uint8_t keeps a byte of 0x80 or more from sign-extending over its
        // neighbours. "ABCD" becomes 0x44434241.
        for (int k = 0; k < 4; ++k)
            word |= static_cast<uint32_t>(static_cast<uint8_t>(block[w * 4 + k])) << (8 * k);
        words[w] = static_cast<int32_t>(word);
    }
    return link_->Write(id, sid, words, now);
}

int FwUpdateBase::ErasePage()
{
    SV_LOG(base::LogInfo, "FwUpdateBase::ErasePage:Enter ErasePage ", "IP=", ip_);
    for (int attempt = 0; attempt < timings_.tries; ++attempt) {
        // Arming again on each try clears a refusal from the one before. The link's result is not
        // looked at: a write that was not sent shows up as a missing acknowledgement.
        pending_.Expect(kEraseObj);
        if (eraseBoth_)
            SV_LOG(base::LogNote, "FwUpdate::ErasePage: Erasing both pages");
        link_->Write(kEraseObj.id, kEraseObj.sid, {eraseBoth_ ? kEraseBothValue : 0}, true);
        if (waitForAck(eraseBoth_ ? timings_.eraseBothWait : timings_.eraseWait, timings_.erasePoll))
            return 0;
    }
    SV_LOG(base::LogWarning, "FwUpdate::ErasePage: Error on erasing. IP=", ip_);
    return -1;
}

// Writes one page and returns how many image words it consumed, which programPages adds to its
// offset. The device gets a full page every time: with 2 words left, the other 62 go out as zeros
// and the result is 2. remaining must be above zero, as a result of 0 would not advance the
// caller's loop.
int FwUpdateBase::WritePage(int page, const int32_t* words, size_t remaining)
{
    const FwObj object = PageObject(page);
    const size_t count = std::min<size_t>(remaining, kPageWords);
    std::vector<int32_t> block(kPageWords, 0);
    std::copy(words, words + count, block.begin());
    for (int attempt = 0; attempt < timings_.tries; ++attempt) {
        pending_.Expect(object);
        // Each page leaves at once: pages go one at a time, so waiting for the link's regular
        // flush would only add its delay to every page.
        if (link_->Write(object.id, object.sid, block, true) != 0) {
            pending_.Reset();
            SV_LOG(base::LogNote, "FwUpdateBase::WritePage: ERROR IP=", ip_, " writing OBJ(", object.id, ",",
                   object.sid);
            return -1;
        }
        if (waitForAck(timings_.pageWait, timings_.pagePoll))
            return static_cast<int>(count);
        SV_LOG(base::LogInfo, "FwUpdateBase::WritePage: IP= ", ip_, " RETRY OBJ(", object.id, ",", object.sid, ")");
    }
    return -2;
}

bool FwUpdateBase::waitConnected()
{
    clock_->WaitFor([this] { return connected_ || connectFailed_; }, timings_.connectWait, timings_.connectPoll);
    if (!connected_ && connectFailed_)
        SV_LOG(base::LogInfo, "FwUpdateBase::UpdateFirmware: ERROR Can't connect IP=", ip_);
    return connected_;
}

base::UserText FwUpdateBase::checkTarget(const FirmwareImage& image, int checkMask)
{
    {
        std::lock_guard guard(infoLock_);
        infoFlags_ = 0;
    }
    for (const FwObj& object : {kSerialObj, kKennungObj, kVersionObj, kDateObj})
        link_->Read(object.id, object.sid, object == kDateObj);
    clock_->WaitFor([this] { return GetInfoFlags() == InfoAll; }, timings_.infoWait, timings_.infoPoll);
    const int flags = GetInfoFlags();
    // All four values are required, even those the mask does not check, so a device that leaves
    // one out fails here.
    if (flags != InfoAll) {
        SV_LOG(base::LogWarning, "FwUpdateBase::UpdateFirmware: Error on waiting for Data. Flags=", flags, " IP=", ip_);
        return unconfirmed(base::UserText("the device did not report its identity"));
    }
    const FirmwareImage device = GetDeviceInfo();
    base::UserText first;
    // Logs every failed check but keeps only the first for the user, so the order of the calls
    // below decides which reason is told.
    const auto check = [&](bool failed, const char* text, const char* told) {
        if (failed) {
            SV_LOG(base::LogWarning, "FwUpdateBase::UpdateFirmware: ", text, " Error. IP=", ip_);
            if (first.Empty())
                first = base::UserText(told);
        }
    };
    check((checkMask & CheckVersion) && device.FwVersion != image.FwVersion, "Version",
          "the device runs another firmware version");
    // Needs both mask bits. An equal revision fails too: with a release at revision 5, a device at
    // 5 or 6 is refused and one at 4 passes.
    check((checkMask & CheckVersion) && (checkMask & CheckRevisionNewer) && device.FwRevision >= image.FwRevision,
          "Revision", "the device's firmware revision is not older than the release");
    check((checkMask & CheckKennung) && device.Kennung != image.Kennung, "Kennung",
          "the device is of another manufacturer");
    check((checkMask & CheckSerial) && device.serial != image.serial, "Serial", "the device reports another serial");
    return first;
}

// Only the name must be acknowledged: devices may leave the other header writes unanswered, or
// refuse (10, 9), and still take the image.
bool FwUpdateBase::writeHeader(const FirmwareImage& image)
{
    link_->Write(kHeaderStartObj.id, kHeaderStartObj.sid, {1}, false);
    link_->Write(kDateHeaderObj.id, kDateHeaderObj.sid, {image.date}, false);
    link_->Write(kVersionHeaderObj.id, kVersionHeaderObj.sid, {image.FwVersion}, false);
    link_->Write(kRevisionHeaderObj.id, kRevisionHeaderObj.sid, {image.FwRevision}, false);
    // Armed only now, so that answers to the writes above find nothing waiting. The name goes last
    // and with now set, so the wait below does not include the link's regular flush.
    pending_.Expect(kNameHeaderObj);
    WriteText(kNameHeaderObj.id, kNameHeaderObj.sid, image.name, true);
    if (waitForAck(timings_.headerWait, timings_.headerPoll))
        return true;
    SV_LOG(base::LogWarning, "FwUpdateBase::UpdateFirmware: Timeout error. IP=", ip_);
    return false;
}

std::optional<int> FwUpdateBase::programPages(const std::vector<int32_t>& words, int total)
{
    // The offset moves by the words each page consumed: 130 words make pages 0 to 2 with 64, 64
    // and 2. A failing page's number goes back for the user's message.
    size_t offset = 0;
    for (int page = 0; offset < words.size(); ++page) {
        const int written = WritePage(page, words.data() + offset, words.size() - offset);
        if (written < 0) {
            SV_LOG(base::LogWarning, "FwUpdateBase::UpdateFirmware: ERROR ", ip_, " Writing Page: ", page);
            return page;
        }
        report(1, total);
        offset += static_cast<size_t>(written);
    }
    return std::nullopt;
}

// The end command goes twice in one frame. A device that has taken the image may restart at
// once, so no answer is required: the run fails only when the device refuses the end command
// or it cannot be sent at all. Waiting ends at the first answer or when the link goes down.
bool FwUpdateBase::endProgramming(int total)
{
    // Armed before the first of the two writes, since that one may already be answered; both name
    // the same object, so the first answer settles the request.
    pending_.Expect(kEndObj);
    if (link_->Write(kEndObj.id, kEndObj.sid, {1}, false) != 0) {
        pending_.Reset();
        SV_LOG(base::LogWarning, "FwUpdateBase::UpdateFirmware: ERROR end of programming not sent. IP=", ip_);
        return false;
    }
    link_->Write(kEndObj.id, kEndObj.sid, {1}, true);
    clock_->WaitFor([this] { return !pending_.IsWaiting() || !connected_; }, timings_.endWait, timings_.endPoll);
    // Only Failed counts against the run here; a value, silence or a dropped link passes as
    // success.
    if (pending_.GetState() == PendingRequest::Failed) {
        SV_LOG(base::LogWarning, "FwUpdateBase::UpdateFirmware: ERROR end of programming refused. IP=", ip_,
               " Errorcode=", pending_.ErrorCode());
        return false;
    }
    if (pending_.IsWaiting())
        SV_LOG(base::LogInfo, "FwUpdateBase::UpdateFirmware: end of programming not answered. IP=", ip_);
    report(0, total);
    clock_->SleepMs(timings_.endPause);
    return true;
}

int FwUpdateBase::UpdateFirmware(const std::string& ip, const FirmwareImage& image, int checkMask)
{
    // What an earlier run left behind is reset before the handlers are bound, so the results read
    // afterwards belong to this run.
    clearDeviceInfo();
    ip_ = ip;
    failure_ = {};
    beganWriting_ = false;
    unreached_ = false;
    connected_ = false;
    connectFailed_ = false;
    pending_.Reset();
    bind();
    std::vector<int32_t> words;
    BinaryToWords(image.binary, words);
    const int count = static_cast<int>(words.size());
    // The total that progress is measured against, pages plus the steps around them: 130 words
    // give 130 / 64 + 4 = 6.
    const int total = count / kPageWords + 4;
    report(1, total);
    // An empty image must stop here: programPages would find nothing to write and report success
    // after the erase.
    if (words.empty()) {
        SV_LOG(base::LogWarning, "FwUpdateBase::UpdateFirmware: ERROR empty image IP=", ip_);
        return fail(total, base::UserText("the firmware image is empty"));
    }
    if (words.size() > size_t(kPageCount) * kPageWords) {
        SV_LOG(base::LogWarning, "FwUpdateBase::UpdateFirmware: ERROR image larger than the device's pages IP=", ip_);
        return fail(total, base::UserText("the firmware image is larger than the device's pages"));
    }
    link_->Close(); // the connection of an earlier update
    if (link_->Connect(ip, kUpdatePort) != 0) {
        SV_LOG(base::LogInfo, "FwUpdateBase::UpdateFirmware: ERROR Can't connect IP=", ip_);
        unreached_ = true;
        return fail(total, base::UserText("no connection"));
    }
    if (!waitConnected()) {
        unreached_ = true;
        return fail(total, base::UserText("no connection"));
    }
    link_->Write(kStartObj.id, kStartObj.sid, {0}, checkMask == 0);
    if (checkMask != 0)
        if (base::UserText failed = checkTarget(image, checkMask); !failed.Empty()) {
            // Separates a device that answered and was turned down from one whose link broke
            // during the check; in both cases nothing of the image was written.
            unreached_ = !connected_;
            return fail(total, std::move(failed));
        }
    clock_->SleepMs(timings_.settle);
    report(1, total);
    // A link that went down before anything was written (a port that takes a connection and
    // drops it) reached no device: it is as it was.
    if (!connected_) {
        unreached_ = true;
        return fail(total, base::UserText("the connection was lost"));
    }
    // Set before the header goes out, so that any failure from here on counts as one that may have
    // left the device half written.
    beganWriting_ = true;
    if (!writeHeader(image))
        return fail(total, unconfirmed(base::UserText("the device did not confirm the start of the update")));
    if (ErasePage() != 0) {
        SV_LOG(base::LogWarning, "FwUpdateBase::UpdateFirmware: ERROR IP=", ip_, " Progarmming Page:");
        return fail(total, unconfirmed(base::UserText("the device did not confirm the erase")));
    }
    report(1, 100);
    SV_LOG(base::LogDebug, "FwUpdateBase::UpdateFirmware: IP= ", ip_, " Try programming ", count, " Words");
    if (const std::optional<int> page = programPages(words, total)) {
        const std::vector<std::string> number{std::to_string(*page)};
        return fail(total, connected_ ? base::UserText("the device did not confirm page %1", number)
                                      : base::UserText("the connection was lost at page %1", number));
    }
    if (!endProgramming(total))
        return fail(total, unconfirmed(base::UserText("the device refused the end of the update")));
    SV_LOG(base::LogInfo, "FwUpdateBase::UpdateFirmware: IP=", ip_, " Programming done.");
    report(-1, total);
    return 0;
}

// Debug mode wins when both are set. Manufacturer mode leaves out CheckRevisionNewer, so it can
// write the same or an older revision of the same version.
int CheckMaskForMode(bool debugMode, bool manufacturerMode)
{
    if (debugMode)
        return 0;
    return manufacturerMode ? CheckVersion | CheckKennung : CheckVersion | CheckRevisionNewer | CheckKennung;
}

} // namespace firmware
