/*
 * Builds answer records by hand, passes them to LinkDaisyChains and compares the returned moves
 * and heads with expected tables. A device is attached to the record whose own link equals the
 * link it reports as its predecessor's, and the followers are gathered under the first device of
 * the chain. A second test pins the range of the token that an answer has to repeat.
 */
#include "shell/DaisyChainTest.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using shell::ChainMove;
using shell::DaisyChainRecord;

constexpr int32_t kToken = 77;

// A record of device devid answering token with its own link and its predecessor's.
DaisyChainRecord Answer(int devid, int32_t own, int32_t follows, int32_t token = kToken)
{
    DaisyChainRecord record;
    record.devid = devid;
    record.words = {token, own, follows, 0, 0, 0};
    return record;
}

std::map<int, std::vector<int>> HeadsOf(const shell::DaisyChainLinks& links)
{
    // The copy into a std::map gives the comparison a fixed key order, whatever order links.heads
    // iterates in.
    return {links.heads.begin(), links.heads.end()};
}

TEST(DaisyChainLinkTest, ChainsAreFoundWhateverTheRecordOrder)
{
    struct Case {
        const char* name;
        std::vector<DaisyChainRecord> records;
        std::vector<ChainMove> moves;
        std::map<int, std::vector<int>> heads;
    } cases[] = {
        {"two devices", {Answer(1, 101, 0), Answer(2, 102, 101)}, {{1, 2}}, {{1, {2}}}},
        {"third, first, second",
         {Answer(3, 103, 102), Answer(1, 101, 0), Answer(2, 102, 101)},
         {{1, 2}, {1, 3}},
         {{1, {2, 3}}}},
        {"wrong token breaks the chain at that device",
         {Answer(1, 101, 0), Answer(2, 102, 101, kToken + 1), Answer(3, 103, 102)},
         {},
         {}},
        {"a model without an answer never joins",
         {Answer(1, 101, 0), DaisyChainRecord{{}, 2, -1, true}, Answer(3, 103, 101)},
         {{1, 3}},
         {{1, {3}}}},
        {"same own link twice: the first record is the predecessor",
         {Answer(1, 101, 0), Answer(2, 101, 0), Answer(3, 103, 101)},
         {{1, 3}},
         {{1, {3}}}},
        {"own predecessor and a loop of two form no head",
         {Answer(1, 101, 101), Answer(2, 102, 103), Answer(3, 103, 102)},
         {},
         {}},
        {"an invalid record keeps no place", {DaisyChainRecord{{kToken, 101, 0}, 1, -1, false}, Answer(2, 102, 101)}, {}, {}},
    };
    for (const Case& c : cases) {
        // With the records 3, 1, 2, device 3 follows link 102 of device 2, which follows link 101
        // of device 1, so both moves name device 1.
        const auto links = shell::LinkDaisyChains(c.records, kToken);
        EXPECT_EQ(links.moves, c.moves) << c.name;
        EXPECT_EQ(HeadsOf(links), c.heads) << c.name;
    }
}

TEST(DaisyChainLinkTest, TokenIsNeverZero)
{
    EXPECT_EQ(shell::DaisyChainToken(0), 1);
    // The token runs up to 0xFFFFFE and then wraps to 1, leaving out 0.
    EXPECT_EQ(shell::DaisyChainToken(0xFFFFFE - 1), 0xFFFFFE);
    EXPECT_EQ(shell::DaisyChainToken(0xFFFFFE), 1);
    EXPECT_GT(shell::DaisyChainToken(-1), 0);
}

} // namespace
