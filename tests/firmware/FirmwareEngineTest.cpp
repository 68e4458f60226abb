// The update engine against a simulated device in virtual time: a whole update, what the device
// receives, the page arithmetic, and every fault of the update protocol in one table.

#include "VirtualWire.h"

#include "IOCP/IOCPPool.h"
#include "comm/ThreadExecutor.h"
#include "firmware/ComFirmwareLink.h"
#include "firmware/FwUpdateBase.h"
#include "sim/BuiltinObjects.h"
#include "sim/ProbeIdentity.h"
#include "sim/Simulator.h"
#include "support/LogCapture.h"
#include "support/LoopbackBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using firmware::FirmwareImage;
using firmware::FwUpdateBase;
using sim::AnswerFault;

// Device identity and image both take these two values, so the manufacturer and serial checks pass
// until a fault or a test changes one side.
constexpr int kManufacturer = 2;
constexpr int kSerial = 1000;

// Byte i is (i * 37 + 11) mod 256, so the content starts 11, 48, 85. Equal sizes give equal bytes
// and a shorter result is the start of a longer one, which lets a test rebuild the image it
// expects instead of storing it.
std::string Binary(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

// Gives each test its own device, wire and virtual clock, with a device at version 2.3 and an
// image at 2.5. Serial and manufacturer agree and the revision is newer, so an unchanged fixture
// passes the checks of mask 7. Tests alter image_ or the device's faults first, then call Update()
// and compare the copied results with what the device recorded.
class FirmwareEngineTest : public ::testing::Test {
protected:
    FirmwareEngineTest() : device_("127.0.0.9", 110, objects_)
    {
        sim::ProbeIdentity identity;
        identity.serial = kSerial;
        identity.manufacturerId = kManufacturer;
        identity.hardwareVersion = 2;
        identity.softwareVersion = 3;
        sim::PutProbeIdentity(device_.Store(), identity);
        // 19 characters, longer than the 16 that the device's header is expected to hold, so the
        // cut is tested too.
        image_.name = "NV-P12-RELEASE-LONG";
        image_.FwVersion = 2;
        image_.FwRevision = 5;
        image_.date = firmware::PackFirmwareDate(2024, 5, 1);
        image_.serial = kSerial;
        image_.Kennung = kManufacturer;
        // Page 2 carries only 150 - 128 = 22 words of the image, so a run with this image also
        // covers the filling of a last page.
        image_.binary = Binary(600); // 150 words: pages 0, 1 and 2
    }

    // Runs one update on a new engine and link, then copies the engine's findings into the
    // fixture, because the engine ends with this function. Nothing is reset here: progress_, the
    // device's state and the virtual time carry on into a second call, so a test that compares
    // whole lists must clear them itself.
    int Update(int mask, bool eraseBoth = false)
    {
        FwUpdateBase engine(wire_.Link(), wire_.Clock());
        engine.SetEraseBoth(eraseBoth);
        engine.SetProgress([this](int state, int total) { progress_.emplace_back(state, total); });
        const int result = engine.UpdateFirmware("127.0.0.9", image_, mask);
        info_ = engine.GetDeviceInfo();
        flags_ = engine.GetInfoFlags();
        failure_ = engine.LastFailure();
        unreached_ = engine.Unreached();
        return result;
    }

    // The (id, sid) of every packet of every frame the device received.
    std::vector<std::vector<std::pair<int, int>>> Frames() const
    {
        // The nesting keeps the frame boundaries, so a test can see which packets travelled
        // together as well as their order. Frames of earlier runs stay in the list until
        // ClearReceived().
        std::vector<std::vector<std::pair<int, int>>> frames;
        for (const auto& frame : device_.ReceivedFrames()) {
            frames.emplace_back();
            for (const sim::ReceivedPacket& packet : frame)
                frames.back().emplace_back(packet.id, packet.sid);
        }
        return frames;
    }

    // The image as the device should hold it, filled with zeros up to whole pages of 256 bytes:
    // for 600 bytes, 855 / 256 = 3 pages, so 768 bytes. A size that is already a multiple of 256,
    // or 0, stays as it is.
    std::string Padded(std::string bytes) const
    {
        bytes.resize((bytes.size() + 255) / 256 * 256, '\0');
        return bytes;
    }

    // The order of these members matters: device_ is constructed with objects_, and wire_ with
    // device_, so each must be declared before the one that uses it and is destroyed after it.
    sim::BuiltinObjects objects_;
    mutable sim::SimDevice device_;
    firmwaretest::VirtualWire wire_{device_};
    FirmwareImage image_;
    FirmwareImage info_;
    // One bit for each identity value the engine received: InfoAll after a complete read, 0 when
    // the mask asked for none.
    int flags_ = 0;
    base::UserText failure_; // what the user is told of the last run's failure
    bool unreached_ = false;  // the last run failed for want of a connection, before writing
    std::vector<std::pair<int, int>> progress_;
};

TEST_F(FirmwareEngineTest, AWholeUpdateProgramsTheImageThatTheDeviceThenReports)
{
    testsupport::LogCapture log(base::LogDebug);
    ASSERT_EQ(Update(7), 0);
    EXPECT_TRUE(log.Contains("FwUpdateBase::UpdateFirmware: IP=127.0.0.9 Programming done."));
    EXPECT_EQ(device_.Firmware().ImagesTaken(), 1);
    EXPECT_EQ(device_.Firmware().LastImage(), Padded(image_.binary));
    const auto header = device_.Firmware().LastHeader();
    EXPECT_EQ(header.name, "NV-P12-RELEASE-L") << "the first 16 characters";
    EXPECT_EQ(header.version, 2);
    EXPECT_EQ(header.revision, 5);
    EXPECT_EQ(header.date, image_.date);
    // Two 16-bit numbers, low byte first, with the revision ahead of the version: 5, 0 is revision
    // 5 and 2, 0 is version 2.
    EXPECT_EQ(device_.Store().Read(1, 12)->value, (std::vector<uint8_t>{5, 0, 2, 0})) << "the device reports 2.5";
    EXPECT_EQ(flags_, FwUpdateBase::InfoAll);
    EXPECT_EQ(info_.serial, kSerial);
    EXPECT_EQ(info_.Kennung, kManufacturer);
    EXPECT_EQ(info_.FwVersion, 2);
    // Still the old revision: the engine read the identity before programming, while the object
    // checked above shows the device afterwards.
    EXPECT_EQ(info_.FwRevision, 3);

    // 150 words: total 150 / 64 + 4 = 6.
    const std::vector<std::pair<int, int>> progress{{1, 6}, {1, 6}, {1, 100}, {1, 6}, {1, 6}, {1, 6}, {0, 6}, {-1, 6}};
    // The list is compared whole, so an extra or missing report fails as well. State 0 comes once,
    // when the run has succeeded, and -1 closes it.
    EXPECT_EQ(progress_, progress);

    // The frames as the link's regular flush makes them: the start with the identity reads,
    // the header, the erase, one frame per page, and both end commands together.
    using F = std::vector<std::pair<int, int>>;
    const std::vector<F> frames{F{{10, 15}, {1, 3}, {1, 5}, {1, 12}, {1, 13}},
                                F{{10, 9}, {2, 6}, {2, 7}, {2, 8}, {2, 4}},
                                F{{2, 9}},
                                F{{2, 10}},
                                F{{2, 11}},
                                F{{2, 12}},
                                F{{2, 5}, {2, 5}}};
    // The grouping depends on the flush of VirtualWire: packets queued before it share a frame,
    // while one sent with its now flag leaves at once together with those already waiting. A
    // changed flag or a wait between two writes shows up here even when the packets are the same.
    EXPECT_EQ(Frames(), frames);
}

TEST_F(FirmwareEngineTest, PagesGoToTheirObjectsAndTheLastPageIsFilledWithZeros)
{
    // The pairs sit on the borders between objects. Object 2 starts at sub-id 10 and so has room
    // for pages 0 to 245, object 3 takes the next 256, and object 4 the rest at page - 502: page
    // 1023 is 1023 - 502 = 521.
    const std::pair<int, firmware::FwObj> pages[] = {
        {0, {2, 10}},   {245, {2, 255}},  {246, {3, 0}}, {501, {3, 255}}, {502, {4, 0}}, {1023, {4, 521}},
        {firmware::kPageCount - 1, {4, 65535}}};
    for (const auto& [page, object] : pages)
        EXPECT_EQ(firmware::PageObject(page), object) << page;

    image_.binary = Binary(64 * 4);
    ASSERT_EQ(Update(0), 0);
    // The total divides without rounding up: 64 / 64 + 4 = 5. A full last page must not bring an
    // empty one after it, which the page count below checks.
    EXPECT_EQ(progress_.back(), std::make_pair(-1, 5)) << "exactly 64 words: total 5";
    EXPECT_EQ(device_.Firmware().PagesReceived(), 1);

    progress_.clear();
    // One word more than a page, the smallest image that needs a second one.
    image_.binary = Binary(65 * 4);
    ASSERT_EQ(Update(0), 0);
    EXPECT_EQ(device_.Firmware().PagesReceived(), 2);
    const std::string taken = device_.Firmware().LastImage();
    ASSERT_EQ(taken.size(), 512u);
    // 65 words are 260 bytes, and two pages hold 512, so 512 - 260 = 252 bytes must be filling.
    EXPECT_EQ(taken.substr(0, 260), image_.binary);
    EXPECT_EQ(taken.substr(260), std::string(252, '\0')) << "63 zero words after the last one";
}

TEST_F(FirmwareEngineTest, CheckMaskZeroReadsNothingAndImagesWithoutPagesOrBeyondThemAreRefusedBeforeConnecting)
{
    ASSERT_EQ(Update(0), 0);
    EXPECT_EQ(flags_, 0);
    // -1 marks a value that was never read, so it can't be mistaken for a serial the device
    // reported.
    EXPECT_EQ(info_.serial, -1) << "the device info stays cleared";
    // The identity values are the sub-ids of object 1, so a frame without that id shows that the
    // device was not asked.
    for (const auto& frame : Frames())
        for (const auto& [id, sid] : frame)
            EXPECT_NE(id, 1) << "no identity read";

    // Past the last page the 16-bit sub-id would wrap and the first pages be written again.
    const struct {
        size_t bytes;
        const char* log;
    } refused[] = {{0, "FwUpdateBase::UpdateFirmware: ERROR empty image"},
                   {firmware::kMaxImageBytes + 1, "FwUpdateBase::UpdateFirmware: ERROR image larger than the device's pages"}};
    for (const auto& row : refused) {
        SCOPED_TRACE(row.bytes);
        // The successful run at the top of this test left frames and reports behind. Without
        // clearing them the checks for no frames and for exactly two reports would fail.
        device_.ClearReceived();
        progress_.clear();
        testsupport::LogCapture log(base::LogWarning);
        image_.binary.assign(row.bytes, '\x5A');
        EXPECT_EQ(Update(0), -1);
        EXPECT_TRUE(device_.ReceivedFrames().empty());
        EXPECT_TRUE(log.Contains(row.log));
        // Bytes are rounded up to words before the division, as in the engine's own total. The
        // empty image gives 0 + 4 = 4.
        const int total = static_cast<int>((row.bytes + 3) / 4 / firmware::kPageWords) + 4;
        // A refused image still gets an opening and a closing report, so whoever follows the
        // progress sees the run end.
        EXPECT_EQ(progress_, (std::vector<std::pair<int, int>>{{1, total}, {-1, total}}));
    }
}

// One row per failure the update protocol can meet, and the nearby cases that still succeed.
struct FaultRow {
    // Also the key into kTold and kUnreached and the source of the test's name. Renaming a row
    // means changing those tables with it.
    const char* what;
    // Sets up the device before the run. It does nothing for rows that need a healthy one.
    std::function<void(sim::SimDevice&)> fault;
    // Which identity values must match. In the rows, 1 stands for the version, 4 for Kennung and 8
    // for the serial. 2 is the revision, which is compared in mask 7 but has no effect alone.
    int mask;
    int result;
    const char* log; // a line the run writes; null: none looked for
    int minMs;       // the virtual time the run took
    int maxMs;
    // Erase commands the device counted. 0 shows that the run ended before it touched the flash,
    // and more than 1 that the engine repeated the command.
    int erases;
    // Passed to SetEraseBoth(). The engine then waits longer for the acknowledgement, so an answer
    // after 6000 ms is in time with one erase.
    bool eraseBoth = false;
    // Changes the image before the run. Left empty, the fixture's image is used, and rows that
    // need neither this nor eraseBoth can end at erases.
    std::function<void(FirmwareImage&)> image = {};
};

// GoogleTest finds this by argument type and prints the row's description when a test fails.
// Without it the message would show the raw bytes of the struct.
void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.what; }

// The faults of the update protocol. Those of the link itself, such as dropAfterFrames, are in
// d.Faults(), and the rows use both.
sim::FirmwareFaults& Faults(sim::SimDevice& d) { return d.Firmware().Faults(); }

// The time ranges follow from the engine's waits: 3000 ms for the connection, 2000 for the
// identity, 1000 for the header, a page or the end, and 4000 for an erase. Erase and page are
// tried three times, so a silent erase takes 3 * 4000 = 12000 ms and a silent page 3 * 1000 =
// 3000. A logged Flags value is what arrived: 7 lacks bit 8 when sub-id 13 is missing, 13 lacks
// bit 2 when sub-id 5 is. Changing a wait in the engine means changing the rows that run into it.
const FaultRow kFaultRows[] = {
    {"no fault", [](sim::SimDevice&) {}, 7, 0, "Programming done.", 0, 500, 1},
    {"connection refused", [](sim::SimDevice& d) { Faults(d).refuseConnections = true; }, 7, -1,
     "ERROR Can't connect IP=127.0.0.9", 0, 60, 0},
    {"connection up late, in time", [](sim::SimDevice& d) { Faults(d).connectDelayMs = 2900; }, 7, 0,
     "Programming done.", 2900, 3400, 1},
    {"connection up too late", [](sim::SimDevice& d) { Faults(d).connectDelayMs = 3100; }, 7, -1, nullptr, 3000, 3010, 0},
    // A port that takes the connection and drops it at the first request, answering nothing (a
    // device half started): the link that came up brought no device, checked or not, and nothing
    // was written.
    {"connection dropped at once", [](sim::SimDevice& d) { d.Faults().dropAfterFrames = 1; }, 7, -1,
     "Error on waiting for Data. Flags=0 IP=127.0.0.9", 2000, 2060, 0},
    {"connection dropped at once, Debug mode", [](sim::SimDevice& d) { d.Faults().dropAfterFrames = 1; },
     firmware::CheckMaskForMode(true, false), -1, nullptr, 100, 160, 0},
    {"an identity object missing", [](sim::SimDevice& d) { Faults(d).missingIdentitySid = 13; }, 7, -1,
     "Error on waiting for Data. Flags=7 IP=127.0.0.9", 2000, 2060, 0},
    {"another manufacturer", [](sim::SimDevice& d) { Faults(d).wrongKennung = true; }, 4, -1,
     "FwUpdateBase::UpdateFirmware: Kennung Error. IP=127.0.0.9", 0, 100, 0},
    {"another manufacturer, not checked", [](sim::SimDevice& d) { Faults(d).wrongKennung = true; }, 1, 0,
     "Programming done.", 0, 500, 1},
    {"another serial", [](sim::SimDevice& d) { Faults(d).wrongSerial = true; }, 8, -1,
     "FwUpdateBase::UpdateFirmware: Serial Error. IP=127.0.0.9", 0, 100, 0},
    {"another version", [](sim::SimDevice& d) { Faults(d).wrongVersion = true; }, 5, -1,
     "FwUpdateBase::UpdateFirmware: Version Error. IP=127.0.0.9", 0, 100, 0},
    {"the device's revision is the image's", [](sim::SimDevice&) {}, 7, -1,
     "FwUpdateBase::UpdateFirmware: Revision Error. IP=127.0.0.9", 0, 100, 0, false,
     [](FirmwareImage& i) { i.FwRevision = 3; }},
    {"revision bit alone checks nothing", [](sim::SimDevice&) {}, 2, 0, "Programming done.", 0, 500, 1, false,
     [](FirmwareImage& i) { i.FwRevision = 3; }},
    {"no header answer", [](sim::SimDevice& d) { Faults(d).header.Set(AnswerFault::Silent); }, 7, -1,
     "FwUpdateBase::UpdateFirmware: Timeout error. IP=127.0.0.9", 1000, 1200, 0},
    {"header answer too late", [](sim::SimDevice& d) { Faults(d).header.Set(AnswerFault::Late, 1500); }, 7, -1,
     "Timeout error", 1000, 1200, 0},
    {"header answer late, in time", [](sim::SimDevice& d) { Faults(d).header.Set(AnswerFault::Late, 500); }, 7, 0,
     "Programming done.", 500, 1100, 1},
    {"header name refused", [](sim::SimDevice& d) { Faults(d).header.Set(AnswerFault::Error); }, 7, -1,
     "Timeout error", 0, 300, 0},
    // Devices may leave the other header writes unanswered, or refuse some of them.
    {"header values unanswered", [](sim::SimDevice& d) {
         // Only the header name has to be confirmed. With these two silent the run still stays
         // under 500 ms, so the engine doesn't wait for them.
         Faults(d).start.Set(AnswerFault::Silent);
         Faults(d).headerValues.Set(AnswerFault::Silent);
     }, 7, 0, "Programming done.", 0, 500, 1},
    {"update start refused", [](sim::SimDevice& d) { Faults(d).start.Set(AnswerFault::Error); }, 7, 0,
     "FwUpdateBase::OnError: <<<< ERROR >>>>  IP=127.0.0.9 Obj(10,9)", 0, 500, 1},
    {"header values refused", [](sim::SimDevice& d) { Faults(d).headerValues.Set(AnswerFault::Error); }, 7, 0,
     "Programming done.", 0, 500, 1},
    {"no erase answer", [](sim::SimDevice& d) { Faults(d).erase.Set(AnswerFault::Silent); }, 7, -1,
     "FwUpdate::ErasePage: Error on erasing. IP=127.0.0.9", 12000, 12300, 3},
    {"erase refused", [](sim::SimDevice& d) { Faults(d).erase.Set(AnswerFault::Error); }, 7, -1,
     "Error on erasing", 0, 450, 3},
    {"erase acknowledged on the second try", [](sim::SimDevice& d) { Faults(d).erase.Set(AnswerFault::SecondTry); },
     7, 0, "Programming done.", 4000, 4500, 2},
    // The first erase's late acknowledgement counts for the second one, which then keeps the
    // device busy while the pages wait for their answers.
    {"erase answered after the wait", [](sim::SimDevice& d) { Faults(d).erase.Set(AnswerFault::Late, 6000); }, 7, -1,
     "Writing Page: 0", 9000, 9500, 2},
    {"erase of both pages waits longer", [](sim::SimDevice& d) { Faults(d).erase.Set(AnswerFault::Late, 6000); }, 7, 0,
     "FwUpdate::ErasePage: Erasing both pages", 6000, 6500, 1, true},
    {"no answer for page 1", [](sim::SimDevice& d) {
         // The page fault applies to faultPage alone, so page 0 goes through and the message must
         // name page 1.
         Faults(d).page.Set(AnswerFault::Silent);
         Faults(d).faultPage = 1;
     },
     7, -1, "FwUpdateBase::UpdateFirmware: ERROR 127.0.0.9 Writing Page: 1", 3000, 3400, 1},
    {"page 1 acknowledged late: sent again", [](sim::SimDevice& d) {
         // The first wait ends after 1000 ms and the page is written again. The answer to the
         // first write arrives at about 1500 ms, inside the second wait, and confirms the page.
         Faults(d).page.Set(AnswerFault::Late, 1500);
         Faults(d).faultPage = 1;
     }, 7, 0, "FwUpdateBase::WritePage: IP= 127.0.0.9 RETRY OBJ(2,11)", 1500, 3000, 1},
    {"page 1 refused", [](sim::SimDevice& d) {
         // An error answer ends the wait at once, so the run fails within 400 ms instead of after
         // three full waits.
         Faults(d).page.Set(AnswerFault::Error);
         Faults(d).faultPage = 1;
     }, 7, -1,
     "Writing Page: 1", 0, 400, 1},
    {"page 1 acknowledged on the second try", [](sim::SimDevice& d) {
         // One full wait of 1000 ms passes before the second write is answered, which sets the
         // lower limit of this row.
         Faults(d).page.Set(AnswerFault::SecondTry);
         Faults(d).faultPage = 1;
     }, 7, 0, "RETRY OBJ(2,11)", 1000, 1500, 1},
    {"link dropped after page 0", [](sim::SimDevice& d) { Faults(d).dropAfterPage = 0; }, 7, -1,
     "FwUpdateBase::WritePage: ERROR IP=127.0.0.9 writing OBJ(2,11", 0, 400, 1},
    // A device that has taken the image may restart without a word, or after its first answer.
    {"no answer to the end command", [](sim::SimDevice& d) { Faults(d).end.Set(AnswerFault::Silent); }, 7, 0,
     "end of programming not answered", 1000, 1400, 1},
    {"first end acknowledged, then a restart", [](sim::SimDevice& d) { Faults(d).restartAfterEnd = true; }, 7, 0,
     "Programming done.", 0, 500, 1},
    {"end command refused", [](sim::SimDevice& d) { Faults(d).end.Set(AnswerFault::Error); }, 7, -1,
     "ERROR end of programming refused", 0, 400, 1},
    {"the device holds another image than it was sent",
     [](sim::SimDevice& d) { d.Firmware().ExpectImage(Binary(599) + "x"); }, 7, -1,
     "ERROR end of programming refused", 0, 400, 1},
    // Debug mode checks nothing: a device whose identity objects no longer answer is brought back.
    {"no identity, Debug mode", [](sim::SimDevice& d) { Faults(d).missingIdentitySid = 5; },
     firmware::CheckMaskForMode(true, false), 0, "Programming done.", 0, 500, 1},
    {"no identity, Manufacturer mode", [](sim::SimDevice& d) { Faults(d).missingIdentitySid = 5; },
     firmware::CheckMaskForMode(false, true), -1, "Error on waiting for Data. Flags=13", 2000, 2060, 0},
    {"the device holds the image it was sent", [](sim::SimDevice& d) { d.Firmware().ExpectImage(Binary(600)); }, 7, 0,
     "Programming done.", 0, 500, 1},
};

// What the user is told of each failing row's run.
const std::map<std::string, base::UserText> kTold = {
    {"connection refused", base::UserText("no connection")},
    {"connection up too late", base::UserText("no connection")},
    {"connection dropped at once", base::UserText("the connection was lost")},
    {"connection dropped at once, Debug mode", base::UserText("the connection was lost")},
    {"an identity object missing", base::UserText("the device did not report its identity")},
    {"another manufacturer", base::UserText("the device is of another manufacturer")},
    {"another serial", base::UserText("the device reports another serial")},
    {"another version", base::UserText("the device runs another firmware version")},
    {"the device's revision is the image's", base::UserText("the device's firmware revision is not older than the release")},
    {"no header answer", base::UserText("the device did not confirm the start of the update")},
    {"header answer too late", base::UserText("the device did not confirm the start of the update")},
    {"header name refused", base::UserText("the device did not confirm the start of the update")},
    {"no erase answer", base::UserText("the device did not confirm the erase")},
    {"erase refused", base::UserText("the device did not confirm the erase")},
    {"erase answered after the wait", base::UserText("the device did not confirm page %1", {"0"})},
    {"no answer for page 1", base::UserText("the device did not confirm page %1", {"1"})},
    {"page 1 refused", base::UserText("the device did not confirm page %1", {"1"})},
    {"link dropped after page 0", base::UserText("the connection was lost at page %1", {"1"})},
    {"end command refused", base::UserText("the device refused the end of the update")},
    {"the device holds another image than it was sent", base::UserText("the device refused the end of the update")},
    {"no identity, Manufacturer mode", base::UserText("the device did not report its identity")},
};

// The rows whose device the update never reached: no connection came up, or it went before
// anything was written.
const std::set<std::string> kUnreached = {"connection refused", "connection up too late", "connection dropped at once",
                                          "connection dropped at once, Debug mode"};

class FirmwareEngineFaultTest : public FirmwareEngineTest, public ::testing::WithParamInterface<FaultRow> {};

// Runs one row and checks the result, log, time, message and device together. The expectations
// that depend on success are derived from row.result, so a row states only what is particular to
// it.
TEST_P(FirmwareEngineFaultTest, EndsAsTheDeviceAnswers)
{
    const FaultRow& row = GetParam();
    row.fault(device_);
    if (row.image)
        row.image(image_);
    // Has to exist before the run, since it can only find lines written while it is alive.
    testsupport::LogCapture log(base::LogDebug);
    EXPECT_EQ(Update(row.mask, row.eraseBoth), row.result);
    if (row.log) {
        EXPECT_TRUE(log.Contains(row.log)) << row.log;
    }
    // Every row has a wire of its own, so the clock shows the time of this run alone. Being
    // virtual, it doesn't depend on the speed of the machine.
    EXPECT_GE(wire_.Now(), row.minMs);
    EXPECT_LE(wire_.Now(), row.maxMs);
    // at() throws for an unknown key, so a new failing row without an entry in kTold fails here.
    // It is evaluated only for failing rows, and a successful run must leave the text empty.
    EXPECT_EQ(failure_, row.result == 0 ? base::UserText() : kTold.at(row.what));
    // Compared in both directions: a row missing from kUnreached must leave the flag false, so
    // failures after the device has answered are not reported as a missing connection.
    EXPECT_EQ(unreached_, kUnreached.count(row.what) > 0);
    EXPECT_EQ(device_.Firmware().Erases(), row.erases);
    // The device has an image only after a run that reports success, and then the whole one.
    EXPECT_EQ(device_.Firmware().ImagesTaken(), row.result == 0 ? 1 : 0);
    if (row.result == 0) {
        EXPECT_EQ(device_.Firmware().LastImage(), Padded(image_.binary));
    }
    // An assertion that stops the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.back().first, -1) << "the last report ends the run";
    // The total is 6 in every row, since the rows' image changes touch only the revision and leave
    // the 600 bytes alone.
    EXPECT_EQ(std::count(progress_.begin(), progress_.end(), std::make_pair(0, 6)), row.result == 0 ? 1 : 0);
}

// GoogleTest accepts only letters, digits and underscores in these names, so every other character
// becomes an underscore. Two descriptions that differ only in punctuation would give the same
// name, which GoogleTest refuses.
INSTANTIATE_TEST_SUITE_P(Faults, FirmwareEngineFaultTest, ::testing::ValuesIn(kFaultRows),
                         [](const ::testing::TestParamInfo<FaultRow>& info) {
                             std::string name;
                             // The cast matters because isalnum() is undefined for negative
                             // values, which a plain char can have.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace

namespace {

// The engine over the program's own link to a simulated device on loopback, in real time.
TEST(FirmwareEngineLinkTest, UpdatesOverTheDeviceLinkAndRetriesALatePage)
{
    sim::BuiltinObjects objects;
    sim::Simulator simulator(objects);
    std::string error;
    const std::string address = testsupport::LoopbackAddress(39, 1);
    sim::SimDevice* device = simulator.AddDevice(address, firmware::kUpdatePort, 120, error);
    ASSERT_NE(device, nullptr) << error;
    sim::ProbeIdentity identity;
    // Only the manufacturer is set, as CheckKennung is the only check these runs ask for.
    identity.manufacturerId = kManufacturer;
    sim::PutProbeIdentity(device->Store(), identity);
    // 400 ms is longer than the shortened wait for a page, so page 3 has to be written again.
    // Faults and identity are set before Start(), ahead of the first connection.
    device->Firmware().Faults().page.Set(AnswerFault::Late, 400);
    device->Firmware().Faults().faultPage = 3;
    simulator.Start();
    // Pool and executor are declared outside the loop, so they outlive the engines that are made
    // with them.
    iocp::IOCPPool pool(2);
    comm::ThreadExecutor executor;
    FirmwareImage image;
    image.name = "LINK";
    image.Kennung = kManufacturer;
    // 2058 bytes are 515 words with the last one filled up: eight full pages and a ninth with 3
    // words.
    image.binary = Binary(64 * 4 * 8 + 10);
    // The device now refuses the end command if its content differs, so a result of 0 also proves
    // that the page sent twice did no damage.
    device->Firmware().ExpectImage(image.binary);
    // The second run uses a new engine on the same device, which shows that the first one left the
    // link and the device ready for another update. ImagesTaken() counts across both runs.
    for (int run = 1; run <= 2; ++run) {
        // The shortened waits keep this real-time test quick and make the delay of page 3 long
        // enough to count as late.
        auto engine = firmware::MakeComEngine(pool, executor, firmware::FirmwareTimings{}.Scaled(4));
        // Atomic, so that a report may come from another thread than the one that reads it here.
        std::atomic<int> last{0};
        engine->SetProgress([&](int state, int) { last = state; });
        EXPECT_EQ(engine->UpdateFirmware(address, image, firmware::CheckKennung), 0);
        EXPECT_EQ(last, -1);
        EXPECT_EQ(device->Firmware().ImagesTaken(), run);
    }
    // The device counts pages per update: an earlier test sees 1 and then 2. The image has 9
    // pages, so a count above 9 needs a repeated one.
    EXPECT_GT(device->Firmware().PagesReceived(), 9) << "the late page went again";
    simulator.Stop();
}

} // namespace
