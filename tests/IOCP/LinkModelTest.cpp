// The link and its peer as a model, on fixed seeds: every run must keep the properties the model
// checks (LinkModel.h). A failing seed names the run; the fuzz target fuzz/link_model explores
// further runs.
#include "LinkModel.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(LinkModelTest, PeersThatProveTheirProgressKeepTheLinkAndTheOthersLoseItWithinTheBound)
{
    constexpr std::uint32_t kRuns = 600;
    int checkedAnswering = 0;
    int lostOthers = 0;
    int others = 0;
    for (std::uint32_t seed = 1; seed <= kRuns; ++seed) {
        linkmodel::SeededChoices choices(seed);
        const linkmodel::Result result = linkmodel::RunOnce(choices);
        EXPECT_TRUE(result.violation.empty()) << "seed " << seed << ", " << result.run << ": " << result.violation;
        checkedAnswering += result.premiseHeld;
        if (result.peer != linkmodel::PeerKind::Answering) {
            ++others;
            lostOthers += result.lost;
        }
    }
    // The runs check something: most answering peers keep within the bound, and peers that hang or
    // slow down within their run's time are lost.
    EXPECT_GE(checkedAnswering, int(kRuns) / 6);
    EXPECT_GE(lostOthers, others / 2);
}

} // namespace
