// Front pictures: fixtures packed by the tests' own packer (written from
// tests/data/pictures.md) decoded pixel by pixel in every mode, with either
// plane first, through runs and literals; the way to a species' picture
// through the release's tables; a picture read only from the bank it starts
// in; and what a hostile image gets.
#include "core/FrontPicture.h"
#include "tests/support/GameImages.h"
#include "tests/support/PicturePacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

using pictures::Mode;

constexpr rom::Offset kAt = 0x100;

rom::RomImage imageWith(const std::vector<std::uint8_t>& packed, rom::Offset at = kAt, std::size_t size = 0x2000)
{
    std::vector<std::uint8_t> bytes(std::max(size, static_cast<std::size_t>(at) + packed.size()), 0xFF);
    std::copy(packed.begin(), packed.end(), bytes.begin() + at);
    return rom::RomImage(bytes);
}

::testing::AssertionResult samePixels(const rom::Picture& decoded, const pictures::Pixels& expected)
{
    if (decoded.widthTiles != expected.widthTiles || decoded.heightTiles != expected.heightTiles) {
        return ::testing::AssertionFailure() << "size " << decoded.widthTiles << "x" << decoded.heightTiles;
    }
    if (decoded.shades.size() != expected.shades.size()) return ::testing::AssertionFailure() << "pixel count";
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const int want = expected.shades[std::size_t(y * expected.width() + x)];
            if (decoded.shade(x, y) != want) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << ": " << int(decoded.shade(x, y)) << " for " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

std::string modeName(Mode mode) { return mode == Mode::A ? "A" : mode == Mode::B ? "B" : "C"; }

} // namespace

TEST(FrontPicture, EveryModeWithEitherPlaneFirstDecodesPixelForPixel)
{
    const std::pair<int, int> sizes[] = {{1, 1}, {5, 5}, {7, 7}, {3, 6}, {7, 2}};
    const long long runLimits[] = {1LL << 40, 1, 6};
    for (const Mode mode : {Mode::A, Mode::B, Mode::C}) {
        for (const bool plane1First : {false, true}) {
            for (const long long longestRun : runLimits) {
                for (const auto& [width, height] : sizes) {
                    SCOPED_TRACE("mode " + modeName(mode) + (plane1First ? ", plane 1 first" : ", plane 0 first") +
                                 ", runs up to " + std::to_string(longestRun) + ", " + std::to_string(width) + "x" +
                                 std::to_string(height));
                    const auto pixels =
                        pictures::samplePixels(width, height, static_cast<unsigned>(width * 8 + height));
                    const auto packed =
                        pictures::pack(pixels, {.mode = mode, .plane1First = plane1First, .longestRun = longestRun});
                    const auto decoded = rom::unpackPicture(imageWith(packed), kAt);
                    ASSERT_TRUE(decoded) << rom::problemText(*decoded.problem());
                    EXPECT_TRUE(samePixels(*decoded, pixels));
                }
            }
        }
    }
}

TEST(FrontPicture, PlanesOfOnlyRunsOrOnlyLiteralsDecode)
{
    // Blank: every plane one run to its end; solid black: every pair a
    // literal; grey stripes put one plane in runs, the other in literals.
    const auto filled = [](int widthTiles, int heightTiles, auto shadeAt) {
        pictures::Pixels pixels{widthTiles, heightTiles, {}};
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) pixels.shades.push_back(static_cast<std::uint8_t>(shadeAt(x, y)));
        }
        return pixels;
    };
    const std::pair<std::string, pictures::Pixels> cases[] = {
        {"blank", filled(4, 4, [](int, int) { return 0; })},
        {"black", filled(4, 4, [](int, int) { return 3; })},
        {"light grey columns", filled(6, 3, [](int x, int) { return x % 2; })},
        {"dark grey rows", filled(2, 7, [](int, int y) { return y % 3 == 0 ? 2 : 0; })},
        {"the last pixel alone", filled(7, 7, [](int x, int y) { return x == 55 && y == 55 ? 3 : 0; })},
    };
    for (const auto& [name, pixels] : cases) {
        for (const Mode mode : {Mode::A, Mode::B, Mode::C}) {
            for (const bool overlong : {false, true}) {
                SCOPED_TRACE(name + ", mode " + modeName(mode) + (overlong ? ", last run past the end" : ""));
                const auto packed =
                    pictures::pack(pixels, {.mode = mode, .plane1First = true, .overlongLastRun = overlong});
                const auto decoded = rom::unpackPicture(imageWith(packed), kAt);
                ASSERT_TRUE(decoded) << rom::problemText(*decoded.problem());
                EXPECT_TRUE(samePixels(*decoded, pixels));
            }
        }
    }
}

TEST(FrontPicture, ASizeNibbleOfZeroOrAboveSevenGivesNoPicture)
{
    auto packed = pictures::pack(pictures::samplePixels(5, 5, 1), {});
    for (const std::uint8_t size : {0x05, 0x50, 0x85, 0x58, 0x08, 0xF7, 0x00}) {
        packed[0] = size;
        EXPECT_EQ(rom::unpackPicture(imageWith(packed), kAt).problem(), rom::ReadProblem::BadPictureSize) << int(size);
    }
    packed[0] = 0x77; // the largest size is drawn (from a stream that then runs short)
    EXPECT_NE(rom::unpackPicture(imageWith(packed), kAt).problem(), rom::ReadProblem::BadPictureSize);
}

TEST(FrontPicture, AStreamThatEndsEarlyGivesNoPictureAndReadsNothingPastTheImage)
{
    const auto packed = pictures::pack(pictures::samplePixels(6, 6, 4), {.mode = Mode::C});
    // The image ends inside the stream: every cut is refused.
    for (std::size_t kept = 1; kept < packed.size(); ++kept) {
        const std::vector<std::uint8_t> cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(kept));
        const rom::RomImage image(cut); // the picture at 0, nothing after it
        const auto decoded = rom::unpackPicture(image, 0);
        ASSERT_FALSE(decoded) << kept << " of " << packed.size() << " bytes";
        EXPECT_EQ(decoded.problem(), rom::ReadProblem::PictureCutShort);
    }
    EXPECT_TRUE(rom::unpackPicture(rom::RomImage(packed), 0));
}

TEST(FrontPicture, AStreamOfOnesStopsAtTheBound)
{
    // Ones only: a run's length that never ends. The decoder reads no more
    // than the bound, wherever the image ends.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rom::kLongestPackedPicture) * 4, 0xFF);
    bytes[0] = 0x77;
    bytes[1] = 0x3F; // plane 0 first, a run first, then ones
    const auto decoded = rom::unpackPicture(rom::RomImage(bytes), 0);
    EXPECT_EQ(decoded.problem(), rom::ReadProblem::PictureCutShort);

    // The same picture decodes with its stream ending just inside the bound.
    const auto pixels = pictures::samplePixels(7, 7, 9);
    auto packed = pictures::pack(pixels, {.longestRun = 1});
    ASSERT_LT(packed.size(), static_cast<std::size_t>(rom::kLongestPackedPicture));
    EXPECT_TRUE(rom::unpackPicture(imageWith(packed), kAt));
}

TEST(FrontPicture, APictureOutsideTheImageGivesNone)
{
    const auto packed = pictures::pack(pictures::samplePixels(2, 2, 3), {});
    const rom::RomImage image = imageWith(packed);
    EXPECT_EQ(rom::unpackPicture(image, image.size()).problem(), rom::ReadProblem::OutsideImage);
    EXPECT_EQ(rom::unpackPicture(image, -1).problem(), rom::ReadProblem::OutsideImage);
}

TEST(FrontPicture, APictureIsReadOnlyFromTheBankItStartsIn)
{
    // The game switches a picture's bank in at 0x4000-0x7FFF: what follows
    // the bank's last byte is other memory, never the next bank. Here the
    // next bank holds the rest of the picture, so a decoder that reads on
    // shows it.
    const auto pixels = pictures::samplePixels(6, 5, 11);
    const auto packed = pictures::pack(pixels, {.mode = Mode::B, .plane1First = true});
    const auto length = static_cast<rom::Offset>(packed.size());
    struct Case {
        std::string name;
        rom::Offset inNextBank; // of the packed bytes; below 0, bytes left in the bank after it
        std::optional<rom::ReadProblem> problem;
    };
    const Case cases[] = {
        {"ending a byte before the bank's end", -1, std::nullopt},
        {"ending on the bank's last byte", 0, std::nullopt},
        {"its last byte in the next bank", 1, rom::ReadProblem::OutsideImage},
        {"half of it in the next bank", length / 2, rom::ReadProblem::OutsideImage},
        {"only its size byte in the bank", length - 1, rom::ReadProblem::OutsideImage},
    };
    const rom::Offset bankEnd = 2 * rom::kBankSize;
    for (const auto& [name, inNextBank, problem] : cases) {
        SCOPED_TRACE(name);
        const rom::Offset at = bankEnd - length + inNextBank;
        const auto decoded = rom::unpackPicture(imageWith(packed, at, 3 * rom::kBankSize), at);
        EXPECT_EQ(decoded.problem(), problem);
        if (!problem && decoded) {
            EXPECT_TRUE(samePixels(*decoded, pixels));
        }
    }
}

TEST(FrontPicture, TheBoxPlacesAPictureAsTheGameDraws)
{
    // pictures.md: 7 - h rows above, (8 - w) / 2 columns to the left.
    const std::tuple<int, int, int, int> cases[] = {
        {5, 5, 2, 1}, {6, 6, 1, 1}, {7, 7, 0, 0}, {1, 1, 6, 3}, {4, 7, 0, 2}, {7, 3, 4, 0}, {3, 4, 3, 2},
    };
    for (const auto& [width, height, above, left] : cases) {
        const rom::BoxPlacement placement = rom::placeInBox(width, height);
        EXPECT_EQ(placement.rowsAbove, above) << width << "x" << height;
        EXPECT_EQ(placement.columnsLeft, left) << width << "x" << height;
    }
}

namespace {

struct SpeciesImage {
    const facts::ReleaseFacts& release;
    facts::GameImage built;
    rom::GameTables tables;

    explicit SpeciesImage(const std::string& label)
        : release(facts::find(label)), built(facts::makeGameImage(release)),
          tables(rom::findGameTables(rom::RomImage(built.bytes), facts::release(release)))
    {
    }
    const facts::GameDataFacts& data() const { return facts::gameData(release); }
    // The base-stats entry of Pokédex number `dex`.
    rom::Offset entry(int dex) const { return built.layout.baseStats + (dex - 1) * data().baseStatsSize; }
    rom::GameRead<rom::Picture> picture(std::uint8_t code) const
    {
        return rom::frontPicture(rom::RomImage(built.bytes), tables, code);
    }
};

constexpr std::uint8_t kBulbasaur = 0x99;
constexpr std::uint8_t kMew = 0x15;

} // namespace

TEST(FrontPicture, ASpeciesPictureIsFoundThroughItsNumberEntryAndBank)
{
    // Mew's entry apart in Red and Blue, among the others in Yellow.
    for (const std::string label : {"en red 1.0", "en yellow 1.0", "jp green 1.0"}) {
        SCOPED_TRACE(label);
        const SpeciesImage image(label);
        // A code of each bank rule: 0x74 lies in another bank in Japanese Red and Green.
        for (const int code : {0x99, 0x15, 0x1E, 0x49, 0x72, 0x74, 0x98}) {
            const auto decoded = image.picture(static_cast<std::uint8_t>(code));
            ASSERT_TRUE(decoded) << code << ": " << rom::problemText(*decoded.problem());
            EXPECT_TRUE(samePixels(*decoded, image.built.pictures.at(code)));
        }
    }
}

TEST(FrontPicture, HostileTablesGiveNoPicture)
{
    const SpeciesImage image("en red 1.0");
    const auto& data = image.data();
    const int bulbasaurDex = 1;
    const auto withByte = [&](rom::Offset at, std::uint8_t value) {
        auto bytes = image.built.bytes;
        bytes.at(static_cast<std::size_t>(at)) = value;
        return bytes;
    };
    const auto problem = [&](const std::vector<std::uint8_t>& bytes, std::uint8_t code) {
        return rom::frontPicture(rom::RomImage(bytes), image.tables, code).problem();
    };
    using rom::ReadProblem;
    const rom::Offset entry = image.entry(bulbasaurDex);
    // The address outside the bank window, below and above.
    EXPECT_EQ(problem(withByte(entry + data.frontPos + 1, 0x3F), kBulbasaur), ReadProblem::OutsideImage);
    EXPECT_EQ(problem(withByte(entry + data.frontPos + 1, 0x80), kBulbasaur), ReadProblem::OutsideImage);
    // The entry's size differs from the picture's own.
    EXPECT_EQ(problem(withByte(entry + data.dimsPos, 0x11), kBulbasaur), ReadProblem::BadPictureSize);
    // A code the Pokédex order gives number 0, or a number past the table.
    EXPECT_EQ(problem(withByte(*data.pokedexOrder + kBulbasaur - 1, 0), kBulbasaur), ReadProblem::NoSuchSpecies);
    EXPECT_EQ(problem(withByte(*data.pokedexOrder + kBulbasaur - 1, 151), kBulbasaur), ReadProblem::NoSuchSpecies);
    EXPECT_EQ(problem(image.built.bytes, 0), ReadProblem::NoSuchSpecies);
    EXPECT_EQ(problem(image.built.bytes, 191), ReadProblem::NoSuchSpecies);

    // A bank outside the image.
    rom::GameTables farBank = image.tables;
    const std::array rules{rom::PictureBankRule{rom::PictureBankRule::Test::Otherwise, 0, 0x7F}};
    farBank.release.gameData.pictureBanks = rules;
    EXPECT_EQ(rom::frontPicture(rom::RomImage(image.built.bytes), farBank, kBulbasaur).problem(),
              ReadProblem::OutsideImage);
    // An image that ends before the tables.
    auto cut = image.built.bytes;
    cut.resize(0x4000);
    EXPECT_EQ(problem(cut, kBulbasaur), ReadProblem::OutsideImage);
    EXPECT_EQ(problem(cut, kMew), ReadProblem::OutsideImage);
}

TEST(FrontPicture, ASpeciesPictureAtItsBanksEndIsReadFromThatBankOnly)
{
    // An entry may point at the last bytes of the species' picture bank, up
    // to address 0x7FFF; the next bank's bytes are never part of the picture.
    const SpeciesImage image("en red 1.0");
    const auto& data = image.data();
    const auto bank = rom::pictureBank(image.tables.data(), kBulbasaur);
    ASSERT_TRUE(bank);
    const rom::Offset bankEnd = (*bank + 1) * rom::kBankSize;
    const pictures::Pixels& pixels = image.built.pictures.at(kBulbasaur);
    const auto packed = pictures::pack(pixels, {.mode = Mode::C});
    const auto length = static_cast<rom::Offset>(packed.size());
    struct Case {
        std::string name;
        rom::Offset at;
        std::optional<rom::ReadProblem> problem;
    };
    const Case cases[] = {
        {"ending on the bank's last byte", bankEnd - length, std::nullopt},
        {"its last byte in the next bank", bankEnd - length + 1, rom::ReadProblem::OutsideImage},
        {"at address 0x7FFF", bankEnd - 1, rom::ReadProblem::OutsideImage},
    };
    for (const auto& [name, at, problem] : cases) {
        SCOPED_TRACE(name);
        auto bytes = image.built.bytes;
        std::copy(packed.begin(), packed.end(), bytes.begin() + at);
        const rom::Offset entry = image.entry(1) + data.frontPos;
        const auto address = static_cast<std::uint16_t>(rom::kBankWindowStart + at % rom::kBankSize);
        bytes.at(static_cast<std::size_t>(entry)) = static_cast<std::uint8_t>(address);
        bytes.at(static_cast<std::size_t>(entry + 1)) = static_cast<std::uint8_t>(address >> 8);
        const auto decoded = rom::frontPicture(rom::RomImage(bytes), image.tables, kBulbasaur);
        EXPECT_EQ(decoded.problem(), problem);
        if (!problem && decoded) {
            EXPECT_TRUE(samePixels(*decoded, pixels));
        }
    }
}
