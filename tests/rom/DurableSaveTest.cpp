#include "core/RomImage.h"
#include "files/FileError.h"
#include "files/RomImageFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testimages;
using rom::RomImage;

namespace {

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Lowers the largest file this process may write, and lets a write past it
// fail with EFBIG instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

TEST(DurableSave, ASavedImageLoadsBackWithOnlyTheWrittenBytesChanged)
{
    TempFolder folder;
    const auto original = makeBytes('R');
    writeFile(folder / "red.gb", original);

    RomImage image;
    rom::loadImage(image, folder / "red.gb");
    image.writeByte(0x71B89, 0x15);
    image.writeByte(0x71B8C, 0x80);
    rom::saveImage(image, folder / "red.gb");

    auto expected = original;
    expected[0x71B89] = 0x15;
    expected[0x71B8C] = 0x80;
    EXPECT_EQ(readFile(folder / "red.gb"), expected);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"red.gb"});
}

TEST(DurableSave, CreatesAMissingTargetAndKeepsPermissionBits)
{
    TempFolder folder;
    const auto image = makeImage('B', 4096);
    rom::saveImage(image, folder / "new.gb");
    EXPECT_EQ(readFile(folder / "new.gb"), makeBytes('B', 4096));

    writeFile(folder / "shared.gb", {1, 2, 3});
    ::chmod((folder / "shared.gb").c_str(), 0640);
    rom::saveImage(image, folder / "shared.gb");
    struct stat info {};
    ASSERT_EQ(::stat((folder / "shared.gb").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(folder / "shared.gb"), makeBytes('B', 4096));
}

TEST(DurableSave, ASymbolicLinkStaysALinkAndItsFileIsReplaced)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "roms");
    writeFile(folder / "roms" / "yellow.gb", {1, 2, 3});
    std::filesystem::create_symlink("roms/yellow.gb", folder / "current.gb");

    rom::saveImage(makeImage('Y', 4096), folder / "current.gb");

    EXPECT_TRUE(std::filesystem::is_symlink(folder / "current.gb"));
    EXPECT_EQ(std::filesystem::read_symlink(folder / "current.gb"), "roms/yellow.gb");
    EXPECT_EQ(readFile(folder / "roms" / "yellow.gb"), makeBytes('Y', 4096));
    EXPECT_EQ(namesIn(folder / "roms"), std::vector<std::string>{"yellow.gb"});
}

// Each case makes a target that cannot be written, even by root, and checks
// that nothing was left behind and whatever was there kept its bytes.
TEST(DurableSave, AFailedSaveLeavesTheTargetAsItWas)
{
    const auto image = makeImage('R');
    const std::vector<std::uint8_t> old{9, 8, 7};

    {
        SCOPED_TRACE("the folder was removed after the image was loaded");
        TempFolder folder;
        std::filesystem::create_directory(folder / "gone");
        std::filesystem::remove(folder / "gone");
        EXPECT_THROW(rom::saveImage(image, folder / "gone" / "red.gb"), rom::FileError);
        EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
    }
    {
        SCOPED_TRACE("a parent path is a regular file");
        TempFolder folder;
        writeFile(folder / "file", old);
        EXPECT_THROW(rom::saveImage(image, folder / "file" / "red.gb"), rom::FileError);
        EXPECT_EQ(readFile(folder / "file"), old);
    }
    {
        SCOPED_TRACE("the target is a folder");
        TempFolder folder;
        std::filesystem::create_directory(folder / "red.gb");
        writeFile(folder / "red.gb" / "inside", old);
        EXPECT_THROW(rom::saveImage(image, folder / "red.gb"), rom::FileError);
        EXPECT_EQ(readFile(folder / "red.gb" / "inside"), old);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"red.gb"});
    }
    {
        SCOPED_TRACE("the disk fills up part-way");
        TempFolder folder;
        writeFile(folder / "red.gb", old);
        try {
            FileSizeLimit limit(kOneMiB / 2);
            rom::saveImage(image, folder / "red.gb");
            ADD_FAILURE() << "the save succeeded";
        } catch (const rom::FileError& error) {
            EXPECT_EQ(error.file(), folder / "red.gb");
            EXPECT_EQ(error.reason(), std::strerror(EFBIG));
        }
        EXPECT_EQ(readFile(folder / "red.gb"), old);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"red.gb"});
    }
}

// A saving process killed at random moments must always leave the target
// whole: byte for byte either the image before or the image after. The new
// content has no name until it is whole, so a kill leaves nothing but in the
// moment between its naming and the exchange; the next save of the file
// removes what such a kill left.
TEST(DurableSave, AKilledSaveLeavesTheOldOrTheNewImageAndNoTemporaryFile)
{
    TempFolder folder;
    const auto target = folder / "red.gb";
    const auto first = makeImage('R', 256 * 1024);
    auto second = first;
    for (rom::Offset at = 0; at < second.size(); at += 97) second.writeByte(at, 0xA5);
    rom::saveImage(first, target);

    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    constexpr int kKills = 200;
    int whole = 0;
    int leftBehind = 0; // kills after which a temporary file was there
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                rom::saveImage(second, target);
                rom::saveImage(first, target);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const auto onDisk = readFile(target);
        const bool isFirst = std::ranges::equal(onDisk, first.bytes());
        const bool isSecond = std::ranges::equal(onDisk, second.bytes());
        EXPECT_TRUE(isFirst || isSecond) << "after kill " << kill << " the file has " << onDisk.size() << " bytes";
        whole += (isFirst || isSecond) ? 1 : 0;
        leftBehind += namesIn(folder.path()).size() > 1 ? 1 : 0;
    }
    // What the kills left goes at the next save of the file; another file's
    // temporary file, or a file merely named like one, stays.
    writeFile(folder / ".blue.gb.kelvane-AbCdEf", {1});
    writeFile(folder / ".red.gb.kelvane-AbCdEfG", {2});
    rom::saveImage(first, target);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{".blue.gb.kelvane-AbCdEf", ".red.gb.kelvane-AbCdEfG", "red.gb"}));
    RecordProperty("kills", kKills);
    RecordProperty("whole", whole);
    RecordProperty("left_behind", leftBehind);
    std::printf("killed %d saves, the file was whole after %d, a temporary file was there after %d\n", kKills, whole,
                leftBehind);
}

// A temporary file that a running save holds (locked) is not stale: a second
// save of the same file leaves it alone.
TEST(DurableSave, TheTemporaryFileOfARunningSaveIsLeftAlone)
{
    TempFolder folder;
    const auto target = folder / "red.gb";
    writeFile(target, makeBytes('R', 4096));
    const auto running = folder / ".red.gb.kelvane-Run123";
    writeFile(running, {3});
    const int held = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    writeFile(folder / ".red.gb.kelvane-Old123", {4});

    rom::saveImage(makeImage('B', 4096), target);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{".red.gb.kelvane-Run123", "red.gb"}));
    ::close(held);
}

// A save's temporary file has one name: a file named like a stale one that
// has a second name is some other program's, and stays.
TEST(DurableSave, AFileNamedLikeAStaleTemporaryFileWithASecondNameStays)
{
    TempFolder folder;
    const auto target = folder / "red.gb";
    writeFile(target, makeBytes('R', 4096));
    writeFile(folder / ".red.gb.kelvane-Lnk123", {5});
    std::filesystem::create_hard_link(folder / ".red.gb.kelvane-Lnk123", folder / "kept.gb");

    rom::saveImage(makeImage('B', 4096), target);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{".red.gb.kelvane-Lnk123", "kept.gb", "red.gb"}));
    EXPECT_EQ(readFile(folder / "kept.gb"), std::vector<std::uint8_t>{5});
}

// A file-size limit (ulimit -f) stops the save with an ordinary error, not
// with SIGXFSZ, which would kill the program and the user's edits. The
// child starts with the signal's default action, as a program does.
TEST(DurableSave, AFileSizeLimitFailsTheSaveWithoutKillingTheProgram)
{
    TempFolder folder;
    const auto file = folder / "red.gb";
    const auto original = makeBytes('R');
    writeFile(file, original);

    const auto ending = testchild::runProgram({KELVANE_SAVE_ONCE, file.string(), "0x200", "0xAA"},
                                              {.beforeExec = [] {
                                                  std::signal(SIGXFSZ, SIG_DFL);
                                                  const rlimit limit{kOneMiB / 2, kOneMiB / 2};
                                                  ::setrlimit(RLIMIT_FSIZE, &limit);
                                              }});
    ASSERT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.signal, 0) << "killed by signal " << ending.signal;
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_NE(ending.output.find(std::strerror(EFBIG)), std::string::npos) << ending.output;
    EXPECT_EQ(readFile(file), original);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"red.gb"});
}

namespace {

// The system calls of one save of `file` (the byte at 0x200 changed), as
// strace records them, one per line; nothing when this machine cannot trace.
std::optional<std::vector<std::string>> traceOneSave(const std::filesystem::path& file, std::string& why)
{
    TempFolder traceFolder;
    const auto trace = traceFolder / "trace";
    const auto ending = testchild::runProgram(
        {"strace", "-f", "-qq", "-s", "256", "-o", trace.string(), "-e",
         "trace=openat,write,pwrite64,fsync,fdatasync,close,rename,renameat,renameat2,umask,linkat,unlinkat", KELVANE_SAVE_ONCE,
         file.string(), "0x200", "0xAA"},
        // LeakSanitizer's check at exit cannot run under a tracer.
        {.beforeExec = [] { ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1); }, .bound = std::chrono::seconds(60)});
    if (ending.exitCode != 0) {
        why = ending.exitCode == 127 ? "strace is not installed" : "strace cannot trace here: " + ending.output;
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first line at or after `from` matching `pattern`; lines.size() if none.
std::size_t find(const std::vector<std::string>& lines, const std::string& pattern, std::size_t from = 0,
                 std::smatch* match = nullptr)
{
    const std::regex expression(pattern);
    for (std::size_t i = from; i < lines.size(); ++i) {
        std::smatch found;
        if (std::regex_search(lines[i], found, expression)) {
            if (match) *match = found;
            return i;
        }
    }
    return lines.size();
}

// True when the folder's file system makes unnamed files (O_TMPFILE).
bool takesUnnamedFiles(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string dump(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

} // namespace

// Removing either fsync passes every other test: only the order of the
// system calls shows it. The new content is written to an unnamed file
// (O_TMPFILE) and synced, given a name only then, exchanged with the target
// in one step (RENAME_EXCHANGE), the old file that came out removed, and the
// folder synced after. Where the file system makes no unnamed file, the
// temporary file is created under its name; the order is the same.
TEST(DurableSave, TheTemporaryFileIsSyncedBeforeTheExchangeAndTheFolderAfter)
{
    TempFolder folder;
    const auto file = folder / "red.gb";
    writeFile(file, makeBytes('R'));
    std::string why;
    const auto lines = traceOneSave(file, why);
    if (!lines) GTEST_SKIP() << why;
    SCOPED_TRACE(dump(*lines));

    std::smatch match;
    // The load opens the file without waiting for a writer (a named pipe put
    // in its place between the look and the open).
    const std::size_t load = find(*lines, "openat\\(AT_FDCWD, \"" + file.string() + "\", O_RDONLY[^)]*\\) += \\d+", 0, &match);
    ASSERT_LT(load, lines->size());
    EXPECT_NE(match.str().find("O_NONBLOCK"), std::string::npos) << "the load's open may wait";

    const std::size_t folderOpen = find(*lines, "openat\\(AT_FDCWD, \"" + folder.path().string() + "\", [^)]*O_DIRECTORY[^)]*\\) += (\\d+)", load, &match);
    ASSERT_LT(folderOpen, lines->size());
    const std::string folderFd = match[1];
    const std::string temporaryName = "\"\\.red\\.gb\\.kelvane-\\w{6}\"";
    const std::size_t temporaryOpen = find(*lines, "openat\\(" + folderFd + ", (\"\\.\", [^)]*O_TMPFILE|" + temporaryName + ", [^)]*O_CREAT)[^)]*\\) += (\\d+)", folderOpen, &match);
    ASSERT_LT(temporaryOpen, lines->size());
    const bool unnamed = match.str().find("O_TMPFILE") != std::string::npos;
    const std::string temporaryFd = match[2];
    // Where it can, the save makes its file unnamed: a named one is left
    // behind by a kill at any moment until the exchange.
    if (takesUnnamedFiles(folder.path())) {
        EXPECT_TRUE(unnamed) << "the unnamed temporary file was not made";
    }

    const std::size_t firstWrite = find(*lines, "(^|\\s)write\\(" + temporaryFd + ", ", temporaryOpen);
    const std::size_t sync = find(*lines, "fsync\\(" + temporaryFd + "\\)", temporaryOpen);
    EXPECT_LT(firstWrite, sync) << "the temporary file is synced after it is written";
    EXPECT_EQ(find(*lines, "(^|\\s)write\\(" + temporaryFd + ", ", sync), lines->size()) << "nothing written after its sync";
    std::size_t named = temporaryOpen;
    if (unnamed) {
        named = find(*lines, "linkat\\(.*, " + folderFd + ", " + temporaryName, temporaryOpen);
        ASSERT_LT(named, lines->size()) << "the unnamed file is given a name";
        EXPECT_LT(sync, named) << "it is named only once it is synced";
    }
    const std::size_t exchange = find(*lines, "renameat2\\(" + folderFd + ", " + temporaryName + ", " + folderFd + ", \"red\\.gb\", RENAME_EXCHANGE\\) += 0", named);
    ASSERT_LT(exchange, lines->size()) << "the two names are exchanged in one step";
    EXPECT_LT(sync, exchange) << "the temporary file is synced before the exchange";
    const std::size_t removed = find(*lines, "unlinkat\\(" + folderFd + ", " + temporaryName + ", 0\\) += 0", exchange);
    EXPECT_LT(removed, lines->size()) << "the old file is removed after the exchange";
    EXPECT_LT(find(*lines, "fsync\\(" + folderFd + "\\)", exchange), lines->size()) << "the folder is synced after the exchange";
    EXPECT_EQ(find(*lines, "renameat\\(|rename\\("), lines->size()) << "no plain rename, which could replace another file";
    EXPECT_EQ(find(*lines, "umask\\("), lines->size()) << "the umask, shared by every thread, is left alone";
}

// In place, only the bytes that differ (here one) are written, then synced.
TEST(DurableSave, InPlaceOnlyTheChangedBytesAreWrittenAndSynced)
{
    TempFolder folder;
    const auto file = folder / "red.gb";
    writeFile(file, makeBytes('R'));
    std::filesystem::create_hard_link(file, folder / "other.gb");
    std::string why;
    const auto lines = traceOneSave(file, why);
    if (!lines) GTEST_SKIP() << why;
    SCOPED_TRACE(dump(*lines));

    std::smatch match;
    const std::size_t open = find(*lines, "openat\\(\\d+, \"red\\.gb\", O_RDWR[^)]*\\) += (\\d+)", 0, &match);
    ASSERT_LT(open, lines->size());
    const std::string fd = match[1];
    const std::size_t write = find(*lines, "pwrite64\\(" + fd + ", \"[^\"]*\", 1, 512\\) += 1", open);
    EXPECT_LT(write, lines->size()) << "one byte written at 0x200";
    EXPECT_LT(find(*lines, "fsync\\(" + fd + "\\)", write), lines->size()) << "synced after the write";
    EXPECT_EQ(find(*lines, "(^|\\s)write\\(" + fd + ", "), lines->size());
    EXPECT_EQ(find(*lines, "pwrite64\\(" + fd + ", ", write + 1), lines->size()) << "nothing else written";
    EXPECT_EQ(find(*lines, "\\.kelvane-"), lines->size()) << "no temporary file";
}
