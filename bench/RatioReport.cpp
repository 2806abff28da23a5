/*
 * Collects the minimum over a benchmark's repetitions while the library runs, then prints pairs of
 * these minima and their ratios. The aggregate that repeat adds under the name "min" is the one
 * ReportRuns looks for, and fastest_ carries it to printRatios. Call initialize first, register
 * the benchmarks through repeat, then call runAndPrintRatios, which prints once the run has filled
 * the map.
 */
#include "bench/RatioReport.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string_view>

#include <unistd.h>

namespace bench {

namespace {

double nanoseconds(const benchmark::BenchmarkReporter::Run& run)
{
    // The adjusted time is in the run's own unit; dividing by units per second gives seconds, so
    // 250 us becomes 0.00025 s, then 250000 ns.
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}

std::string withUnit(double value, std::string_view counter)
{
    char text[32];
    if (!counter.empty()) {
        std::snprintf(text, sizeof text, "%.2f MiB", value / (1 << 20));
    } else if (value >= 1e6) {
        std::snprintf(text, sizeof text, "%.3f ms", value / 1e6);
    } else if (value >= 1e3) {
        std::snprintf(text, sizeof text, "%.2f us", value / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f ns", value);
    }
    return text;
}

} // namespace

RatioReporter::RatioReporter(std::vector<Comparison> comparisons)
    // Colour codes only on a terminal, not in a log.
    : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    , comparisons_(std::move(comparisons))
{
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred) {
            // The key is the bare function name, without suffixes such as "/repeats:15", so a
            // Comparison must name its benchmarks that way. A later run under the same name
            // replaces the earlier one.
            fastest_.insert_or_assign(run.run_name.function_name, run);
        }
    }
}

void RatioReporter::printRatios(std::ostream& out) const
{
    struct Line {
        const Comparison* comparison;
        double subject;
        double baseline;
    };
    std::vector<Line> lines;
    for (const Comparison& comparison : comparisons_) {
        const auto subject = fastest_.find(comparison.subject);
        const auto baseline = fastest_.find(comparison.baseline);
        // A comparison left out by --benchmark_filter has nothing to show.
        if (subject == fastest_.end() || baseline == fastest_.end()) continue;
        const auto value = [&](const Run& run) {
            // at() throws if the run lacks the named counter.
            return comparison.counter.empty() ? nanoseconds(run) : double(run.counters.at(comparison.counter));
        };
        lines.push_back({&comparison, value(subject->second), value(baseline->second)});
    }

    // A row holds 159 characters. The padded columns take 103 with the newline, which leaves 56
    // for names that overrun their widths.
    char row[160];
    out << "\nFastest repetitions, each figure beside its baseline:\n";
    std::snprintf(row, sizeof row, "%-28s %-22s %12s   %-22s %12s\n", "comparison", "figure", "", "baseline", "");
    out << row;
    for (const Line& line : lines) {
        const Comparison& c = *line.comparison;
        std::snprintf(row, sizeof row, "%-28s %-22s %12s   %-22s %12s\n", c.name.c_str(), c.subject.c_str(),
                      withUnit(line.subject, c.counter).c_str(), c.baseline.c_str(),
                      withUnit(line.baseline, c.counter).c_str());
        out << row;
    }
    out << '\n';
    for (const Line& line : lines) {
        std::snprintf(row, sizeof row, "ratio %s %.2f\n", line.comparison->name.c_str(), line.subject / line.baseline);
        out << row;
    }
    out.flush();
}

benchmark::internal::Benchmark* repeat(benchmark::internal::Benchmark* benchmark, int count)
{
    // The library computes aggregates from two successful repetitions up, so a count of 1 yields
    // no "min" and its comparison is skipped.
    return benchmark->Repetitions(count)->ComputeStatistics("min", [](const std::vector<double>& values) {
        return *std::min_element(values.begin(), values.end());
    });
}

void initialize(int& argc, char** argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";

    static std::vector<char*> arguments;
    arguments = {argv[0], interleave, aggregatesOnly};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(nullptr);

    // The closing null is not counted: for "app --x" the vector has five entries and count starts
    // at 4. Once the library takes both defaults, 2 remain, which fit back into argv.
    int count = static_cast<int>(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    // Hand back what the benchmark library did not take.
    for (int i = 0; i < count; ++i) argv[i] = arguments[static_cast<std::size_t>(i)];
    argv[count] = nullptr;
    argc = count;
}

int runAndPrintRatios(std::vector<Comparison> comparisons)
{
    RatioReporter reporter(std::move(comparisons));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatios(std::cout);
    return 0;
}

} // namespace bench
