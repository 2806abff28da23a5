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

// Runs the program `argv[0]` with `argv` in a child; `beforeExec` runs in the
// child first (limits, signals).
Ending runProgram(const std::vector<std::string>& argv, const std::function<void()>& beforeExec = {},
                  std::chrono::milliseconds bound = std::chrono::seconds(10));

} // namespace testchild
