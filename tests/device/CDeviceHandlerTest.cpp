/*
 * Tests a device handler through a real dispatch hub, with fake application services and a GUI
 * queue that the tests run by hand. For each test the fixture registers an object list with the
 * hub and builds a handler on the id it gets back. Most tests publish a value as a page or the
 * device would, then read the stored value or the handler's recorded calls. Work posted to the GUI
 * thread waits until a test runs app.gui, so the state before and after can both be checked.
 * Worker threads are joined before their results are read.
 */
#include "DeviceFakes.h"
#include "SubscriberFakes.h"
#include "TestAmpHandler.h"
#include "base/Log.h"
#include "device/DaisyChainResult.h"
#include "model/CDispatchBase.h"
#include "model/StringHelpers.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <thread>

using namespace device;
using model::Obj;

namespace {

struct HandlerFixture : ::testing::Test {
    void SetUp() override
    {
        // The sink is also called from the handler's job queue thread, for example when a wait
        // fails there, so the lines are gathered under a lock.
        base::SetLogSink([this](std::string_view line) {
            std::lock_guard lock(logLock);
            log.emplace_back(line);
        });
        base::SetLogLevel(base::LogDebug);
        // The list has to be registered first: the id that the hub returns goes into the record
        // from which the handler is built.
        info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(fakes::TestTypeList()));
        info.Type = fakes::kTestType;
        handler = std::make_unique<fakes::TestAmpHandler>(info, &hub, app.Services());
        handler->InitDevice();
        devid = info.devid;
    }
    void TearDown() override
    {
        // The handler goes first, while its last log lines still have a sink. The sink captures
        // this fixture and must be removed before the fixture is destroyed.
        handler.reset();
        base::SetLogSink({});
        base::SetLogLevel(base::LogNone);
    }

    int Value(int id, int sid)
    {
        // A failed read leaves the variable as it was, so -12345 in a test result means that the
        // object could not be read, which a start value of 0 would hide.
        int value = -12345;
        handler->GetObjValueI32(devid, id, sid, value);
        return value;
    }
    // A user's change from a device page.
    void UserSets(int id, int sid, int value, int flags = 0)
    {
        // With flags 0 the value counts as typed in by the user. Tests pass FromDevice or
        // DeviceData to play an answer of the device instead, which the handler treats
        // differently.
        hub.PublishValue<int>(devid, Obj(uint16_t(id), uint16_t(sid)), {value}, flags, nullptr);
    }
    bool Called(const std::string& call) const
    {
        // The calls are taken into a local first, so that both iterators belong to the same
        // vector.
        const auto calls = handler->Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    int LogCount(const std::string& start)
    {
        std::lock_guard lock(logLock);
        // rfind with position 0 matches only at the start of a line, so a test can leave out the
        // changing tail: "CDeviceHandler::Wait: [" counts the line whatever the devid is.
        return int(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
    }

    fakes::FakeApp app;
    model::CDispatchBase hub;
    DeviceInfo info;
    int devid = 0;
    // Members are destroyed in reverse order, so log and logLock would go before the handler that
    // still writes to them. TearDown therefore resets the handler itself instead of leaving it to
    // the destructor.
    std::unique_ptr<fakes::TestAmpHandler> handler;
    std::mutex logLock;
    std::vector<std::string> log;
};

} // namespace

// Base: construction, attachment, destruction ---------------------------------------------------

TEST_F(HandlerFixture, NewHandlerIsVirtualUnconnectedWithoutTile)
{
    EXPECT_FALSE(handler->IsPhysical());
    EXPECT_FALSE(handler->IsConnected());
    EXPECT_EQ(handler->GetControl(), nullptr);
    // Both flags are set at first. Adding the tile clears StatusUnplaced and leaves StatusVirtual
    // alone.
    EXPECT_EQ(handler->GetStatus(), StatusVirtual | StatusUnplaced);

    DeviceTileView* tile = handler->AddControl("amp.png");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(app.lastTile->icon, "amp.png");
    EXPECT_EQ(handler->GetStatus(), uint32_t(StatusVirtual));
    // A second call keeps the first tile and returns it; the new icon name only leads to the error
    // line.
    EXPECT_EQ(handler->AddControl("other.png"), tile);
    EXPECT_EQ(LogCount("CDeviceHandler::AddControl: ERROR already have control"), 1);

    handler->SetPhysical();
    EXPECT_TRUE(handler->IsPhysical());
    const int refreshes = app.lastTile->refreshes;
    // Raising the virtual flag does not turn a physical device back into a virtual one, yet the
    // tile is still refreshed once.
    handler->SetStatusFlag(StatusVirtual, true);
    EXPECT_TRUE(handler->IsPhysical());
    EXPECT_EQ(app.lastTile->refreshes, refreshes + 1);
}

TEST_F(HandlerFixture, DestructionRemovesTheDeviceFromHubAndLists)
{
    // Without this check the test would also pass if the list had never been registered.
    ASSERT_TRUE(hub.FindObjectList(devid));
    handler.reset();
    EXPECT_FALSE(hub.FindObjectList(devid));
    // Comparing with a whole one-element vector also proves that the entry is removed once and not
    // twice.
    EXPECT_EQ(app.removedListEntries, std::vector<int>{devid});
    EXPECT_EQ(app.removedPerDevice, std::vector<int>{devid});
}

// Removing a device waits only for the job that is running, not for the work queued behind it.
// The running job holds on until the jobs behind it were queued and then dropped (or it gives
// up, and they run), so the outcome does not depend on how the threads are scheduled.
TEST_F(HandlerFixture, RemovingADeviceDropsItsQueuedJobs)
{
    // The two promises fix the order: started tells the test that the first job is running, queued
    // tells that job that the other three are in the queue.
    std::promise<void> started;
    std::promise<void> queued;
    std::atomic<int> ran{0};
    comm::JobQueue* jobs = handler->GetJobs();
    // share() turns the move-only future into a copyable one, so that the closure holding it can
    // be copied too.
    jobs->Do([&, behind = queued.get_future().share()] {
        started.set_value();
        // Without this wait the queue could still be empty when the job looks at Pending(), and
        // the job would end before there was anything to drop.
        behind.wait();
        // The queue outlives this job: its destruction waits for it.
        testsupport::WaitUntil([&] { return jobs->Pending() == 0; });
        // The running job adds 1 and each queued job adds 10, so the sum tells who ran: 1 means
        // that the three were dropped, 31 that all of them ran.
        ++ran;
    });
    for (int i = 0; i < 3; ++i)
        jobs->Do([&] { ran += 10; });
    queued.set_value();
    // If the handler were reset before the first job had started, that job could be dropped as
    // well and ran would stay 0.
    started.get_future().wait();
    handler.reset();
    EXPECT_EQ(ran.load(), 1);
}

TEST_F(HandlerFixture, DetachKeepsTheHandlerAndTakesTheDeviceOut)
{
    // The row is made known beforehand, because the handler removes the device by the row found
    // for its id, here 2.
    app.rowOfDevice[devid] = 2;
    handler->AddControl("");
    handler->GUI_Detach(true);
    // The handler can still be asked after the detach; only its tile, its row and its object list
    // are gone.
    EXPECT_EQ(handler->GetControl(), nullptr);
    EXPECT_EQ(app.removedRows, std::vector<int>{2});
    EXPECT_FALSE(hub.FindObjectList(devid));
}

TEST_F(HandlerFixture, Queries)
{
    // The auxiliary count is the link count less one, but not below zero: 0 and 1 both give 0, and
    // 3 gives 2.
    for (auto [units, aux] : {std::pair{0, 0}, {1, 0}, {3, 2}}) {
        DeviceInfo record = info;
        record.LinkCount = units;
        // Each record gets its own hub, declared before the handler so that it is destroyed after
        // it; the handler takes its list out of the hub when it goes.
        model::CDispatchBase otherHub;
        record.devid = otherHub.AddObjectList(std::make_unique<model::ObjectList>(fakes::TestTypeList()));
        fakes::TestAmpHandler other(record, &otherHub, app.Services());
        EXPECT_EQ(other.GetAuxCount(), aux) << units;
    }
    // Object (9,8) holds characters, so reading it as an integer fails with -1, and the 17 shows
    // that the output is not touched. An id that the hub does not know, devid + 1, gives the same
    // status.
    int out = 17;
    EXPECT_EQ(handler->GetObjValueI32(devid, 9, 8, out), -1);
    EXPECT_EQ(out, 17);
    EXPECT_EQ(handler->GetObjValueI32(devid + 1, 5, 10, out), -1);
    UserSets(5, 10, 2, model::DispatchFlag::Force | HandlerFlag::FromDevice);
    EXPECT_EQ(handler->GetActualPreset(), 2);
    EXPECT_NE(handler->DumpDevice().find("Class CDeviceHandler\n"), std::string::npos);

    // The chain is filled beforehand to show that the base handler, which answers -1, leaves the
    // caller's words and name as they were.
    DaisyChainResult chain;
    chain.words = {1, 2, 3, 4, 5, 6};
    chain.name = "kept";
    EXPECT_EQ(handler->GetDaisyChainResult(chain), -1);
    EXPECT_EQ(chain.words, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(chain.name, "kept");
}

// States and connection ----------------------------------------------------------------------

TEST_F(HandlerFixture, ConnectionEventsReachTheStateMachineOnTheGuiThread)
{
    std::thread worker([this] { handler->OnConChange(comm::ComClass::CON_CONNECTED); });
    worker.join();
    EXPECT_TRUE(handler->GetStatus() & StatusConnected);
    // The status flag changes at once on the calling thread, but the state machine's step is only
    // posted; it must not have run before the GUI queue does.
    EXPECT_EQ(handler->StateCalls(CDS_RECONNECTED), 0);
    app.gui.RunDue();
    EXPECT_EQ(handler->StateCalls(CDS_RECONNECTED), 1);

    std::thread lost([this] { handler->OnConChange(comm::ComClass::CON_DISCONNECTED); });
    lost.join();
    EXPECT_FALSE(handler->GetStatus() & StatusConnected);
    // The handler goes before the posted state change runs: the call is dropped.
    handler.reset();
    // The posted call is still in the queue and counts as the one that ran, although its handler
    // is gone.
    EXPECT_EQ(app.gui.RunDue(), 1);
}

TEST_F(HandlerFixture, ControlCommandsAndWaitWithoutConnection)
{
    EXPECT_EQ(handler->CControl(7), -1);
    // The expected line holds the devid and the command, so a refused command can be traced to its
    // device.
    EXPECT_EQ(LogCount("CDeviceHandler::CControl: NOT SUPPORTED COMMAND devid=" + std::to_string(devid) + " message=7"), 1);
    // These four commands are accepted without a connection; their result follows the write
    // request, as the second loop shows with failWrites set.
    for (int command : {1, 4, 5, 6})
        EXPECT_EQ(handler->CControl(command), 0) << command;
    // A failed request is reported by every write command, the load-all command included.
    handler->failWrites = true;
    for (int command : {1, 4, 5, 6})
        EXPECT_EQ(handler->CControl(command), -1) << command;
    handler->failWrites = false;
    // Without a connection the wait has its own status, -3, which callers can tell from the -1 of
    // a failed command.
    EXPECT_EQ(handler->Wait(3000), -3);
    EXPECT_EQ(LogCount("CDeviceHandler::Wait: [" + std::to_string(devid) + "] NotConnected"), 1);
}

// Write path ------------------------------------------------------------------------------------

TEST_F(HandlerFixture, ControlObjectsRunTheirOperations)
{
    struct Row {
        int id;
        int sid;
        std::string call; // empty: nothing of the model runs
    };
    // The sub-index picks both the operation and its argument. For 61002 the channel is (sid - 12)
    // / 10: 12 gives channel 0 and 82 gives (82 - 12) / 10 = 7. Sub-index 83 does not lie on that
    // grid and starts nothing.
    for (const Row& row : {Row{60001, 125, "LoadPreset:6"}, Row{60001, 142, "StorePreset:3"},
                           Row{60001, 40, "LoadPreset:-1"}, Row{60001, 20, "ObjectCallback:1"},
                           Row{61002, 12, "RequestChannelData2:0"}, Row{61002, 82, "RequestChannelData2:7"},
                           Row{61002, 83, ""}, Row{61006, 400, ""}}) {
        // The recorded calls pile up over the rows, so the first call made by this row stands at
        // the index that was the size before it.
        const size_t before = handler->Calls().size();
        UserSets(row.id, row.sid, 1);
        const auto calls = handler->Calls();
        if (row.call.empty()) {
            EXPECT_EQ(calls.size(), before) << row.id << "," << row.sid;
            continue;
        }
        // This has to be an assertion, because the next line indexes the vector at before.
        ASSERT_GT(calls.size(), before) << row.id << "," << row.sid;
        EXPECT_EQ(calls[before], row.call);
    }
}

TEST_F(HandlerFixture, SpeakerManagerOnlyForDebugManufacturers)
{
    // With both modes off the change is ignored. With both on, the same change reaches the speaker
    // manager with the devid and the published value.
    UserSets(61006, 301, 1);
    EXPECT_TRUE(app.speakerManager.empty());
    app.debugMode = app.manufacturerMode = true;
    UserSets(61006, 301, 1);
    EXPECT_EQ(app.speakerManager, (std::vector<std::pair<int, int>>{{devid, 1}}));
}

TEST_F(HandlerFixture, SpeakerChangesCountUserChangesOnly)
{
    // Three changes of the same object, of which only the one without flags is counted. Sub-index
    // 16 belongs to channel 2, as 15 belongs to channel 1.
    UserSets(5, 16, 4);
    UserSets(5, 16, 5, HandlerFlag::DeviceData | model::DispatchFlag::Force);
    UserSets(5, 16, 6, HandlerFlag::FromDevice);
    EXPECT_EQ(handler->GetSpeakerChanges(2), 1);
    EXPECT_TRUE(handler->HasSpeakerChanges());
    // A speaker object on a channel beyond the sized counters is counted, not written past the end.
    hub.GetTypeLists();
    auto list = hub.FindObjectList(devid);
    // The counter is chosen by the channel stored in the object and not by its sub-index: after
    // this call a change of (5,16) counts for channel 40.
    list->FindObject(Obj(5, 16).Key())->SetChannel(40);
    UserSets(5, 16, 7);
    EXPECT_EQ(handler->GetSpeakerChanges(40), 1);
}

// A preset or setting file the user loads into the device changes its outputs against their
// speakers, as a change typed into a page does.
TEST_F(HandlerFixture, AListLoadedIntoTheDeviceCountsAsASpeakerChange)
{
    model::ObjectList preset = fakes::TestTypeList();
    // The dirty marks are cleared first, because a load writes only objects that are marked dirty;
    // here that leaves the one speaker object flagged below.
    preset.SetDirty(-1, 0);
    auto* speaker = preset.FindObjectT<int>(Obj(5, 16).Key());
    speaker->data = {4};
    speaker->SetFlag(model::ObjectFlag::dirty, true);
    EXPECT_EQ(handler->LoadOL(preset), 0);
    // LoadOL returns before its work is done, so the GUI queue is run until the counter shows the
    // change or the time limit ends the test.
    ASSERT_TRUE(app.gui.RunUntil([this] { return handler->GetSpeakerChanges(2) == 1; }, 2000));
    EXPECT_EQ(Value(5, 16), 4);
}

TEST_F(HandlerFixture, LibraryEntryNamesGoToTheirTables)
{
    fakes::FakeTable presets;
    fakes::FakeTable speakers;
    presets.SetDispatcher(&hub);
    speakers.SetDispatcher(&hub);
    presets.Subscribe(devid, 60001, 100);
    speakers.Subscribe(devid, 60001, 110);
    // Names 10 to 12 of object 9 belong to presets and those from 13 on to speakers. So 12 becomes
    // preset row 12 - 10 = 2, while 13 and 14 become speaker rows 0 and 1.
    for (int sid : {12, 13, 14})
        hub.PublishValue<char>(devid, Obj(9, uint16_t(sid)), model::StringToFixedBytes("N" + std::to_string(sid), 16),
                               0, nullptr);
    ASSERT_EQ(presets.cells.size(), 1u);
    EXPECT_EQ(presets.cells[0].row, 2);
    EXPECT_EQ(presets.cells[0].text, "N12");
    ASSERT_EQ(speakers.cells.size(), 2u);
    EXPECT_EQ(speakers.cells[0].row, 0);
    EXPECT_EQ(speakers.cells[1].row, 1);
}

TEST_F(HandlerFixture, LoadingAListRefusesAnotherTypeAndRunsOnTheJobQueue)
{
    model::ObjectList preset = fakes::TestTypeList();
    preset.SetDirty(-1, 0);
    auto* gain = preset.FindObjectT<int>(Obj(26, 10).Key());
    gain->data = {-120};
    gain->SetFlag(model::ObjectFlag::dirty, true);
    auto* other = preset.FindObjectT<int>(Obj(26, 20).Key());
    other->data = {-99}; // not dirty: stays

    // The copy has the same values and dirty marks, so the type is the only thing that can make
    // the handler refuse it.
    model::ObjectList foreign = preset;
    foreign.type = fakes::kTestType + 1;
    EXPECT_EQ(handler->LoadOL(foreign), -1);
    EXPECT_EQ(LogCount("CDeviceHandler::LoadOL: Error wrong Preset"), 1);

    EXPECT_EQ(handler->LoadOL(preset), 0);
    // The list is written on the job queue's thread, so its keys are noted as changed; a key in
    // that list is the sign that the load has reached the objects.
    ASSERT_TRUE(app.gui.RunUntil([this] { return !handler->GetChangedKeys().empty(); }, 2000));
    EXPECT_EQ(Value(26, 10), -120);
    EXPECT_EQ(Value(26, 20), 0);
    EXPECT_TRUE(Called("Object(26,10):-120"));
}

TEST_F(HandlerFixture, LoadingASpeakerForAChannel)
{
    // A user change puts the counter at 1, so that the reset to 0 by the load can be seen at the
    // end.
    UserSets(5, 15, 1);
    EXPECT_EQ(handler->GetSpeakerChanges(1), 1);
    // The number of the wanted speaker is only stored here. The change of (61006,201) starts the
    // load, which writes the 5 to both (5,15) and (5,101) without counting as a speaker change
    // itself.
    UserSets(61006, 11, 5, HandlerFlag::FromDevice);
    UserSets(61006, 201, 1);
    EXPECT_EQ(Value(5, 15), 5);
    EXPECT_EQ(Value(5, 101), 5);
    EXPECT_EQ(handler->GetSpeakerChanges(1), 0);
}

TEST_F(HandlerFixture, StoringTheGroupSetupWaitsOnTheJobQueue)
{
    app.designerValues = {1, 2, 3, 4};
    std::vector<int> stored;
    UserSets(60001, 30, 1);
    // The designer's values are already in the object at this point, before the GUI queue has run;
    // only the wait that follows the store is left to the job queue.
    handler->GetObjValueI32Array(16, 1, stored);
    EXPECT_EQ(stored, app.designerValues);
    // Not connected: the wait on the job queue ends at once.
    EXPECT_TRUE(app.gui.RunUntil([this] { return LogCount("CDeviceHandler::Wait: [") == 1; }, 2000));
}

TEST_F(HandlerFixture, CopyOfObjectsAndGroupValues)
{
    model::ObjectList source = fakes::TestTypeList();
    source.FindObjectT<int>(Obj(26, 40).Key())->data = {-3};
    // The value is taken from the given list and not from the device's own: -3 stands only in
    // source until the copy.
    EXPECT_EQ(handler->ChangeCopyObject(Obj(26, 40).Key(), source), 0);
    EXPECT_EQ(Value(26, 40), -3);
    EXPECT_EQ(handler->ChangeCopyObject(Obj(26, 41).Key(), source), -2);
    EXPECT_FALSE(handler->HasGroupValues());

    handler->SetDeviceTypeName("NV-A404");
    std::vector<char> name;
    handler->GetObjValueChars(devid, 9, 7, name);
    // The text is stored in a fixed field, so the 7 characters of the name still give 16 bytes;
    // BytesToString drops the padding.
    EXPECT_EQ(name.size(), 16u);
    EXPECT_EQ(model::BytesToString(name), "NV-A404");
}

// Publication -----------------------------------------------------------------------------------

TEST_F(HandlerFixture, ValuesFromOtherThreadsReachGuiObjectsAtTheNextTick)
{
    fakes::IntRecorder page;
    page.SetDispatcher(&hub);
    page.Subscribe(devid, 26, 10);
    // Two changes of one object from another thread are stored at once but not shown. The page
    // then gets a single announcement with the latest value, -30, and never sees the -20.
    std::thread worker([this] {
        handler->NotifyI32(Obj(26, 10), -20, HandlerFlag::FromDevice, true);
        handler->NotifyI32(Obj(26, 10), -30, HandlerFlag::FromDevice, true);
    });
    worker.join();
    EXPECT_EQ(Value(26, 10), -30);
    EXPECT_TRUE(page.Values().empty());
    EXPECT_EQ(handler->GetChangedKeys(), std::vector<uint32_t>{Obj(26, 10).Key()});
    EXPECT_EQ(handler->ReannounceChangedKeys(), 1);
    const auto seen = page.Values();
    ASSERT_EQ(seen.size(), 1u);
    // The announcement carries only Reannounce; the FromDevice flag of the original change is not
    // kept.
    EXPECT_EQ(seen[0].flags, HandlerFlag::Reannounce);
    EXPECT_EQ(seen[0].value, -30);
    EXPECT_TRUE(handler->GetChangedKeys().empty());
}

// Keys are noted once each, in the order of their first change, whether a tick notes a few or
// a whole load of them; each tick starts afresh.
TEST_F(HandlerFixture, ChangedKeysAreNotedOnceInOrderForShortAndLongTicks)
{
    // The counts lie just below, at and above 32, then jump to 200 and back to 1, so a short tick
    // also follows a long one and would show keys left over from it.
    for (const int distinct : {3, 31, 32, 33, 200, 1, 64}) {
        std::thread worker([this, distinct] {
            // Stepping by 7 visits each key once per round, since none of the counts is a multiple
            // of 7, and mostly out of sorted order: with 31 keys the offsets run 0, 7, 14, 21, 28,
            // 4. Rounds two and three repeat the keys and must add nothing.
            for (int round = 0; round < 3; ++round)
                for (int i = 0; i < distinct; ++i)
                    handler->NotifyI32(Obj(26, uint16_t(10 + (i * 7) % distinct)), round, HandlerFlag::FromDevice, true);
        });
        worker.join();
        std::vector<uint32_t> expected;
        for (int i = 0; i < distinct; ++i)
            expected.push_back(Obj(26, uint16_t(10 + (i * 7) % distinct)).Key());
        ASSERT_EQ(handler->GetChangedKeys(), expected) << distinct;
        EXPECT_EQ(handler->ReannounceChangedKeys(), distinct);
        EXPECT_TRUE(handler->GetChangedKeys().empty());
        // A second call finds nothing noted, because the first one emptied the list.
        EXPECT_EQ(handler->ReannounceChangedKeys(), 0);
    }
}

TEST_F(HandlerFixture, SkipSelfKeepsValuesFromTheDevice)
{
    handler->InitDevice(); // a second initialisation does not subscribe twice
    UserSets(26, 20, 4);
    const auto calls = handler->Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Object(26,20):4"), 1);
    // The last argument decides whether the handler hears its own publication: with true the 5
    // does not come back to it, with false the 6 does.
    handler->NotifyI32(Obj(26, 20), 5, 0, true);
    EXPECT_FALSE(Called("Object(26,20):5"));
    handler->NotifyI32(Obj(26, 20), 6, 0, false);
    EXPECT_TRUE(Called("Object(26,20):6"));
}

TEST_F(HandlerFixture, DeviceDataStoresIntoReadOnlyObjects)
{
    auto list = hub.FindObjectList(devid);
    // The object is made read-only so that the stored -7 shows that device data gets past this
    // flag.
    list->FindObject(Obj(26, 30).Key())->SetFlag(model::ObjectFlag::writeable, false);
    std::thread worker([this] {
        // The third argument sets how the value is taken. With 1 the -7 is stored without calling
        // the handler, with 0 the -8 is not stored, and with 2 the -9 also reaches the handler.
        handler->DeviceData_Change(Obj(26, 30), std::vector<int>{-7}, 1);
        handler->DeviceData_Change(Obj(26, 30), std::vector<int>{-8}, 0);
        handler->DeviceData_Change(Obj(26, 40), std::vector<int>{-9}, 2);
    });
    worker.join();
    EXPECT_EQ(Value(26, 30), -7);
    EXPECT_FALSE(Called("Object(26,30):-7"));
    EXPECT_TRUE(Called("Object(26,40):-9"));
}

TEST_F(HandlerFixture, PublicationFlagsOfTheHelpers)
{
    fakes::IntRecorder all;
    all.SetDispatcher(&hub);
    // Subscribing to the kAllObjects address lets one recorder see the flags of the publications
    // as they leave the hub.
    all.Subscribe(devid, model::kAllObjects.id, model::kAllObjects.sid);
    using model::DispatchFlag::Force;
    struct Row {
        std::function<void()> publish;
        int flags;
        bool reachesHandler;
    };
    const Obj key(26, 10);
    // Each row publishes another value, 1 to 5, so none of them repeats what is already stored.
    // The forced mode call reaches the handler, while device data with argument 1 is forced too
    // but passes the handler by.
    const std::vector<Row> rows = {
        {[&] { handler->NotifyI32Mode(key, 1, false, false); }, HandlerFlag::Mode, false},
        {[&] { handler->NotifyI32Mode(key, 2, true, true); }, HandlerFlag::Mode | Force, true},
        {[&] { handler->DeviceData_Change(key, 3, 1); }, HandlerFlag::DataInts | Force, false},
        {[&] { handler->DeviceData_Change(key, 4, 2); }, HandlerFlag::DataInts, true},
        {[&] { handler->NotifyI32(key, 5, HandlerFlag::FromDevice, false); }, HandlerFlag::FromDevice, true},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t before = handler->Calls().size();
        rows[i].publish();
        const auto seen = all.Values();
        ASSERT_FALSE(seen.empty());
        // The recorder keeps the values of earlier rows, so only the last entry belongs to this
        // one.
        EXPECT_EQ(seen.back().flags, rows[i].flags) << i;
        EXPECT_EQ(handler->Calls().size() > before, rows[i].reachesHandler) << i;
    }
    // Mode and device-data publications are noted for the next tick on any thread.
    EXPECT_EQ(handler->GetChangedKeys(), std::vector<uint32_t>{key.Key()});
    // The recorder stops listening here, before TearDown removes the device.
    all.StopDispatch();
}

TEST_F(HandlerFixture, RangesOfObjectsAndTheirValueObjects)
{
    // Range changes reach a view through this second interface and not as values; the test checks
    // both the view and the object in the list, since the handler updates the two.
    struct RangeView final : model::CDispatchObject0, model::ValueRangeView<float> {
        void SetMax(float v) override { max = v; }
        void SetMin(float v) override { min = v; }
        float max = 0;
        float min = 0;
    } view;
    view.SetDispatcher(&hub);
    view.Subscribe(devid, 41, 100);
    handler->SetObjectMax(Obj(41, 100), 2.5f);
    handler->SetObjectMin(Obj(41, 100), -1.5f);
    EXPECT_EQ(view.max, 2.5f);
    EXPECT_EQ(view.min, -1.5f);
    const auto list = hub.FindObjectList(devid);
    EXPECT_EQ(list->FindObjectT<float>(Obj(41, 100).Key())->max, 2.5f);
    view.StopDispatch();
}

// Off the GUI thread the name and the bounds are stored at once; only their display waits for
// the GUI thread, so a system file written in between already holds them.
TEST_F(HandlerFixture, NameAndBoundsFromAnotherThreadAreStoredAtOnce)
{
    std::thread([this] {
        handler->SetUserName("Delay line");
        handler->SetObjectMax(Obj(41, 100), 7.5f);
        handler->SetObjectMin(Obj(41, 100), -3.5f);
    }).join();
    EXPECT_EQ(handler->GetUserName(), "Delay line");
    EXPECT_NE(handler->SystemToXML().find("DeviceName=\"Delay line\""), std::string::npos);
    const auto list = hub.FindObjectList(devid);
    EXPECT_EQ(list->FindObjectT<float>(Obj(41, 100).Key())->max, 7.5f);
    EXPECT_EQ(list->FindObjectT<float>(Obj(41, 100).Key())->min, -3.5f);
    // The GUI queue has not run yet, so the name may be in the handler and in its XML but not in
    // the list. RunDue then carries it over.
    EXPECT_TRUE(app.listNames.empty()) << "the list is the GUI thread's";
    app.gui.RunDue();
    EXPECT_EQ(app.listNames[devid], "Delay line");
}

TEST_F(HandlerFixture, PresetAndSpeakerDropLists)
{
    fakes::FakeDropList presets;
    fakes::FakeDropList speakers;
    presets.SetDispatcher(&hub);
    speakers.SetDispatcher(&hub);
    presets.Subscribe(devid, 60001, 21);
    speakers.Subscribe(devid, 61006, 10);
    // Names 1 to 5 go to sub-indices 10 to 14. The first three fill the preset list, and the other
    // two fill the speaker list, where they keep their numbers 4 and 5.
    for (int n = 1; n <= 5; ++n)
        handler->NotifyString(Obj(9, uint16_t(9 + n)), "Name" + std::to_string(n), model::DispatchFlag::Fit, true);
    handler->UpdatePresetDropList(1);
    handler->UpdateSpeakerDropList(1);
    using Entries = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(presets.entries, (Entries{{0, "-----------"}, {1, "1:Name1"}, {2, "2:Name2"}, {3, "3:Name3"}}));
    EXPECT_TRUE(presets.selected);
    // The argument of UpdatePresetDropList counts from 0 and the entries count from 1, with 0
    // taken by the dashes, so argument 1 selects entry 2.
    EXPECT_EQ(presets.value, 2);
    EXPECT_EQ(speakers.entries, (Entries{{4, "4:Name4"}, {5, "5:Name5"}}));
}

// Device answers are taken on the connection's threads, and the lists they update wait for the
// GUI thread. Whatever the user did on the GUI thread meanwhile is what the lists show after.
TEST_F(HandlerFixture, ListUpdatesWaitingForTheGuiThreadShowTheLatestNames)
{
    using Entries = std::vector<std::pair<int, std::string>>;
    const Obj presetTable(60001, 100);
    // Both cases must end with the same list, whichever thread changed the name and whenever the
    // update was queued.
    const Entries stored{{0, "-----------"}, {1, "1:Name1"}, {2, "2:Name2"}, {3, "3:Stage Left"}};
    struct Case {
        const char* name;
        // A device answer on another thread, then what happens on the GUI thread before the
        // answer's updates run.
        std::function<void()> answer;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"a store renames the preset",
         [&] { handler->UpdatePresetDropList(1); },
         [&] { handler->NotifyString(Obj(9, 12), "Stage Left", model::DispatchFlag::Fit | 0x100, false); }},
        {"the name changes without an update of its own",
         [&] {
             // The update is queued while the name is still Name3. It shows Stage Left only if it
             // reads the name when it runs and not when it is posted.
             handler->UpdatePresetDropList(1);
             handler->NotifyString(Obj(9, 12), "Stage Left", model::DispatchFlag::Fit, true);
         },
         [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeDropList presets;
        fakes::FakeTable table;
        presets.SetDispatcher(&hub);
        table.SetDispatcher(&hub);
        presets.Subscribe(devid, 60001, 21);
        table.Subscribe(devid, presetTable.id, presetTable.sid);
        // The names are written again for each case, because the case before left Stage Left in
        // the third one.
        for (int n = 1; n <= 3; ++n)
            handler->NotifyString(Obj(9, uint16_t(9 + n)), "Name" + std::to_string(n), model::DispatchFlag::Fit, true);
        std::thread([&] {
            handler->ChangeArrayCtrl(presetTable, 2, 1, "Name3");
            c.answer();
        }).join();
        c.meanwhile();
        // The worker has already queued Name3 for the same cell. This newer text must win even
        // though the queued update runs after it.
        handler->ChangeArrayCtrl(presetTable, 2, 1, "Stage Left");
        app.gui.RunDue();
        EXPECT_EQ(presets.entries, stored);
        ASSERT_FALSE(table.cells.empty());
        EXPECT_EQ(table.cells.back().text, "Stage Left");
    }
}

TEST_F(HandlerFixture, DeviceNameWithoutSendingStaysLocal)
{
    handler->SetDeviceName("Front fill", false, false);
    // The call is made on the GUI thread, so the list shows the name without a run of the queue.
    EXPECT_EQ(app.listNames[devid], "Front fill");
    EXPECT_EQ(handler->GetDeviceInfo().UserName, "Front fill");
    std::vector<char> bytes;
    handler->GetObjValueChars(devid, 9, 8, bytes);
    EXPECT_EQ(bytes.size(), 16u);
    EXPECT_EQ(model::BytesToString(bytes), "Front fill");
}

TEST_F(HandlerFixture, IdentifyBlinkLastsTwoSecondsAfterTheLastNotify)
{
    fakes::IntRecorder indicator;
    indicator.SetDispatcher(&hub);
    indicator.Subscribe(devid, 60000, 255);
    handler->SetPhysical();
    // Without a hardware address nothing happens.
    handler->BroadcastNotify(0x33445566u, 0x1122u);
    EXPECT_TRUE(indicator.Values().empty());

    // The address is taken from the record at construction, so the handler is built anew. The old
    // one took its object list along, which is why the device gets a new list and a new id and the
    // indicator subscribes again.
    handler.reset();
    info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(fakes::TestTypeList()));
    devid = info.devid;
    info.Con.Mac = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    handler = std::make_unique<fakes::TestAmpHandler>(info, &hub, app.Services());
    handler->SetPhysical();
    app.rowOfDevice[devid] = 1;
    indicator.Subscribe(devid, 60000, 255);

    // The address is split into its last four bytes, 33445566, and its first two, 1122. Here only
    // the first two differ, by one, and that is enough for the notify to be ignored.
    handler->BroadcastNotify(0x33445566u, 0x1123u);
    EXPECT_TRUE(indicator.Values().empty());
    handler->BroadcastNotify(0x33445566u, 0x1122u);
    ASSERT_EQ(indicator.Values().size(), 1u);
    EXPECT_EQ(indicator.Values()[0].value, 1);
    EXPECT_TRUE(app.highlighted[1]);
    // The blink ticks every 500 ms, stepped here one tick at a time: two ticks (a second) in, a
    // second notify keeps the row lit for the whole two seconds again, four ticks.
    for (int tick = 0; tick < 2; ++tick)
        ASSERT_TRUE(app.gui.RunNext());
    EXPECT_TRUE(app.highlighted[1]);
    // The text form and the number form both set the time back to the full two seconds. They
    // neither add up nor start a second timer, so four ticks later the row is dark.
    handler->BroadcastNotify("11:22:33:44:55:66");
    handler->BroadcastNotify(0x33445566u, 0x1122u);
    for (int tick = 0; tick < 3; ++tick) {
        ASSERT_TRUE(app.gui.RunNext());
        EXPECT_TRUE(app.highlighted[1]) << "dark after " << tick + 1 << " ticks";
    }
    ASSERT_TRUE(app.gui.RunNext());
    EXPECT_FALSE(app.highlighted[1]);
    EXPECT_EQ(handler->GetBlinkTime(), 0);
    EXPECT_EQ(indicator.Values().back().value, 0);
    EXPECT_EQ(app.gui.Waiting(), 0) << "the blink ticks on";
}

// Output levels ---------------------------------------------------------------------------------

TEST_F(HandlerFixture, VoltageAndPowerOfALevel)
{
    struct Row {
        int level;
        int channel;
        int load; // of the channel pair; -1: the load object cannot be read (default 80)
        int volts;
        int power;
    };
    // Level 200 is 20 dBu, about 7.75 V, stored as 77 tenths. The power is the squared voltage
    // over the load, in tenths about 6000 / 80 = 75, and 6000 / 40 = 150. It is taken before the
    // voltage is cut to 77, since 77 * 77 / 80 would give 74. A load of 0 gives power 0.
    for (const Row& row : {Row{200, 0, 80, 77, 75}, Row{0, 0, 80, 7, 0}, Row{200, 9, 40, 77, 150},
                           Row{200, 1, 0, 77, 0}, Row{200, 2, -1, 77, 75}}) {
        // Channels from 8 on share the loads of the first eight: channel 9 becomes 1 and uses
        // object (25,20), while its results still go to its own sub-indices 102 and 103.
        const int c8 = row.channel >= 8 ? row.channel - 8 : row.channel;
        if (row.load >= 0)
            UserSets(25, 10 * (c8 + 1), row.load, HandlerFlag::FromDevice | HandlerFlag::Derived);
        handler->PublishVoltageAndPower(row.level, row.channel);
        EXPECT_EQ(Value(61034, 10 * row.channel + 12), row.volts) << row.channel;
        EXPECT_EQ(Value(61034, 10 * row.channel + 13), row.power) << row.channel;
    }
}

TEST_F(HandlerFixture, LevelConversionsAreInverse)
{
    UserSets(8, 21, 10, HandlerFlag::FromDevice);
    UserSets(8, 24, 260, HandlerFlag::FromDevice);
    UserSets(8, 28, 1, HandlerFlag::FromDevice);
    // For channel 0 with the last argument true the level moves by 360 and the way back removes
    // the same amount. For channel 1 with false it stays as it is.
    EXPECT_EQ(handler->ToDisplayLevel(100, 0, true), 460);
    EXPECT_EQ(handler->ToDeviceLevel(460, 0, true), 100);
    EXPECT_EQ(handler->ToDisplayLevel(100, 1, false), 100);
}

TEST_F(HandlerFixture, LevelRules)
{
    UserSets(25, 10, 80, HandlerFlag::FromDevice);
    // A voltage of 0: level -1000, power 0.
    UserSets(61034, 32, 0);
    // The sub-indices follow the channel: 10 * 2 + 11 = 31 is the level of channel 2, 32 its
    // voltage and 33 its power. Writing one of them recomputes the other two.
    EXPECT_EQ(Value(61034, 31), -1000);
    EXPECT_EQ(Value(61034, 33), 0);
    // A power with the default load: 80 * 75 = 6000, 77 tenths of volts, about +18.9 dBu.
    UserSets(61034, 13, 75);
    EXPECT_EQ(Value(61034, 12), 77);
    EXPECT_EQ(Value(61034, 11), 199);
    // The level of channel 0 is also written to object (28,19).
    EXPECT_EQ(Value(28, 19), 199);
    // A change of an unused sub-index does nothing.
    handler->OnLevelObjectChange(61034, 35, 100, 0, false);
    // A load of 0 from the device gives no power instead of a division by zero.
    UserSets(25, 10, 0);
    UserSets(61034, 12, 100);
    EXPECT_EQ(Value(61034, 13), 0);
    // The level depends on the voltage alone, so it is still computed with a load of 0: 10.0 V is
    // about 22.2 dBu, stored as 222.
    EXPECT_EQ(Value(61034, 11), 222);
}

TEST_F(HandlerFixture, AmplifierTypeDefaults)
{
    handler->SetPhysical();
    for (auto [type, gain, volts] : {std::tuple{22, 260, 70}, {12, 320, 1500}, {16, 0, 0}}) {
        // Both values are set to 0 before each type, so a result left by the row before cannot
        // pass for a default. Type 16 has no defaults and must leave the zeros.
        UserSets(8, 24, 0, HandlerFlag::FromDevice);
        UserSets(8, 25, 0, HandlerFlag::FromDevice);
        UserSets(8, 29, type);
        EXPECT_EQ(Value(8, 24), gain) << type;
        EXPECT_EQ(Value(8, 25), volts) << type;
    }
    // From the device the type sets nothing.
    UserSets(8, 29, 22, HandlerFlag::DeviceData | HandlerFlag::FromDevice);
    // Gain is still 0 from type 16. Had the device's message been treated as a user's choice, type
    // 22 would have made it 260.
    EXPECT_EQ(Value(8, 24), 0);
}

TEST_F(HandlerFixture, SensitivityOnlyRecomputedForVirtualDevices)
{
    UserSets(8, 20, 1000, HandlerFlag::FromDevice);
    UserSets(8, 24, 260, HandlerFlag::FromDevice);
    UserSets(8, 25, 800, HandlerFlag::FromDevice);
    // This change starts the calculation, so it comes after the gain and the voltage that the
    // calculation reads.
    UserSets(8, 26, 1);
    // 800 * 0.1 * 1.29032 * 0.707 = 72.98 V: -372.6 dB*10 -> -372; -(260) + 372 = 112.
    EXPECT_EQ(Value(8, 21), 112);
    handler->SetPhysical();
    // On a physical device the value comes from the hardware. The 5 must survive the same change
    // of (8,26) that gave 112 before.
    UserSets(8, 21, 5, HandlerFlag::FromDevice);
    UserSets(8, 26, 1);
    EXPECT_EQ(Value(8, 21), 5);
}
