// Saves racing other saves: two of Kelvane's at once, and another program's
// write or rename at an exact point of a save (the save runs in a child that
// the test traces and stops at its system calls). A save writes its edit or
// nothing, and never undoes what the other wrote.
#include "core/RomImage.h"
#include "files/FileError.h"
#include "files/FileLoad.h"
#include "files/FileSave.h"
#include "files/RomImageFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <map>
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

// ---- Two of Kelvane's saves at once ----

struct Way {
    const char* name;
    bool hardLinked; // written in place
};

const Way kWays[] = {{"in_place_beside_a_hard_link", true}, {"by_exchange", false}};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class TwoSavesAtOnce : public testing::TestWithParam<Way> {};

} // namespace

// Two savers read the ROM, then each edits its own trade and saves, at the
// same moment. Each round, every save that said it saved has its edit in the
// file, the other refused says why, and no other byte changed. Without the
// lock, the check of times and the in-place span taken from the bytes as
// read, the second save in place rewrote the first's byte as it was read.
TEST_P(TwoSavesAtOnce, LoseNoEdit)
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
    {"rewritten_with_its_modification_time_set_back",
     [](const fs::path& file) {
         const timespec modified = statOf(file).st_mtim;
         waitForTheClockToPass(file);
         writeAsAnotherProgram(file, kOthersByte, 0x5A);
         setModifiedTime(file, modified);
     }},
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
    return testchild::runTracedChild(
        [&] {
            try {
                Read read(folder / "rom.gb");
                read.image.writeByte(kEdited, 0xAA);
                rom::saveImage(read.image, folder / "rom.gb", read.asRead());
            } catch (const rom::FileError& error) {
                std::printf("%s", error.reason().c_str());
                return 1;
            }
            return 0;
        },
        atStop);
}

// The save's temporary name in `folder`, once it has one.
fs::path temporaryIn(const TempFolder& folder)
{
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        if (entry.path().filename().string().starts_with(".rom.gb.kelvane-")) return entry.path();
    }
    throw std::runtime_error("test found no temporary name");
}

bool at(const testchild::SystemCallStop& stop, long number, bool entering, int nth)
{
    return stop.number == number && stop.entering == entering && stop.nth == nth;
}

} // namespace

#define SKIP_UNLESS_TRACED(ending)                                                                                     \
    if ((ending).exitCode == testchild::kCannotTrace) GTEST_SKIP() << (ending).output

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
