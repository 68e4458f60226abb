/*
 * Plays the device's part in a firmware update and answers the sender's packets. Take passes reads
 * to takeIdentityRead and writes to takeWrite; a false result means the packet was not handled
 * here and stays with the object store. takeWrite tracks progress in flags, a page map and request
 * counts: a start write resets them, an erase opens the page range, and an end command has
 * complete check the pages and commit publish the result to the store. lock_ guards that state,
 * while the fault switches are atomics read without it.
 */
#include "sim/FirmwareReceiver.h"

#include "IOCP/AspFrame.h"
#include "sim/ProbeIdentity.h"
#include "sim/SimDevice.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sim {

namespace {

constexpr std::uint16_t kIdentityId = 1;
constexpr std::uint16_t kSerialSid = 3;
constexpr std::uint16_t kKennungSid = 5;
constexpr std::uint16_t kVersionSid = 12;
constexpr std::uint16_t kDateSid = 13;
constexpr std::uint16_t kNamesId = 9;
constexpr std::uint16_t kOwnNameSid = 2;
constexpr std::uint16_t kStartId = 10;
constexpr std::uint16_t kStartSid = 9;
constexpr std::uint16_t kHeaderId = 2;
constexpr std::uint16_t kNameSid = 4;
constexpr std::uint16_t kEndSid = 5;
constexpr std::uint16_t kDateHeaderSid = 6;
constexpr std::uint16_t kVersionHeaderSid = 7;
constexpr std::uint16_t kRevisionHeaderSid = 8;
constexpr std::uint16_t kEraseSid = 9;
constexpr std::uint16_t kFirstPageSid = 10;
constexpr std::size_t kPageBytes = 256;
// Steps without a page number share the tries_ map with the pages. Page numbers start at 0, so
// negative keys cannot collide with them.
constexpr int kHeaderTries = -1;
constexpr int kEraseTries = -2;
constexpr int kEndTries = -3;

const StepFault& NoFault()
{
    // One shared instance that stays at mode 0, so answer can take a reference whether or not a
    // fault applies. The atomics in StepFault make it impossible to copy.
    static const StepFault none;
    return none;
}

std::uint8_t TypeByte(int kind, int elementType) { return static_cast<std::uint8_t>(kind | elementType); }

std::vector<std::uint8_t> IntBytes(std::int32_t value)
{
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::int32_t FirstInt(const iocp::ASPPacket& packet)
{
    // A payload under four bytes reads as 0, so a short start write does not count as the value 1
    // and opens no update.
    std::int32_t value = 0;
    if (packet.PayloadLength() >= 4)
        std::memcpy(&value, packet.Payload(), 4);
    return value;
}

std::uint8_t Reversed(std::uint8_t byte)
{
    // Built once, on the first call. Bit 0 moves to bit 7 and so on: 0x12 (00010010) becomes 0x48
    // (01001000).
    static const auto table = [] {
        std::array<std::uint8_t, 256> reversed{};
        for (int value = 0; value < 256; ++value) {
            std::uint8_t out = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (value & (1 << bit))
                    out = static_cast<std::uint8_t>(out | (0x80 >> bit));
            reversed[std::size_t(value)] = out;
        }
        return reversed;
    }();
    return table[byte];
}

// The page a write of (id, sid) programs; -1 for none.
int PageOf(std::uint16_t id, std::uint16_t sid)
{
    // The three ranges join without a gap: (2, 10) is page 0, (2, 255) page 245, (3, 0) page 246,
    // (3, 255) page 501 and (4, 0) page 502. Changing one bound means shifting the offsets after
    // it.
    if (id == 2 && sid >= kFirstPageSid && sid <= 255)
        return sid - kFirstPageSid;
    if (id == 3 && sid <= 255)
        return 246 + sid;
    if (id == 4)
        return 502 + sid;
    return -1;
}

// The image bytes of one page's words as a device rebuilds them: each word's bytes from the most
// significant on, each byte's bits reversed.
void AppendPageBytes(const std::vector<std::uint8_t>& payload, std::string& out)
{
    // A tail shorter than a word is dropped. On a little-endian host the payload bytes 01 02 03 04
    // form the word 0x04030201 and come out as 20 C0 40 80.
    for (std::size_t at = 0; at + 4 <= payload.size(); at += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, payload.data() + at, 4);
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(Reversed(static_cast<std::uint8_t>(word >> shift)));
    }
}

} // namespace

void FirmwareReceiver::ExpectImage(std::string binary)
{
    std::lock_guard guard(lock_);
    expected_ = std::move(binary);
}

bool FirmwareReceiver::Take(const iocp::ASPPacket& packet, const AnswerSink& add, Taken& taken)
{
    if (packet.Kind() == iocp::AspKindRead)
        return takeIdentityRead(packet, add);
    if (packet.Kind() == iocp::AspKindWrite)
        return takeWrite(packet, add, taken);
    return false;
}

bool FirmwareReceiver::takeIdentityRead(const iocp::ASPPacket& packet, const AnswerSink& add)
{
    const std::uint16_t sid = packet.Sid();
    if (packet.Id() != kIdentityId || (sid != kSerialSid && sid != kKennungSid && sid != kVersionSid && sid != kDateSid))
        return false;
    // The default of 0 matches none of the four sids let through above, so it means no missing
    // object.
    if (faults_.missingIdentitySid == sid) {
        add(TypeByte(iocp::AspKindError, iocp::AspElementInt32), packet.Id(), sid, IntBytes(kSimErrorNoObject));
        return true;
    }
    const bool altered = (sid == kSerialSid && faults_.wrongSerial) || (sid == kKennungSid && faults_.wrongKennung) ||
                         (sid == kVersionSid && faults_.wrongVersion);
    const auto object = store_.Read(packet.Id(), sid);
    // An unaltered value, or one too short to alter, is left for the store to answer.
    if (!altered || !object || object->value.size() < 4)
        return false;
    // The change is made on a copy. The stored object keeps its true value, which is reported
    // again once the switch is cleared.
    std::int32_t value = 0;
    std::memcpy(&value, object->value.data(), 4);
    // Another manufacturer or serial; a version one higher (bits 16-31).
    value = sid == kVersionSid ? static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 0x10000u) : value + 1;
    add(TypeByte(iocp::AspKindData, iocp::AspElementInt32), packet.Id(), sid, IntBytes(value));
    return true;
}

bool FirmwareReceiver::takeWrite(const iocp::ASPPacket& packet, const AnswerSink& add, Taken& taken)
{
    const std::uint16_t id = packet.Id();
    const std::uint16_t sid = packet.Sid();
    // A unique_lock, because each branch that answers releases it first: answer calls the caller's
    // sink, which should not run under lock_.
    std::unique_lock lock(lock_);
    if (id == kStartId && sid == kStartSid) {
        // Another value leaves a running update untouched. The reset also clears restarted_, so a
        // new start ends the silence after a restart; the totals of erases and images, and the
        // last image and header, survive it.
        if (FirstInt(packet) == 1) {
            session_ = true;
            erased_ = committed_ = restarted_ = false;
            header_ = {};
            pages_.clear();
            tries_.clear();
            pagesReceived_ = 0;
        }
        // Without a fault the store keeps and answers the write (a scan's probe writes it too).
        if (faults_.start.Get() == AnswerFault::None)
            return false;
        lock.unlock();
        answer(faults_.start, 1, true, packet, add, taken);
        return true;
    }
    if (!session_)
        return false;
    // Claimed but not answered: the sender sees a device that has gone quiet, and the store does
    // not see the write either.
    if (restarted_)
        return true;
    if (id == kHeaderId && (sid == kNameSid || sid == kDateHeaderSid || sid == kVersionHeaderSid ||
                            sid == kRevisionHeaderSid)) {
        // The field is kept before the fault is looked at, so a header write answered with an
        // error or not at all still counts. The name ends at its first zero byte or at the end of
        // the payload, whichever comes first.
        const std::int32_t value = FirstInt(packet);
        if (sid == kDateHeaderSid)
            header_.date = value;
        else if (sid == kVersionHeaderSid)
            header_.version = value;
        else if (sid == kRevisionHeaderSid)
            header_.revision = value;
        else
            header_.name.assign(reinterpret_cast<const char*>(packet.Payload()),
                                strnlen(reinterpret_cast<const char*>(packet.Payload()), packet.PayloadLength()));
        const bool name = sid == kNameSid;
        const int tries = name ? ++tries_[kHeaderTries] : 1;
        lock.unlock();
        answer(name ? faults_.header : faults_.headerValues, tries, true, packet, add, taken);
        return true;
    }
    if (id == kHeaderId && sid == kEraseSid) {
        erased_ = true;
        ++erases_;
        // An erase in mid-update throws away the pages so far, so the sender has to begin again
        // from page 0.
        pages_.clear();
        const int tries = ++tries_[kEraseTries];
        lock.unlock();
        answer(faults_.erase, tries, true, packet, add, taken);
        return true;
    }
    if (id == kHeaderId && sid == kEndSid) {
        // Once the image is taken, a repeated end command succeeds without checking the pages
        // again.
        const bool ok = committed_ || complete();
        const int tries = ++tries_[kEndTries];
        // The Error fault keeps the image from being taken. With Silent, Late or SecondTry it is
        // taken at the first good end command, even if no answer leaves.
        if (ok && faults_.end.Get() != AnswerFault::Error)
            commit();
        if (ok && faults_.restartAfterEnd) {
            restarted_ = true;
            taken.drop = true;
        }
        lock.unlock();
        answer(faults_.end, tries, ok, packet, add, taken);
        return true;
    }
    // Pages are taken between the erase and the end; before, these objects are the store's.
    const int page = PageOf(id, sid);
    if (page < 0 || !erased_ || committed_)
        return false;
    // A page must be exactly 64 Int32 words. Anything else is counted and answered with an error
    // but not stored, which leaves a gap unless a good copy came before or follows.
    const bool ok = packet.ElementType() == iocp::AspElementInt32 && packet.PayloadLength() == kPageBytes;
    // Assigning replaces the earlier copy, so a page sent twice does not grow the image.
    if (ok)
        pages_[page].assign(packet.Payload(), packet.Payload() + kPageBytes);
    ++pagesReceived_;
    const bool hit = faults_.faultPage == page;
    const int tries = ++tries_[page];
    lock.unlock();
    answer(hit ? faults_.page : NoFault(), tries, ok, packet, add, taken);
    // Depends on the page number alone, so the link also closes when the page was refused or left
    // unanswered. The default of -1 matches no page.
    if (faults_.dropAfterPage == page)
        taken.drop = true;
    return true;
}

void FirmwareReceiver::answer(const StepFault& fault, int tries, bool ok, const iocp::ASPPacket& packet,
                              const AnswerSink& add, Taken& taken)
{
    const AnswerFault mode = fault.Get();
    // Silence goes before everything else, even a refusal. With SecondTry, request 1 gets nothing
    // and request 2 onwards is answered normally.
    if (mode == AnswerFault::Silent || (mode == AnswerFault::SecondTry && tries < 2))
        return;
    // The longest delay wins if one is already set. Late only adds time; the acknowledgement or
    // refusal below is still sent.
    if (mode == AnswerFault::Late)
        taken.delayMs = std::max(taken.delayMs, fault.delayMs.load());
    if (mode == AnswerFault::Error || !ok) {
        add(TypeByte(iocp::AspKindError, iocp::AspElementInt32), packet.Id(), packet.Sid(), IntBytes(kSimErrorRefused));
        return;
    }
    add(TypeByte(iocp::AspKindAck, packet.ElementType()), packet.Id(), packet.Sid(), {});
}

// Lock held.
bool FirmwareReceiver::complete() const
{
    // Map keys are unique, sorted and not negative, so the last key plus one equals the count only
    // for 0..n without a gap. Pages 0, 1 and 3 give 4 against 3 and fail.
    if (!erased_ || pages_.empty() || pages_.rbegin()->first + 1 != static_cast<int>(pages_.size()))
        return false;
    if (expected_.empty())
        return true;
    std::string image;
    for (const auto& [page, bytes] : pages_)
        AppendPageBytes(bytes, image);
    // Rounds up to whole pages: 300 bytes need (300 + 255) / 256 = 2 pages, so 512 bytes. Surplus
    // pages make the lengths differ and fail the comparison.
    const std::size_t wanted = (expected_.size() + kPageBytes - 1) / kPageBytes * kPageBytes;
    std::string padded = expected_;
    padded.resize(wanted, '\0');
    return image == padded;
}

// Lock held: the device takes the image and reports its version.
void FirmwareReceiver::commit()
{
    // Keeps a repeated end command from counting the same image twice.
    if (committed_)
        return;
    committed_ = true;
    ++imagesTaken_;
    lastImage_.clear();
    for (const auto& [page, bytes] : pages_)
        AppendPageBytes(bytes, lastImage_);
    lastHeader_ = header_;
    // Version in the upper 16 bits, revision in the lower: version 3 with revision 5 gives
    // 0x00030005. The mask keeps a large or negative revision out of the version half.
    const auto version = static_cast<std::uint32_t>(header_.version) << 16 |
                         (static_cast<std::uint32_t>(header_.revision) & 0xFFFF);
    store_.Put(SimObject::Ints(kIdentityId, kVersionSid, {static_cast<std::int32_t>(version)}));
    store_.Put(SimObject::Ints(kIdentityId, kDateSid, {header_.date}));
    // The device now goes by the name of the firmware it runs.
    store_.Put(SimObject::Ints(kNamesId, kOwnNameSid, TextWords(header_.name)));
}

int FirmwareReceiver::ImagesTaken() const
{
    std::lock_guard guard(lock_);
    return imagesTaken_;
}

std::string FirmwareReceiver::LastImage() const
{
    // The string is copied under the lock, so the caller's copy is unaffected by an update that
    // finishes meanwhile.
    std::lock_guard guard(lock_);
    return lastImage_;
}

FirmwareReceiver::Header FirmwareReceiver::LastHeader() const
{
    std::lock_guard guard(lock_);
    return lastHeader_;
}

int FirmwareReceiver::PagesReceived() const
{
    std::lock_guard guard(lock_);
    return pagesReceived_;
}

int FirmwareReceiver::Erases() const
{
    std::lock_guard guard(lock_);
    return erases_;
}

} // namespace sim
