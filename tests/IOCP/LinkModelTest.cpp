// The link and its peer as a model, on fixed seeds: every run must keep the properties the model
// checks (LinkModel.h). A failing seed names the run; the fuzz target fuzz/link_model explores
// further runs.
#include "LinkModel.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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

// Seeds beyond those above whose runs once broke a property: slow peers whose loads bring objects
// they push, hangs right behind reads whose values the peer also pushes, hangs in a load; slow peers
// pushing what is read while a load waits behind the read, a read whose answer came while its object
// was pushed, hangs behind a network side right after a pushed read, lagging paths behind pushes.
TEST(LinkModelTest, SeedsThatOnceBrokeAPropertyKeepThem)
{
    for (const std::uint32_t seed : {288u, 1514u, 1776u, 2052u, 2192u, 2504u, 2513u, 2555u, 3542u, 4006u, 4306u, 4966u,
                                 1476u, 4918u, 5817u, 10506u, 15928u, 17970u, 21132u}) {
        linkmodel::SeededChoices choices(seed);
        const linkmodel::Result result = linkmodel::RunOnce(choices);
        EXPECT_TRUE(result.violation.empty()) << "seed " << seed << ", " << result.run << ": " << result.violation;
    }
}

// The fuzz target's seeds, extreme runs chosen by hand (a slow peer whose live read is pushed, hangs
// behind a network side, paths that lag behind quick and slow peers, refused loads with slow writes) and inputs the fuzz
// target found (paths whose delay grows under lone writes, loads bringing pushed objects, a hang
// in a load, a load answered long after it was asked while new objects stream in, a refused load
// behind a read whose push was taken for its answer and whose own answer was an error, the same
// behind a path whose delay grows, a refused load that pushes taken for its values passed): each keeps
// the properties, as the fuzz target runs them.
TEST(LinkModelTest, TheFuzzTargetsSeedsKeepTheProperties)
{
    const std::filesystem::path corpus = std::filesystem::path(SONVARD_SOURCE_DIR) / "fuzz/corpus/fuzz_link_model";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        linkmodel::ByteChoices choices(bytes.data(), bytes.size());
        const linkmodel::Result result = linkmodel::RunOnce(choices, 45);
        EXPECT_TRUE(result.violation.empty()) << entry.path().filename() << ", " << result.run << ": " << result.violation;
        std::printf("%s: %s%s\n", entry.path().filename().c_str(), result.run.c_str(), result.lost ? ", lost" : "");
        ++seeds;
    }
    EXPECT_GE(seeds, 15);
}

} // namespace
