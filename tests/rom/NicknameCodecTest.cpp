#include "CharacterSets.h"
#include "NicknameCodec.h"
#include "TestImages.h"

#include <gtest/gtest.h>

using namespace testimages;
using rom::NicknameCodes;

namespace {

constexpr rom::Offset kRecord = 0x71B89;
constexpr std::uint8_t kEnd = rom::kTerminator;

const rom::Release& red() { return rom::englishRelease(rom::Game::Red); }

std::string read(const rom::RomImage& image) { return rom::readNickname(image, red(), kRecord); }

// What the save writes for a typed text: trim, pad, split, encode.
NicknameCodes encode(std::string_view typed)
{
    return rom::nicknameToCodes(rom::splitNickname(rom::trimNickname(typed)));
}

// An image whose record at kRecord holds `stored` from +3 on.
rom::RomImage imageWithNickname(const std::vector<std::uint8_t>& stored)
{
    auto image = makeImage('R');
    for (std::size_t i = 0; i < stored.size(); ++i) image.writeByte(kRecord + 3 + static_cast<int>(i), stored[i]);
    return image;
}

} // namespace

TEST(NicknameCodec, EachTypedCharacterHasItsCode)
{
    std::vector<std::pair<std::string, std::uint8_t>> cases{
        {" ", 0x7F}, {"#", 0xF5}, {"@", kEnd}, {":", 0x9C}, {"$", 0x58}, {"'", 0xE0},
        {"-", 0xE3}, {"?", 0xE6}, {"!", 0xE7}, {".", 0xE8}, {",", 0xF4},
        {"%", 0x25}, {"*", 0x25}, {"\x7F", 0x25}, {"\xC3", 0x25}, {"\xA9", 0x25},
    };
    for (int i = 0; i < 26; ++i) {
        cases.emplace_back(std::string(1, char('A' + i)), 0x80 + i);
        cases.emplace_back(std::string(1, char('a' + i)), 0xA0 + i);
    }
    for (int i = 0; i < 10; ++i) cases.emplace_back(std::string(1, char('0' + i)), 0xF6 + i);

    for (const auto& [typed, code] : cases) {
        SCOPED_TRACE(typed);
        rom::NicknamePieces pieces;
        pieces.fill("@");
        pieces[0] = typed;
        EXPECT_EQ(rom::nicknameToCodes(pieces)[0], code);
    }
}

TEST(NicknameCodec, EachStoredCodeReadsAsItsEntry)
{
    const std::pair<std::uint8_t, std::string_view> cases[] = {
        {0x80, "A"}, {0x99, "Z"}, {0xA0, "a"}, {0xB9, "z"}, {0xF6, "0"}, {0xFF, "9"},
        {0x1F, " "}, {0x7F, " "}, {0xF1, " "}, {0x4F, "\r\n"}, {0x55, "\r\n"}, {0x51, "\r\n\r\n"},
        {0x52, "HIRO"}, {0x53, "GARY"}, {0x54, "POK\xC3\xA9"}, {0x75, "\xE2\x80\xA6"},
        {0xD1, "'l"}, {0xD2, "'m"}, {0xD3, "'r"}, {0xD4, "'s"}, {0xD5, "'t"}, {0xD6, "'v"},
        {0x9C, ":"}, {0xE8, "."}, {0x25, "#"}, {0x9A, "#"}, {0xF0, "#"}, {0xF5, "#"}, {0x00, "#"},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(int(code));
        EXPECT_EQ(rom::decodeEntry(rom::CharacterSet::English, code), text);
        EXPECT_EQ(read(imageWithNickname({code, kEnd})), text);
    }
    EXPECT_EQ(rom::decodeEntry(rom::CharacterSet::English, kEnd), "#");
    EXPECT_EQ(rom::englishEncodeTable()[kEnd], "@");
}

TEST(NicknameCodec, TypedTextBecomesTenCodes)
{
    struct Case {
        const char* typed;
        NicknameCodes codes;
    };
    const Case cases[] = {
        {"", {kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"  ASH", {0x80, 0x92, 0x87, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"\t\n ASH ", {0x80, 0x92, 0x87, 0x7F, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"Mr Mime", {0x8C, 0xB1, 0x7F, 0x8C, 0xA8, 0xAC, 0xA4, kEnd, kEnd, kEnd}},
        {"AB@CD", {0x80, 0x81, kEnd, 0x82, 0x83, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"\xC3\xA9", {0x25, 0x25, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"ABCDEFGHI\xC3\xA9", {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x25}},
        {"HIROHIROHI", {0x87, 0x88, 0x91, 0x8E, 0x87, 0x88, 0x91, 0x8E, 0x87, 0x88}},
        {"ABCDEFGHIJKLMN", {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(encode(c.typed), c.codes);
        EXPECT_EQ(rom::encodeNickname(red(), rom::trimNickname(c.typed)), c.codes);
    }
}

TEST(NicknameCodec, TrimmingRemovesOnlyLeadingSpacesAndControls)
{
    EXPECT_EQ(rom::trimNickname("  ASH"), "ASH");
    EXPECT_EQ(rom::trimNickname("\x01\x1F ASH  "), "ASH  ");
    EXPECT_EQ(rom::trimNickname("   "), "");
    EXPECT_EQ(rom::trimNickname("\xC3\xA9 "), "\xC3\xA9 ");
}

TEST(NicknameCodec, PaddingFillsToTenBytesAndNeverCuts)
{
    EXPECT_EQ(rom::padNickname(""), "@@@@@@@@@@");
    EXPECT_EQ(rom::padNickname("ASH"), "ASH@@@@@@@");
    EXPECT_EQ(rom::padNickname("ABCDEFGHI\xC3\xA9"), "ABCDEFGHI\xC3\xA9");
}

TEST(NicknameCodec, WhatIsWrittenReadsBack)
{
    for (const char* typed : {"Mr Mime", "ASH", "Rex-9!", "A.B,C?:'$"}) {
        SCOPED_TRACE(typed);
        auto image = makeImage('R');
        rom::writeTrade(image, kRecord, red().layout, std::nullopt, std::nullopt, encode(typed));
        EXPECT_EQ(read(image), typed);
    }
    auto image = makeImage('R');
    rom::writeTrade(image, kRecord, red().layout, std::nullopt, std::nullopt, encode("AB@CD"));
    EXPECT_EQ(read(image), "AB");
    rom::writeTrade(image, kRecord, red().layout, std::nullopt, std::nullopt, encode("\xC3\xA9"));
    EXPECT_EQ(read(image), "##");
}

TEST(NicknameCodec, ATenCharacterNameHasNoTerminatorAndLeavesByte13)
{
    auto image = makeImage('R');
    const auto byte13 = image.readByte(kRecord + 13);
    rom::writeTrade(image, kRecord, red().layout, std::nullopt, std::nullopt, encode("ABCDEFGHIJ"));
    for (int i = 3; i <= 12; ++i) EXPECT_NE(image.readByte(kRecord + i), kEnd);
    EXPECT_EQ(image.readByte(kRecord + 13), byte13);
}

TEST(NicknameCodec, TheReaderStopsOnceItHoldsWhatTheGameShows)
{
    struct Case {
        std::vector<std::uint8_t> stored;
        std::string_view read;
    };
    const Case cases[] = {
        // No terminator in the field: the reader stops at ten characters.
        {{0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, kEnd}, "ABCDEFGHIJ"},
        // A code of several characters may take it past ten; the box cuts.
        {{0x52, 0x52, 0x52, 0x52, kEnd}, "HIROHIROHIRO"},
        {{0x54, kEnd}, "POK\xC3\xA9"},
        {{0x80, kEnd, 0x81, kEnd}, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(read(imageWithNickname(c.stored)), c.read);
    }
}

TEST(NicknameCodec, TheReaderStopsAtTheEndOfTheImage)
{
    std::vector<std::uint8_t> bytes(kRecord + 6, 0x80);
    EXPECT_EQ(read(rom::RomImage(bytes)), "AAA");
    EXPECT_EQ(read(rom::RomImage(std::vector<std::uint8_t>(kRecord + 3, 0x80))), "");
    EXPECT_EQ(read(rom::RomImage{}), "");
}

namespace {

const rom::Release& releaseIn(rom::Language language)
{
    for (const rom::Release& release : rom::knownReleases()) {
        if (release.language == language) return release;
    }
    throw std::runtime_error("no release in that language");
}

} // namespace

TEST(NicknameCodec, EuropeanNamesAreWrittenACharacterAtATimeWithTheirOwnCodes)
{
    using rom::Language;
    struct Case {
        Language language;
        const char* typed;
        std::optional<NicknameCodes> codes; // none: a character the game cannot write
    };
    const Case cases[] = {
        {Language::French, "Zo\u00e9", NicknameCodes{0x99, 0xAE, 0xBC, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {Language::German, "J\u00fcrgen", NicknameCodes{0x89, 0xC5, 0xB1, 0xA6, 0xA4, 0xAD, kEnd, kEnd, kEnd, kEnd}},
        {Language::Spanish, "Pe\u00f1a", NicknameCodes{0x8F, 0xA4, 0xD2, 0xA0, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {Language::Italian, "\u00bfS\u00ec!", NicknameCodes{0xE4, 0x92, 0xD0, 0xE7, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {Language::German, "Stra\u00dfe 9.", NicknameCodes{0x92, 0xB3, 0xB1, 0xA0, 0xBE, 0xA4, 0x7F, 0xFF, 0xE8, kEnd}},
        {Language::French, "\u00c7a", std::nullopt},  // no capital Ç in the font
        {Language::French, "Pe\u00f1a", std::nullopt}, // ñ is Spanish and Italian only
        {Language::Spanish, "Stra\u00dfe", std::nullopt},
        {Language::German, "AB@CD", std::nullopt},     // "@" is no character of the game
        {Language::French, "#", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(rom::encodeNickname(releaseIn(c.language), c.typed), c.codes);
    }
}

TEST(NicknameCodec, EuropeanNamesReadBackAsTyped)
{
    using rom::Language;
    for (const auto& [language, typed] : {std::pair{Language::French, "Fran\u00e7ois"},
                                          std::pair{Language::German, "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df"},
                                          std::pair{Language::Spanish, "\u00a1Ol\u00e9!"},
                                          std::pair{Language::Italian, "Nin\u00f2 & Co"}}) {
        SCOPED_TRACE(typed);
        const rom::Release& release = releaseIn(language);
        auto image = makeImage('R');
        rom::writeTrade(image, kRecord, release.layout, std::nullopt, std::nullopt,
                        rom::encodeNickname(release, typed));
        EXPECT_EQ(rom::readNickname(image, release, kRecord), typed);
    }
}

TEST(NicknameCodec, OnlyEnglishTakesEveryCharacter)
{
    using rom::Language;
    const rom::Release& english = releaseIn(Language::English);
    const rom::Release& french = releaseIn(Language::French);
    const rom::Release& spanish = releaseIn(Language::Spanish);
    for (const char* character : {"A", " ", "\u00e9", "\u00f1", "@", "#", "\u3042"}) {
        EXPECT_TRUE(rom::canWriteCharacter(english, character)) << character;
    }
    EXPECT_TRUE(rom::canWriteCharacter(french, "\u00e9"));
    EXPECT_TRUE(rom::canWriteCharacter(french, "\u00df"));
    EXPECT_FALSE(rom::canWriteCharacter(french, "\u00f1"));
    EXPECT_FALSE(rom::canWriteCharacter(french, "@"));
    EXPECT_TRUE(rom::canWriteCharacter(spanish, "\u00f1"));
    EXPECT_FALSE(rom::canWriteCharacter(spanish, "\u00df"));
    // é is 0xBC in every European font, 0xBA is à.
    EXPECT_EQ(rom::decodeEntry(french.characterSet, 0xBC), "\u00e9");
    EXPECT_EQ(rom::decodeEntry(spanish.characterSet, 0xBA), "\u00e0");
    EXPECT_EQ(rom::decodeEntry(french.characterSet, 0x00), "#");
}

namespace {

const rom::Release& japanese(rom::Game game)
{
    for (const rom::Release& release : rom::knownReleases()) {
        if (release.language == rom::Language::Japanese && release.game == game) return release;
    }
    throw std::runtime_error("no Japanese release of that game");
}

} // namespace

TEST(NicknameCodec, KanaNamesFillTheirFieldWithTerminators)
{
    using rom::Game;
    struct Case {
        Game game;
        const char* typed;
        std::optional<NicknameCodes> codes;
    };
    const Case cases[] = {
        {Game::Red, "ピカ", NicknameCodes{0x41, 0x85, kEnd, kEnd, kEnd}},
        {Game::Blue, "ピカ", NicknameCodes{0x41, 0x85, kEnd, kEnd}},
        {Game::Yellow, "ピカ", NicknameCodes{0x41, 0x85, kEnd, kEnd, kEnd}},
        {Game::Yellow, "ピカチュウ", NicknameCodes{0x41, 0x85, 0x90, 0xAE, kEnd}}, // it shows four
        {Game::Green, "チャッピー", NicknameCodes{0x90, 0xAD, 0xAC, 0x41, 0xE3}},
        // The shared codes are written for either script.
        {Game::Red, "ヘへリり", NicknameCodes{0xCD, 0xCD, 0xD8, 0xD8, kEnd}},
        {Game::Blue, "ベべペぺ", NicknameCodes{0x3D, 0x3D, 0x47, 0x47}},
        {Game::Red, "ぁヲを　ー", NicknameCodes{0x76, 0xAA, 0xDD, 0x7F, 0xE3}},
        {Game::Red, "１2 ?！", NicknameCodes{0xF7, 0xF8, 0x7F, 0xE6, 0xE7}},
        {Game::Red, "ピカA", std::nullopt},
        {Game::Red, "ヴ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(rom::encodeNickname(japanese(c.game), c.typed), c.codes);
    }
}

TEST(NicknameCodec, ASharedKanaTakesTheScriptOfItsNeighbours)
{
    const std::pair<std::vector<std::uint8_t>, std::string_view> cases[] = {
        {{0x92, 0xD8, 0xE3}, "テリー"},          // katakana before it
        {{0xD8, 0xAB, 0x0F}, "リンダ"},          // none before, katakana after
        {{0x3D, 0x8F, 0x3E, 0xB3}, "ベタぼう"},  // katakana after, though hiragana follows
        {{0x28, 0xD8, 0xB5}, "ぐりお"},          // hiragana before it
        {{0xD8, 0xD8}, "りり"},                  // no kana of either script
        {{0x19, 0xD8, 0x19, 0xD8}, "バリバリ"},
        {{0xE3, 0xCD, 0x80}, "ーヘア"},          // ー belongs to neither script
    };
    for (const auto& [codes, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rom::decodeName(rom::CharacterSet::Japanese, codes), text);
    }
}

TEST(NicknameCodec, AKanaNameThatFillsItsFieldEndsThere)
{
    // Red: five codes, no terminator, then the next record's species.
    auto image = makeImage('R');
    const std::vector<std::uint8_t> stored{0x90, 0xAD, 0xAC, 0x41, 0xE3, 0xA7, 0xA8};
    for (std::size_t i = 0; i < stored.size(); ++i) image.writeByte(kRecord + 3 + static_cast<int>(i), stored[i]);
    EXPECT_EQ(rom::readNickname(image, japanese(rom::Game::Red), kRecord), "チャッピー");
    // Yellow shows four characters of its five-byte field.
    EXPECT_EQ(rom::readNickname(image, japanese(rom::Game::Yellow), kRecord), "チャッピ");
}
