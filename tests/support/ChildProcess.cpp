#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testchild {

namespace {

// A descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

struct Pipe {
    Descriptor read, write;
};

Pipe makePipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

// The pipes the child's standard output and error go into: `output` unless
// the output is discarded, `errors` when they are kept apart from it.
struct Streams {
    std::optional<Pipe> output, errors;

    explicit Streams(Output how)
    {
        if (how != Output::Discarded) output = makePipe();
        if (how != Output::Together) errors = makePipe();
    }
    int errorsInto() const { return errors ? errors->write.get() : output->write.get(); }
    // The parent keeps only the read ends, so that it sees the child's end.
    void closeWriteEnds()
    {
        if (output) output->write.reset();
        if (errors) errors->write.reset();
    }
};

// Takes what a pipe holds, without waiting, until it is closed.
struct Reader {
    int fd;
    std::string* into;
    bool open = true;

    void drain()
    {
        char buffer[4096];
        while (open) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) {
                into->append(buffer, static_cast<std::size_t>(got));
            } else if (got < 0 && errno == EAGAIN) {
                return; // nothing there now
            } else if (got == 0 || errno != EINTR) {
                open = false;
            }
        }
    }
};

// Waits for the child to end, reading its pipes as they fill; after `bound`
// kills it. The wait sleeps in poll() on the child's pidfd and the pipes, so
// it ends the moment the child does.
Ending collect(pid_t child, Streams& streams, std::chrono::milliseconds bound)
{
    Ending ending;
    std::vector<Reader> readers;
    if (streams.output) readers.push_back({streams.output->read.get(), &ending.output});
    if (streams.errors) readers.push_back({streams.errors->read.get(), &ending.errors});
    // Readable once the child has ended (asked by its number: Debian 12's
    // header declares pidfd_open without C linkage).
    const Descriptor ended(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    for (;;) {
        if (::waitpid(child, &status, WNOHANG) == child) break;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ending.timedOut = true;
            break;
        }
        std::vector<pollfd> watched;
        for (const Reader& reader : readers) {
            if (reader.open) watched.push_back({reader.fd, POLLIN, 0});
        }
        if (ended.get() >= 0) watched.push_back({ended.get(), POLLIN, 0});
        // Where the system gives no pidfd, the child's end is looked for
        // every millisecond.
        const int wait = ended.get() >= 0 ? static_cast<int>(std::min<long long>(left, INT_MAX)) : 1;
        ::poll(watched.data(), watched.size(), wait);
        for (Reader& reader : readers) reader.drain();
    }
    // What the child wrote last; a program it left running may still hold
    // the pipe, so nothing waits for the pipe to close.
    for (Reader& reader : readers) reader.drain();
    ending.exited = WIFEXITED(status);
    ending.exitCode = ending.exited ? WEXITSTATUS(status) : -1;
    ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ending;
}

// Follows a traced child from its first stop (the SIGSTOP it raises) from
// one system call stop to the next until it ends, reading its pipes as they
// fill; after `bound` kills it.
Ending followTraced(pid_t child, Streams& streams, const std::function<void(const SystemCallStop&)>& atStop,
                    std::chrono::milliseconds bound)
{
    Ending ending;
    std::vector<Reader> readers;
    if (streams.output) readers.push_back({streams.output->read.get(), &ending.output});
    if (streams.errors) readers.push_back({streams.errors->read.get(), &ending.errors});
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool started = false;
    std::map<long, int> calls;
    long current = -1;
    std::array<std::uint64_t, 6> arguments{};
    int status = 0;
    for (;;) {
        for (Reader& reader : readers) reader.drain();
        const pid_t got = ::waitpid(child, &status, WNOHANG | __WALL);
        if (got == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, __WALL);
                ending.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        if (got != child || !WIFSTOPPED(status)) break;
        int signal = WSTOPSIG(status);
        if (!started) {
            // Its own SIGSTOP, taken away; from here on every system call stops it.
            started = true;
            ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
            signal = 0;
        } else if (signal == (SIGTRAP | 0x80)) {
            signal = 0;
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0) {
                if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                    current = static_cast<long>(info.entry.nr);
                    std::copy(std::begin(info.entry.args), std::end(info.entry.args), arguments.begin());
                    atStop({current, true, ++calls[current], arguments});
                } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
                    // The exit tells only the result: the arguments are the entry's.
                    atStop({current, false, calls[current], arguments, static_cast<long>(info.exit.rval)});
                }
            }
        }
        ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
    }
    for (Reader& reader : readers) reader.drain();
    ending.exited = WIFEXITED(status);
    ending.exitCode = ending.exited ? WEXITSTATUS(status) : -1;
    ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ending;
}

// Forks a child with its streams in place (standard input `how.input`, the
// working folder `how.folder`) that runs `body` and ends with its result;
// traced from its start when `atStop` is given.
Ending forkChild(const std::function<int()>& body, const Run& how,
                 const std::function<void(const SystemCallStop&)>* atStop = nullptr)
{
    Streams streams(how.output);
    std::fflush(nullptr); // nothing of ours is written twice
    const pid_t child = ::fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        const int input = ::open(how.input.c_str(), O_RDONLY);
        const int output = streams.output ? streams.output->write.get() : ::open("/dev/null", O_WRONLY);
        if (input < 0 || output < 0 || ::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
            ::dup2(streams.errorsInto(), STDERR_FILENO) < 0 || (!how.folder.empty() && ::chdir(how.folder.c_str()) != 0)) {
            ::_exit(127);
        }
        if (atStop) {
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
                std::printf("this process cannot be traced: %s\n", std::strerror(errno));
                std::fflush(nullptr);
                ::_exit(kCannotTrace);
            }
            ::raise(SIGSTOP);
        }
        const int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    streams.closeWriteEnds();
    return atStop ? followTraced(child, streams, *atStop, how.bound) : collect(child, streams, how.bound);
}

} // namespace

Ending runChild(const std::function<int()>& body, std::chrono::milliseconds bound)
{
    return forkChild(body, Run{.bound = bound});
}

Ending runTracedChild(const std::function<int()>& body, const std::function<void(const SystemCallStop&)>& atStop,
                      std::chrono::milliseconds bound)
{
    return forkChild(body, Run{.bound = bound}, &atStop);
}

Ending runProgram(const std::vector<std::string>& argv, const Run& how)
{
    std::vector<char*> pointers;
    for (const auto& word : argv) pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    if (how.beforeExec) {
        return forkChild([&] {
            how.beforeExec();
            ::execvp(pointers[0], pointers.data());
            std::fprintf(stderr, "%s: %s\n", pointers[0], std::strerror(errno));
            return 127;
        }, how);
    }

    // Spawned: cheaper than a fork of the whole test or benchmark, which
    // matters where a benchmark times the program's whole run.
    Streams streams(how.output);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, how.input.c_str(), O_RDONLY, 0);
    if (streams.output) {
        ::posix_spawn_file_actions_adddup2(&actions, streams.output->write.get(), STDOUT_FILENO);
    } else {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ::posix_spawn_file_actions_adddup2(&actions, streams.errorsInto(), STDERR_FILENO);
    if (!how.folder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, how.folder.c_str());
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        Ending ending;
        ending.exited = true;
        ending.exitCode = 127;
        (how.output == Output::Together ? ending.output : ending.errors) = argv[0] + ": " + std::strerror(failed) + "\n";
        return ending;
    }
    streams.closeWriteEnds();
    return collect(child, streams, how.bound);
}

} // namespace testchild
