/*
 * Collects the times and counters of benchmark runs while the console table prints as usual, then
 * turns them into one-line comparisons with an anchor. ReportRuns files each run under its
 * benchmark's name, in seconds; Seconds and Counter reduce the repetitions to a median, and the
 * printing functions convert to the wanted unit. A name without results yields 0 all the way
 * through, and PrintFigure then prints nothing. Figures can be asked for only after the benchmarks
 * have run.
 */
#include "RatioReporter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace benchsupport {

namespace {

// Leaves out the suffixes the library adds to a printed name, such as /iterations:1, so lookups
// use the name as registered plus its arguments.
std::string KeyOf(const benchmark::BenchmarkReporter::Run& run)
{
    const auto& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 3, 10 gives 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The library's reading of a flag's value: anything but a false, no, off, 0, f or n is true.
bool IsTrue(std::string value)
{
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return !(value == "false" || value == "no" || value == "off" || value == "0" || value == "f" || value == "n");
}

// The value of --name=value or of a bare --name (true) on the command line, else the
// environment's NAME (upper case), else fallback.
std::string FlagValue(int argc, char** argv, const std::string& name, const std::string& fallback)
{
    std::string value;
    bool given = false;
    // There is no early exit, so the last occurrence of a repeated flag wins.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--" + name) {
            value = "true";
            given = true;
        } else if (argument.rfind("--" + name + "=", 0) == 0) {
            // The 3 covers the two dashes and the equals sign.
            value = argument.substr(name.size() + 3);
            given = true;
        }
    }
    if (given)
        return value;
    std::string variable = name;
    std::transform(variable.begin(), variable.end(), variable.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    const char* environment = std::getenv(variable.c_str());
    return environment ? environment : fallback;
}

// Output sent to a file or a pipe gets no colour codes.
bool IsColourTerminal()
{
    const char* term = std::getenv("TERM");
    return isatty(fileno(stdout)) && term && std::strcmp(term, "dumb") != 0;
}

} // namespace

benchmark::ConsoleReporter::OutputOptions OutputOptionsOf(int argc, char** argv)
{
    const std::string colour = FlagValue(argc, argv, "benchmark_color", "auto");
    const bool inColour = colour == "auto" ? IsColourTerminal() : IsTrue(colour);
    const bool tabular = IsTrue(FlagValue(argc, argv, "benchmark_counters_tabular", "false"));
    return benchmark::ConsoleReporter::OutputOptions((inColour ? benchmark::ConsoleReporter::OO_Color : 0)
                                                     | (tabular ? benchmark::ConsoleReporter::OO_Tabular : 0));
}

// The base class is built first, so the options are read while argv still holds the library's
// flags; Initialize then removes the ones it recognises.
RatioReporter::RatioReporter(int& argc, char** argv)
    : ConsoleReporter(OutputOptionsOf(argc, argv))
{
    benchmark::Initialize(&argc, argv);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // A failed run leaves no entry, so its figures read as 0.
        if (run.error_occurred)
            continue;
        Figures& figures = figures_[KeyOf(run)];
        // The adjusted time is in the run's own unit: 250 in milliseconds, divided by 1000, is
        // stored as 0.25 s.
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        // Each repetition arrives as its own iteration run. When only aggregates are reported, the
        // library's median is what remains to be used.
        if (run.run_type == Run::RT_Iteration) {
            figures.seconds.push_back(seconds);
            for (const auto& [name, counter] : run.counters)
                figures.counters[name].push_back(counter.value);
        } else if (run.aggregate_name == "median") {
            figures.medianSeconds = seconds;
            for (const auto& [name, counter] : run.counters)
                figures.medianCounters[name] = counter.value;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

const RatioReporter::Figures* RatioReporter::find(const std::string& name) const
{
    // A lookup with find, unlike operator[], adds no empty entry for an unknown name.
    const auto found = figures_.find(name);
    return found == figures_.end() ? nullptr : &found->second;
}

double RatioReporter::Seconds(const std::string& name) const
{
    const Figures* figures = find(name);
    if (!figures)
        return 0;
    // Single repetitions take precedence over the library's median, which serves only when there
    // are none.
    return figures->seconds.empty() ? figures->medianSeconds : Median(figures->seconds);
}

double RatioReporter::Counter(const std::string& name, const std::string& counter) const
{
    const Figures* figures = find(name);
    if (!figures)
        return 0;
    if (const auto values = figures->counters.find(counter); values != figures->counters.end())
        return Median(values->second);
    const auto median = figures->medianCounters.find(counter);
    return median == figures->medianCounters.end() ? 0 : median->second;
}

double RatioReporter::Ratio(const std::string& name, const std::string& anchor) const
{
    const double base = Seconds(anchor);
    // An anchor without a time gives 0 rather than a division by zero.
    return base > 0 ? Seconds(name) / base : 0;
}

void RatioReporter::PrintAgainst(const char* what, const std::string& name, const std::string& anchor, double goal,
                                 const char* unit) const
{
    char goalText[64];
    // A goal of 300 in ms reads "under 300 ms"; it is only printed, not compared with the result.
    std::snprintf(goalText, sizeof goalText, "under %g %s", goal, unit);
    PrintFigure(what, InUnit(Seconds(name), unit), unit, goalText, anchor, InUnit(Seconds(anchor), unit));
}

int RunAndPrint(int argc, char** argv, const std::function<void(const RatioReporter&)>& print)
{
    // The reporter's constructor initialises the library, so it has to exist before the benchmarks
    // run.
    RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print(reporter);
    benchmark::Shutdown();
    return 0;
}

// A unit outside the table leaves the value in seconds.
double InUnit(double seconds, const char* unit)
{
    const std::pair<const char*, double> units[] = {{"s", 1}, {"ms", 1e3}, {"us", 1e6}, {"ns", 1e9}};
    for (const auto& [name, factor] : units)
        if (std::strcmp(name, unit) == 0)
            return seconds * factor;
    return seconds;
}

void PrintFigure(const std::string& what, double value, const char* unit, const std::string& goal,
                 const std::string& anchorWhat, double anchor)
{
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values.
    if (!(value > 0) || !(anchor > 0))
        return;
    std::printf("%s: %.4g %s (goal: %s); anchor %s: %.4g %s; ratio %.2f\n", what.c_str(), value, unit, goal.c_str(),
                anchorWhat.c_str(), anchor, unit, value / anchor);
    std::fflush(stdout);
}

} // namespace benchsupport
