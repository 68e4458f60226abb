#pragma once

// A console reporter that keeps, for every benchmark it reports, the median over the repetitions
// of its real time per iteration and of its counters, so that a program can print its figures
// against an anchor measured in the same run. Right with --benchmark_repetitions, also when
// only the aggregates are reported (--benchmark_report_aggregates_only). It prints in colour and
// in tables as the command line asks (--benchmark_color, --benchmark_counters_tabular), as the
// library's own reporter does.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Takes its output options from the command line, then initialises the benchmark library
    // with it (benchmark::Initialize), which removes the library's flags from argv.
    RatioReporter(int& argc, char** argv);

    void ReportRuns(const std::vector<Run>& runs) override;

    // Median seconds per iteration of the benchmark named as registered, with its arguments
    // ("BM_Publish" or "BM_Publish/10"); 0 when it did not run.
    double Seconds(const std::string& name) const;
    // Median of one of its counters; 0 when absent.
    double Counter(const std::string& name, const std::string& counter) const;
    // Seconds of name over seconds of anchor; 0 when either did not run.
    double Ratio(const std::string& name, const std::string& anchor) const;

    // The line of PrintFigure for the times of two benchmarks, each in unit ("s", "ms", "us",
    // "ns"); goal is a time in that unit, printed as "under goal unit". Nothing when either
    // did not run.
    void PrintAgainst(const char* what, const std::string& name, const std::string& anchor, double goal,
                      const char* unit) const;

private:
    struct Figures {
        std::vector<double> seconds;
        std::map<std::string, std::vector<double>> counters;
        double medianSeconds = 0;
        std::map<std::string, double> medianCounters;
    };
    const Figures* find(const std::string& name) const;

    std::map<std::string, Figures> figures_;
};

// The console options the library's flags on the command line ask for, read before the library
// removes them: colour by --benchmark_color (true, false or auto, the default, which is colour
// on a terminal), tables by --benchmark_counters_tabular.
benchmark::ConsoleReporter::OutputOptions OutputOptionsOf(int argc, char** argv);

// Runs the benchmarks asked for on the command line with a RatioReporter, then print(reporter)
// for the program's figures. The program's exit code.
int RunAndPrint(int argc, char** argv, const std::function<void(const RatioReporter&)>& print);

// Seconds in unit ("s", "ms", "us", "ns").
double InUnit(double seconds, const char* unit);

// One figure on one line: "what: value unit (goal: goal); anchor anchorWhat: anchor unit; ratio
// value/anchor". Nothing when value or anchor is not positive (a benchmark did not run).
void PrintFigure(const std::string& what, double value, const char* unit, const std::string& goal,
                 const std::string& anchorWhat, double anchor);

} // namespace benchsupport
