// The link and its peer as a model, on fixed seeds: every run must keep the properties the model
// checks (LinkModel.h). A failing seed names the run; the fuzz target fuzz/link_model explores
// further runs.
#include "LinkModel.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(LinkModelTest, AnsweringPeersKeepTheLinkAndHungSlowOrLaggingOnesLoseItWithinTheBound)
{
    constexpr std::uint32_t kRuns = 600;
    int lostOthers = 0;
    int others = 0;
    for (std::uint32_t seed = 1; seed <= kRuns; ++seed) {
        linkmodel::SeededChoices choices(seed);
        const linkmodel::Result result = linkmodel::RunOnce(choices);
        EXPECT_TRUE(result.violation.empty()) << "seed " << seed << ", " << result.run << ": " << result.violation;
        if (result.peer != linkmodel::PeerKind::Answering) {
            ++others;
            lostOthers += result.lost;
        }
    }
    // The runs check something: peers that hang, slow down or lag within their run's time are lost.
    EXPECT_GE(lostOthers, others / 2);
}

} // namespace
