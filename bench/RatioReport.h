#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

// One figure beside its baseline from the same run: the median of `subject`
// over the median of `baseline`, printed as "ratio <name> <value>". Times are
// real (wall-clock) time per iteration; a comparison that names a counter
// compares that user counter instead.
struct Comparison {
    std::string name;
    std::string subject;
    std::string baseline;
    std::string counter = {};
};

// The usual console report, keeping the median of every benchmark so that the
// comparisons can be printed once the run is over.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Comparison> comparisons);

    void ReportRuns(const std::vector<Run>& runs) override;

    // A table of each figure beside its baseline, then one "ratio" line per
    // comparison, the last lines of the output.
    void printRatios(std::ostream& out) const;

private:
    std::vector<Comparison> comparisons_;
    std::map<std::string, Run> medians_;
};

// Parses the benchmark flags, with our defaults in front so that flags given
// on the command line win: repetitions interleaved at random, so that drift
// in the machine's load hits a figure and its baseline alike, and only the
// aggregates reported. Leaves the other arguments in argc/argv.
void initialize(int& argc, char** argv);

// Runs every registered benchmark and prints the ratios last. Returns the
// process exit code.
int runAndPrintRatios(std::vector<Comparison> comparisons);

} // namespace bench
