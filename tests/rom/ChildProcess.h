#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testchild {

// How a child process ended, and what it wrote to its standard output and
// error.
struct Ending {
    bool timedOut = false; // killed after the bound
    bool exited = false;   // ended by _exit/exit: exitCode holds the code
    int exitCode = -1;
    int signal = 0;        // the signal that ended it, when it did not exit
    std::string output;
};

// Runs `body` in a forked child whose standard output and error go to a
// pipe, and ends the child with its result. Waits at most `bound`, polling,
// then kills it: a hang fails, it never hangs the test.
Ending runChild(const std::function<int()>& body, std::chrono::milliseconds bound = std::chrono::seconds(10));

// A stop of a traced child at a system call: at its entry, before it runs,
// or at its exit, after it ran.
struct SystemCallStop {
    long number;   // SYS_renameat2, SYS_fsync...
    bool entering;
    int nth;       // 1 at the child's first call of that number, 2 at its second...
};

// Runs `body` as runChild does, traced by this process (ptrace), and calls
// `atStop` at each stop of the child at a system call, the child waiting
// until it returns: so that a test can do what another program would do at
// an exact point of the child's work. A child that cannot be traced here
// exits with kCannotTrace, saying why.
inline constexpr int kCannotTrace = 125;
Ending runTracedChild(const std::function<int()>& body, const std::function<void(const SystemCallStop&)>& atStop,
                      std::chrono::milliseconds bound = std::chrono::seconds(10));

// Runs the program `argv[0]` with `argv` in a child; `beforeExec` runs in the
// child first (limits, signals).
Ending runProgram(const std::vector<std::string>& argv, const std::function<void()>& beforeExec = {},
                  std::chrono::milliseconds bound = std::chrono::seconds(10));

} // namespace testchild
