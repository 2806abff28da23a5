#include "ChildProcess.h"

#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testchild {

namespace {

// Reads what is there without waiting.
void drain(int fd, std::string& into)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) return;
        into.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

Ending runChild(const std::function<int()>& body, std::chrono::milliseconds bound)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    std::fflush(nullptr); // nothing of ours is written twice
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        const int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(ends[1]);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);

    Ending ending;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    for (;;) {
        drain(ends[0], ending.output);
        if (::waitpid(child, &status, WNOHANG) == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ending.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    drain(ends[0], ending.output);
    ::close(ends[0]);
    ending.exited = WIFEXITED(status);
    ending.exitCode = ending.exited ? WEXITSTATUS(status) : -1;
    ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ending;
}

Ending runProgram(const std::vector<std::string>& argv, const std::function<void()>& beforeExec,
                  std::chrono::milliseconds bound)
{
    std::vector<char*> pointers;
    for (const auto& word : argv) pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    return runChild([&] {
        if (beforeExec) beforeExec();
        ::execvp(pointers[0], pointers.data());
        return 127;
    }, bound);
}

} // namespace testchild
