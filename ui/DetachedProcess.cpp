#include "ui/DetachedProcess.h"

#include "files/FileDescriptor.h"

#include <QFile>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ui {

namespace {

[[noreturn]] void throwStartError(const QString& commandLine, int error)
{
    throw std::system_error(error, std::generic_category(),
        "Cannot start \"" + commandLine.toStdString() + "\" (system error " + std::to_string(error) + ")");
}

// Between fork and exec only async-signal-safe calls are allowed: send errno
// to the parent and leave.
[[noreturn]] void reportErrnoAndExit(int pipeEnd) noexcept
{
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(pipeEnd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

void startDetached(const QString& program, const QStringList& arguments)
{
    const QString commandLine = (QStringList{program} + arguments).join(u' ');

    // Everything the children need is prepared here: after fork they may not
    // allocate. An empty program fails like a missing one, with the system's
    // own error.
    std::vector<QByteArray> encoded;
    encoded.reserve(static_cast<std::size_t>(arguments.size()) + 1);
    encoded.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments) encoded.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& word : encoded) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The pipe closes itself at a successful exec; a failed one writes errno into it.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throwStartError(commandLine, errno);
    rom::FileDescriptor readEnd(ends[0]);
    rom::FileDescriptor writeEnd(ends[1]);

    const pid_t child = ::fork();
    if (child < 0) throwStartError(commandLine, errno);
    if (child == 0) {
        // The child only starts the program and leaves at once; the program
        // is then adopted by the system and never waited for here.
        const pid_t started = ::fork();
        if (started < 0) reportErrnoAndExit(writeEnd.get());
        if (started == 0) {
            ::setsid(); // a Ctrl+C in Kelvane's terminal must not reach the browser
            ::execvp(argv[0], argv.data());
            reportErrnoAndExit(writeEnd.get());
        }
        ::_exit(0);
    }

    writeEnd.reset();
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }

    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(readEnd.get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) throwStartError(commandLine, error);
}

} // namespace ui
