// The image in memory: what the browser build runs as well.
#include "core/RomImage.h"
#include "files/FileError.h"

#include <gtest/gtest.h>

#include <cstdint>

using rom::RomImage;

TEST(RomImage, ReadsOutsideTheImageYieldNoValue)
{
    const RomImage image(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(image.readByte(0), 1);
    EXPECT_EQ(image.readByte(2), 3);
    // Three bytes end at offset 2, so 3 is the first offset outside.
    EXPECT_EQ(image.readByte(3), std::nullopt);
    EXPECT_EQ(image.readByte(-1), std::nullopt);
    EXPECT_EQ(image.readByte(INT32_MAX), std::nullopt);
}

TEST(RomImage, WritesOutsideTheImageAreRefusedAndNeverGrowIt)
{
    RomImage image(std::vector<std::uint8_t>{1, 2, 3});
    image.writeByte(2, 9);
    EXPECT_THROW(image.writeByte(3, 9), rom::OutsideImageError);
    EXPECT_THROW(image.writeByte(-1, 9), rom::OutsideImageError);
    // The accepted write at 2 came before both refusals: a refused write must leave the size at 3
    // and that 9 in place, not just throw.
    EXPECT_EQ(image.size(), 3);
    EXPECT_EQ(image.readByte(2), 9);
}
