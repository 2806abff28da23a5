// The tests' runner of child processes: where a program's streams go, what
// it is given, how it ended, and the bound on every wait.
#include "tests/support/ChildProcess.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

using testchild::Output;

TEST(ChildProcess, KeepsOutputAndErrorsApartOrTogether)
{
    const std::vector<std::string> script{"sh", "-c", "echo out; echo err >&2; exit 3"};
    const auto apart = testchild::runProgram(script, {.output = Output::Apart});
    EXPECT_EQ(apart.output, "out\n");
    EXPECT_EQ(apart.errors, "err\n");
    EXPECT_TRUE(apart.exited);
    EXPECT_EQ(apart.exitCode, 3);
    EXPECT_EQ(apart.status(), 3);

    const auto together = testchild::runProgram(script);
    EXPECT_EQ(together.output, "out\nerr\n");
    EXPECT_EQ(together.errors, "");

    const auto discarded = testchild::runProgram(script, {.output = Output::Discarded});
    EXPECT_EQ(discarded.output, "");
    EXPECT_EQ(discarded.errors, "err\n");
}

// Spawned or forked (with code to run before the program), the child gets
// the same input and working folder.
TEST(ChildProcess, GivesTheInputAndTheFolder)
{
    const testimages::TempFolder folder;
    std::ofstream(folder / "in.txt") << "given\n";
    for (const bool forked : {false, true}) {
        SCOPED_TRACE(forked ? "forked" : "spawned");
        const auto ending = testchild::runProgram(
            {"sh", "-c", "cat; pwd"},
            {.input = folder / "in.txt", .folder = folder.path(), .beforeExec = forked ? [] {} : std::function<void()>{}});
        EXPECT_EQ(ending.output, "given\n" + folder.path().string() + "\n");
        EXPECT_EQ(ending.status(), 0);
    }
}

TEST(ChildProcess, AProgramThatCannotStartEndsAsAShellSaysIt)
{
    for (const bool forked : {false, true}) {
        SCOPED_TRACE(forked ? "forked" : "spawned");
        const auto ending = testchild::runProgram({"/nonexistent/kelvane-no-such-program"},
                                                  {.beforeExec = forked ? [] {} : std::function<void()>{}});
        EXPECT_FALSE(ending.timedOut);
        EXPECT_EQ(ending.status(), 127);
        EXPECT_NE(ending.output.find("kelvane-no-such-program"), std::string::npos) << ending.output;
    }
}

// More than a pipe holds: read while the child writes, or it would block.
TEST(ChildProcess, ReadsMoreThanAPipeHolds)
{
    const auto ending = testchild::runChild([] {
        const std::string line(1023, 'x');
        for (int i = 0; i < 1024; ++i) std::printf("%s\n", line.c_str());
        return 0;
    });
    EXPECT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.output.size(), std::size_t{1024} * 1024);
}

// A child that never ends is killed at the bound: the test fails, it never hangs.
TEST(ChildProcess, AChildThatNeverEndsIsKilledAtTheBound)
{
    const auto started = std::chrono::steady_clock::now();
    const auto ending = testchild::runChild([] {
        for (;;) ::pause();
        return 0;
    }, std::chrono::milliseconds(200));
    EXPECT_TRUE(ending.timedOut);
    EXPECT_FALSE(ending.exited);
    EXPECT_EQ(ending.signal, SIGKILL);
    EXPECT_EQ(ending.status(), 128 + SIGKILL);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
}

TEST(ChildProcess, TellsTheSignalThatEndedTheChild)
{
    const auto ending = testchild::runChild([] {
        std::raise(SIGTERM);
        return 0;
    });
    EXPECT_FALSE(ending.exited);
    EXPECT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.signal, SIGTERM);
    EXPECT_EQ(ending.status(), 128 + SIGTERM);
}

// A traced child stops at the entry and the exit of each system call, each
// counted by its number, with the call's arguments; the exit tells what the
// call returned.
TEST(ChildProcess, StopsATracedChildAtEachSystemCallWithItsArgumentsAndResult)
{
    constexpr int kNoDescriptor = 12345;
    std::vector<std::tuple<long, bool, int, std::uint64_t, long>> stops;
    const auto ending = testchild::runTracedChild(
        [] {
            ::close(kNoDescriptor);
            ::close(kNoDescriptor);
            return ::syscall(SYS_getppid) > 0 ? 0 : 1;
        },
        [&](const testchild::SystemCallStop& stop) {
            if (stop.number == SYS_close || stop.number == SYS_getppid) {
                stops.emplace_back(stop.number, stop.entering, stop.nth, stop.arguments[0], stop.result);
            }
        });
    if (ending.exitCode == testchild::kCannotTrace) GTEST_SKIP() << ending.output;
    ASSERT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.exitCode, 0);
    const long parent = ::getpid();
    // getppid's first argument register holds whatever it held: not compared.
    for (auto& stop : stops) {
        if (std::get<0>(stop) == SYS_getppid) std::get<3>(stop) = 0;
    }
    EXPECT_EQ(stops, (std::vector<std::tuple<long, bool, int, std::uint64_t, long>>{
                         {SYS_close, true, 1, kNoDescriptor, 0},
                         {SYS_close, false, 1, kNoDescriptor, -EBADF},
                         {SYS_close, true, 2, kNoDescriptor, 0},
                         {SYS_close, false, 2, kNoDescriptor, -EBADF},
                         {SYS_getppid, true, 1, 0, 0},
                         {SYS_getppid, false, 1, 0, parent}}));
}

} // namespace
