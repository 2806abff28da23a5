// The font's tiles read from an image, and the voiced kana drawn as the
// game draws them (charsets.md: the plain kana, its mark in the row above).
#include "core/CharacterSets.h"
#include "core/FontTiles.h"
#include "tests/support/GameImages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Joins the bits of one three-byte UTF-8 character: four from the lead byte, six from each of the
// next two. が is E3 81 8C, so 0x3000 | 0x40 | 0x0C gives 0x304C. Bytes after the third are
// ignored, and a shorter string makes at() throw.
char32_t codePoint(std::string_view utf8)
{
    // The step through unsigned char keeps bytes from 0x80 up from being sign-extended where char
    // is signed.
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8.at(i))); };
    return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
}

} // namespace

TEST(FontTiles, EveryCodeOfTheFontReadsItsTileAndNoOtherCodeHasOne)
{
    for (const auto& release : facts::releases()) {
        const facts::GameDataFacts& data = facts::gameData(release);
        if (!data.font) continue;
        SCOPED_TRACE(facts::label(release));
        const facts::GameImage built = facts::makeGameImage(release);
        const rom::RomImage image(built.bytes);
        const rom::GameTables tables = rom::findGameTables(image, facts::release(release));
        // An int counter, since a std::uint8_t would wrap from 255 to 0 and the loop would never
        // end.
        for (int code = 0; code < 256; ++code) {
            const auto tile = rom::fontTile(image, tables, static_cast<std::uint8_t>(code));
            // Tested before the font's range, so the space must succeed with a blank tile whatever
            // range the release gives.
            if (code == 0x7F) { // the space: blank
                ASSERT_TRUE(tile);
                EXPECT_EQ(*tile, rom::FontTile{});
            } else if (code >= data.fontFirstCode && code < data.fontFirstCode + data.fontTiles) {
                ASSERT_TRUE(tile) << code;
                for (int row = 0; row < 8; ++row) EXPECT_EQ((*tile)[std::size_t(row)], facts::fontByte(code, row));
            } else {
                EXPECT_EQ(tile.problem(), rom::ReadProblem::NotInFont) << code;
            }
        }
    }
}

TEST(FontTiles, AFontOutsideTheImageOrNotKnownGivesNoTile)
{
    const auto& english = facts::find("en red 1.0");
    std::vector<std::uint8_t> bytes = facts::makeImage(english);
    // At 8 bytes a tile, 0x84 is the fifth tile and fills bytes 32 to 39 of the font; 0x85 would
    // start at byte 40, exactly where the image now ends.
    bytes.resize(static_cast<std::size_t>(*facts::gameData(english).font + 8 * 5)); // five tiles only
    const rom::RomImage image(bytes);
    const rom::GameTables tables = rom::findGameTables(image, facts::release(english));
    EXPECT_TRUE(rom::fontTile(image, tables, 0x84));
    EXPECT_EQ(rom::fontTile(image, tables, 0x85).problem(), rom::ReadProblem::OutsideImage);

    const auto& italian = facts::find("it red 1.0");
    const rom::RomImage italianImage(facts::makeGameImage(italian).bytes);
    const auto italianTables = rom::findGameTables(italianImage, facts::release(italian));
    EXPECT_EQ(rom::fontTile(italianImage, italianTables, 0x80).problem(), rom::ReadProblem::TableNotFound);
}

TEST(FontTiles, VoicedKanaAreDrawnAsTheirPlainKanaWithTheMarkAbove)
{
    const rom::GameData& data = facts::release("jp blue 1.0").gameData;
    const std::string voiced = "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ"
                               "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ";
    std::set<int> voicedCodes;
    // Each kana here takes three bytes in UTF-8, so a step of 3 lands on the start of every
    // character.
    for (std::size_t at = 0; at < voiced.size(); at += 3) {
        const std::string character = voiced.substr(at, 3);
        SCOPED_TRACE(character);
        const auto code = rom::codeOfCharacter(rom::CharacterSet::Japanese, character);
        ASSERT_TRUE(code);
        voicedCodes.insert(*code);
        const rom::DrawnCharacter drawn = rom::drawnCharacter(data, *code);
        ASSERT_TRUE(drawn.markAbove);
        const std::string_view mark = rom::decodeTable(rom::CharacterSet::Japanese)[*drawn.markAbove];
        // In Unicode a kana with ゛ follows its plain kana, one with ゜ two after.
        const int distance = mark == "゛" ? 1 : mark == "゜" ? 2 : 0;
        // A distance of 0 means the code above decodes to neither mark, so the comparison below
        // would have no meaning.
        ASSERT_NE(distance, 0) << "mark " << std::string(mark);
        const std::string plain = rom::decodeName(rom::CharacterSet::Japanese, std::vector{drawn.code});
        const std::string expected = rom::decodeName(rom::CharacterSet::Japanese, std::vector{*code});
        // For ベ (U+30D9) the shared code decodes to べ (U+3079) and the plain kana is へ (U+3078):
        // 0x3078 + 1 misses the character asked for but matches the decoded one.
        EXPECT_EQ(codePoint(plain) + distance == codePoint(character) ||
                      codePoint(plain) + distance == codePoint(expected) /* へ drawn for ベ as for べ */,
                  true)
            << plain;
    }
    // The string holds 25 hiragana and 25 katakana; the set drops the two shared codes, 50 - 2 =
    // 48.
    EXPECT_EQ(voicedCodes.size(), 48U); // ベ and ペ share べ's and ぺ's codes
    for (int code = 0; code < 256; ++code) {
        // Every code not collected above must come back unchanged and without a mark.
        if (voicedCodes.count(code)) continue;
        const rom::DrawnCharacter drawn = rom::drawnCharacter(data, static_cast<std::uint8_t>(code));
        EXPECT_FALSE(drawn.markAbove) << code;
        EXPECT_EQ(drawn.code, code);
    }
    // No Latin release has voiced kana.
    EXPECT_FALSE(rom::drawnCharacter(facts::release("en red 1.0").gameData, 0x05).markAbove);
}
