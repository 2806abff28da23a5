// Saves racing other saves: two of Kelvane's at once, and another program's
// write or rename at an exact point of a save (the save runs in a child that
// the test traces and stops at its system calls; one save held inside its
// lock while another starts). A save writes its edit or nothing, and never
// undoes what the other wrote.
#include "core/RomImage.h"
#include "files/FileError.h"
#include "files/FileLoad.h"
#include "files/FileSave.h"
#include "files/RomImageFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

using namespace testimages;
using rom::RomImage;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::size_t kRomSize = 64 * 1024;
constexpr rom::Offset kEdited = 0x200;
constexpr std::size_t kOthersByte = 0x300; // where another program writes
const std::string kTakenName = "Another file has taken its name since it was opened, so nothing was written";
const std::string kChanged = "It was changed by another program since it was opened, so nothing was written";
const std::string kChangedDuring = "It was changed by another program during the save, so nothing was written";
const std::string kTakenDuring = "Another file took its name during the save, so nothing was written";

// Every name in `folder` with its bytes.
std::map<std::string, Bytes> contentOf(const fs::path& folder)
{
    std::map<std::string, Bytes> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries[entry.path().filename()] = readFile(entry.path());
    return entries;
}

// A ROM as a program reads it before editing it: what the name led to, and
// its bytes.
struct Read {
    RomImage image;
    rom::FileIdentity identity;
    Bytes bytes;

    explicit Read(const fs::path& file)
        : identity(rom::loadImage(image, file))
        , bytes(image.bytes().begin(), image.bytes().end())
    {
    }
    rom::ExpectedFile asRead() const { return rom::ExpectedFile::asRead(identity, bytes); }
};

Bytes with(Bytes bytes, std::size_t at, std::uint8_t value)
{
    bytes[at] = value;
    return bytes;
}

// Another program's write into the file itself, at `at`.
void writeAsAnotherProgram(const fs::path& file, std::size_t at, std::uint8_t value)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::pwrite(fd, &value, 1, static_cast<off_t>(at)) != 1) throw std::runtime_error("test could not write");
    ::close(fd);
}

void setModifiedTime(const fs::path& file, const timespec& modified)
{
    const timespec times[2] = {modified, modified};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) throw std::runtime_error("test could not set times");
}

struct stat statOf(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) throw std::runtime_error("test could not stat " + file.string());
    return info;
}

// A file's times come from a clock that may move only every few
// milliseconds: waits (polling, at most a second) until it has passed the
// file's change time, so that a change made now gets another.
void waitForTheClockToPass(const fs::path& file)
{
    const timespec changed = statOf(file).st_ctim;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < deadline) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > changed.tv_sec || (now.tv_sec == changed.tv_sec && now.tv_nsec > changed.tv_nsec)) return;
        std::this_thread::yield();
    }
}

// Another program's write of one byte, the size kept and the modification
// time set back to what it was: only the change time tells it.
void rewriteWithItsModificationTimeSetBack(const fs::path& file)
{
    const timespec modified = statOf(file).st_mtim;
    waitForTheClockToPass(file);
    writeAsAnotherProgram(file, kOthersByte, 0x5A);
    setModifiedTime(file, modified);
}

// ---- Saves in a traced child ----

// A child's body: runs `save`; prints the refusal and ends with 1 when it
// throws one.
int savedOrRefused(const std::function<void()>& save)
{
    try {
        save();
    } catch (const rom::FileError& error) {
        std::printf("%s", error.reason().c_str());
        return 1;
    }
    return 0;
}

// Reads `file`, sets the byte at `at` to `value` and saves it: as the file
// that was read, or (`asRead` false) over whatever the name leads to, as a
// file named only as a destination.
std::function<int()> editAndSave(const fs::path& file, std::size_t at, std::uint8_t value, bool asRead = true)
{
    return [=] {
        return savedOrRefused([&] {
            Read read(file);
            read.image.writeByte(static_cast<rom::Offset>(at), value);
            rom::saveImage(read.image, file, asRead ? read.asRead() : rom::ExpectedFile{});
        });
    };
}

bool at(const testchild::SystemCallStop& stop, long number, bool entering, int nth)
{
    return stop.number == number && stop.entering == entering && stop.nth == nth;
}

// A save's first flock is the lock on the file it writes (a stale temporary
// file's would come first; the tests leave none): here it holds the lock.
bool tookTheLock(const testchild::SystemCallStop& stop)
{
    return at(stop, SYS_flock, false, 1) && stop.result == 0;
}

// A save that tried the lock and found another save holding it.
bool foundTheLockTaken(const testchild::SystemCallStop& stop)
{
    return stop.number == SYS_flock && !stop.entering && stop.result == -EWOULDBLOCK;
}

bool looksAtAFile(long number)
{
    return number == SYS_newfstatat || number == SYS_fstat || number == SYS_statx;
}

// True once, when a traced save has checked the file under its lock: at the
// exit of its first look at the locked descriptor after the lock, which took
// the size and times that the save compares with the file's just before it
// writes.
class CheckedUnderTheLock {
public:
    bool operator()(const testchild::SystemCallStop& stop)
    {
        if (tookTheLock(stop)) {
            locked_ = stop.arguments[0];
            return false;
        }
        if (!locked_ || stop.entering || !looksAtAFile(stop.number) || stop.arguments[0] != *locked_) return false;
        locked_.reset();
        return true;
    }

private:
    std::optional<std::uint64_t> locked_; // the descriptor, once the lock is taken
};

// Two saves of one file, each in a traced child: the first is held just
// after it took the lock; the second then starts, and the first goes on once
// the second found the lock taken (or ended, or five seconds passed). Each
// child's output is its refusal, if any.
struct SavesInTurn {
    testchild::Ending first;
    testchild::Ending second;
    bool secondWaited = false; // it found the lock taken while the first held it
};

SavesInTurn saveWhileAnotherHoldsTheLock(const std::function<int()>& first, const std::function<int()>& second)
{
    SavesInTurn turn;
    std::mutex mutex;
    std::condition_variable news;
    bool waiting = false;
    bool ended = false;
    std::thread secondSaver;
    turn.first = testchild::runTracedChild(first, [&](const testchild::SystemCallStop& stop) {
        if (!tookTheLock(stop)) return;
        // Its own thread traces it, while this one holds the first.
        secondSaver = std::thread([&] {
            testchild::Ending ending = testchild::runTracedChild(second, [&](const testchild::SystemCallStop& its) {
                if (!foundTheLockTaken(its)) return;
                const std::lock_guard lock(mutex);
                waiting = true;
                news.notify_all();
            });
            const std::lock_guard lock(mutex);
            turn.second = std::move(ending);
            ended = true;
            news.notify_all();
        });
        std::unique_lock lock(mutex);
        news.wait_for(lock, std::chrono::seconds(5), [&] { return waiting || ended; });
        turn.secondWaited = waiting;
    });
    if (secondSaver.joinable()) secondSaver.join();
    return turn;
}

#define SKIP_UNLESS_TRACED(ending)                                                                                     \
    if ((ending).exitCode == testchild::kCannotTrace) GTEST_SKIP() << (ending).output

// ---- Two of Kelvane's saves at once ----

struct Way {
    const char* name;
    bool hardLinked;     // written in place
    std::string refusal; // of a save that finds the file another save wrote since it was read
};

const Way kWays[] = {{"in_place_beside_a_hard_link", true, kChanged}, {"by_exchange", false, kTakenName}};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class TwoSavesAtOnce : public testing::TestWithParam<Way> {};

} // namespace

// Two savers read the ROM, and each edits its own trade and saves; the first
// is held inside its lock while the second starts. The second waits for the
// lock, then finds the file the first saved and writes nothing, saying why;
// the first's edit is in the file, and no other byte changed. The first goes
// on only once the second found the lock taken, or ended: a lock that lets a
// second save in (a shared one) shows every time.
TEST_P(TwoSavesAtOnce, LoseNoEdit)
{
    constexpr std::size_t kEdits[2] = {0x200, 0x9000};
    TempFolder folder;
    const auto file = folder / "rom.gb";
    const Bytes original = makeBytes('R', kRomSize);
    writeFile(file, original);
    if (GetParam().hardLinked) fs::create_hard_link(file, folder / "link.gb");

    const auto turn = saveWhileAnotherHoldsTheLock(editAndSave(file, kEdits[0], original[kEdits[0]] ^ 0xFF),
                                                   editAndSave(file, kEdits[1], original[kEdits[1]] ^ 0xFF));
    SKIP_UNLESS_TRACED(turn.first);
    ASSERT_FALSE(turn.first.timedOut);
    ASSERT_FALSE(turn.second.timedOut);
    EXPECT_TRUE(turn.secondWaited) << "the second save did not wait for the first's lock";
    EXPECT_EQ(turn.first.exitCode, 0) << turn.first.output;
    EXPECT_EQ(turn.second.exitCode, 1);
    EXPECT_EQ(turn.second.output, GetParam().refusal);
    const Bytes saved = with(original, kEdits[0], original[kEdits[0]] ^ 0xFF);
    std::map<std::string, Bytes> expected{{"rom.gb", saved}};
    if (GetParam().hardLinked) expected["link.gb"] = saved;
    EXPECT_EQ(contentOf(folder.path()), expected);
}

// Two savers read the ROM, then each edits its own trade and saves, at the
// same moment, in whatever order the system runs them. Each round, every
// save that said it saved has its edit in the file, the other refused says
// why, and no other byte changed.
TEST_P(TwoSavesAtOnce, LoseNoEditStartedTogether)
{
    constexpr int kRounds = 60;
    constexpr std::size_t kEdits[2] = {0x200, 0x9000};
    TempFolder folder;
    const auto file = folder / "rom.gb";
    const Bytes original = makeBytes('R', kRomSize);
    int bothSaved = 0;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(folder / "link.gb");
        fs::remove(file);
        writeFile(file, original);
        if (GetParam().hardLinked) fs::create_hard_link(file, folder / "link.gb");

        std::barrier bothRead(2);
        bool saved[2] = {false, false};
        std::string refusal[2];
        const auto saver = [&](int which) {
            Read read(file);
            bothRead.arrive_and_wait();
            read.image.writeByte(static_cast<rom::Offset>(kEdits[which]), original[kEdits[which]] ^ 0xFF);
            try {
                rom::saveImage(read.image, file, read.asRead());
                saved[which] = true;
            } catch (const rom::FileError& error) {
                refusal[which] = error.reason();
            }
        };
        std::thread first(saver, 0);
        std::thread second(saver, 1);
        first.join();
        second.join();

        Bytes expected = original;
        for (int which = 0; which < 2; ++which) {
            if (saved[which]) {
                expected[kEdits[which]] ^= 0xFF;
            } else {
                EXPECT_TRUE(refusal[which] == kChanged || refusal[which] == kTakenName) << refusal[which];
            }
        }
        EXPECT_TRUE(saved[0] || saved[1]) << refusal[0] << " / " << refusal[1];
        EXPECT_EQ(readFile(file), expected) << "saved: " << saved[0] << ", " << saved[1];
        bothSaved += saved[0] && saved[1] ? 1 : 0;
    }
    std::printf("%d rounds, both saves written in %d\n", kRounds, bothSaved);
}

INSTANTIATE_TEST_SUITE_P(, TwoSavesAtOnce, testing::ValuesIn(kWays),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

// A save waits for the lock another save holds, but only so long: then it
// writes nothing and says why.
TEST(SaveLock, ASaveWaitsForAnotherSavesLockOnlySoLong)
{
    TempFolder folder;
    const auto file = folder / "rom.gb";
    const Bytes original = makeBytes('R', kRomSize);
    writeFile(file, original);
    Read read(file);
    read.image.writeByte(kEdited, 0xAA);
    const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    try {
        rom::saveImage(read.image, file, read.asRead());
        ADD_FAILURE() << "the save went ahead under another save's lock";
    } catch (const rom::FileError& error) {
        EXPECT_EQ(error.reason(), "Another program kept it locked for 5 seconds, so nothing was written");
    }
    ::close(held);
    EXPECT_EQ(contentOf(folder.path()), (std::map<std::string, Bytes>{{"rom.gb", original}}));
}

// ---- Another program's change the inode does not show ----

namespace {

// What another program does to the file after the ROM was read, keeping its
// inode: as after two saves by renames, when the file system hands the first
// inode number back to the second new file.
struct Change {
    const char* name;
    void (*make)(const fs::path& file);
};

const Change kChanges[] = {
    // Only the change time tells it.
    {"rewritten_with_its_modification_time_set_back", rewriteWithItsModificationTimeSetBack},
    {"rewritten_at_another_time",
     [](const fs::path& file) {
         writeAsAnotherProgram(file, kOthersByte, 0x5A);
         setModifiedTime(file, {1'000'000'000, 0});
     }},
    {"cut_shorter", [](const fs::path& file) { fs::resize_file(file, 1024); }},
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class ChangedBehindTheSameInode : public testing::TestWithParam<std::tuple<Change, bool>> {};

} // namespace

TEST_P(ChangedBehindTheSameInode, IsNotWrittenOver)
{
    const auto& [change, hardLinked] = GetParam();
    TempFolder folder;
    const auto file = folder / "rom.gb";
    writeFile(file, makeBytes('R', kRomSize));
    if (hardLinked) fs::create_hard_link(file, folder / "link.gb");
    Read read(file);
    read.image.writeByte(kEdited, 0xAA);
    change.make(file);
    ASSERT_EQ(statOf(file).st_ino, read.identity.inode);
    const auto left = contentOf(folder.path());

    try {
        rom::saveImage(read.image, file, read.asRead());
        ADD_FAILURE() << "the save went ahead";
    } catch (const rom::FileError& error) {
        EXPECT_EQ(error.reason(), kChanged);
    }
    EXPECT_EQ(contentOf(folder.path()), left);
}

INSTANTIATE_TEST_SUITE_P(, ChangedBehindTheSameInode, testing::Combine(testing::ValuesIn(kChanges), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Change, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_in_place" : "_by_exchange");
                         });

// ---- In place: the bytes as read decide what is written ----

// Within one tick of a coarse clock, a write can leave both times as they
// were; the bytes then tell. Each case hands the save the file's times as
// they are after another program's write, and its bytes as read before it.
TEST(InPlaceSave, WritesOnlyWhereTheEditDiffersFromTheFileAsRead)
{
    TempFolder folder;
    const auto file = folder / "rom.gb";
    const Bytes original = makeBytes('R', kRomSize);
    writeFile(file, original);
    fs::create_hard_link(file, folder / "link.gb");
    Read read(file);
    read.image.writeByte(kEdited, 0xAA);
    writeAsAnotherProgram(file, kOthersByte, 0x5A);
    const rom::FileIdentity now = rom::loadFile(file).identity;

    rom::saveImage(read.image, file, rom::ExpectedFile::asRead(now, read.bytes));
    EXPECT_EQ(readFile(file), with(with(original, kEdited, 0xAA), kOthersByte, 0x5A)) << "the other program's byte was undone";
    EXPECT_EQ(statOf(file).st_ino, read.identity.inode);
}

TEST(InPlaceSave, RefusesWhereAnotherProgramWroteTheBytesItWouldRewrite)
{
    TempFolder folder;
    const auto file = folder / "rom.gb";
    writeFile(file, makeBytes('R', kRomSize));
    fs::create_hard_link(file, folder / "link.gb");
    Read read(file);
    read.image.writeByte(kEdited, 0xAA);
    writeAsAnotherProgram(file, kEdited, 0x5A);
    const rom::FileIdentity now = rom::loadFile(file).identity;
    const auto left = contentOf(folder.path());

    try {
        rom::saveImage(read.image, file, rom::ExpectedFile::asRead(now, read.bytes));
        ADD_FAILURE() << "the save went ahead";
    } catch (const rom::FileError& error) {
        EXPECT_EQ(error.reason(), kChanged);
    }
    EXPECT_EQ(contentOf(folder.path()), left);
}

// ---- Another program at an exact point of the exchange ----

namespace {

// Reads folder/rom.gb, edits it and saves it in a traced child; `atStop`
// acts for another program at the child's system calls. The child's output
// is the refusal, if any.
testchild::Ending saveTraced(const TempFolder& folder, const std::function<void(const testchild::SystemCallStop&)>& atStop)
{
    return testchild::runTracedChild(editAndSave(folder / "rom.gb", kEdited, 0xAA), atStop);
}

// The save's temporary name in `folder`, once it has one.
fs::path temporaryIn(const TempFolder& folder)
{
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        if (entry.path().filename().string().starts_with(".rom.gb.kelvane-")) return entry.path();
    }
    throw std::runtime_error("test found no temporary name");
}

} // namespace

// Another program renames its file over the name between the save's last
// look and its exchange: that file comes out, goes back, and the save fails.
TEST(ExchangeRace, AFileRenamedOverTheNameJustBeforeTheExchangeGoesBack)
{
    TempFolder folder;
    writeFile(folder / "rom.gb", makeBytes('R', kRomSize));
    const Bytes theirs = makeBytes('K', kRomSize);
    const auto ending = saveTraced(folder, [&](const testchild::SystemCallStop& stop) {
        if (!at(stop, SYS_renameat2, true, 1)) return;
        writeFile(folder / "theirs.gb", theirs);
        fs::rename(folder / "theirs.gb", folder / "rom.gb");
    });
    SKIP_UNLESS_TRACED(ending);
    ASSERT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.output, kTakenDuring);
    EXPECT_EQ(contentOf(folder.path()), (std::map<std::string, Bytes>{{"rom.gb", theirs}}));
}

// Another program takes the old file from the temporary name right after
// the exchange: the edit is in place, and the save says it saved.
TEST(ExchangeRace, TheOldFileTakenFromTheTemporaryNameLeavesTheSaveDone)
{
    TempFolder folder;
    const Bytes original = makeBytes('R', kRomSize);
    writeFile(folder / "rom.gb", original);
    const auto ending = saveTraced(folder, [&](const testchild::SystemCallStop& stop) {
        if (at(stop, SYS_renameat2, false, 1)) fs::rename(temporaryIn(folder), folder / "moved.gb");
    });
    SKIP_UNLESS_TRACED(ending);
    ASSERT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.exitCode, 0) << ending.output;
    EXPECT_EQ(contentOf(folder.path()),
              (std::map<std::string, Bytes>{{"moved.gb", original}, {"rom.gb", with(original, kEdited, 0xAA)}}));
}

// Another program renames its file over the name just before the exchange,
// then moves the saved file away just before the exchange back, which then
// finds no name: the other program's file goes back to the free name, never
// left under the temporary one, and the save says what happened.
TEST(ExchangeRace, AFileThatCameOutGoesBackEvenWhenTheNameWasLeftFree)
{
    TempFolder folder;
    const Bytes original = makeBytes('R', kRomSize);
    writeFile(folder / "rom.gb", original);
    const Bytes theirs = makeBytes('K', kRomSize);
    const auto ending = saveTraced(folder, [&](const testchild::SystemCallStop& stop) {
        if (at(stop, SYS_renameat2, true, 1)) {
            writeFile(folder / "theirs.gb", theirs);
            fs::rename(folder / "theirs.gb", folder / "rom.gb");
        } else if (at(stop, SYS_renameat2, true, 2)) {
            fs::rename(folder / "rom.gb", folder / "moved.gb");
        }
    });
    SKIP_UNLESS_TRACED(ending);
    ASSERT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.output, "Another program moved files at its name during the save: it holds another program's file");
    EXPECT_EQ(contentOf(folder.path()),
              (std::map<std::string, Bytes>{{"moved.gb", with(original, kEdited, 0xAA)}, {"rom.gb", theirs}}));
}

namespace {

struct WriteDuringTheSave {
    const char* name;
    long call; // at the entry of the child's first call of it
};

const WriteDuringTheSave kWritesDuringTheSave[] = {
    {"before_the_last_look", SYS_fsync},
    {"between_the_last_look_and_the_exchange", SYS_renameat2},
};

void PrintTo(const WriteDuringTheSave& write, std::ostream* out) { *out << write.name; }

class WriteDuringTheExchange : public testing::TestWithParam<WriteDuringTheSave> {};

} // namespace

// Another program writes into the file while the save runs: the file stays
// at its name with that write, and the save fails.
TEST_P(WriteDuringTheExchange, IsKept)
{
    TempFolder folder;
    const Bytes original = makeBytes('R', kRomSize);
    writeFile(folder / "rom.gb", original);
    const auto ending = saveTraced(folder, [&](const testchild::SystemCallStop& stop) {
        if (!at(stop, GetParam().call, true, 1)) return;
        writeAsAnotherProgram(folder / "rom.gb", kOthersByte, 0x5A);
        setModifiedTime(folder / "rom.gb", {1'000'000'000, 0});
    });
    SKIP_UNLESS_TRACED(ending);
    ASSERT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.output, kChangedDuring);
    EXPECT_EQ(contentOf(folder.path()), (std::map<std::string, Bytes>{{"rom.gb", with(original, kOthersByte, 0x5A)}}));
}

INSTANTIATE_TEST_SUITE_P(, WriteDuringTheExchange, testing::ValuesIn(kWritesDuringTheSave),
                         [](const testing::TestParamInfo<WriteDuringTheSave>& info) { return std::string(info.param.name); });

namespace {

class RewrittenAfterTheCheckUnderTheLock : public testing::TestWithParam<Way> {};

} // namespace

// Another program writes into the file after the save checked it under its
// lock, keeping its size and setting its modification time back: the change
// time alone tells it, just before the exchange or the write in place. The
// file stays as that program left it, and the save fails.
TEST_P(RewrittenAfterTheCheckUnderTheLock, IsKept)
{
    TempFolder folder;
    const Bytes original = makeBytes('R', kRomSize);
    writeFile(folder / "rom.gb", original);
    if (GetParam().hardLinked) fs::create_hard_link(folder / "rom.gb", folder / "link.gb");
    CheckedUnderTheLock checked;
    const auto ending = saveTraced(folder, [&](const testchild::SystemCallStop& stop) {
        if (checked(stop)) rewriteWithItsModificationTimeSetBack(folder / "rom.gb");
    });
    SKIP_UNLESS_TRACED(ending);
    ASSERT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.output, kChangedDuring);
    const Bytes theirs = with(original, kOthersByte, 0x5A);
    std::map<std::string, Bytes> expected{{"rom.gb", theirs}};
    if (GetParam().hardLinked) expected["link.gb"] = theirs;
    EXPECT_EQ(contentOf(folder.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(, RewrittenAfterTheCheckUnderTheLock, testing::ValuesIn(kWays),
                         [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

namespace {

struct WaitingSave {
    const char* name;
    bool asRead;         // expects the file it read; otherwise nothing
    std::string refusal; // empty: it saves
};

const WaitingSave kWaitingSaves[] = {
    {"expecting_the_file_it_read", true, kTakenName},
    {"expecting_nothing", false, ""},
};

void PrintTo(const WaitingSave& save, std::ostream* out) { *out << save.name; }

class ReplacedWhileASaveWaitsForTheLock : public testing::TestWithParam<WaitingSave> {};

} // namespace

// A save waits for the lock while another save replaces the file (by the
// exchange), and once locked looks at the name again: the file it found
// before the wait is then at no name. Expecting the file it read, it finds
// that another file has taken the name and writes nothing; expecting nothing
// (a file named only as a destination), it writes over the file the name
// now leads to.
TEST_P(ReplacedWhileASaveWaitsForTheLock, LooksAtTheNameAgain)
{
    constexpr std::size_t kEdits[2] = {0x200, 0x9000};
    TempFolder folder;
    const auto file = folder / "rom.gb";
    const Bytes original = makeBytes('R', kRomSize);
    writeFile(file, original);

    const auto turn =
        saveWhileAnotherHoldsTheLock(editAndSave(file, kEdits[0], original[kEdits[0]] ^ 0xFF),
                                     editAndSave(file, kEdits[1], original[kEdits[1]] ^ 0xFF, GetParam().asRead));
    SKIP_UNLESS_TRACED(turn.first);
    ASSERT_FALSE(turn.first.timedOut);
    ASSERT_FALSE(turn.second.timedOut);
    ASSERT_TRUE(turn.secondWaited) << "the second save did not wait for the first's lock";
    EXPECT_EQ(turn.first.exitCode, 0) << turn.first.output;
    const bool saves = GetParam().refusal.empty();
    EXPECT_EQ(turn.second.exitCode, saves ? 0 : 1);
    EXPECT_EQ(turn.second.output, GetParam().refusal);
    const std::size_t edited = kEdits[saves ? 1 : 0];
    EXPECT_EQ(contentOf(folder.path()),
              (std::map<std::string, Bytes>{{"rom.gb", with(original, edited, original[edited] ^ 0xFF)}}));
}

INSTANTIATE_TEST_SUITE_P(, ReplacedWhileASaveWaitsForTheLock, testing::ValuesIn(kWaitingSaves),
                         [](const testing::TestParamInfo<WaitingSave>& info) { return std::string(info.param.name); });

namespace {

struct MoveAfterTheExchange {
    const char* name;
    bool theirsAtTheName; // another program's file put at the name it freed
};

const MoveAfterTheExchange kMovesAfterTheExchange[] = {
    {"leaving_the_name_free", false},
    {"putting_another_file_at_the_name", true},
};

void PrintTo(const MoveAfterTheExchange& move, std::ostream* out) { *out << move.name; }

class TheNewFileMovedRightAfterTheExchange : public testing::TestWithParam<MoveAfterTheExchange> {};

} // namespace

// Another program moves the saved file away from the name right after the
// exchange put it there. The save was done at the exchange: it says it
// saved, the file as it was goes from the temporary name, and nothing is
// put back at the name over what that program did.
TEST_P(TheNewFileMovedRightAfterTheExchange, LeavesTheSaveDone)
{
    TempFolder folder;
    const Bytes original = makeBytes('R', kRomSize);
    writeFile(folder / "rom.gb", original);
    const Bytes theirs = makeBytes('K', kRomSize);
    const auto ending = saveTraced(folder, [&](const testchild::SystemCallStop& stop) {
        if (!at(stop, SYS_renameat2, false, 1)) return;
        fs::rename(folder / "rom.gb", folder / "moved.gb");
        if (!GetParam().theirsAtTheName) return;
        writeFile(folder / "theirs.gb", theirs);
        fs::rename(folder / "theirs.gb", folder / "rom.gb");
    });
    SKIP_UNLESS_TRACED(ending);
    ASSERT_FALSE(ending.timedOut);
    EXPECT_EQ(ending.exitCode, 0) << ending.output;
    std::map<std::string, Bytes> expected{{"moved.gb", with(original, kEdited, 0xAA)}};
    if (GetParam().theirsAtTheName) expected["rom.gb"] = theirs;
    EXPECT_EQ(contentOf(folder.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(, TheNewFileMovedRightAfterTheExchange, testing::ValuesIn(kMovesAfterTheExchange),
                         [](const testing::TestParamInfo<MoveAfterTheExchange>& info) {
                             return std::string(info.param.name);
                         });
