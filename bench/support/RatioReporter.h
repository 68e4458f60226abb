#pragma once

// A console reporter that keeps the time per iteration of every benchmark it reports, so that a
// program can print its figures against an anchor measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.iterations > 0)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of name over that of anchor; 0 when either did not run.
    double Ratio(const std::string& name, const std::string& anchor) const
    {
        const auto measured = seconds.find(name);
        const auto base = seconds.find(anchor);
        if (measured == seconds.end() || base == seconds.end() || base->second <= 0)
            return 0;
        return measured->second / base->second;
    }

    // "what: time (goal: under goal); anchor name time; ratio r" in the reporter's time unit.
    void PrintAgainst(const char* what, const std::string& name, const std::string& anchor, double goal,
                      const char* unit) const
    {
        const double ratio = Ratio(name, anchor);
        if (ratio <= 0)
            return;
        std::printf("%s: %.2f %s (goal: under %.0f %s); anchor %s %.2f %s; ratio %.2f\n", what, seconds.at(name), unit,
                    goal, unit, anchor.c_str(), seconds.at(anchor), unit, ratio);
    }

    std::map<std::string, double> seconds;
};

} // namespace benchsupport
