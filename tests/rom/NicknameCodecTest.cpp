/*
 * Checks how a nickname passes between typed UTF-8 text and the one-byte codes of a trade record
 * in a ROM image. Writing goes through trimNickname, encodeNickname and writeTrade; reading goes
 * through readNickname, and shownNickname cuts what was read to the length the game shows. The
 * release passed in decides which codes, field length and shown length apply, so a round trip has
 * to use the same release at each step. The image tests put a name at one fixed record offset in a
 * fresh image, while the kana script rule is tested on bare codes.
 */
#include "core/CharacterSets.h"
#include "core/NicknameCodec.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

using namespace testimages;
using rom::NicknameCodes;

namespace {

// The name starts at +3 of this record. A ten-code name therefore fills +3 to +12, and +13 lies
// outside it.
constexpr rom::Offset kRecord = 0x71B89;
// Serves both as the end mark of a short name and as the padding that fills the rest of its field.
constexpr std::uint8_t kEnd = rom::kTerminator;

const rom::Release& red() { return rom::englishRelease(rom::Game::Red); }

// Reads with the English Red release only; tests of other releases call rom::readNickname
// themselves.
std::string read(const rom::RomImage& image) { return rom::readNickname(image, red(), kRecord); }

// What a save writes for a typed text: trimmed, then encoded.
NicknameCodes encode(std::string_view typed)
{
    // encodeNickname returns no value for a name the release cannot write, and value() then
    // throws. Tests that expect a refusal call encodeNickname directly and compare the optional.
    return rom::encodeNickname(red(), rom::trimNickname(typed)).value();
}

// An image whose record at kRecord holds `stored` from +3 on.
rom::RomImage imageWithNickname(const std::vector<std::uint8_t>& stored)
{
    // Bytes after `stored` keep what makeImage put there, so a short name needs its own kEnd or
    // the reader would run on into them.
    auto image = makeImage('R');
    for (std::size_t i = 0; i < stored.size(); ++i) image.writeByte(kRecord + 3 + static_cast<int>(i), stored[i]);
    return image;
}

} // namespace

// The read path through the image; the tables are checked whole in
// CharacterSetsTest.
TEST(NicknameCodec, EachStoredCodeReadsAsItsEntry)
{
    // Decoding is not one to one: 0x1F and 0x7F both read as a space, 0x58 and 0xF0 both as "$",
    // so reading a name and writing it again may change its bytes. A single code may also give
    // several characters, as 0x52 gives "HIRO".
    const std::pair<std::uint8_t, std::string_view> cases[] = {
        {0x80, "A"}, {0xFF, "9"}, {0x1F, " "}, {0x7F, " "}, {0x4F, "\r\n"}, {0x51, "\r\n\r\n"},
        {0x52, "HIRO"}, {0x54, "POK\xC3\xA9"}, {0x58, "$"}, {0xF0, "$"}, {0xBA, "\u00e9"},
        {0xEF, "\u2642"}, {0xF5, "\u2640"}, {0xF1, "\u00d7"}, {0x25, "#"}, {0xD1, "#"}, {0x00, "#"},
    };
    for (const auto& [code, text] : cases) {
        // The cast makes the trace print a number; a std::uint8_t would be streamed as a raw
        // character.
        SCOPED_TRACE(int(code));
        EXPECT_EQ(read(imageWithNickname({code, kEnd})), text);
    }
}

TEST(NicknameCodec, TypedTextBecomesTenCodes)
{
    struct Case {
        const char* typed;
        NicknameCodes codes;
    };
    // An overlong name is cut, not refused: fourteen letters A to N leave 0x80 to 0x89. "@" is
    // written as the terminator code, so "AB@CD" has an end mark in third place with C and D still
    // stored after it. "#" gets 0xF5, the code that reads back as the female sign. "HIRO" is
    // spelled letter by letter and never packed into 0x52.
    const Case cases[] = {
        {"", {kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"  ASH", {0x80, 0x92, 0x87, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"\t\n ASH ", {0x80, 0x92, 0x87, 0x7F, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"Mr Mime", {0x8C, 0xB1, 0x7F, 0x8C, 0xA8, 0xAC, 0xA4, kEnd, kEnd, kEnd}},
        {"AB@CD", {0x80, 0x81, kEnd, 0x82, 0x83, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"\xC3\xA9", {0xBA, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"ABCDEFGHI\xC3\xA9", {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0xBA}},
        {"NIDO\u2642 $5", {0x8D, 0x88, 0x83, 0x8E, 0xEF, 0x7F, 0xF0, 0xFB, kEnd, kEnd}},
        {"[x]; (y):", {0x9E, 0xB7, 0x9F, 0x9D, 0x7F, 0x9A, 0xB8, 0x9B, 0x9C, kEnd}},
        {"\u2640\u00d7/,#", {0xF5, 0xF1, 0xF3, 0xF4, 0xF5, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"HIROHIROHI", {0x87, 0x88, 0x91, 0x8E, 0x87, 0x88, 0x91, 0x8E, 0x87, 0x88}},
        {"ABCDEFGHIJKLMN", {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(encode(c.typed), c.codes);
    }
}

TEST(NicknameCodec, TrimmingRemovesOnlyLeadingSpacesAndControls)
{
    EXPECT_EQ(rom::trimNickname("  ASH"), "ASH");
    // Trailing spaces stay, because they are part of the name and are stored as 0x7F.
    EXPECT_EQ(rom::trimNickname("\x01\x1F ASH  "), "ASH  ");
    EXPECT_EQ(rom::trimNickname("   "), "");
    // 0xC3 is negative where char is signed, so a plain "not above a space" comparison would strip
    // the first byte of this letter and leave broken UTF-8.
    EXPECT_EQ(rom::trimNickname("\xC3\xA9 "), "\xC3\xA9 ");
}

TEST(NicknameCodec, WhatIsWrittenReadsBack)
{
    // These texts survive unchanged because they have no leading space, no "@" or "#", and at most
    // ten characters.
    for (const char* typed : {"Mr Mime", "ASH", "Rex-9!", "A.B,C?:'$", "Ren\u00e9e", "NIDO\u2640"}) {
        SCOPED_TRACE(typed);
        auto image = makeImage('R');
        rom::writeTrade(image, kRecord, red().layout, std::nullopt, std::nullopt, encode(typed));
        EXPECT_EQ(read(image), typed);
    }
    auto image = makeImage('R');
    rom::writeTrade(image, kRecord, red().layout, std::nullopt, std::nullopt, encode("AB@CD"));
    // The codes for C and D are in the record, but reading ends at the terminator that "@" became.
    EXPECT_EQ(read(image), "AB");
}

TEST(NicknameCodec, ATenCharacterNameHasNoTerminatorAndLeavesByte13)
{
    auto image = makeImage('R');
    // Taken before the write, as the expected value is whatever makeImage left there. A writer
    // that added a terminator after ten codes would overwrite this byte.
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
    // The length is checked between codes, not inside one. After two 0x52 codes the reader holds
    // eight characters, so it takes a third and reaches twelve; the fourth is not read. In the
    // first case 0x8A would be "K", but ten characters are already held.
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
    // The last byte is at +5, so three name bytes exist, at +3, +4 and +5, each reading as "A".
    std::vector<std::uint8_t> bytes(kRecord + 6, 0x80);
    EXPECT_EQ(read(rom::RomImage(bytes)), "AAA");
    // Here the image ends exactly where the name would begin; in the empty image below, the record
    // itself lies past the end. Both must give an empty name, not a read out of range.
    EXPECT_EQ(read(rom::RomImage(std::vector<std::uint8_t>(kRecord + 3, 0x80))), "");
    EXPECT_EQ(read(rom::RomImage{}), "");
}

TEST(NicknameCodec, EuropeanNamesAreWrittenACharacterAtATimeWithTheirOwnCodes)
{
    struct Case {
        const char* release;
        const char* typed;
        std::optional<NicknameCodes> codes; // none: a character the game cannot write
    };
    const Case cases[] = {
        {"fr red 1.0", "Zo\u00e9", NicknameCodes{0x99, 0xAE, 0xBC, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"de red 1.0", "J\u00fcrgen", NicknameCodes{0x89, 0xC5, 0xB1, 0xA6, 0xA4, 0xAD, kEnd, kEnd, kEnd, kEnd}},
        {"es red 1.0", "Pe\u00f1a", NicknameCodes{0x8F, 0xA4, 0xD2, 0xA0, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"it red 1.0", "\u00bfS\u00ec!", NicknameCodes{0xE4, 0x92, 0xD0, 0xE7, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}},
        {"de red 1.0", "Stra\u00dfe 9.", NicknameCodes{0x92, 0xB3, 0xB1, 0xA0, 0xBE, 0xA4, 0x7F, 0xFF, 0xE8, kEnd}},
        {"fr red 1.0", "\u00c7a", std::nullopt},  // no capital Ç in the font
        {"fr red 1.0", "Pe\u00f1a", std::nullopt}, // ñ is Spanish and Italian only
        {"es red 1.0", "Stra\u00dfe", std::nullopt},
        {"de red 1.0", "AB@CD", std::nullopt},     // "@" is no character of the game
        {"fr red 1.0", "#", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(rom::encodeNickname(facts::release(c.release), c.typed), c.codes);
    }
}

TEST(NicknameCodec, EuropeanNamesReadBackAsTyped)
{
    for (const auto& [language, typed] : {std::pair{"fr red 1.0", "Fran\u00e7ois"},
                                          std::pair{"de red 1.0", "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df"},
                                          std::pair{"es red 1.0", "\u00a1Ol\u00e9!"},
                                          std::pair{"it red 1.0", "Nin\u00f2 & Co"}}) {
        SCOPED_TRACE(typed);
        // The same release supplies the codes, the record layout and the reading table; mixing two
        // would turn accented letters into others.
        const rom::Release& release = facts::release(language);
        auto image = makeImage('R');
        rom::writeTrade(image, kRecord, release.layout, std::nullopt, std::nullopt,
                        rom::encodeNickname(release, typed));
        EXPECT_EQ(rom::readNickname(image, release, kRecord), typed);
    }
}

TEST(NicknameCodec, EachReleaseTakesOnlyItsOwnCharacters)
{
    struct Case {
        const char* release;
        const char* character;
        bool writable;
    };
    const Case cases[] = {
        {"en red 1.0", "A", true},       {"en red 1.0", " ", true},
        {"en red 1.0", "\u00e9", true},  {"en red 1.0", "@", true},
        {"en red 1.0", "#", true},       {"en red 1.0", "\u00f1", false},
        {"en red 1.0", "\u3042", false}, {"en red 1.0", "%", false},
        {"en red 1.0", "\u2026", false}, {"fr red 1.0", "\u00e9", true},
        {"fr red 1.0", "\u00df", true},   {"fr red 1.0", "\u00f1", false},
        {"fr red 1.0", "@", false},       {"fr red 1.0", "$", false},
        {"es red 1.0", "\u00f1", true},  {"es red 1.0", "\u00df", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(rom::canWriteCharacter(facts::release(c.release), c.character), c.writable);
    }
}

// The name box shows as many characters as the game does, counted as
// characters, never as bytes.
TEST(NicknameCodec, TheShownNameIsCutToWhatTheGameShows)
{
    // Carriage return and line feed count separately, so two line breaks use four of the ten
    // places and leave six letters. A four-byte emoji in tenth place is kept whole.
    const std::pair<std::string_view, std::string_view> cuts[] = {
        {"", ""},
        {"ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"ABCDEFGHIJK", "ABCDEFGHIJ"},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
        {"ABCDEFGHI\U0001F600Z", "ABCDEFGHI\U0001F600"},
        {"POK\u00e9POK\u00e9POK\u00e9", "POK\u00e9POK\u00e9PO"},
        {"\r\n\r\nABCDEFGH", "\r\n\r\nABCDEF"},
    };
    for (const auto& [text, shown] : cuts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rom::firstCharacters(text, 10), shown);
    }
    // Three 0x52 codes read as twelve characters, and the release's own limit cuts them to ten.
    EXPECT_EQ(rom::shownNickname(imageWithNickname({0x52, 0x52, 0x52, kEnd}), red(), kRecord), "HIROHIROHI");
}

TEST(NicknameCodec, KanaNamesFillTheirFieldWithTerminators)
{
    struct Case {
        const char* release;
        const char* typed;
        std::optional<NicknameCodes> codes;
    };
    // Blue's field has four codes, the others here five. Yellow cuts to the four characters it
    // shows, so its fifth code stays a terminator, while a five-kana name in Green fills the field
    // and has none. Full-width and ordinary digits and signs are both accepted and give codes from
    // the same run, as "１2" gives 0xF7, 0xF8.
    const Case cases[] = {
        {"jp red 1.0", "ピカ", NicknameCodes{0x41, 0x85, kEnd, kEnd, kEnd}},
        {"jp blue 1.0", "ピカ", NicknameCodes{0x41, 0x85, kEnd, kEnd}},
        {"jp yellow 1.0", "ピカ", NicknameCodes{0x41, 0x85, kEnd, kEnd, kEnd}},
        {"jp yellow 1.0", "ピカチュウ", NicknameCodes{0x41, 0x85, 0x90, 0xAE, kEnd}}, // it shows four
        {"jp green 1.0", "チャッピー", NicknameCodes{0x90, 0xAD, 0xAC, 0x41, 0xE3}},
        // The shared codes are written for either script.
        {"jp red 1.0", "ヘへリり", NicknameCodes{0xCD, 0xCD, 0xD8, 0xD8, kEnd}},
        {"jp blue 1.0", "ベべペぺ", NicknameCodes{0x3D, 0x3D, 0x47, 0x47}},
        {"jp red 1.0", "ぁヲを　ー", NicknameCodes{0x76, 0xAA, 0xDD, 0x7F, 0xE3}},
        {"jp red 1.0", "１2 ?！", NicknameCodes{0xF7, 0xF8, 0x7F, 0xE6, 0xE7}},
        {"jp red 1.0", "ピカA", std::nullopt},
        {"jp red 1.0", "ヴ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(rom::encodeNickname(facts::release(c.release), c.typed), c.codes);
    }
}

TEST(NicknameCodec, ASharedKanaTakesTheScriptOfItsNeighbours)
{
    // Some codes stand for a kana in both scripts, such as 0xD8 for り and リ, so the decoder has to
    // look around. A kana before the code settles it, failing that the nearest one after it, and
    // with neither it reads as hiragana. A mark such as ー is passed over in that search.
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
        // Decodes the bare list, so its end is the end of the name and no terminator is needed.
        EXPECT_EQ(rom::decodeName(rom::CharacterSet::Japanese, codes), text);
    }
}

TEST(NicknameCodec, AKanaNameThatFillsItsFieldEndsThere)
{
    // Red: five codes, no terminator, then the next record's species.
    auto image = makeImage('R');
    // 0xA7 and 0xA8 would decode as further kana if the reader went past the field, so they show
    // that the field's length stops it.
    const std::vector<std::uint8_t> stored{0x90, 0xAD, 0xAC, 0x41, 0xE3, 0xA7, 0xA8};
    for (std::size_t i = 0; i < stored.size(); ++i) image.writeByte(kRecord + 3 + static_cast<int>(i), stored[i]);
    EXPECT_EQ(rom::readNickname(image, facts::release("jp red 1.0"), kRecord), "チャッピー");
    // Yellow shows four characters of its five-byte field.
    EXPECT_EQ(rom::readNickname(image, facts::release("jp yellow 1.0"), kRecord), "チャッピ");
}
