// The main window's daisy-chain test against four simulated devices linked on the simulator's
// bus, each with its own model handler.

#include "HandlerMapOf.h"
#include "ModelSimSupport.h"
#include "shell/DaisyChainTest.h"
#include "shell/HandlerMapDaisyChain.h"
#include "sim/DescriptionObjects.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using shell::ChainMove;

// The same type number goes to the simulated devices and to the handlers, so each handler is made
// for the kind of device it connects to.
constexpr int kKelo12 = 110;
constexpr int kRandom = 41; // gives the token 42

class RecordingView final : public shell::DaisyChainView {
public:
    void StartProgress(int total, const char*) override { progressTotal = total; }
    void EndProgress() override { progressEnded = true; }
    void ApplyChains(const std::vector<ChainMove>& applied) override { moves = applied; }

    // Stays -1 unless StartProgress is called, which tells a test that never started from one
    // started with a total of 0.
    int progressTotal = -1;
    bool progressEnded = false;
    std::vector<ChainMove> moves;
};

// SetUp starts four simulated devices; a test then calls Connect before Run, because Run, Key and
// ChainOf index into the handlers that Connect adds.
class DaisyChainSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(description_.Load(SONVARD_SOURCE_DIR "/data/dspobj.xml", error)) << error;
        simulator_ = std::make_unique<sim::Simulator>(description_);
        simulator_->UseDeviceModels();
        // Device i gets address 127.0.23.(i+1), and the order of adding is the cable order the
        // tests expect: device 0 is the head, device 3 the end.
        for (int i = 0; i < 4; ++i)
            ASSERT_NE(simulator_->AddDevice("127.0.23." + std::to_string(i + 1), 0, kKelo12, error), nullptr) << error;
        simulator_->Start();
    }

    void TearDown() override
    {
        // The handlers go first, while the simulator they are connected to still runs.
        handlers_.clear();
        // Null when SetUp stopped at a failed load of the descriptions; TearDown runs even then.
        if (simulator_)
            simulator_->Stop();
    }

    // Handler i of the map is connected to simulated device deviceOf[i].
    void Connect(const std::vector<int>& deviceOf)
    {
        for (int index : deviceOf) {
            auto handler = modeltests::MakeDescribedHandler(kKelo12, hub_, app_);
            ASSERT_NE(handler, nullptr);
            sim::SimDevice& device = simulator_->Device(index);
            ASSERT_EQ(handler->Connection().Connect(0, device.Address(), device.Port()), 0);
            // The wait needs a plain pointer, since the handler is moved into the list only once
            // it is online.
            models::ModelHandler* raw = handler.get();
            ASSERT_TRUE(app_.gui.RunUntil([raw] { return (raw->GetStatus() & device::StatusOnline) != 0; }, 5000));
            handlers_.push_back(std::move(handler));
        }
    }

    int Key(int handler) const { return handlers_.at(size_t(handler))->GetDeviceKey(); }

    // Runs the test; the wait ends once every handler in expected holds its answer's token.
    RecordingView Run(const std::map<int, int>& expectedTokens)
    {
        shell::HandlerMapDaisyChain devices(modeltests::HandlerMapOf(handlers_));
        shell::DaisyChainTiming timing;
        timing.random = [] { return kRandom; };
        timing.sleep = [&](int ms) {
            // Shorter pauses are skipped. A pause of 4000 ms or more becomes a wait that runs the
            // GUI loop, so answers can reach the handlers, and ends as soon as the expected tokens
            // are in.
            if (ms < 4000)
                return;
            app_.gui.RunUntil(
                [&] {
                    // A silent device must be left out of the map, or the wait runs to its full
                    // 5000 ms. A timeout is not reported here; the checks on the moves and chains
                    // show its effect.
                    for (const auto& [handler, token] : expectedTokens) {
                        std::vector<int> words;
                        handlers_[size_t(handler)]->GetObjValueI32Array(7, 23, words);
                        // An empty array counts as no answer yet.
                        if (words.empty() || words[0] != token)
                            return false;
                    }
                    return true;
                },
                5000);
        };
        RecordingView view;
        EXPECT_TRUE(shell::RunDaisyChainTest(devices, view, timing));
        EXPECT_EQ(view.progressTotal, 4);
        EXPECT_TRUE(view.progressEnded);
        return view;
    }

    std::vector<int> ChainOf(int handler) { return handlers_.at(size_t(handler))->GetDaisyChain(); }

    fakes::FakeApp app_{2};
    model::CDispatchBase hub_;
    // Declared before the simulator built from it, so it is destroyed after it.
    sim::DescriptionObjects description_;
    std::unique_ptr<sim::Simulator> simulator_;
    std::vector<std::unique_ptr<models::ModelHandler>> handlers_;
};

TEST_F(DaisyChainSimTest, FourDevicesInAChainBecomeOneHeadWithThreeFollowers)
{
    Connect({0, 1, 2, 3});
    // Handler 2 ends as a follower, so its list must come out empty.
    handlers_[2]->SetDaisyChain({999}); // a list of an earlier test is dropped
    const auto view = Run({{0, 42}, {1, 42}, {2, 42}, {3, 42}});
    EXPECT_EQ(view.moves, (std::vector<ChainMove>{{Key(0), Key(1)}, {Key(0), Key(2)}, {Key(0), Key(3)}}));
    EXPECT_EQ(ChainOf(0), (std::vector<int>{Key(1), Key(2), Key(3)}));
    for (int follower : {1, 2, 3})
        EXPECT_TRUE(ChainOf(follower).empty());
}

TEST_F(DaisyChainSimTest, ReversedMapOrderStillFindsTheCableOrder)
{
    // Handler i is on device 3 - i, so the expected moves run from Key(3) down to Key(0).
    Connect({3, 2, 1, 0}); // the last handler is the chain's head
    const auto view = Run({{0, 42}, {1, 42}, {2, 42}, {3, 42}});
    EXPECT_EQ(view.moves, (std::vector<ChainMove>{{Key(3), Key(2)}, {Key(3), Key(1)}, {Key(3), Key(0)}}));
    EXPECT_EQ(ChainOf(3), (std::vector<int>{Key(2), Key(1), Key(0)}));
}

TEST_F(DaisyChainSimTest, WrongTokenOrSilentDeviceSplitsTheChainThere)
{
    Connect({0, 1, 2, 3});
    simulator_->Device(1).Faults().wrongChainToken = true;
    simulator_->Device(2).Faults().silent = true;
    // The faulty device 1 answers 43 instead of 42; listing 43 lets the wait end on that wrong
    // answer.
    const auto view = Run({{0, 42}, {1, 43}, {3, 42}});
    // Device 1 answers another token, device 2 nothing: device 3 follows no valid device.
    EXPECT_TRUE(view.moves.empty());
    for (int handler : {0, 1, 2, 3})
        EXPECT_TRUE(ChainOf(handler).empty());
}

TEST_F(DaisyChainSimTest, SilentDeviceInTheMiddleLeavesTheFirstPairLinked)
{
    Connect({0, 1, 2, 3});
    simulator_->Device(2).Faults().silent = true;
    const auto view = Run({{0, 42}, {1, 42}, {3, 42}});
    // Device 3 answers the right token, but its predecessor is silent, so it joins no chain.
    EXPECT_EQ(view.moves, (std::vector<ChainMove>{{Key(0), Key(1)}}));
    EXPECT_EQ(ChainOf(0), (std::vector<int>{Key(1)}));
    EXPECT_TRUE(ChainOf(3).empty());
}

TEST_F(DaisyChainSimTest, NoRealDeviceEndsAtOnce)
{
    // The first function lists no keys, and the second finds no handler for any key.
    shell::HandlerMapDaisyChain devices({[] { return std::vector<int>{}; }, [](int) -> device::CDeviceHandler* { return nullptr; }});
    RecordingView view;
    shell::DaisyChainTiming timing;
    timing.sleep = [](int) { ADD_FAILURE() << "no wait without devices"; };
    timing.random = [] { return 1; };
    EXPECT_FALSE(shell::RunDaisyChainTest(devices, view, timing));
    // The run returned before StartProgress, so the initial value is still there.
    EXPECT_EQ(view.progressTotal, -1);
}

} // namespace
