#include "FileError.h"
#include "RomImage.h"
#include "TestImages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include <csignal>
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

bool runningAsRoot() { return ::geteuid() == 0; }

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
    image.load(folder / "red.gb");
    image.writeByte(0x71B89, 0x15);
    image.writeByte(0x71B8C, 0x80);
    image.save(folder / "red.gb");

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
    image.save(folder / "new.gb");
    EXPECT_EQ(readFile(folder / "new.gb"), makeBytes('B', 4096));

    writeFile(folder / "shared.gb", {1, 2, 3});
    ::chmod((folder / "shared.gb").c_str(), 0640);
    image.save(folder / "shared.gb");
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

    makeImage('Y', 4096).save(folder / "current.gb");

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
        EXPECT_THROW(image.save(folder / "gone" / "red.gb"), rom::FileError);
        EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
    }
    {
        SCOPED_TRACE("a parent path is a regular file");
        TempFolder folder;
        writeFile(folder / "file", old);
        EXPECT_THROW(image.save(folder / "file" / "red.gb"), rom::FileError);
        EXPECT_EQ(readFile(folder / "file"), old);
    }
    {
        SCOPED_TRACE("the target is a folder");
        TempFolder folder;
        std::filesystem::create_directory(folder / "red.gb");
        writeFile(folder / "red.gb" / "inside", old);
        EXPECT_THROW(image.save(folder / "red.gb"), rom::FileError);
        EXPECT_EQ(readFile(folder / "red.gb" / "inside"), old);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"red.gb"});
    }
    {
        SCOPED_TRACE("the disk fills up part-way");
        TempFolder folder;
        writeFile(folder / "red.gb", old);
        try {
            FileSizeLimit limit(kOneMiB / 2);
            image.save(folder / "red.gb");
            ADD_FAILURE() << "the save succeeded";
        } catch (const rom::FileError& error) {
            EXPECT_EQ(error.file(), folder / "red.gb");
            EXPECT_EQ(error.reason(), std::strerror(EFBIG));
        }
        EXPECT_EQ(readFile(folder / "red.gb"), old);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"red.gb"});
    }
}

TEST(DurableSave, AReadOnlyFolderRefusesTheSave)
{
    if (runningAsRoot()) GTEST_SKIP() << "permission bits do not stop root from writing";
    TempFolder folder;
    writeFile(folder / "red.gb", {9, 8, 7});
    ::chmod(folder.path().c_str(), 0555);
    EXPECT_THROW(makeImage('R').save(folder / "red.gb"), rom::FileError);
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(readFile(folder / "red.gb"), (std::vector<std::uint8_t>{9, 8, 7}));
}

// A saving process killed at random moments must always leave the target
// whole: byte for byte either the image before or the image after.
TEST(DurableSave, AKilledSaveLeavesTheOldOrTheNewImage)
{
    TempFolder folder;
    const auto target = folder / "red.gb";
    const auto first = makeImage('R', 256 * 1024);
    auto second = first;
    for (rom::Offset at = 0; at < second.size(); at += 97) second.writeByte(at, 0xA5);
    first.save(target);

    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    constexpr int kKills = 200;
    int whole = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                second.save(target);
                first.save(target);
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

        // A killed save may leave its temporary file; only the target matters.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            if (entry.path() != target) std::filesystem::remove(entry.path());
        }
    }
    RecordProperty("kills", kKills);
    RecordProperty("whole", whole);
    std::printf("killed %d saves, the file was whole after %d\n", kKills, whole);
}
