/*
 * Loads ROM files from disk into an image and checks both outcomes: a good file arrives whole, and
 * a refused one throws a FileError that names the file and gives a reason. Each test makes its
 * files in a temporary folder of its own.
 */
#include "core/GameIdentity.h"
#include "core/RomImage.h"
#include "files/FileError.h"
#include "files/RomImageFile.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace testimages;
using rom::RomImage;

TEST(RomImage, LoadsTheWholeFile)
{
    TempFolder folder;
    // Three bytes over a whole MiB, so a load that drops a short last block fails here.
    const auto bytes = makeBytes('R', kOneMiB + 3);
    writeFile(folder / "red.gb", bytes);

    RomImage image;
    rom::loadImage(image, folder / "red.gb");

    // Fatal, since the comparison below walks the length of bytes and would run past the end of a
    // shorter image.
    ASSERT_EQ(image.size(), static_cast<rom::Offset>(bytes.size()));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.bytes().begin()));
}

// Each case is a file the load must refuse; the image keeps what it held.
TEST(RomImage, AFailedLoadLeavesTheImageAsItWas)
{
    TempFolder folder;
    writeFile(folder / "regular", {1, 2});
    std::filesystem::create_directory(folder / "a folder");
    {
        // Sparse, so the test costs no disk space.
        const int fd = ::open((folder / "huge.gb").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // 1 << 31 is 2,147,483,648 bytes, one more than INT32_MAX.
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 31), 0);
        ::close(fd);
    }
    const std::vector<std::filesystem::path> unreadable{
        folder / "missing.gb",
        folder / "a folder",
        folder / "regular" / "below a file.gb",
        folder / "huge.gb",
    };
    for (const auto& file : unreadable) {
        SCOPED_TRACE(file);
        RomImage image = makeImage('Y', 0x200);
        try {
            rom::loadImage(image, file);
            ADD_FAILURE() << "the load succeeded";
        } catch (const rom::FileError& error) {
            EXPECT_EQ(error.file(), file);
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos);
            EXPECT_FALSE(error.reason().empty());
        }
        EXPECT_EQ(image.size(), 0x200);
        EXPECT_EQ(image.readByte(rom::kIdentificationByte), 'Y');
    }
}
