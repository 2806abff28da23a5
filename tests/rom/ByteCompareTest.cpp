// The first differing byte, found past equal blocks.
#include "core/ByteCompare.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ByteCompare, findsTheFirstDifferenceFromWhereItStarts)
{
    // Around the block edges, at the ends, and a shorter second image.
    const std::size_t size = 3 * 4096 + 100;
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                                 std::size_t{8191}, std::size_t{8192}, size - 1}) {
        SCOPED_TRACE(at);
        std::vector<std::uint8_t> a(size, 7), b(size, 7);
        b[at] = 8;
        EXPECT_EQ(rom::nextDifference(a, b, 0), at);
        EXPECT_EQ(rom::nextDifference(a, b, at), at);
        EXPECT_EQ(rom::nextDifference(a, b, at + 1), size);
    }
    const std::vector<std::uint8_t> a(size, 1), shorter(5000, 1);
    EXPECT_EQ(rom::nextDifference(a, shorter, 0), 5000u);
    EXPECT_EQ(rom::nextDifference(a, shorter, 6000), 5000u);
}

} // namespace
