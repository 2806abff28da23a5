#pragma once

// kelvane-trades run as a script runs it, for the tests of tests/cli: its
// exit status, standard output and standard error, every wait bounded.
#include <filesystem>
#include <string>
#include <vector>

namespace clitest {

struct Ending {
    int status = -1;
    std::string out, err;
};

// How the program is started besides its arguments.
struct Setting {
    std::filesystem::path input = "/dev/null";
    std::filesystem::path output = {};         // a standard output of the test's choosing (/dev/full), not read back
    std::filesystem::path workingFolder = {};  // none: the case's folder
    std::filesystem::path descriptor3 = {};    // a file open for reading as descriptor 3
    int fileSizeLimit = 0;                     // in 512-byte blocks, as sh's ulimit -f counts; 0: none
};

// Runs the program with `arguments` in `folder`, as `setting` says; waits at
// most ten seconds, then kills it and throws std::runtime_error.
Ending runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                  const Setting& setting = {});

} // namespace clitest
