/*
 * Starts the program under test in a child process, wrapped in a shell only when a file-size limit
 * is asked for, and turns its end into an Ending, or into an exception when it ran out of time.
 */
#include "tests/cli/ProgramRun.h"

#include "tests/support/ChildProcess.h"

#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace clitest {

Ending runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                  const Setting& setting)
{
    // A file-size limit is set by the shell, which then becomes the program.
    std::vector<std::string> argv;
    if (setting.fileSizeLimit > 0) {
        // With sh -c, the word after the script becomes $0 and the rest "$@", so the program's
        // path and arguments reach exec unsplit; && keeps the program from running unlimited if
        // ulimit fails.
        argv = {"/bin/sh", "-c", "ulimit -f " + std::to_string(setting.fileSizeLimit) + " && exec \"$0\" \"$@\""};
    }
    argv.push_back(KELVANE_TRADES);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testchild::Run how{.input = setting.input,
                       .output = testchild::Output::Apart,
                       .folder = setting.workingFolder.empty() ? folder : setting.workingFolder};
    if (!setting.output.empty() || !setting.descriptor3.empty()) {
        how.beforeExec = [&setting] {
            if (!setting.output.empty()) ::dup2(::open(setting.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            if (!setting.descriptor3.empty()) ::dup2(::open(setting.descriptor3.c_str(), O_RDONLY), 3);
        };
    }
    const auto ending = testchild::runProgram(argv, how);
    if (ending.timedOut) throw std::runtime_error("kelvane-trades did not end within ten seconds");
    return {ending.status(), ending.output, ending.errors};
}

} // namespace clitest
