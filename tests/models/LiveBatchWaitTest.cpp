// The live batch's wait: it ends once the device has answered the batch's own reads, in order;
// values it sends unasked meanwhile do not end it.
#include "models/LiveBatchWait.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using model::Obj;

TEST(LiveBatchWaitTest, TheWaitEndsWithTheAnswersToTheBatchsOwnReadsInOrder)
{
    const std::vector<Obj> batch = {Obj(48, 100), Obj(48, 102), Obj(48, 104)};
    struct Row {
        const char* name;
        std::vector<Obj> answers;
        bool waits;
    };
    const Row rows[] = {
        {"every read answered in order", {Obj(48, 100), Obj(48, 102), Obj(48, 104)}, false},
        {"the last read's value sent unasked first", {Obj(48, 104), Obj(48, 100), Obj(48, 102)}, true},
        {"the last read's value unasked, then every answer", {Obj(48, 104), Obj(48, 100), Obj(48, 102), Obj(48, 104)},
         false},
        {"values of other objects between the answers", {Obj(48, 100), Obj(6, 4), Obj(48, 102), Obj(48, 104)}, false},
        {"the last answer missing", {Obj(48, 100), Obj(48, 102)}, true},
        {"nothing answered", {}, true},
    };
    for (const Row& row : rows) {
        models::LiveBatchWait wait;
        wait.Begin(batch);
        for (const Obj answer : row.answers)
            wait.NoteAnswer(answer);
        EXPECT_EQ(wait.Waits(), row.waits) << row.name;
    }
    models::LiveBatchWait cleared;
    cleared.Begin(batch);
    cleared.Clear();
    EXPECT_FALSE(cleared.Waits()) << "a new link";
    cleared.Begin({});
    EXPECT_FALSE(cleared.Waits()) << "an empty batch";
}

} // namespace
