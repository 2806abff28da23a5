#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A program or a piece of code run in a child process, as the tests and the
// benchmarks run kelvane-trades, a save or a system tool: its standard
// streams where the caller wants them, every wait bounded. POSIX only: the
// desktop build compiles it, the browser build does not.
namespace testchild {

// How a child process ended, and what it wrote.
struct Ending {
    bool timedOut = false; // killed after the bound
    bool exited = false;   // ended by _exit/exit: exitCode holds the code
    int exitCode = -1;
    int signal = 0;        // the signal that ended it, when it did not exit
    std::string output;    // standard output, with standard error unless kept apart
    std::string errors;    // standard error, when kept apart or output is discarded

    // What a shell's $? shows: the exit code, or 128 + the signal.
    int status() const { return exited ? exitCode : 128 + signal; }
};

enum class Output {
    Together,  // standard output and error, as written, into `output`
    Apart,     // standard output into `output`, standard error into `errors`
    Discarded, // standard output to /dev/null, standard error into `errors`
};

struct Run {
    std::filesystem::path input = "/dev/null"; // standard input
    Output output = Output::Together;
    std::filesystem::path folder = {}; // the working folder; empty: ours
    // Runs in the child before the program starts (limits, signals, the
    // environment); the child is then forked rather than spawned.
    std::function<void()> beforeExec = {};
    std::chrono::milliseconds bound = std::chrono::seconds(10); // then killed
};

// Runs `body` in a forked child, its standard output and error together into
// `output`, and ends the child with its result. Waits at most `bound`, then
// kills it: a hang fails, it never hangs the caller.
Ending runChild(const std::function<int()>& body, std::chrono::milliseconds bound = std::chrono::seconds(10));

// A stop of a traced child at a system call: at its entry, before it runs,
// or at its exit, after it ran.
struct SystemCallStop {
    long number;   // SYS_renameat2, SYS_fsync...
    bool entering;
    int nth;       // 1 at the child's first call of that number, 2 at its second...
    std::array<std::uint64_t, 6> arguments{}; // as the call was entered (a descriptor, flags...)
    long result = 0; // at the exit, what the call returned: -errno when it failed
};

// Runs `body` as runChild does, traced by this process (ptrace), and calls
// `atStop` at each stop of the child at a system call, the child waiting
// until it returns: so that a test can do what another program would do at
// an exact point of the child's work. A child that cannot be traced here
// exits with kCannotTrace, saying why.
inline constexpr int kCannotTrace = 125;
Ending runTracedChild(const std::function<int()>& body, const std::function<void(const SystemCallStop&)>& atStop,
                      std::chrono::milliseconds bound = std::chrono::seconds(10));

// Runs the program `argv[0]` (found on PATH unless it holds a slash) with
// `argv`. A program that cannot be started ends as a shell reports it: exit
// code 127, the reason in the output (or the errors, when kept apart).
Ending runProgram(const std::vector<std::string>& argv, const Run& how = {});

} // namespace testchild
