/*
 * Replays the fuzzer's seeds as ordinary tests. One suite, run once per index into a single static
 * corpus, passes each seed's bytes to the fuzz target, then rebuilds the image they describe,
 * identifies its release and checks it against the seed's shape. A separate test keeps the corpus
 * broad enough: it needs two seeds of each listed shape and one for each known release.
 */
#include "core/GameIdentity.h"
#include "core/Release.h"
#include "core/TradeRecords.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/SeedCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using fuzzseeds::Seed;
using fuzzseeds::Shape;

namespace {

const std::vector<Seed>& seeds()
{
    static const std::vector<Seed> corpus = fuzzseeds::seedCorpus();
    return corpus;
}

std::string describe(const rom::Release* release)
{
    if (!release) return "no release";
    return rom::releaseName(*release) + " " + std::string(release->revision);
}

bool hasTerminatedName(const rom::RomImage& image, const rom::Release& release, rom::Offset record)
{
    for (rom::Offset i = 0; i < release.layout.nameField; ++i) {
        if (image.readByte(record + rom::kNicknameByte + i) == rom::kTerminator) return true;
    }
    return false;
}

class SeedReplay : public testing::TestWithParam<std::size_t> {};

} // namespace

// The target throws when the core breaks one of its checks; the message says
// which.
TEST_P(SeedReplay, BreaksNoCheck)
{
    const Seed& seed = seeds()[GetParam()];
    EXPECT_EQ(LLVMFuzzerTestOneInput(seed.input.data(), seed.input.size()), 0);
}

// The image a seed describes is what its shape says, so that the fuzzer
// starts from every path the window takes.
TEST_P(SeedReplay, DescribesTheImageOfItsShape)
{
    const Seed& seed = seeds()[GetParam()];
    const std::vector<std::uint8_t> bytes = fuzzinput::Description(seed.input).image();
    const rom::RomImage image(bytes);
    const rom::Release* release = rom::identifyRelease(image);
    // Releases are compared by address, so a seed must point at the very object that
    // identifyRelease returns, or be null where it finds none. Stopping here lets the shape checks
    // below rely on the match.
    ASSERT_EQ(release, seed.release) << describe(release) << ", not " << describe(seed.release);
    if (seed.shape == Shape::Unidentified) {
        EXPECT_TRUE(rom::holdsEveryTradeRecord(image, rom::englishRelease(rom::Game::Red)));
        return;
    }
    if (seed.shape == Shape::Tiny) {
        // If the identification byte is at offset N, the largest image allowed has N + 1 bytes,
        // with that byte as its last.
        EXPECT_LE(bytes.size(), std::size_t(rom::kIdentificationByte) + 1);
        return;
    }
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(rom::holdsEveryTradeRecord(image, *release), seed.shape != Shape::Truncated);
    switch (seed.shape) {
    case Shape::Valid:
        for (const rom::Release& other : rom::knownReleases()) {
            // Leaves out the release itself, which cannot score less than itself, and those whose
            // table starts at the same offset.
            if (other.tableOffset == release->tableOffset) continue;
            EXPECT_LT(rom::tablePlausibility(image, other), rom::tablePlausibility(image, *release));
        }
        break;
    case Shape::ByTable: {
        EXPECT_NE(release->language, rom::Language::English);
        // Its own table names it, still with a species byte no list row
        // has, as a hack that adds a species leaves it.
        std::vector<std::uint8_t> changed = bytes;
        changed[std::size_t(release->tableOffset + rom::kGivenSpeciesByte)] = 0x1F;
        EXPECT_EQ(rom::identifyRelease(rom::RomImage(std::move(changed))), release);
        break;
    }
    case Shape::Japanese: EXPECT_EQ(release->language, rom::Language::Japanese); break;
    case Shape::Unterminated:
        for (const auto& location : rom::tradeLocations(release->game)) {
            EXPECT_FALSE(hasTerminatedName(image, *release, rom::recordOffset(*release, location)));
        }
        break;
    // No further check here: Truncated was settled by the record check above, and the last two
    // returned before the switch.
    case Shape::OddNames:
    case Shape::Truncated:
    case Shape::Unidentified:
    case Shape::Tiny: break;
    }
}

// The range leaves out its end, so 3 seeds give the indexes 0, 1 and 2. GoogleTest needs each name
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Corpus, SeedReplay, testing::Range<std::size_t>(0, seeds().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) { return seeds()[info.param].name; });

// The corpus starts from every shape and from every release.
TEST(SeedCorpus, HoldsEveryShapeAndRelease)
{
    std::map<Shape, int> shapes;
    std::set<const rom::Release*> releases;
    for (const Seed& seed : seeds()) {
        ++shapes[seed.shape];
        releases.insert(seed.release);
    }
    for (const Shape shape : {Shape::Valid, Shape::OddNames, Shape::ByTable, Shape::Japanese, Shape::Unidentified,
                              Shape::Truncated, Shape::Unterminated, Shape::Tiny}) {
        // operator[] adds a missing shape with count 0, which then fails here.
        EXPECT_GE(shapes[shape], 2) << int(shape);
    }
    for (const rom::Release& release : rom::knownReleases()) {
        EXPECT_TRUE(releases.contains(&release)) << describe(&release);
    }
}
