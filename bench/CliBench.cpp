// kelvane-trades as a script runs it, the whole process from its start to
// its end, beside `cat FILE >/dev/null` on the same file: listing the trades
// of a 1 MiB and an 8 MiB image, and changing one into a patch.
#include "bench/RatioReport.h"
#include "tests/support/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A Red-shaped image: a byte pattern and 'R' at the identification byte,
// which names the English Red; its trade records are wherever the pattern
// puts them.
void writeImage(const fs::path& file, std::size_t size)
{
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    bytes[0x13C] = 'R';
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("could not write " + file.string());
}

// Runs `argv` (found on PATH) with its standard output on /dev/null and
// waits for it, at most a minute; a failure ends the benchmark with an error
// and what the program said.
void runToEnd(benchmark::State& state, const std::vector<std::string>& argv)
{
    const auto ending = testchild::runProgram(
        argv, {.output = testchild::Output::Discarded, .bound = std::chrono::minutes(1)});
    if (ending.status() != 0 || ending.timedOut) {
        state.SkipWithError(("failed: " + argv[0] + " " + argv[1] + ": " + ending.errors).c_str());
    }
}

void run(benchmark::State& state, const std::vector<std::string>& argv)
{
    for (auto _ : state) runToEnd(state, argv);
}

} // namespace

int main(int argc, char** argv)
{
    bench::initialize(argc, argv);
    try {
        const fs::path folder = fs::absolute("cli-bench");
        fs::create_directories(folder);
        for (const auto& [name, size] : {std::pair{"1MiB", std::size_t{1} << 20}, std::pair{"8MiB", std::size_t{8} << 20}}) {
            const std::string file = (folder / (std::string(name) + ".gb")).string();
            writeImage(file, size);
            const std::string patch = (folder / (std::string(name) + ".ips")).string();
            for (const auto& [label, command] :
                 {std::pair{"trades_list/", std::vector<std::string>{KELVANE_TRADES, "list", file}},
                  std::pair{"trades_set_patch/", std::vector<std::string>{KELVANE_TRADES, "set", file, "route 2",
                                                                          "--nickname", "MIMI", "--patch", patch}},
                  std::pair{"cat/", std::vector<std::string>{"cat", file}}}) {
                bench::repeat(benchmark::RegisterBenchmark((label + std::string(name)).c_str(), run, command)
                                  ->UseRealTime()
                                  ->Unit(benchmark::kMillisecond)
                                  ->MinTime(0.1),
                              15);
            }
        }
        return bench::runAndPrintRatios({
            {"trades_list_1MiB", "trades_list/1MiB", "cat/1MiB"},
            {"trades_list_8MiB", "trades_list/8MiB", "cat/8MiB"},
            {"trades_set_patch_1MiB", "trades_set_patch/1MiB", "cat/1MiB"},
            {"trades_set_patch_8MiB", "trades_set_patch/8MiB", "cat/8MiB"},
        });
    } catch (const std::exception& error) {
        std::cerr << "benchmark failed: " << error.what() << '\n';
        return 1;
    }
}
