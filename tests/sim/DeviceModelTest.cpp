/*
 * Checks simulated devices from the description file up to live connections. Most tests build a
 * device and its model in memory, put packets into a shared request writer, hand the finished
 * frame straight to the device and compare the decoded answers or the object store. The simulator
 * tests cover device creation and model selection, and one sends a token over real sockets.
 * Separate tests pin down the generated programme signal, whose levels drive the live status and
 * limiters. Many expected numbers come from the small families description, so the two have to
 * change together.
 */
#include "sim/DeviceModel.h"

#include "AnswerSupport.h"
#include "sim/DaisyChainBus.h"
#include "sim/DescriptionObjects.h"
#include "sim/Simulator.h"
#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using namespace simtest;

// A small description with types 110, 116, 119 and 4999. The object ids, counts and names expected
// below depend on its contents.
const std::string kFamilies = SONVARD_SOURCE_DIR "/tests/sim/families.xml";

sim::DescriptionObjects LoadFamilies()
{
    sim::DescriptionObjects description;
    std::string error;
    EXPECT_TRUE(description.Load(kFamilies, error)) << error;
    return description;
}

// Keeps the order given, and the comparisons with it are by position, so the expected keys must be
// listed in the order the code under test produces them.
std::vector<std::uint32_t> Keys(std::initializer_list<std::pair<int, int>> objects)
{
    std::vector<std::uint32_t> keys;
    for (auto [id, sid] : objects)
        keys.push_back(sim::SimObjectKey(std::uint16_t(id), std::uint16_t(sid)));
    return keys;
}

// The element count of an object of the device; -1 when it has none.
int CountOf(sim::SimDevice& device, int id, int sid)
{
    const auto object = device.Store().Read(std::uint16_t(id), std::uint16_t(sid));
    // Element type 0x08 is one byte per element and the others here are four. A packed 16-byte
    // name therefore counts 16 when held as bytes and 4 when held as ints.
    return object ? int(object->value.size() / (object->elementType == 0x08 ? 1 : 4)) : -1;
}

// A missing object gives an empty vector, so a caller that indexes the result relies on the object
// being there. The element type is not looked at: a float object would come back as its bit
// patterns.
std::vector<std::int32_t> IntsOf(sim::SimDevice& device, int id, int sid)
{
    const auto object = device.Store().Read(std::uint16_t(id), std::uint16_t(sid));
    std::vector<std::int32_t> values(object ? object->value.size() / 4 : 0);
    if (!values.empty())
        std::memcpy(values.data(), object->value.data(), values.size() * 4);
    return values;
}

TEST(DescriptionObjectsTest, TheShippedDescriptionAndItsEncipheredTwinServeTheSameDevices)
{
    sim::DescriptionObjects plain;
    sim::DescriptionObjects enciphered;
    std::string error;
    ASSERT_TRUE(plain.Load(SONVARD_SOURCE_DIR "/data/dspobj.xml", error)) << error;
    ASSERT_TRUE(enciphered.Load(SONVARD_BINARY_DIR "/data/dspobj.xml$", error)) << error;
    ASSERT_FALSE(plain.Types().empty());
    // This and the size check below are assertions because the loops index both sides with the
    // same position.
    ASSERT_EQ(plain.Types(), enciphered.Types());
    for (int type : plain.Types()) {
        const auto objects = plain.ObjectsOf(type);
        const auto twins = enciphered.ObjectsOf(type);
        EXPECT_FALSE(objects.empty()) << type;
        ASSERT_EQ(objects.size(), twins.size()) << type;
        // Compared by position, so the enciphered description must also yield its objects in the
        // same order.
        for (std::size_t i = 0; i < objects.size(); ++i)
            EXPECT_TRUE(objects[i].id == twins[i].id && objects[i].sid == twins[i].sid
                        && objects[i].elementType == twins[i].elementType && objects[i].value == twins[i].value)
                << type << " Obj(" << objects[i].id << "," << objects[i].sid << ")";
        EXPECT_FALSE(plain.ProfileOf(type).name.empty()) << type;
        EXPECT_EQ(plain.ProfileOf(type).name, enciphered.ProfileOf(type).name);
    }

    sim::DescriptionObjects broken;
    EXPECT_FALSE(broken.Load(SONVARD_SOURCE_DIR "/data/nothing.xml", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    // Reading succeeds here and parsing fails, which the different error text shows. After both
    // failed loads the description must still offer no types.
    EXPECT_FALSE(broken.Load(SONVARD_BINARY_DIR "/data/dspobj.xml$", error, "a wrong key of 16+ chars"));
    EXPECT_NE(error.find("Could not parse"), std::string::npos) << error;
    EXPECT_TRUE(broken.Types().empty());
}

TEST(DescriptionObjectsTest, ServesEachTypeWithItsValuesNameAndMemories)
{
    const sim::DescriptionObjects description = LoadFamilies();
    EXPECT_EQ(description.Types(), (std::vector<int>{110, 116, 119, 4999}));
    EXPECT_TRUE(description.ObjectsOf(111).empty());
    EXPECT_EQ(description.ProfileOf(116).name, "RWB200");

    const auto objects = description.ObjectsOf(110);
    // Returns a copy. A missing object records a failure and yields a default one, so the
    // expectations below fail with a message instead of the test crashing.
    const auto find = [&](int id, int sid) {
        for (const sim::SimObject& object : objects)
            if (object.id == id && object.sid == sid)
                return object;
        ADD_FAILURE() << "no Obj(" << id << "," << sid << ")";
        return sim::SimObject{};
    };
    EXPECT_EQ(find(26, 10).value, Int(-6));
    EXPECT_EQ(find(3, 1).elementType, kFloats);
    EXPECT_EQ(find(3, 1).value, BytesOf(std::vector<float>{0.5f, -1.5f}));
    // The description still serves a name as bytes; it is the device model of a family that turns
    // it into packed ints, as the names test below shows.
    EXPECT_EQ(find(9, 10).elementType, 0x08);
    EXPECT_EQ(find(9, 10).value, PackedText("Intro"));

    const sim::LibraryKeys keys = description.ProfileOf(110).library;
    EXPECT_EQ(keys.preset, Keys({{26, 10}, {26, 20}, {80, 10}, {81, 10}, {3, 1}}));
    ASSERT_EQ(keys.speakerOfOutput.size(), 2u);
    // Indexed by output from 0: output 0 owns (80, 10) and output 1 owns (81, 10). The plain
    // speaker set is the same as that of output 0.
    EXPECT_EQ(keys.speakerOfOutput[0], Keys({{80, 10}}));
    EXPECT_EQ(keys.speakerOfOutput[1], Keys({{81, 10}}));
    EXPECT_EQ(keys.speaker, keys.speakerOfOutput[0]);
    EXPECT_EQ(keys.setting, Keys({{6, 8}}));
}

TEST(ModelFamiliesTest, EveryModelTypeHasAFamilyAndRwbCountsFollowItsName)
{
    // Types 100 and 103 are the two gaps in the range 99 to 126.
    for (int type = 99; type <= 126; ++type)
        EXPECT_EQ(sim::FamilyOf(type, "").has_value(), type != 100 && type != 103) << type;
    // An RWB name does not give a family to a type outside the range; the type is decided first.
    for (int type : {0, 98, 127, 4101})
        EXPECT_FALSE(sim::FamilyOf(type, "RWB200")) << type;

    struct Row {
        int type;
        const char* name;
        int liveValues, floatReadings, speakerStores;
    };
    // The name sets the counts, not the type: 116 and 119 agree under the same name. The
    // lower-case "rwb200" gets the smaller counts, so the comparison is case-sensitive.
    for (const Row& row : {Row{116, "RWB200", 36, 24, 12}, Row{119, "RWB200", 36, 24, 12}, Row{116, "RWB100", 18, 12, 6},
                           Row{119, "rwb200", 18, 12, 6}}) {
        const auto family = sim::FamilyOf(row.type, row.name);
        ASSERT_TRUE(family);
        EXPECT_EQ(family->label, "RWB");
        EXPECT_EQ(family->liveValues, row.liveValues) << row.name;
        EXPECT_EQ(family->floatReadings, row.floatReadings) << row.name;
        EXPECT_EQ(family->speakerOutputs, row.speakerStores) << row.name;
    }
}

// Make adds a device and its model at the same index in two vectors, so models[i] belongs to
// devices[i] until a test erases one. Members die in reverse order of declaration: the models go
// first, while their devices and the bus still exist. The bus has to outlive them because a model
// leaves the chain when it is destroyed.
class DeviceModelTest : public testing::Test {
protected:
    // A device of the type with its model behaviour, on the fixture's bus.
    sim::SimDevice& Make(int type)
    {
        // Held by pointer, so the references handed out by earlier calls stay valid when the
        // vector grows.
        devices.push_back(std::make_unique<sim::SimDevice>("127.0.7.1", type, description));
        models.push_back(std::make_unique<sim::DeviceModel>(*devices.back(), description.ProfileOf(type), &bus));
        return *devices.back();
    }

    sim::DescriptionObjects description = LoadFamilies();
    sim::DaisyChainBus bus;
    std::vector<std::unique_ptr<sim::SimDevice>> devices;
    std::vector<std::unique_ptr<sim::DeviceModel>> models; // dies before its device
    iocp::AspFrameWriter request;
};

TEST_F(DeviceModelTest, EachFamilyHoldsItsLiveStatusSpeakerTestAndStoreObjects)
{
    struct Row {
        int type;
        int liveValues, liveConverted, floatReadings, speakerTest, speakerStores;
        bool chain;
    };
    // The RWB rows have twice the counts for 116 as for 119 because of the names the description
    // gives those types.
    const Row rows[] = {
        {110, 3, 3, 6, 4, 2, true},      // the description's five live values are cut to three
        {116, 36, 36, 24, 8, 12, false}, // "RWB200"
        {119, 18, 18, 12, 8, 6, false},
    };
    for (const Row& row : rows) {
        sim::SimDevice& device = Make(row.type);
        EXPECT_EQ(CountOf(device, 48, 100), row.liveValues) << row.type;
        EXPECT_EQ(CountOf(device, 48, 101), row.liveConverted) << row.type;
        EXPECT_EQ(CountOf(device, 48, 102), 1) << row.type;
        EXPECT_EQ(CountOf(device, 48, 103), 1) << row.type;
        EXPECT_EQ(CountOf(device, 48, 104), row.floatReadings) << row.type;
        EXPECT_EQ(CountOf(device, 21, 39), row.speakerTest) << row.type;
        // The speaker stores start at (5, 30). With two stores (5, 31) is the last one and (5, 32)
        // must be missing, so these two lines pin the count from both sides.
        EXPECT_EQ(CountOf(device, 5, 30 + row.speakerStores - 1), 1) << row.type;
        EXPECT_EQ(CountOf(device, 5, 30 + row.speakerStores), -1) << row.type;
        EXPECT_EQ(CountOf(device, 7, 23), row.chain ? 6 : -1) << row.type;
        for (auto [id, sid] : {std::pair{6, 4}, {6, 80}, {6, 88}, {6, 90}, {8, 10}, {8, 19}, {1, 100}, {1, 103}, {5, 9}})
            EXPECT_EQ(CountOf(device, id, sid), 1) << row.type << " Obj(" << id << "," << sid << ")";
    }
    // Time 0 is where the programme starts, so the values put into the store at construction must
    // equal the moment computed for it. Type 110 shows one input followed by two outputs.
    const sim::LiveStatus::Moment start = models[0]->Live()->At(0.0, devices[0]->Store());
    EXPECT_EQ(IntsOf(*devices[0], 48, 100),
              (std::vector<std::int32_t>{start.inputs[0], start.outputs[0], start.outputs[1]}))
        << "the live values are the programme's";
    EXPECT_EQ(IntsOf(*devices[0], 21, 39)[3], (1 << 28) | (1 << 24) | 103);

    sim::SimDevice& plain = Make(4999);
    EXPECT_FALSE(models.back()->Family());
    EXPECT_EQ(CountOf(plain, 48, 100), -1);
    EXPECT_EQ(CountOf(plain, 1, 100), 1) << "every device has the control objects";
    EXPECT_EQ(plain.Store().Read(9, 10)->elementType, 0x08) << "only the families pack their names";
}

TEST_F(DeviceModelTest, NamesAreHeldAndServedAsPackedText)
{
    sim::SimDevice& device = Make(110);
    // Three presets and two speakers: names 1 to 5 in (9, 10) .. (9, 14).
    for (int sid = 10; sid <= 14; ++sid)
        EXPECT_EQ(device.Store().Read(9, std::uint16_t(sid))->elementType, kInts) << sid;
    EXPECT_FALSE(device.Store().Read(9, 15));

    // The packets travel in one frame and are answered in order, so the second read of (9, 12)
    // already returns the text written just before it.
    request.AddPacket(iocp::kAspTypeRead, 9, 8);
    request.AddPacket(iocp::kAspTypeRead, 9, 10);
    request.AddPacket(iocp::kAspTypeWriteInts, 9, 12, PackedText("Chorus"));
    request.AddPacket(iocp::kAspTypeRead, 9, 12);
    // The object now holds ints, so a byte write does not match its element type. The error answer
    // names the object and carries the error code as its payload.
    request.AddPacket(0x09, 9, 13, PackedText("As bytes")); // a name written as bytes is refused
    const std::vector<Answer> expected = {
        {kData | kInts, 9, 8, PackedText("Stage left")},
        {kData | kInts, 9, 10, PackedText("Intro")},
        {kAck | kInts, 9, 12, {}},
        {kData | kInts, 9, 12, PackedText("Chorus")},
        {kError | kInts, 9, 13, Int(sim::kSimErrorWrongType)},
    };
    EXPECT_EQ(AnswersTo(device, request), expected);
}

TEST_F(DeviceModelTest, AnswersInOrderWithTheMarkersAndKeepAliveAsErrors)
{
    sim::SimDevice& device = Make(110);
    request.AddPacket(iocp::kAspTypeRead, 5, 4);
    request.AddPacket(iocp::kAspTypeRead, 0, 0); // keep-alive
    // The read two packets later must return this value instead of the described -6. The errors in
    // between must neither stop the frame nor shift the order of the answers.
    request.AddPacket(iocp::kAspTypeWriteInts, 26, 10, Int(-1));
    request.AddPacket(iocp::kAspTypeRead, 0, 999);
    request.AddPacket(iocp::kAspTypeRead, 26, 10);
    request.AddPacket(iocp::kAspTypeRead, 77, 1);
    request.AddPacket(iocp::kAspTypeRead, 0, 1000);
    const std::vector<Answer> expected = {
        {kData | kInts, 5, 4, Int(3)},
        {kError | kInts, 0, 0, Int(sim::kSimErrorNoObject)},
        {kAck | kInts, 26, 10, {}},
        {kError | kInts, 0, 999, Int(sim::kSimErrorNoObject)},
        {kData | kInts, 26, 10, Int(-1)},
        {kError | kInts, 77, 1, Int(sim::kSimErrorNoObject)},
        {kError | kInts, 0, 1000, Int(sim::kSimErrorNoObject)},
    };
    EXPECT_EQ(AnswersTo(device, request), expected);
}

TEST_F(DeviceModelTest, StoreCommandsAreAcknowledgedOrRefusedBySwitch)
{
    sim::SimDevice& device = Make(110);
    sim::LibraryStores& stores = models.back()->Stores();
    struct Row {
        int sid;
        int number;
        std::vector<std::uint32_t> stored; // what the memory keeps of an accepted store
        bool speaker;
    };
    // (5, 12) stores the whole preset set, and the other three store speaker sets. (5, 30) and (5,
    // 31) each keep the set of their own output, so the same kind of command leaves (80, 10) in
    // one memory and (81, 10) in the other.
    const Row rows[] = {
        {12, 2, Keys({{26, 10}, {26, 20}, {80, 10}, {81, 10}, {3, 1}}), false},
        {13, 1, Keys({{80, 10}}), true},
        {30, 4, Keys({{80, 10}}), true},
        {31, 5, Keys({{81, 10}}), true},
    };
    // Refusal comes first, while the memories are still empty. In the other order the sets kept by
    // the accepted round would still be there when the refused round expects nothing.
    for (bool refuse : {true, false}) {
        device.Faults().refuseStores = refuse;
        for (const Row& row : rows) {
            request.AddPacket(iocp::kAspTypeWriteInts, 5, std::uint16_t(row.sid), Int(row.number));
            // The closing zero is acknowledged in both rounds; the refusal applies to the store
            // itself, not to the end of the command.
            request.AddPacket(iocp::kAspTypeWriteInts, 5, std::uint16_t(row.sid), Int(0)); // ends the command
            const std::vector<Answer> expected = {
                refuse ? Answer{kError | kInts, 5, row.sid, Int(sim::kSimErrorRefused)} : Answer{kAck | kInts, 5, row.sid, {}},
                {kAck | kInts, 5, row.sid, {}},
            };
            EXPECT_EQ(AnswersTo(device, request), expected) << row.sid << (refuse ? " refused" : "");
            const auto kept = row.speaker ? stores.Speaker(row.number) : stores.Preset(row.number);
            std::vector<std::uint32_t> keys;
            for (const sim::SimObject& object : kept)
                keys.push_back(sim::SimObjectKey(object.id, object.sid));
            EXPECT_EQ(keys, refuse ? std::vector<std::uint32_t>{} : row.stored) << row.sid;
        }
    }
}

TEST_F(DeviceModelTest, ControlObjectsLoadAllPresetsAndTheOutputPreset)
{
    sim::SimDevice& device = Make(110);
    // Taken before the command, since the answer is expected to be one acknowledgement followed by
    // one packet per object in the store.
    const std::size_t objects = device.Store().Size();
    request.AddPacket(iocp::kAspTypeWriteInts, 1, 100, Int(1));
    const auto all = AnswersTo(device, request);
    ASSERT_EQ(all.size(), 1 + objects);
    EXPECT_EQ(all.front(), (Answer{kAck | kInts, 1, 100, {}}));

    // Preset 2 holds gain -1; the running value becomes 5; (1, 101) and (1, 103) bring -1 back.
    for (int load : {101, 103}) {
        request.AddPacket(iocp::kAspTypeWriteInts, 26, 10, Int(-1));
        request.AddPacket(iocp::kAspTypeWriteInts, 5, 12, Int(2));
        request.AddPacket(iocp::kAspTypeWriteInts, 26, 10, Int(5));
        // (1, 101) takes its preset number from (5, 10) and (1, 103) from (5, 9), so the number
        // goes to a different object in each round.
        request.AddPacket(iocp::kAspTypeWriteInts, 5, load == 101 ? 10 : 9, Int(2));
        request.AddPacket(iocp::kAspTypeWriteInts, 1, std::uint16_t(load), Int(1));
        const auto answers = AnswersTo(device, request);
        // Five writes give five acknowledgements, at 0 to 4, so at least one more packet is needed
        // to show that the load reported something.
        ASSERT_GE(answers.size(), 6u) << load;
        EXPECT_EQ(answers[4], (Answer{kAck | kInts, 1, load, {}}));
        // The search starts behind the acknowledgement of the load, so only a value reported after
        // it counts. Its place among the reported objects is left open.
        EXPECT_NE(std::find(answers.begin() + 5, answers.end(), Answer{kData | kInts, 26, 10, Int(-1)}), answers.end())
            << load;
        EXPECT_EQ(IntsOf(device, 26, 10), std::vector<std::int32_t>{-1}) << load;
    }
}

TEST_F(DeviceModelTest, ATokenPassesAlongTheLinkedDevicesOfTheBus)
{
    sim::SimDevice& head = Make(110);
    sim::SimDevice& rwb = Make(116); // its family has no daisy chain
    sim::SimDevice& follower = Make(110);
    // Three devices but two members: the RWB device between them stays off the chain and keeps
    // link id 0, and the two others become direct neighbours.
    EXPECT_EQ(bus.Size(), 2);
    EXPECT_EQ(models[0]->LinkId(), sim::DaisyChainBus::kFirstLinkId);
    EXPECT_EQ(models[1]->LinkId(), 0);
    const int headId = models[0]->LinkId();
    const int followerId = models[2]->LinkId();

    request.AddPacket(iocp::kAspTypeWriteInts, 7, 22, Int(0x123456));
    // A report is the token, the device's own link id and the id of the one before it, padded with
    // zeros to six values. The head has no predecessor, so its third value is 0.
    const std::vector<std::int32_t> followerReport = {0x123456, followerId, headId, 0, 0, 0};
    EXPECT_EQ(AnswersTo(follower, request), (std::vector<Answer>{{kAck | kInts, 7, 22, {}},
                                                                  {kData | kInts, 7, 23, Ints(followerReport)}}));
    EXPECT_EQ(IntsOf(head, 7, 23), (std::vector<std::int32_t>{0x123456, headId, 0, 0, 0, 0}));
    // One fixed time for the three calls, so the empty result of the second call for the head
    // comes from the report having been taken and not from time passing.
    const auto now = sim::DeviceBehaviour::Clock::now();
    EXPECT_EQ(PacketsOf(models[0]->TakeStream(head, now)),
              (std::vector<Answer>{{kData | kInts, 7, 23, Ints({0x123456, headId, 0, 0, 0, 0})}}))
        << "the other linked devices report on their own";
    EXPECT_TRUE(models[0]->TakeStream(head, now).empty()) << "once";
    EXPECT_TRUE(models[2]->TakeStream(follower, now).empty()) << "the written device reported with its answer";
    EXPECT_EQ(CountOf(rwb, 7, 23), -1);

    // With this fault the head reports the token plus one, 78 for 77, while the follower still
    // reports the right one. A program comparing the reports can thus meet a mismatch.
    head.Faults().wrongChainToken = true;
    request.AddPacket(iocp::kAspTypeWriteInts, 7, 22, Int(77));
    AnswersTo(follower, request);
    EXPECT_EQ(IntsOf(head, 7, 23)[0], 78);
    EXPECT_EQ(IntsOf(follower, 7, 23)[0], 77);

    // Destroying the model takes the head off the chain while its device object stays alive. The
    // follower keeps its link id but loses its predecessor, so its third value falls back to 0.
    // The remaining models move down one index.
    models.erase(models.begin());
    EXPECT_EQ(bus.Size(), 1) << "a device that goes leaves the chain";
    request.AddPacket(iocp::kAspTypeWriteInts, 7, 22, Int(5));
    AnswersTo(follower, request);
    EXPECT_EQ(IntsOf(follower, 7, 23), (std::vector<std::int32_t>{5, followerId, 0, 0, 0, 0}));
}

// A program-side link to a simulated device.
class Link {
public:
    bool Open(sim::SimDevice& device)
    {
        return socket_.StartConnect(device.Address(), device.Port()) == 0 && socket_.WaitConnected(2000) == 0;
    }
    void Send(iocp::AspFrameWriter& request)
    {
        const Bytes frame = request.Finish();
        // The whole frame must go out in one call; a partial send fails the test. MSG_NOSIGNAL
        // turns a connection closed by the device into an error return instead of a signal that
        // would end the test process.
        ASSERT_EQ(send(socket_.Handle(), frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
    }
    // Reads until an answer of (id, sid) came; false after deadlineMs.
    bool WaitFor(int id, int sid, Answer& found, int deadlineMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd readable{socket_.Handle(), POLLIN, 0};
            // Waits in slices of 50 ms so that the deadline is looked at again even when nothing
            // arrives.
            if (poll(&readable, 1, 50) == 1) {
                std::uint8_t chunk[4096];
                const ssize_t got = recv(socket_.Handle(), chunk, sizeof chunk, 0);
                // Zero means the device closed the connection and a negative result is an error;
                // neither will bring the answer, so the wait ends before its deadline.
                if (got <= 0)
                    return false;
                input_.insert(input_.end(), chunk, chunk + got);
            }
            std::size_t consumed = 0;
            for (const Answer& answer : PacketsOf(input_, &consumed))
                received_.push_back(answer);
            // Only whole frames are removed. TCP may split a frame anywhere, and its first part
            // stays here until the rest has come.
            input_.erase(input_.begin(), input_.begin() + long(consumed));
            // Answers are kept across calls and not removed when found, so an answer that came
            // during an earlier wait still counts, and waiting twice for the same object returns
            // the first one again.
            for (const Answer& answer : received_)
                if (answer.id == id && answer.sid == sid) {
                    found = answer;
                    return true;
                }
        }
        return false;
    }

private:
    platform::TcpSocket socket_;
    Bytes input_;
    std::vector<Answer> received_;
};

TEST(SimulatorModelTest, LinkedDevicesOfOneSimulatorReportATokenToTheirProgramWithinFourSeconds)
{
    const sim::DescriptionObjects description = LoadFamilies();
    sim::Simulator simulator(description);
    // Has to come before the devices are added, because it applies to those added afterwards.
    simulator.UseDeviceModels();
    std::string error;
    ASSERT_TRUE(simulator.AddDevices("127.0.62.1", 0, 110, 3, error)) << error;
    simulator.Start();
    Link links[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(links[i].Open(simulator.Device(i))) << i;

    iocp::AspFrameWriter request;
    request.AddPacket(iocp::kAspTypeWriteInts, 7, 22, Int(4242));
    // Written to the middle device alone, yet the three links must each receive a report from
    // their own device.
    links[1].Send(request);
    const int first = sim::DaisyChainBus::kFirstLinkId;
    for (int i = 0; i < 3; ++i) {
        Answer report;
        ASSERT_TRUE(links[i].WaitFor(7, 23, report, 4000)) << i;
        // With the first link id called f, the reports carry (f, 0), (f + 1, f) and (f + 2, f + 1)
        // after the token: own id, then predecessor.
        EXPECT_EQ(report.payload, Ints({4242, first + i, i == 0 ? 0 : first + i - 1, 0, 0, 0})) << i;
    }
    ASSERT_NE(simulator.Model(2), nullptr);
    EXPECT_EQ(simulator.Model(2)->LinkId(), first + 2);
    simulator.Stop();
}

TEST(SimulatorModelTest, TheAnnouncedTypeNameDecidesTheRwbCounts)
{
    const sim::DescriptionObjects description = LoadFamilies();
    sim::Simulator simulator(description);
    std::string error;
    // The order of the calls is what is tested: this device is added before models are in use and
    // gets none, the next takes the name from the description, and the last takes the name given
    // explicitly.
    ASSERT_TRUE(simulator.AddDevice("127.0.62.10", 0, 119, error)) << error;
    simulator.UseDeviceModels();
    ASSERT_TRUE(simulator.AddDevice("127.0.62.11", 0, 119, error)) << error; // "RWB100"
    simulator.UseDeviceModels("RWB200");
    ASSERT_TRUE(simulator.AddDevice("127.0.62.12", 0, 119, error)) << error;
    EXPECT_EQ(simulator.Model(0), nullptr);
    EXPECT_EQ(CountOf(simulator.Device(0), 48, 100), -1);
    EXPECT_EQ(CountOf(simulator.Device(1), 48, 100), 18);
    EXPECT_EQ(CountOf(simulator.Device(2), 48, 100), 36);
}

} // namespace

namespace {

// Levels are in tenths of a decibel. The largest step is between neighbouring samples, and the
// moments are counts of samples rather than durations.
struct Spread {
    int lowest = 0;
    int highest = 0;
    int largestStep = 0;
    int limitingMoments = 0;
    int clippingMoments = 0;
};

// The levels of channel 0 of a programme over a minute, in steps of the live-data refresh.
Spread SpreadOf(const sim::ProgrammeSignal& signal)
{
    // The lowest starts at 0 and the highest at the floor, the opposite ends of the scale, so the
    // samples pull each towards its true value.
    Spread spread{0, sim::ProgrammeSignal::kFloorTenths, 0, 0, 0};
    int last = signal.Level(0, 0.0);
    // 601 samples cover 0 to 60 seconds. The first is compared with a level taken at the same
    // time, so it adds a step of 0.
    for (int step = 0; step <= 600; ++step) {
        const int level = signal.Level(0, step * 0.1);
        spread.lowest = std::min(spread.lowest, level);
        spread.highest = std::max(spread.highest, level);
        spread.largestStep = std::max(spread.largestStep, std::abs(level - last));
        spread.limitingMoments += level > sim::LiveStatus::kDefaultThresholdTenths;
        spread.clippingMoments += level >= sim::LiveStatus::kClipTenths;
        last = level;
    }
    return spread;
}

} // namespace

TEST(ProgrammeSignalTest, ASeedGivesOneProgrammeThatMovesLikeMusicWithPeaks)
{
    const sim::ProgrammeSignal first(42);
    const sim::ProgrammeSignal again(42);
    const sim::ProgrammeSignal other(43);
    int differences = 0;
    for (int step = 0; step < 2000; ++step) {
        // Steps of 0.037 s over about 74 seconds fall mostly between the 0.1 s refresh moments, so
        // equality is tested at times no refresh would use.
        const double t = step * 0.037;
        for (int channel = 0; channel < 4; ++channel) {
            ASSERT_EQ(first.Level(channel, t), again.Level(channel, t)) << t;
            differences += first.Level(channel, t) != other.Level(channel, t);
        }
        ASSERT_EQ(first.Reading(2, t, 45.0f, 6.0f), again.Reading(2, t, 45.0f, 6.0f));
    }
    // 2000 times and 4 channels make 8000 comparisons. Some chance agreement is allowed, but more
    // than seven in eight must differ.
    EXPECT_GT(differences, 7000) << "another seed plays another programme";

    const Spread spread = SpreadOf(first);
    EXPECT_LT(spread.lowest, -300);
    EXPECT_GE(spread.highest, sim::LiveStatus::kClipTenths) << "now and then a peak reaches full scale";
    EXPECT_GT(spread.limitingMoments, 5);
    // Out of 601 samples, so limiting takes up less than a quarter of the minute.
    EXPECT_LT(spread.limitingMoments, 150) << "peaks are occasional";
    EXPECT_LT(spread.largestStep, 260) << "a peak leaps up, nothing else jumps about";

    // Readings drift slowly within their spread.
    float low = 100.0f;
    float high = 0.0f;
    // Ten minutes in steps of a second. With a centre of 45 and a spread of 6 the readings must
    // stay within 39 to 51, and the last check makes sure that they do move.
    for (int second = 0; second <= 600; ++second) {
        const float reading = first.Reading(2, second, 45.0f, 6.0f);
        low = std::min(low, reading);
        high = std::max(high, reading);
        ASSERT_LT(std::abs(reading - first.Reading(2, second + 1, 45.0f, 6.0f)), 0.5f) << second;
    }
    EXPECT_GE(low, 39.0f);
    EXPECT_LE(high, 51.0f);
    EXPECT_GT(high - low, 2.0f);
}

TEST_F(DeviceModelTest, LiveStatusFollowsTheProgrammeAndTheDevicesLimiters)
{
    sim::SimDevice& device = Make(110);
    sim::DeviceModel& model = *models.back();
    const sim::LiveStatus& live = *model.Live();
    // A moment at which the first output limits, and one at which nothing does.
    double loud = -1.0;
    double quiet = -1.0;
    // Looks through up to ten minutes of programme in 0.1 s steps and stops once both moments are
    // found. The negative start values mark a moment not found yet, since 0 is a valid time.
    for (int step = 0; step < 6000 && (loud < 0 || quiet < 0); ++step) {
        const sim::LiveStatus::Moment moment = live.At(step * 0.1, device.Store());
        if (moment.limiting[0] && loud < 0)
            loud = step * 0.1;
        if (!moment.limiting[0] && !moment.limiting[1] && quiet < 0)
            quiet = step * 0.1;
    }
    ASSERT_GE(loud, 0.0);
    ASSERT_GE(quiet, 0.0);
    // Holding the programme fixes the time the model computes from, so the result does not depend
    // on how fast the test runs. The values are taken from the store after the device has answered
    // the read.
    const auto read = [&](double t, int sid) {
        model.HoldProgrammeAt(t);
        request.AddPacket(iocp::kAspTypeRead, 48, std::uint16_t(sid));
        const std::vector<Answer> answers = AnswersTo(device, request);
        EXPECT_EQ(answers.size(), 1u);
        return IntsOf(device, 48, sid);
    };
    const sim::LiveStatus::Moment atLoud = live.At(loud, device.Store());
    EXPECT_EQ(read(loud, 100), (std::vector<std::int32_t>{atLoud.inputs[0], atLoud.outputs[0], atLoud.outputs[1]}));
    EXPECT_EQ(atLoud.outputs[0], sim::LiveStatus::kDefaultThresholdTenths) << "held at the threshold";
    EXPECT_EQ(read(loud, 102)[0] & 1, 1) << "limit bit of output 1";
    EXPECT_EQ(read(loud, 103)[0] & 0x1003, 0x1003) << "signal, a limiter working, output 1 limiting";
    EXPECT_EQ(read(quiet, 102)[0] & 0x3, 0);
    // (48, 101) counts the same levels in steps of -0.5 dB.
    const std::vector<std::int32_t> converted = read(quiet, 101);
    const sim::LiveStatus::Moment atQuiet = live.At(quiet, device.Store());
    // Index 1 is the first output, after the single input. One step is 5 tenths: a level of -123
    // would become 25 and turn back into -125, an error the tolerance of 3 allows for.
    EXPECT_NEAR(-5 * converted[1], atQuiet.outputs[0], 3);

    // The device's own threshold decides: a lower one makes the quiet moment limit too.
    device.Store().Put(sim::SimObject::Ints(28, 10, {-700}));
    EXPECT_EQ(read(quiet, 102)[0] & 1, 1);
    EXPECT_EQ(read(quiet, 100)[1], -700);

    // Readings: mains about 230 V, the channel temperatures last.
    model.HoldProgrammeAt(quiet);
    request.AddPacket(iocp::kAspTypeRead, 48, 104);
    const std::vector<Answer> readings = AnswersTo(device, request);
    ASSERT_EQ(readings.size(), 1u);
    // These are floats, so they are decoded from the answer's payload instead of through the int
    // helper. Six values are expected, the last two being one temperature per output channel.
    std::vector<float> floats(readings[0].payload.size() / 4);
    std::memcpy(floats.data(), readings[0].payload.data(), readings[0].payload.size());
    ASSERT_EQ(floats.size(), 6u);
    EXPECT_NEAR(floats[0], 230.0f, 3.0f);
    EXPECT_NEAR(floats[4], 50.0f, 8.0f);

    // Released, the programme runs on with the clock.
    model.ReleaseProgramme();
    const double before = model.ProgrammeTime();
    // The clock needs time to advance for the strict comparison; while the programme was held, its
    // time stood still.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(model.ProgrammeTime(), before);
}
