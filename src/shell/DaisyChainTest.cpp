/*
 * Finds out which real devices are linked behind one another and hands the chains to the tree and
 * the devices. RunDaisyChainTest sends one token to all, waits, collects the answer words and
 * passes them to LinkDaisyChains, which matches them without touching a device. The resulting
 * moves go to the view and the follower lists to the heads.
 */
#include "shell/DaisyChainTest.h"

#include "base/Log.h"
#include "shell/Translation.h"

namespace shell {

namespace {

// The first valid record whose word at index `at` equals value, or -1.
int FirstValid(const std::vector<DaisyChainRecord>& records, int at, int32_t value)
{
    for (size_t m = 0; m < records.size(); ++m)
        if (records[m].valid && records[m].words[at] == value)
            return static_cast<int>(m);
    return -1;
}

} // namespace

// The remainder lies in 0 to 0xFFFFFD, so adding 1 gives 1 to 0xFFFFFE.
int32_t DaisyChainToken(int random) { return static_cast<int32_t>(static_cast<unsigned>(random) % 0xFFFFFEu + 1u); }

// A record follows the one whose word 1 equals its own word 2. With words 1 and 2 of A = 10, 0, B
// = 20, 10 and C = 30, 20, A becomes the head with followers B and C.
DaisyChainLinks LinkDaisyChains(std::vector<DaisyChainRecord> records, int32_t token)
{
    for (auto& record : records)
        if (record.words[0] != token)
            record.valid = false;
    // Needs the token check finished for all records, because FirstValid must not pick a stale
    // answer as predecessor.
    for (auto& record : records)
        record.predecessor = record.valid ? FirstValid(records, 1, record.words[2]) : -1;

    DaisyChainLinks links;
    for (const auto& record : records) {
        // Only a record directly behind a head starts a walk. In a closed ring each record has a
        // predecessor, so no walk starts there.
        if (!record.valid || record.predecessor < 0 || records[record.predecessor].predecessor != -1)
            continue;
        const int head = record.predecessor;
        std::vector<int> followers;
        // Followers are marked invalid as they are moved, so every walk ends.
        for (int c = head;;) {
            const int m = FirstValid(records, 2, records[c].words[1]);
            if (m < 0)
                break;
            links.moves.push_back({records[head].devid, records[m].devid});
            followers.push_back(records[m].devid);
            records[m].valid = false;
            c = m;
        }
        links.heads.emplace_back(records[head].devid, std::move(followers));
    }
    return links;
}

bool RunDaisyChainTest(DaisyChainDevices& devices, DaisyChainView& view, const DaisyChainTiming& timing)
{
    const std::vector<int> keys = devices.PhysicalDeviceKeys();
    if (keys.empty())
        return false;
    view.StartProgress(devices.HandlerCount(), Translate("Start Scanning").c_str());
    SV_LOG(base::LogDebug, "Sonvard3::StartDaisyChainThread: COWORK START ");
    const int32_t token = DaisyChainToken(timing.random());
    for (int key : keys)
        if (devices.SendToken(key, token))
            devices.SetDaisyChain(key, {});
    timing.sleep(timing.tokenWaitMs);

    std::vector<DaisyChainRecord> records;
    for (int key : keys) {
        DaisyChainRecord record;
        record.devid = key;
        // Words left unanswered stay 0. The token is never 0, so LinkDaisyChains drops such a
        // record just as it drops an old token.
        record.valid = devices.ReadResult(key, record.words);
        records.push_back(record);
    }
    const DaisyChainLinks links = LinkDaisyChains(std::move(records), token);
    // Runs even when there are no moves, which returns the tree to a flat list.
    view.ApplyChains(links.moves);
    for (const auto& [head, followers] : links.heads)
        devices.SetDaisyChain(head, followers);

    SV_LOG(base::LogDebug, "Sonvard3::StartDaisyChainThread: COWORK DONE ");
    timing.sleep(timing.endWaitMs);
    view.EndProgress();
    return true;
}

} // namespace shell
