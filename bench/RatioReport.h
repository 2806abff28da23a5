#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

// One figure beside its baseline from the same run: the fastest repetition of
// `subject` over the fastest of `baseline`, printed as "ratio <name> <value>".
// On a shared machine other work only ever adds time, so the fastest
// repetition is the closest to the code's own cost; medians of fsync times
// scatter by half from run to run. Times are real (wall-clock) time per
// iteration; a comparison that names a counter compares that counter instead.
struct Comparison {
    std::string name;
    std::string subject;
    std::string baseline;
    std::string counter = {};
};

// The usual console report, keeping the fastest repetition of every benchmark
// so that the comparisons can be printed once the run is over.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Comparison> comparisons);

    void ReportRuns(const std::vector<Run>& runs) override;

    // A table of each figure beside its baseline, then one "ratio" line per
    // comparison, the last lines of the output.
    void printRatios(std::ostream& out) const;

private:
    std::vector<Comparison> comparisons_;
    std::map<std::string, Run> fastest_;
};

// Runs `benchmark` `count` times and adds the "min" aggregate the ratios use.
benchmark::internal::Benchmark* repeat(benchmark::internal::Benchmark* benchmark, int count);

// Parses the benchmark flags, with our defaults in front so that flags given
// on the command line win: repetitions interleaved at random, so that drift
// in the machine's load hits a figure and its baseline alike, and only the
// aggregates reported. Leaves the other arguments in argc/argv.
void initialize(int& argc, char** argv);

// Runs every registered benchmark and prints the ratios last. Returns the
// process exit code.
int runAndPrintRatios(std::vector<Comparison> comparisons);

} // namespace bench
