// When a device's loads have ended: what the handler derives from a load waits for the answer to
// the last end marker, whatever else was sent or answered meanwhile; each answer tells whether it
// ended a connect's load or a Reload.

#include "models/LoadGate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The steps, in order: L a load-all goes out, M its end marker (or one of a path that loads
// nothing), N a Reload's end marker, A the oldest marker is answered, P a push begins, E it ends,
// R the link drops. The outcome: for each A and E, 1 when the caller derives then, else 0; for
// each A, C when it ended a connect's load, R a Reload; then whether a load still runs.
struct Case {
    const char* what;
    const char* steps;
    const char* derives;
    bool openAfter;
    const char* ends = "";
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
    {"a Reload", "LNA", "1", false, "R"},
    {"a Reload while a connect's load runs", "LMLNAA", "01", false, "CR"},
    {"a connect's load after a Reload", "LNLMAA", "01", false, "RC"},
    {"a Reload's marker lost with the link", "LNRLMA", "1", false, "C"},
    {"an answer no marker was sent for", "A", "0", false, "C"},
};

TEST(LoadGate, DerivesOnceWhenTheLastLoadHasEnded)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        models::LoadGate gate;
        std::string derives;
        std::string ends;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 'L': gate.BeginLoad(); break;
            case 'M': gate.MarkerSent(); break;
            case 'N': gate.MarkerSent(models::LoadGate::Marker::Reload); break;
            case 'A': {
                const models::LoadGate::Answer answer = gate.MarkerAnswered();
                derives += answer.derive ? '1' : '0';
                ends += answer.marker == models::LoadGate::Marker::Reload ? 'R' : 'C';
                break;
            }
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
        if (*c.ends) {
            EXPECT_EQ(ends, c.ends);
        }
    }
}

} // namespace
