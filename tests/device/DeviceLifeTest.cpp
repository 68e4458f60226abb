// A device's life: what its tile lamp and its page's note show of each state, and the life as a
// model, driven by seeded random steps of a device and its link with its promises checked after
// every step.

#include "LifeModel.h"
#include "device/DeviceLife.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>
#include <string>

namespace {

using device::Lamp;
using device::LifeState;
using device::PageNote;
using S = device::LifeState;

// A state, an event and the state it leads to (the same state when the event leaves it as it is).
struct Transition {
    LifeState from;
    device::LifeEvent event;
    LifeState to;
};

template <std::size_t N>
void ExpectTransitions(const Transition (&rows)[N])
{
    for (const Transition& row : rows)
        EXPECT_EQ(device::NextState(row.from, row.event).value_or(row.from), row.to)
            << int(row.from) << " " << int(row.event);
}

// The tile's lamp: red while the device is not connected (has not answered on its link), green
// online and yellow connected otherwise; the warning turns green to yellow and yellow to red; a
// planned device is grey whatever else holds.
TEST(DeviceLifeTest, TheLampIsTheTilesColourRuleOverTheLife)
{
    struct Row {
        LifeState state;
        bool planned;
        bool warning;
        Lamp lamp;
    };
    const Row rows[] = {
        {S::Offline, false, false, Lamp::Red},       {S::Offline, false, true, Lamp::Red},
        {S::Linked, false, false, Lamp::Red},        {S::Linked, false, true, Lamp::Red},
        {S::Replaced, false, false, Lamp::Yellow},   {S::Replaced, false, true, Lamp::Red},
        {S::Loading, false, false, Lamp::Yellow},    {S::Reloading, false, false, Lamp::Yellow},
        {S::Reloading, false, true, Lamp::Red},      {S::Online, false, false, Lamp::Green},
        {S::Online, false, true, Lamp::Yellow},      {S::Refused, false, false, Lamp::Yellow},
        {S::PresetFailed, false, false, Lamp::Yellow}, {S::OutOfSync, false, false, Lamp::Yellow},
        {S::Online, true, false, Lamp::Grey},        {S::Offline, true, true, Lamp::Grey},
        {S::FlashFailed, false, false, Lamp::Red},
    };
    const device::ReadingsAge fresh{0, 8000};
    for (const Row& row : rows)
        EXPECT_EQ(device::ShowLife(row.state, fresh, row.planned, row.warning).lamp, row.lamp)
            << int(row.state) << " planned " << row.planned << " warning " << row.warning;
}

// The page's note and whether its readings are drawn faded: loading while a load is under way,
// why the device is not online after a refused load or an unconfirmed preset, and waiting for an
// online device's readings that are older than the bound, whatever is on its way.
TEST(DeviceLifeTest, ThePageNoteSaysWhatTheLifeWaitsFor)
{
    struct Row {
        LifeState state;
        device::ReadingsAge readings;
        PageNote note;
        bool faded;
    };
    const device::ReadingsAge fresh{8000, 8000};
    const device::ReadingsAge old{8001, 8000};
    const device::ReadingsAge none{std::nullopt, 8000};
    const Row rows[] = {
        {S::Offline, old, PageNote::None, false},
        {S::Linked, old, PageNote::None, false},
        {S::Replaced, old, PageNote::None, false},
        {S::Loading, fresh, PageNote::Loading, true},
        {S::Reloading, fresh, PageNote::Loading, true},
        {S::Online, fresh, PageNote::None, false},
        {S::Online, old, PageNote::WaitingForReadings, true},
        {S::Online, none, PageNote::WaitingForReadings, true},
        {S::Refused, fresh, PageNote::Refused, true},
        {S::PresetFailed, old, PageNote::PresetUnconfirmed, false},
        {S::OutOfSync, old, PageNote::None, false},
        {S::FlashFailed, none, PageNote::FlashFailed, true},
    };
    for (const Row& row : rows) {
        const device::LifeShown shown = device::ShowLife(row.state, row.readings);
        EXPECT_EQ(shown.note, row.note) << int(row.state);
        EXPECT_EQ(shown.faded, row.faded) << int(row.state);
    }
    EXPECT_TRUE(device::ShowLife(S::Online, fresh, true).faded) << "a planned device's page is faded";
}

// The requests no part of the program issues but the state machine answers: the program may mark
// the mirror out of step and in step again, but not bring online a device that has not answered
// a load on its link.
TEST(DeviceLifeTest, TheProgramsInStepAndOutOfStepMarksNeedAnAnsweredLoad)
{
    using E = device::LifeEvent;
    const Transition rows[] = {
        {S::Online, E::Dirtied, S::OutOfSync},     {S::OutOfSync, E::Synced, S::Online},
        {S::Refused, E::Synced, S::Online},        {S::PresetFailed, E::Synced, S::Online},
        {S::Offline, E::Synced, S::Offline},       {S::Linked, E::Synced, S::Linked},
        {S::Loading, E::Synced, S::Loading},       {S::Replaced, E::Synced, S::Replaced},
        {S::Reloading, E::Dirtied, S::Reloading},  {S::Offline, E::Dirtied, S::Offline},
    };
    ExpectTransitions(rows);
}

// A device whose firmware update stopped part way stays so, and its note says so, until a link to it
// comes up again (the user's Reconnect, or a scan's link): closing or losing a link changes nothing.
// Only a device let go (offline) is left so by a flash.
TEST(DeviceLifeTest, AFailedFlashHoldsUntilALinkComesUp)
{
    using E = device::LifeEvent;
    const Transition rows[] = {
        {S::Offline, E::FlashStopped, S::FlashFailed},  {S::FlashFailed, E::LinkDown, S::FlashFailed},
        {S::FlashFailed, E::LinkUp, S::Linked},         {S::FlashFailed, E::Found, S::Reloading},
        {S::FlashFailed, E::Synced, S::FlashFailed},    {S::FlashFailed, E::LoadStarted, S::FlashFailed},
        {S::Online, E::FlashStopped, S::Online},        {S::Linked, E::FlashStopped, S::Linked},
    };
    ExpectTransitions(rows);
}

// A device a firmware update could not reach says so, and whether the program still tries to link
// it, until it has answered a whole load again (on a link of the program's own retries, of the
// user's Reconnect or of a scan): a link that comes up and drops before its load has ended leaves
// it saying so (a port that takes a connection and drops it, a device half started), and a load
// under way or a preset it did not confirm says its own meanwhile. Only a device let go (offline)
// is told so.
TEST(DeviceLifeTest, AnUnreachedDeviceSaysSoUntilItHasAnsweredAWholeLoad)
{
    using E = device::LifeEvent;
    using device::Unreach;
    // What is done to the life after the update could not reach it.
    enum class Do { LinkUp, LinkDown, Found, OwnIdentity, OtherIdentity, LoadStarted, Taken, Refused, Preset,
                    EndTries, RenewTries, FlashStopped };
    const auto run = [](device::DeviceLife& life, Do what) {
        switch (what) {
        case Do::LinkUp: life.Apply(E::LinkUp); break;
        case Do::LinkDown: life.Apply(E::LinkDown); break;
        case Do::Found: life.Apply(E::Found); break;
        case Do::OwnIdentity: life.Apply(E::OwnIdentity); break;
        case Do::OtherIdentity: life.Apply(E::OtherIdentity); break;
        case Do::LoadStarted: life.Apply(E::LoadStarted); break;
        case Do::Taken: life.EndLoads(false); break;
        case Do::Refused: life.EndLoads(true); break;
        case Do::Preset: life.FailPreset(3); break;
        case Do::EndTries: life.EndTries(); break;
        case Do::RenewTries: life.RenewTries(); break;
        case Do::FlashStopped: life.Apply(E::FlashStopped); break;
        }
    };
    struct Row {
        const char* story;
        std::vector<Do> steps;
        LifeState state;
        PageNote note;
    };
    const Row rows[] = {
        {"told", {}, S::Offline, PageNote::Unreached},
        {"a port that takes the link and drops it", {Do::LinkUp}, S::Linked, PageNote::Unreached},
        {"... again and again", {Do::LinkUp, Do::LinkDown, Do::LinkUp, Do::LinkDown}, S::Offline, PageNote::Unreached},
        {"a device that answers its serial and drops", {Do::LinkUp, Do::OwnIdentity, Do::LinkDown}, S::Offline,
         PageNote::Unreached},
        {"a load under way", {Do::LinkUp, Do::OwnIdentity}, S::Loading, PageNote::Loading},
        {"a preset not confirmed during the load", {Do::LinkUp, Do::OwnIdentity, Do::Preset}, S::PresetFailed,
         PageNote::PresetUnconfirmed},
        {"... and the link gone", {Do::LinkUp, Do::OwnIdentity, Do::Preset, Do::LinkDown}, S::Offline,
         PageNote::Unreached},
        {"another device at the address", {Do::LinkUp, Do::OtherIdentity}, S::Replaced, PageNote::Unreached},
        {"the other device taken over and loaded", {Do::LinkUp, Do::OtherIdentity, Do::LoadStarted, Do::Taken},
         S::Online, PageNote::None},
        {"a whole load taken", {Do::LinkUp, Do::OwnIdentity, Do::Taken}, S::Online, PageNote::None},
        {"a whole load refused", {Do::LinkUp, Do::OwnIdentity, Do::Refused}, S::Refused, PageNote::Refused},
        {"a whole load, then the link gone", {Do::LinkUp, Do::OwnIdentity, Do::Taken, Do::LinkDown}, S::Offline,
         PageNote::None},
        {"a scan's link dropped before its load ended", {Do::Found, Do::LinkDown}, S::Offline, PageNote::Unreached},
        {"a scan's link and its load", {Do::Found, Do::Taken}, S::Online, PageNote::None},
        {"the tries ended", {Do::EndTries}, S::Offline, PageNote::UnreachedTriesEnded},
        {"the tries ended, a link dropped", {Do::EndTries, Do::Found, Do::LinkDown}, S::Offline,
         PageNote::UnreachedTriesEnded},
        {"the user's Reconnect", {Do::EndTries, Do::RenewTries}, S::Offline, PageNote::Unreached},
        {"a flash that stopped part way later", {Do::FlashStopped}, S::FlashFailed, PageNote::FlashFailed},
    };
    for (const Row& row : rows) {
        device::DeviceLife life;
        ASSERT_TRUE(life.TellUnreached()) << row.story;
        for (const Do step : row.steps)
            run(life, step);
        const device::LifeSnapshot snapshot = life.Snapshot();
        EXPECT_EQ(snapshot.state, row.state) << row.story;
        const device::LifeShown shown = device::ShowLife(snapshot, {0, 8000});
        EXPECT_EQ(shown.note, row.note) << row.story;
        if (row.note == PageNote::Unreached || row.note == PageNote::UnreachedTriesEnded) {
            EXPECT_TRUE(shown.faded) << row.story;
        }
    }

    // Told only once let go; told again, it tries again.
    for (const Do answering : {Do::Found, Do::LinkUp}) {
        device::DeviceLife life;
        run(life, answering);
        EXPECT_FALSE(life.TellUnreached());
        EXPECT_EQ(life.Snapshot().unreached, Unreach::None);
    }
    device::DeviceLife flashed;
    flashed.Apply(E::FlashStopped);
    EXPECT_FALSE(flashed.TellUnreached());
    EXPECT_EQ(device::ShowLife(flashed.Snapshot(), {}).note, PageNote::FlashFailed);
    device::DeviceLife again;
    ASSERT_TRUE(again.TellUnreached());
    EXPECT_FALSE(again.TellUnreached()) << "already tried";
    ASSERT_TRUE(again.EndTries());
    EXPECT_FALSE(again.EndTries());
    EXPECT_TRUE(again.TellUnreached());
    EXPECT_EQ(again.Snapshot().unreached, Unreach::Trying);
    // Without an unreached update, the tries' ends and renewals say nothing.
    device::DeviceLife lost;
    EXPECT_FALSE(lost.EndTries());
    EXPECT_FALSE(lost.RenewTries());
    EXPECT_EQ(device::ShowLife(lost.Snapshot(), {}).note, PageNote::None);
}


// An online device whose live reads bring only errors is refused in one step, as one that refused
// its load: no load is made up on the way, and a device that is not online (lost meanwhile,
// loading, already refused) stays as it is.
TEST(DeviceLifeTest, OnlyErrorsRefuseAnOnlineDeviceAndNoOther)
{
    using E = device::LifeEvent;
    const Transition rows[] = {
        {S::Online, E::OnlyErrors, S::Refused},       {S::Offline, E::OnlyErrors, S::Offline},
        {S::Linked, E::OnlyErrors, S::Linked},        {S::Loading, E::OnlyErrors, S::Loading},
        {S::Reloading, E::OnlyErrors, S::Reloading},  {S::Refused, E::OnlyErrors, S::Refused},
        {S::OutOfSync, E::OnlyErrors, S::OutOfSync},  {S::FlashFailed, E::OnlyErrors, S::FlashFailed},
        {S::Refused, E::LoadStarted, S::Reloading},
    };
    ExpectTransitions(rows);
}
// The life against the facts of a device and its link: every seed plays a few thousand random
// steps (links coming and going, serials, loads answered with values or errors, Reloads and
// Repushes, readings asked and answered, presets not confirmed, time passing), and after each the
// lamp is red exactly while the device has not answered on its link and green exactly while it
// has answered its last load and did not refuse its command; the page says loading only while
// something is owed, says why a load was refused or a preset failed, tells readings older than
// the bound however many are asked, and the readings go only with the link.
TEST(DeviceLifeTest, TheLifeKeepsItsPromisesWhateverTheDeviceAndTheUserDo)
{
    constexpr int kSeeds = 200;
    constexpr int kStepsPerSeed = 3000;
    int runsBroken = 0;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> steps(0, lifemodel::kSteps - 1);
        std::uniform_int_distribution<int> seconds(1, 10);
        lifemodel::LifeWorld world;
        std::string played;
        for (int i = 0; i < kStepsPerSeed; ++i) {
            const auto step = static_cast<lifemodel::Step>(steps(random));
            played += std::to_string(static_cast<int>(step)) + " ";
            if (const auto broken = world.Run(step, seconds(random))) {
                ADD_FAILURE() << "seed " << seed << ", step " << i << ": " << *broken << "\nsteps: " << played;
                ++runsBroken;
                break;
            }
        }
        if (runsBroken > 2)
            break;
    }
}

// Short stories of a device's life, each ending in the state that shows it right: silent on its
// new link, refusing its load command, a preset not confirmed, a Reload, readings asked behind a
// load (they are no answer to it), another device taken over.
TEST(DeviceLifeTest, ShortStoriesEndInTheStateThatShowsThem)
{
    using lifemodel::Step;
    struct Row {
        const char* story;
        std::vector<Step> steps;
        LifeState state;
    };
    const Row rows[] = {
        {"a device silent on its new link", {Step::LinkUp, Step::TimePasses, Step::Reload}, S::Linked},
        {"a device refusing its load command",
         {Step::LinkUp, Step::OwnSerial, Step::AnswerError, Step::AnswerLoadEnds},
         S::Refused},
        {"a device refusing its load command, its readings answered",
         {Step::Found, Step::AskReadings, Step::AnswerError, Step::AnswerReadings, Step::AnswerLoadEnds},
         S::Refused},
        {"a preset not confirmed after the load",
         {Step::Found, Step::AnswerValue, Step::AnswerLoadEnds, Step::PresetNotConfirmed, Step::AnswerLoadEnds},
         S::PresetFailed},
        {"a Reload while the readings are shown",
         {Step::Found, Step::AnswerValue, Step::AnswerLoadEnds, Step::AskReadings, Step::AnswerReadings, Step::Reload},
         S::Reloading},
        {"readings asked behind a load",
         {Step::Found, Step::AskReadings, Step::AnswerValue, Step::AnswerLoadEnds}, S::Reloading},
        {"another device at the address", {Step::LinkUp, Step::OtherSerial, Step::Reload, Step::AnswerLoadEnds},
         S::Online},
    };
    for (const Row& row : rows) {
        lifemodel::LifeWorld world;
        for (const Step step : row.steps)
            ASSERT_EQ(world.Run(step), std::nullopt) << row.story;
        EXPECT_EQ(world.State(), row.state) << row.story;
    }
}

} // namespace
