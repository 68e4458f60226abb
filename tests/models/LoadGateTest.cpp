// When a device's loads have ended: what the handler derives from a load waits for the answer to
// the last end marker, whatever else was sent or answered meanwhile.

#include "models/LoadGate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The steps, in order: L a load-all goes out, M its end marker (or one of a path that loads
// nothing), A the oldest marker is answered, P a push begins, E it ends, R the link drops. The
// outcome: for each A and E, 1 when the caller derives then, else 0; then whether a load still
// runs.
struct Case {
    const char* what;
    const char* steps;
    const char* derives;
    bool openAfter;
};

const Case kCases[] = {
    {"a load", "LMA", "1", false},
    {"a marker without a load", "MA", "0", false},
    {"an older marker answered before the load's own", "MLAMA", "01", false},
    {"an older marker answered before the load's marker went out", "MLA", "0", true},
    {"two loads under way", "LMLMAA", "01", false},
    {"a push while a load runs", "LMPAE", "01", false},
    {"a load while a push runs", "PLMEA", "01", false},
    {"a push alone", "PE", "1", false},
    {"the link drops during a load", "LMRA", "0", false},
    {"a load after the link dropped", "LMRLMA", "1", false},
};

TEST(LoadGate, DerivesOnceWhenTheLastLoadHasEnded)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        models::LoadGate gate;
        std::string derives;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 'L': gate.BeginLoad(); break;
            case 'M': gate.MarkerSent(); break;
            case 'A': derives += gate.MarkerAnswered() ? '1' : '0'; break;
            case 'P': gate.BeginPush(); break;
            case 'E': derives += gate.EndPush() ? '1' : '0'; break;
            case 'R': gate.Reset(); break;
            default: FAIL() << *step;
            }
            if (*step == 'L' || *step == 'P') {
                EXPECT_TRUE(gate.IsOpen()) << "a load runs";
            }
        }
        EXPECT_EQ(derives, c.derives);
        EXPECT_EQ(gate.IsOpen(), c.openAfter);
    }
}

} // namespace
