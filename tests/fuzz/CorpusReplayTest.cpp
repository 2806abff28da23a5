#include "GameIdentity.h"
#include "SeedCorpus.h"
#include "TradeRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using fuzzseeds::Seed;
using fuzzseeds::Shape;

namespace {

const std::vector<Seed>& seeds()
{
    static const std::vector<Seed> corpus = fuzzseeds::seedCorpus();
    return corpus;
}

class SeedReplay : public testing::TestWithParam<std::size_t> {};

} // namespace

// The target throws when the core breaks one of its checks; the message says
// which.
TEST_P(SeedReplay, BreaksNoCheck)
{
    const Seed& seed = seeds()[GetParam()];
    EXPECT_EQ(LLVMFuzzerTestOneInput(seed.bytes.data(), seed.bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SeedReplay, testing::Range<std::size_t>(0, seeds().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) { return seeds()[info.param].name; });

// The corpus holds what the fuzzer is meant to start from.
TEST(SeedCorpus, HoldsEveryShape)
{
    std::map<Shape, int> counts;
    for (const Seed& seed : seeds()) {
        SCOPED_TRACE(seed.name);
        ++counts[seed.shape];
        const rom::RomImage image(seed.bytes);
        const auto game = rom::identifyGame(image);
        switch (seed.shape) {
        case Shape::Valid:
            ASSERT_TRUE(game);
            EXPECT_TRUE(rom::holdsEveryTradeRecord(image, *game));
            EXPECT_LE(seed.bytes.size(), fuzzseeds::kSeedImageSize);
            break;
        case Shape::Unidentified:
            EXPECT_FALSE(game);
            EXPECT_TRUE(rom::holdsEveryTradeRecord(image, rom::Game::Red));
            EXPECT_TRUE(rom::holdsEveryTradeRecord(image, rom::Game::Yellow));
            break;
        case Shape::Truncated:
            ASSERT_TRUE(game);
            EXPECT_FALSE(rom::holdsEveryTradeRecord(image, *game));
            break;
        case Shape::Unterminated: {
            ASSERT_TRUE(game);
            for (const auto& location : rom::tradeLocations(*game)) {
                const auto nickname = seed.bytes.begin() + location.recordOffset + rom::kNicknameByte;
                EXPECT_EQ(std::count(nickname, nickname + rom::kNicknameLength, 0x50), 0);
            }
            break;
        }
        case Shape::Tiny: EXPECT_LE(seed.bytes.size(), 0x13Du); break;
        }
    }
    for (const Shape shape : {Shape::Valid, Shape::Unidentified, Shape::Truncated, Shape::Unterminated, Shape::Tiny}) {
        EXPECT_GE(counts[shape], 2);
    }
}
