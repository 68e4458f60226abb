// Device answers and the object callback of the model handlers: which objects an answer reaches
// with which flags, the markers of loads, waits and library stores, and the values written to
// the device.

#include "ModelSimSupport.h"
#include "device/SubscriberFakes.h"
#include "model/DispatchFlags.h"
#include "model/StringHelpers.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace fakes {
// Found by argument lookup for the recorder's records.
bool operator==(const Seen& a, const Seen& b)
{
    return a.key == b.key && a.flags == b.flags && a.value == b.value;
}

void PrintTo(const Seen& seen, std::ostream* out)
{
    *out << "(" << (seen.key & 0xFFFF) << "," << (seen.key >> 16) << ")=" << seen.value << " flags 0x" << std::hex
         << seen.flags << std::dec;
}

} // namespace fakes

namespace {

using model::Obj;
using modeltests::MakeDescribedHandler;

constexpr int kData = 0x200900;        // device data, the handler left out
constexpr int kForcedData = 0x300900;  // the same, stored even when not writeable

uint32_t Key(int id, int sid) { return Obj(uint16_t(id), uint16_t(sid)).Key(); }

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

struct AnswerFixture : ::testing::Test {
    // A handler of a described type and a recorder of every int published for its device.
    models::ModelHandler& Make(int type)
    {
        handler = MakeDescribedHandler(type, hub, app);
        recorder = std::make_unique<fakes::IntRecorder>();
        recorder->SetDispatcher(&hub);
        recorder->Subscribe(handler->GetDeviceKey(), 0xFFFF, 0xFFFF);
        return *handler;
    }
    // The publications the recorder saw, from the given one on.
    std::vector<fakes::Seen> SeenFrom(size_t first) const
    {
        const auto all = recorder->Values();
        return std::vector<fakes::Seen>(all.begin() + std::min(first, all.size()), all.end());
    }
    int Value(int id, int sid)
    {
        int value = -12345;
        handler->GetObjValueI32(handler->GetDeviceKey(), id, sid, value);
        return value;
    }
    void Store(int id, int sid, int value)
    {
        hub.PublishValue<int>(handler->GetDeviceKey(), Obj(uint16_t(id), uint16_t(sid)), {value},
                              model::DispatchFlag::Force | 0x100, nullptr);
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    std::unique_ptr<models::ModelHandler> handler;
    std::unique_ptr<fakes::IntRecorder> recorder;
};

} // namespace

// Int answers: the object each lands on, its value and the flags of the publication.
TEST_F(AnswerFixture, IntAnswersReachTheirObjectsWithTheirFlags)
{
    struct Row {
        int type;
        int id;
        int sid;
        std::vector<int> values;
        std::vector<fakes::Seen> expected;
    };
    const Row rows[] = {
        // The current preset: the handler's own callback hears it first.
        {110, 5, 11, {4}, {{Key(60001, 20), kForcedData, 4}, {Key(5, 11), kForcedData, 4}}},
        // Speaker answers: Kelo44 publishes both, the others the speaker object only.
        {120, 5, 101, {80}, {{Key(5, 15), kForcedData, 80}, {Key(5, 101), kForcedData, 80}}},
        {114, 5, 101, {80}, {{Key(5, 15), kForcedData, 80}}},
        // Other sub-ids of id 5: the default route in Kelo12 and Kelo2S, dropped elsewhere.
        {99, 5, 21, {2}, {{Key(5, 21), kForcedData, 2}}},
        {107, 5, 21, {2}, {}},
        // Mutes and the delays below the outputs: plain device data.
        {110, 22, 10, {1}, {{Key(22, 10), kData, 1}}},
        {110, 24, 12, {5}, {{Key(24, 12), kData, 5}}},
        {107, 24, 12, {5}, {{Key(24, 12), kForcedData, 5}}},
        // The level of output 0 is shown once more by the models that have the display.
        {120, 8, 10, {9}, {{Key(8, 10), kForcedData, 9}, {Key(60007, 26), kForcedData, 9}}},
        {110, 8, 10, {9}, {{Key(8, 10), kForcedData, 9}}},
        // Id 0 is dropped; the ranges of RWB too; and the program's own objects.
        {110, 0, 5, {1}, {}},
        {110, 60001, 30, {1}, {}},
        {107, 61004, 0, {1}, {}},
        {116, 24, 1, {100}, {}},
    };
    for (const Row& row : rows) {
        Make(row.type);
        const size_t before = recorder->Values().size();
        handler->OnReadI32(row.id, row.sid, row.values);
        std::vector<fakes::Seen> seen = SeenFrom(before);
        // Derived values of the level rules and the callback's own publications follow; only the
        // answer's own publications are compared.
        seen.resize(std::min(seen.size(), row.expected.size()));
        EXPECT_EQ(seen, row.expected) << row.type << " (" << row.id << "," << row.sid << ")";
    }
}

TEST_F(AnswerFixture, CombinedStatusValuesAndSpeakerConfirmations)
{
    // Kelo44: the larger of (6, 85) and (6, 88) first, then the plain answer.
    Make(120);
    Store(6, 88, 20);
    size_t before = recorder->Values().size();
    handler->OnReadI32(6, 85, {10});
    EXPECT_EQ(SeenFrom(before), (std::vector<fakes::Seen>{{Key(6, 85), kForcedData, 20}, {Key(6, 85), kForcedData, 10}}));
    EXPECT_EQ(Value(6, 85), 10);

    // Morra: the larger of the pair, a tenth of it, on (6, 4).
    Make(115);
    Store(6, 86, 350);
    handler->OnReadI32(6, 85, {300});
    EXPECT_EQ(Value(6, 4), 35);

    // KELO88: (5, 37) confirms output 7's speaker; (5, 38) is no output's.
    Make(124);
    hub.PublishValue<int>(handler->GetDeviceKey(), Obj(5, 21), {3}, 0, nullptr);
    for (int c = 0; c < 8; ++c)
        hub.PublishValue<int>(handler->GetDeviceKey(), Obj(5, uint16_t(14 + c)), {3}, 0, nullptr);
    ASSERT_GT(handler->GetSpeakerChanges(7), 0);
    handler->OnReadI32(5, 38, {1});
    EXPECT_GT(handler->GetSpeakerChanges(7), 0);
    handler->OnReadI32(5, 37, {1});
    EXPECT_EQ(handler->GetSpeakerChanges(7), 0);
    EXPECT_GT(handler->GetSpeakerChanges(6), 0);
}

TEST_F(AnswerFixture, TextsAndPackedBytes)
{
    for (int type : {110, 120, 107}) {
        Make(type);
        std::vector<int> words;
        model::StringToWords4(std::string("Main Hall Left Side"), words);
        words.push_back(0x41414141);
        handler->OnReadI32(9, 12, words);
        std::vector<char> text;
        handler->GetObjValueChars(handler->GetDeviceKey(), 9, 12, text);
        EXPECT_EQ(std::string(text.begin(), text.end()), std::string("Main Hall Left S", 16)) << type;
        handler->OnReadI32(9, 13, {0x00434241});
        handler->GetObjValueChars(handler->GetDeviceKey(), 9, 13, text);
        EXPECT_EQ(std::string(text.begin(), text.end()), std::string("ABC\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)) << type;

        handler->OnReadI32(34, 11, {0x04030201});
        handler->GetObjValueChars(handler->GetDeviceKey(), 34, 11, text);
        EXPECT_EQ(text, (std::vector<char>{1, 2, 3, 4})) << type;
    }
}

TEST_F(AnswerFixture, RangesFollowTheGroupSlotsAndTheirCountIsBounded)
{
    Make(120);
    hub.PublishValue<int>(handler->GetDeviceKey(), Obj(100, 0), {3}, 0, nullptr);
    EXPECT_EQ(handler->GetGroupSlotCount(), 3);
    const size_t before = recorder->Values().size();
    handler->OnReadI32(24, 1, {500});
    EXPECT_EQ(SeenFrom(before).size(), 4u); // (24, 1) once per input channel
    const auto list = hub.FindObjectList(handler->GetDeviceKey());
    EXPECT_EQ(list->FindObjectT<int>(Key(24, 13))->max, 500);
    EXPECT_EQ(list->FindObjectT<int>(Key(100, 33))->max, 500);
    EXPECT_NE(list->FindObjectT<int>(Key(100, 34))->max, 500);

    // A device reporting an absurd slot count reaches no more than the slot objects there are: the
    // slots' delay objects end at sub-id 39, and views of sub-id 40 of every input hear of no range.
    const int device = handler->GetDeviceKey();
    fakes::FakeRange slot;
    slot.SetDispatcher(&hub);
    slot.Subscribe(device, 100, 35);
    std::vector<std::unique_ptr<fakes::FakeRange>> pastTheSlots;
    for (int input = 0; input < 4; ++input) {
        pastTheSlots.push_back(std::make_unique<fakes::FakeRange>());
        pastTheSlots.back()->SetDispatcher(&hub);
        pastTheSlots.back()->Subscribe(device, 100 + input, 40);
    }
    for (const int count : {1000, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        hub.PublishValue<int>(device, Obj(100, 0), {count}, 0, nullptr);
        handler->OnReadI32(24, 1, {600});
        EXPECT_EQ(list->FindObjectT<int>(Key(100, 35))->max, 600);
    }
    EXPECT_EQ(slot.maxima, (std::vector<int>{600, 600}));
    for (const auto& view : pastTheSlots)
        EXPECT_TRUE(view->maxima.empty()) << view->maxima.size() << " ranges past the slots";
}

// Library stores: only the answer to a pending store counts.
TEST_F(AnswerFixture, LibraryStoreAnswersCountOnlyWhilePending)
{
    Make(120);
    struct Row {
        int before;
        bool ack;
        int sid;
        int after;
    };
    const Row rows[] = {
        {1, true, 12, 0}, {1, false, 13, 2}, {3, true, 12, 3}, {3, false, 13, 3}, {0, false, 12, 0}, {1, true, 14, 1},
    };
    for (const Row& row : rows) {
        handler->SetLastError(row.before);
        if (row.ack)
            handler->OnAck(5, row.sid);
        else
            handler->OnError(5, row.sid, 4);
        EXPECT_EQ(handler->GetLastError(), row.after) << row.before << " " << row.ack << " " << row.sid;
    }
}

// Error answers: the models that drop an object's errors log nothing for it, the others write
// their own line; the probe's error with no wait running writes the model's "?" line.
TEST_F(AnswerFixture, ErrorAnswersAreLoggedByEachModelOrDropped)
{
    struct Row {
        int type;
        int id, sid;
        const char* line; // nullptr: dropped without a line
    };
    const Row rows[] = {
        {110, 26, 10, "CKelo12DeviceHandler::OnError Obj(26,10) Errorcode=7"},
        {110, 18, 1, nullptr},
        {120, 18, 1, nullptr},
        {99, 18, 1, "CKelo2SDeviceHandler::OnError Obj(18,1) Errorcode=7"},
        {106, 15, 3, nullptr},
        {106, 24, 22, nullptr},
        {106, 24, 21, "KELO3JUVDeviceHandler::OnError "},
        {115, 26, 90, nullptr},
        {115, 93, 1, nullptr},
        {123, 18, 1, "KELO88Handler::OnError "},
        {116, 18, 1, "RWBxxxDeviceHandler::OnError "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " (" + std::to_string(row.id) + "," + std::to_string(row.sid) + ")");
        Make(row.type);
        testsupport::LogCapture log(base::LogNote);
        handler->OnError(row.id, row.sid, 7);
        if (row.line)
            EXPECT_TRUE(log.Contains(row.line)) << Joined(log.Lines());
        else
            EXPECT_FALSE(log.Contains("OnError")) << Joined(log.Lines());
    }
    // The other models name the device's connection and the object after their class name.
    Make(123);
    testsupport::LogCapture log(base::LogNote);
    handler->OnError(26, 10, 5);
    EXPECT_TRUE(log.Contains(" Obj(26,10) Errorcode=5")) << Joined(log.Lines());
}

// The answer to the end marker of a load shows the device connected and online only while its
// link is up (ModelSimTest): one that comes as the link goes leaves the device as the loss of the
// link left it. Errors of sub-ids 0 and 1 do nothing.
TEST_F(AnswerFixture, EndOfLoadMarkerAnsweredWithoutALinkLeavesTheDeviceLost)
{
    for (int type : {110, 107}) {
        Make(type);
        const int lamp = Value(60001, 43);
        for (int sid : {999, 0, 1}) {
            handler->OnError(0, sid, 1);
            EXPECT_EQ(handler->GetStatus() & (device::StatusConnected | device::StatusOnline), 0u) << type << " " << sid;
            EXPECT_EQ(Value(60001, 43), lamp) << type << " " << sid;
        }
    }
}

// A daisy-chain result is read only from a complete result object.
TEST_F(AnswerFixture, DaisyChainResult)
{
    Make(120);
    hub.PublishValue<int>(handler->GetDeviceKey(), Obj(7, 23), {5, 6, 7, 8, 9, 10}, model::DispatchFlag::Force, nullptr);
    models::ModelHandler::DaisyChainResult result;
    EXPECT_EQ(handler->GetDaisyChainResult(result), 0);
    EXPECT_EQ(std::vector<int>(result.words, result.words + 6), (std::vector<int>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(result.devid, handler->GetDeviceKey());

    // A description whose result object is shorter than the six words.
    hub.FindObjectList(handler->GetDeviceKey())->FindObjectT<int>(Key(7, 23))->data = {5, 6, 7};
    models::ModelHandler::DaisyChainResult shortResult;
    shortResult.serial = 77;
    EXPECT_NE(handler->GetDaisyChainResult(shortResult), 0);
    EXPECT_EQ(std::vector<int>(shortResult.words, shortResult.words + 6), (std::vector<int>{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(shortResult.serial, 77);

    Make(99); // Kelo2S has no daisy-chain operations
    models::ModelHandler::DaisyChainResult untouched;
    untouched.serial = 5;
    EXPECT_EQ(handler->GetDaisyChainResult(untouched), -1);
    EXPECT_EQ(untouched.serial, 5);
    EXPECT_EQ(untouched.devid, -1);
}
