// The age of the live readings and the errors counted against a device: each reading is as old as
// its own last value once the pages were told of it, the oldest decides; only error answers to all
// of a batch's reads of the readings count, and a pushed value stops nothing.

#include "models/ReadingsAgeing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using model::Obj;
using models::ReadingsAgeing;

const Obj kLevels(48, 100);
const Obj kStatus(48, 102);
const Obj kReadings(48, 104);
const Obj kOther(6, 4);

ReadingsAgeing ThreeReadings() { return ReadingsAgeing({kLevels, kStatus, kReadings}); }

// Values stored on the worker count once the tick that tells the pages of them has run.
void Show(ReadingsAgeing& ageing) { ageing.Shown(ageing.Arrived()); }

} // namespace

TEST(ReadingsAgeingTest, EachReadingIsAsOldAsItsOwnLastValueShownAndTheOldestDecides)
{
    ReadingsAgeing ageing = ThreeReadings();
    ageing.ValueCame(kLevels, 500); // sent with the connect's load
    EXPECT_FALSE(ageing.AgeMs(1000)) << "stored, not yet told to the pages";
    Show(ageing);
    EXPECT_EQ(ageing.AgeMs(1000), 500);
    ageing.BatchSent({kLevels, kReadings, kOther});
    ageing.ValueCame(kLevels, 1000);
    Show(ageing);
    EXPECT_EQ(ageing.AgeMs(1500), 500);
    ageing.ValueCame(kStatus, 2000); // pushed
    ageing.ValueCame(kReadings, 3000);
    ageing.ValueCame(kOther, 4000); // no reading: ages nothing
    Show(ageing);
    EXPECT_EQ(ageing.AgeMs(4000), 3000) << "the levels are the oldest";

    // The status word pushed over and over renews itself, not the others.
    for (int at = 4000; at <= 9000; at += 500)
        ageing.ValueCame(kStatus, at);
    Show(ageing);
    EXPECT_EQ(ageing.AgeMs(9000), 8000);
    // A newer levels value waiting for the next tick leaves the age as it is.
    ageing.ValueCame(kLevels, 9100);
    const ReadingsAgeing::Arrivals before = ageing.Arrived();
    ageing.ValueCame(kReadings, 9200); // after the tick looked: shown by the next one
    ageing.Shown(before);
    EXPECT_EQ(ageing.AgeMs(9300), 6300) << "the readings block, last come at 3000";
    Show(ageing);
    EXPECT_EQ(ageing.AgeMs(9300), 300);
}

TEST(ReadingsAgeingTest, OnlyErrorAnswersToEveryReadOfTheReadingsCount)
{
    struct Step {
        std::vector<Obj> reads;   // the batch sent
        std::vector<Obj> errors;  // its reads answered with an error
        std::vector<Obj> pushed;  // values pushed while it waited
        long long at;             // when it was dealt with
        bool onlyErrorsAt9000;    // bound 2000
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Obj> all{kLevels, kStatus, kReadings};
    const std::vector<Obj> unpushed{kLevels, kReadings};
    const Row rows[] = {
        {"all errors for the bound", {{all, all, {}, 6000, false}, {all, all, {}, 7000, true}}},
        {"all errors, too short", {{all, all, {}, 7500, false}}},
        {"one read answered with a value stops the clock",
         {{all, all, {}, 5000, false}, {all, {kLevels, kReadings}, {}, 6000, false}, {all, all, {}, 8000, false}}},
        {"pushes stop nothing",
         {{unpushed, unpushed, {kStatus}, 6000, false}, {unpushed, unpushed, {kStatus, kStatus}, 7000, true}}},
        {"a batch reading none of the readings counts neither way",
         {{all, all, {}, 6000, false}, {{kOther}, {kOther}, {}, 6500, false}, {{kOther}, {}, {}, 7000, true}}},
        {"a value that came unasked is no answer",
         {{all, all, {kLevels, kStatus, kReadings}, 6000, false}, {all, all, {kLevels}, 7000, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReadingsAgeing ageing = ThreeReadings();
        for (const Step& step : row.steps) {
            ageing.BatchSent(step.reads);
            for (const Obj key : step.pushed)
                ageing.ValueCame(key, step.at);
            for (const Obj key : step.errors)
                ageing.ErrorCame(key);
            ageing.BatchDealtWith(step.at);
            ageing.JudgeBatch();
        }
        EXPECT_EQ(ageing.OnlyErrorsFor(2000, 9000), row.steps.back().onlyErrorsAt9000);
        ageing.ForgetErrors();
        EXPECT_FALSE(ageing.OnlyErrorsFor(2000, 9000));
    }
}
