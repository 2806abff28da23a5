// Files that are no ROM, or larger than any cartridge: each is refused at
// once, in a child with a bound so that a load that hangs fails instead of
// hanging the test, with a message that names the file and what it is; the
// image keeps what it held.
#include "core/GameIdentity.h"
#include "core/RomImage.h"
#include "files/FileError.h"
#include "files/FileLoad.h"
#include "files/RomImageFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testimages;
namespace fs = std::filesystem;

namespace {

const std::string kNotARom = ", not a ROM file";
const std::string kTooLarge = "It is larger than 8 MiB, the largest Game Boy cartridge";

// A sparse file of `size` bytes, which costs no disk space.
fs::path sparseFile(const fs::path& file, off_t size)
{
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0) throw std::runtime_error("test could not make " + file.string());
    ::close(fd);
    return file;
}

struct HostileFile {
    const char* name;
    // Makes the file in `folder`; nothing when this machine cannot.
    std::optional<fs::path> (*make)(const TempFolder& folder);
    std::string reason;
};

const HostileFile kHostileFiles[] = {
    {"named_pipe",
     [](const TempFolder& folder) -> std::optional<fs::path> {
         if (::mkfifo((folder / "pipe.gb").c_str(), 0644) != 0) return std::nullopt;
         return folder / "pipe.gb";
     },
     "It is a named pipe" + kNotARom},
    {"device", [](const TempFolder&) -> std::optional<fs::path> { return "/dev/zero"; }, "It is a device" + kNotARom},
    {"link_to_a_device",
     [](const TempFolder& folder) -> std::optional<fs::path> {
         fs::create_symlink("/dev/urandom", folder / "random.gb");
         return folder / "random.gb";
     },
     "It is a device" + kNotARom},
    {"folder",
     [](const TempFolder& folder) -> std::optional<fs::path> {
         fs::create_directory(folder / "folder.gb");
         return folder / "folder.gb";
     },
     "It is a folder" + kNotARom},
    {"socket",
     [](const TempFolder& folder) -> std::optional<fs::path> {
         const fs::path file = folder / "socket.gb";
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (file.string().size() >= sizeof address.sun_path) return std::nullopt;
         file.string().copy(address.sun_path, sizeof address.sun_path - 1);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         if (fd >= 0) ::close(fd);
         if (!bound) return std::nullopt;
         return file;
     },
     "It is a socket" + kNotARom},
    {"file_of_64_MiB",
     [](const TempFolder& folder) -> std::optional<fs::path> { return sparseFile(folder / "huge.gb", off_t{64} << 20); },
     kTooLarge},
    {"one_byte_over_8_MiB",
     [](const TempFolder& folder) -> std::optional<fs::path> {
         return sparseFile(folder / "big.gb", (off_t{8} << 20) + 1);
     },
     kTooLarge},
    // A regular file that says it is empty and yields bytes without end, the
    // way a file being appended to keeps growing while it is read.
    {"file_growing_while_read",
     [](const TempFolder&) -> std::optional<fs::path> {
         const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
         if (fd < 0) return std::nullopt;
         ::close(fd);
         return "/proc/self/pagemap";
     },
     "It grew past 8 MiB, the largest Game Boy cartridge, while it was read"},
};

void PrintTo(const HostileFile& file, std::ostream* out) { *out << file.name; }

class HostileFileTest : public testing::TestWithParam<HostileFile> {};

} // namespace

TEST_P(HostileFileTest, IsRefusedAtOnceAndTheImageKeepsWhatItHeld)
{
    const HostileFile& hostile = GetParam();
    TempFolder folder;
    const auto file = hostile.make(folder);
    if (!file) GTEST_SKIP() << "this machine cannot make a " << hostile.name;

    const auto ending = testchild::runChild([&] {
        rom::RomImage image = makeImage('Y', 0x200);
        try {
            rom::loadImage(image, *file);
        } catch (const rom::FileError& error) {
            std::fputs(error.what(), stdout);
            return image.size() == 0x200 && image.readByte(rom::kIdentificationByte) == 'Y' ? 0 : 2;
        }
        std::fputs("loaded", stdout);
        return 1;
    });
    ASSERT_FALSE(ending.timedOut) << "still loading after 10 s";
    EXPECT_EQ(ending.exitCode, 0) << "0: refused, 1: loaded, 2: the image changed; " << ending.output;
    EXPECT_EQ(ending.output, rom::FileError("read", *file, hostile.reason).what());
}

INSTANTIATE_TEST_SUITE_P(, HostileFileTest, testing::ValuesIn(kHostileFiles),
                         [](const testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.name); });

TEST(HostileFile, ACartridgeOfTheLargestSizeLoads)
{
    TempFolder folder;
    const auto file = sparseFile(folder / "largest.gb", static_cast<off_t>(rom::kLargestRomSize));
    rom::RomImage image;
    const rom::FileIdentity identity = rom::loadImage(image, file);
    EXPECT_EQ(static_cast<std::size_t>(image.size()), rom::kLargestRomSize);
    EXPECT_EQ(identity.size, static_cast<std::int64_t>(rom::kLargestRomSize));
}

// A file of 8 MiB less 16 bytes when it is looked at and opened, which
// another program grows by 32 bytes just before the first read: read on to
// its real end, it would hold more than any cartridge, and it is refused.
// The growth is timed with fanotify's permission event for the read, which
// holds the read until it is answered (root only).
TEST(HostileFile, ASourceGrowingPast8MiBDuringTheReadIsRefused)
{
    TempFolder folder;
    const auto file = sparseFile(folder / "growing.gb", static_cast<off_t>(rom::kLargestRomSize - 16));
    const int watch = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
    if (watch < 0) GTEST_SKIP() << "fanotify's permission events are not available here: " << std::strerror(errno);
    if (::fanotify_mark(watch, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, file.c_str()) != 0) {
        const int error = errno;
        ::close(watch);
        GTEST_SKIP() << "fanotify cannot watch reads here: " << std::strerror(error);
    }
    const int appender = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appender, 0);

    // Answers every read of the file, growing the file before the first.
    std::atomic<bool> loaded = false;
    std::thread grower([&] {
        bool grown = false;
        while (!loaded) {
            pollfd ready{watch, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            if (got <= 0) return;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (!grown) {
                    const char more[32] = {};
                    grown = ::write(appender, more, sizeof more) == static_cast<ssize_t>(sizeof more);
                }
                const fanotify_response allow{event->fd, FAN_ALLOW};
                ::write(watch, &allow, sizeof allow);
                if (event->fd >= 0) ::close(event->fd);
            }
        }
    });

    const auto ending = testchild::runChild([&] {
        rom::RomImage image;
        try {
            rom::loadImage(image, file);
        } catch (const rom::FileError& error) {
            std::fputs(error.what(), stdout);
            return 0;
        }
        std::printf("loaded %d bytes", image.size());
        return 1;
    });
    loaded = true;
    grower.join();
    ::close(watch);
    ::close(appender);
    ASSERT_FALSE(ending.timedOut) << "still loading after 10 s";
    EXPECT_EQ(ending.output,
              rom::FileError("read", file, "It grew past 8 MiB, the largest Game Boy cartridge, while it was read").what());
}
