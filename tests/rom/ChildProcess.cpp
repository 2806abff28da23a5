/*
 * Runs a function in a forked child, gathers what it writes through a pipe and turns its wait
 * status into an Ending. The public functions all end in one routine: without a callback it polls
 * for the child's end, with one it steps the child with ptrace from one system call stop to the
 * next. Both loops empty the pipe on each turn, since a child blocked on a full pipe would never
 * end.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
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
        // Zero is the end of the stream; a negative result is an error, such as EAGAIN when the
        // non-blocking pipe is empty for now.
        if (got <= 0) return;
        into.append(buffer, static_cast<std::size_t>(got));
    }
}

// Follows a traced child from its first stop (the SIGSTOP it raises) from
// one system call stop to the next until it ends. True when it ended.
bool followTraced(pid_t child, int& status, const std::function<void(const SystemCallStop&)>& atStop,
                  std::chrono::steady_clock::time_point deadline, int output, std::string& into)
{
    bool started = false;
    std::map<long, int> calls;
    long current = -1;
    for (;;) {
        drain(output, into);
        const pid_t got = ::waitpid(child, &status, WNOHANG | __WALL);
        if (got == 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Each call stops the child twice, so 1000 calls can cost 2000 of these sleeps: 0.2 s
            // here, 10 s at the untraced loop's 5 ms.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        if (got != child || !WIFSTOPPED(status)) return true;
        // What the child gets when it resumes: other signals are passed on, so that they act as
        // they would untraced; 0 passes none.
        int signal = WSTOPSIG(status);
        if (!started) {
            // Its own SIGSTOP, taken away; from here on every system call stops it.
            started = true;
            ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
            signal = 0;
        } else if (signal == (SIGTRAP | 0x80)) {
            // PTRACE_O_TRACESYSGOOD adds bit 7, so this stop reads 5 | 128 = 133, while a real
            // SIGTRAP, 5, reaches the child.
            signal = 0;
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0) {
                if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                    current = static_cast<long>(info.entry.nr);
                    // Counted at entry only, so both stops of a call carry the same `nth`;
                    // `current` is kept because the exit record holds the result, not the number.
                    atStop({current, true, ++calls[current]});
                } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
                    atStop({current, false, calls[current]});
                }
            }
        }
        ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
    }
}

Ending runChildTraced(const std::function<int()>& body, const std::function<void(const SystemCallStop&)>* atStop,
                      std::chrono::milliseconds bound)
{
    int ends[2];
    // The flag closes both ends at exec, but dup2's copies do not carry it, so a started program
    // keeps its standard output and error.
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    std::fflush(nullptr); // nothing of ours is written twice
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        // The child stops itself before `body`, so that the parent can set its options before
        // `body` makes its first call.
        if (atStop) {
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
                std::printf("this process cannot be traced: %s\n", std::strerror(errno));
                std::fflush(nullptr);
                ::_exit(kCannotTrace);
            }
            ::raise(SIGSTOP);
        }
        const int code = body();
        // _exit does not flush stdio, so text still buffered would be lost.
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(ends[1]);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);

    Ending ending;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    bool ended = true;
    if (atStop) {
        ended = followTraced(child, status, *atStop, deadline, ends[0], ending.output);
    } else {
        for (;;) {
            drain(ends[0], ending.output);
            if (::waitpid(child, &status, WNOHANG) == child) break;
            if (std::chrono::steady_clock::now() > deadline) {
                ended = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // SIGKILL cannot be caught, so a blocking wait is fine here. It also refills `status`: a timed
    // out Ending reports signal 9, unless the child ended just before the kill.
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, __WALL);
        ending.timedOut = true;
    }
    drain(ends[0], ending.output);
    ::close(ends[0]);
    ending.exited = WIFEXITED(status);
    ending.exitCode = ending.exited ? WEXITSTATUS(status) : -1;
    ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ending;
}

} // namespace

Ending runChild(const std::function<int()>& body, std::chrono::milliseconds bound)
{
    return runChildTraced(body, nullptr, bound);
}

Ending runTracedChild(const std::function<int()>& body, const std::function<void(const SystemCallStop&)>& atStop,
                      std::chrono::milliseconds bound)
{
    return runChildTraced(body, &atStop, bound);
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
        // execvp returns only when it fails; 127 is a shell's code for a command not found.
        return 127;
    }, bound);
}

} // namespace testchild
