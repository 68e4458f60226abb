// Merging a planned device into a real one, and the upload of stored settings into a device.

#include "ConnectedModel.h"
#include "device/SubscriberFakes.h"
#include "model/ObjectT.h"
#include "models/ModelFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <map>

namespace model_merge {

using namespace modeltests;
using model::Obj;

namespace {

namespace Flag = model::ObjectFlag;

// Answers a handler's shell calls from a plain map and records the calls that change the
// surrounding program, so that a test can compare exact ids afterwards. The map's pointers are
// borrowed; the fixture's unique_ptrs own the handlers.
class FakeShell final : public models::ModelShellServices {
public:
    device::CDeviceHandler* FindDeviceHandler(int devid) override
    {
        auto found = handlers.find(devid);
        return found == handlers.end() ? nullptr : found->second;
    }
    void GUI_RemoveDevice(int devid, int) override { removed.push_back(devid); }
    void ChangeDevIdInGroups(int from, int to) override { groupMoves.emplace_back(from, to); }
    void GUI_SelectDevice(int devid, bool) override { selected.push_back(devid); }
    bool MergeSpecialParameters() const override { return special; }

    std::map<int, device::CDeviceHandler*> handlers;
    std::vector<int> removed;
    std::vector<std::pair<int, int>> groupMoves;
    std::vector<int> selected;
    bool special = false;
};

// The objects a merge decides on, taken from the type's description and marked as the case needs.
struct Planned {
    Obj preset;   // a preset parameter
    Obj speaker;  // a preset parameter of a speaker
    Obj system;   // a system parameter
    Obj special;  // a system parameter only a manufacturer's merge takes
    Obj marked;   // a system parameter marked 4, which a merge reads as virtual
};

// Tests read the outcome from two values: Make gives the planned device's five chosen objects 11
// and the real device's 0, so after a merge 11 means taken over and 0 means left alone.
struct MergeFixture : ::testing::Test {
    // A real handler of the type and a planned one whose list holds only the objects of the case.
    void Make(int type)
    {
        real = MakeDescribedHandler(type, hub, app);
        const model::ObjectList& described = *DescribedType(type);
        auto list = std::make_unique<model::ObjectList>();
        // Assigning through the listinfo base copies the description's header fields but none of
        // its objects, so the list starts empty.
        static_cast<model::listinfo&>(*list) = described;
        std::vector<Obj> ints;
        // Only objects that can be cast to ObjectT<int> qualify, because their data is set through
        // a static_cast below. (5,10) is left out here since it is added separately and could
        // otherwise be in the list twice.
        for (const model::ObjectO& object : described)
            if (object.id < 1000 && object.IsWriteable() && dynamic_cast<const model::ObjectT<int>*>(&object)
                && !object.HasAny(Flag::isvirtual) && !(object.Address() == Obj(5, 10)))
                ints.push_back(object.Address());
        // A failed ASSERT leaves only Make, not the test that called it; planned is then still
        // null, which the first test checks.
        ASSERT_GE(ints.size(), 5u);
        keys = {ints[0], ints[1], ints[2], ints[3], ints[4]};
        // The inner pair holds the flag and the number for SetMark. Mark 4 occurs with both flags:
        // with preset it makes the speaker case, with issysparam the one read as virtual.
        const std::pair<Obj, std::pair<uint32_t, uint8_t>> marks[] = {
            {keys.preset, {Flag::preset, 0}},
            {keys.speaker, {Flag::preset, 4}},
            {keys.system, {Flag::issysparam, 0}},
            {keys.special, {Flag::issysparam, 2}},
            {keys.marked, {Flag::issysparam, 4}},
        };
        for (const auto& [key, flags] : marks) {
            auto clone = described.FindObject(key.Key())->Clone();
            // The flags are replaced, not added to, so what the description says about the object
            // cannot blur the case.
            clone->flags = Flag::readable | Flag::writeable | flags.first;
            clone->SetMark(flags.second);
            static_cast<model::ObjectT<int>&>(*clone).data = {11};
            list->Add(std::move(clone));
        }
        for (Obj extra : {Obj(5, 10), Obj(60001, 20), Obj(9, 8)})
            list->Add(described.FindObject(extra.Key())->Clone());
        device::DeviceInfo info;
        info.Type = type;
        info.DevName = described.name;
        info.devid = hub.AddObjectList(std::move(list));
        planned.reset(dynamic_cast<models::ModelHandler*>(models::CreateModelHandler(info, &hub, app.Services()).release()));
        planned->InitDevice();
        for (Obj key : {keys.preset, keys.speaker, keys.system, keys.special, keys.marked})
            hub.PublishValue<int>(real->GetDeviceKey(), key, {0}, 0x100100, nullptr);
        // RefusedMergesChangeNothing expects no dirty object in this list, so marks left by the
        // set-up must be gone before a merge starts.
        hub.FindObjectList(planned->GetDeviceKey())->SetDirty(-1, 0);
        shell.handlers = {{real->GetDeviceKey(), real.get()}, {planned->GetDeviceKey(), planned.get()}};
        real->SetShellServices(&shell);
    }
    int Value(models::ModelHandler& handler, Obj key)
    {
        // If the read leaves value untouched, the result matches none of the expected 0, 3 or 11.
        int value = -12345;
        handler.GetObjValueI32(handler.GetDeviceKey(), key.id, key.sid, value);
        return value;
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    FakeShell shell;
    // Declared after app, hub and shell, so the handlers are destroyed first, while the objects
    // they were given pointers to still exist.
    std::unique_ptr<models::ModelHandler> real;
    std::unique_ptr<models::ModelHandler> planned;
    Planned keys;
};

TEST_F(MergeFixture, WithoutALastPresetThePlanTakesOverPresetAndSystemParameters)
{
    Make(120);
    ASSERT_NE(planned, nullptr);

    const int plannedId = planned->GetDeviceKey();
    EXPECT_EQ(real->MergeDevice(*planned), 0);
    EXPECT_EQ(Value(*real, keys.preset), 11);
    EXPECT_EQ(Value(*real, keys.system), 11);
    EXPECT_EQ(Value(*real, keys.speaker), 0) << "speaker parameters stay";
    EXPECT_EQ(Value(*real, keys.special), 0) << "manufacturer parameters need the option";
    EXPECT_EQ(Value(*real, keys.marked), 0) << "mark 4 counts as virtual";
    EXPECT_NE(real->GetStatus() & 8u, 0u);
    EXPECT_EQ(shell.groupMoves, (std::vector<std::pair<int, int>>{{plannedId, real->GetDeviceKey()}}));
    EXPECT_EQ(shell.selected, std::vector<int>{real->GetDeviceKey()});
    // The planned device goes after the merge has returned.
    EXPECT_TRUE(shell.removed.empty());
    EXPECT_TRUE(app.gui.RunUntil([&] { return !shell.removed.empty(); }, 2000));
    EXPECT_EQ(shell.removed, std::vector<int>{plannedId});
}

// The merge runs on a worker; the load of the plan's last preset is a state request and runs
// on the GUI thread, where the device page hears the output preset at once.
TEST_F(MergeFixture, TheLastPresetsLoadRunsOnTheGuiThreadWhileTheMergeWaitsOnItsWorker)
{
    Make(120);
    // The 3 set here as the plan's last preset is the number expected at (5,9) of the real device
    // after the merge.
    hub.FindObjectList(planned->GetDeviceKey())->FindObjectT<int>(Obj(60001, 20).Key())->data = {3};
    fakes::IntRecorder page;
    page.SetDispatcher(&hub);
    page.Subscribe(real->GetDeviceKey(), 5, 9);
    // merged is atomic because the worker sets it while this thread polls it. result can be a
    // plain int: it is read only after join.
    std::atomic<bool> merged{false};
    int result = -99;
    std::thread merge([&] {
        result = real->MergeDevice(*planned);
        merged = true;
    });
    // This thread has to pump the GUI work before joining: the merge waits for the load that runs
    // here, so joining first would block both threads.
    EXPECT_TRUE(app.gui.RunUntil([&] { return merged.load(); }, 5000));
    merge.join();
    EXPECT_EQ(result, 0);
    const std::vector<fakes::Seen> seen = page.Values();
    ASSERT_EQ(seen.size(), 1u) << "told on the GUI thread, not left for the next live-data tick";
    EXPECT_EQ(seen[0].value, 3);
    EXPECT_EQ(Value(*real, Obj(5, 9)), 3);
    EXPECT_EQ(real->GetStatus() & device::StatusOnline, 0u) << "the unconnected device never confirmed it";
}

TEST_F(MergeFixture, TheOptionTakesOverManufacturerParameters)
{
    Make(110);
    shell.special = true;
    EXPECT_EQ(real->MergeDevice(*planned), 0);
    EXPECT_EQ(Value(*real, keys.special), 11);
}

TEST_F(MergeFixture, RefusedMergesChangeNothing)
{
    Make(117); // a type the KELO3 class serves but cannot merge
    EXPECT_EQ(real->MergeDevice(*planned), -1);
    EXPECT_EQ(Value(*real, keys.preset), 0);
    for (const model::ObjectO& object : *hub.FindObjectList(planned->GetDeviceKey()))
        EXPECT_FALSE(object.IsDirty()) << object.id << "," << object.sid;
    EXPECT_EQ(planned->MergeDevice(*real), -1) << "only a real device merges";
    auto otherReal = MakeDescribedHandler(117, hub, app);
    EXPECT_EQ(real->MergeDevice(*otherReal), -1) << "the source must be planned";
    // The condition never holds, so this pumps for the full 20 ms, and a removal posted by a
    // refused merge would be recorded before the check.
    app.gui.RunUntil([] { return false; }, 20);
    EXPECT_TRUE(shell.removed.empty());
}

TEST(ModelUpload, PushWritesOnlyThePresetNumberSpeakersAndSystemParameters)
{
    ConnectedModel on(120, "127.0.15.60");
    ASSERT_TRUE(on.ConnectAndLoad());
    const model::ObjectList& list = *on.hub.FindObjectList(on.Handler().GetDeviceKey());
    // Drops the packets of connecting and loading, so the loop judges only what arrives from the
    // push onwards.
    on.ClearReceived();
    on.Handler().ChangeDeviceState(device::CDS_PUSH, 0);
    ASSERT_TRUE(on.Settle());
    int writes = 0;
    for (const auto& [type, id, sid] : on.Received()) {
        if (type != 0x19 && type != 0x21 && type != 0x09)
            continue;
        ++writes;
        const model::ObjectO* object = list.FindObject(Obj(uint16_t(id), uint16_t(sid)).Key());
        ASSERT_NE(object, nullptr);
        // Sub-ids 14 to 21 of id 5 pass by address alone; (5,22), for example, would need the
        // issysparam flag.
        const bool speaker = id == 5 && sid >= 14 && sid <= 21;
        EXPECT_TRUE((id == 5 && sid == 10) || speaker || object->HasAny(Flag::issysparam)) << id << "," << sid;
        EXPECT_TRUE(object->IsWriteable());
        EXPECT_EQ(dynamic_cast<const model::ObjectT<char>*>(object), nullptr) << "texts are not uploaded";
    }
    // Without this, a push that sent nothing would pass, since the loop would check nothing.
    EXPECT_GT(writes, 0);
}

} // namespace

} // namespace model_merge
