#include "NicknameCodec.h"
#include "TestImages.h"

#include <gtest/gtest.h>

using namespace testimages;
using rom::NicknameCodes;

namespace {

constexpr rom::Offset kRecord = 0x71B89;
constexpr std::uint8_t kEnd = 0x50;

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
        {" ", 0x7F}, {"#", 0xF5}, {"@", 0x50}, {":", 0x9C}, {"$", 0x58}, {"'", 0xE0},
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
        EXPECT_EQ(rom::decodeEntry(code), text);
        EXPECT_EQ(rom::readNickname(imageWithNickname({code, kEnd}), kRecord), text);
    }
    EXPECT_EQ(rom::decodeEntry(kEnd), "#");
    EXPECT_EQ(rom::encodeEntry(kEnd), "@");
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
        rom::writeTrade(image, kRecord, std::nullopt, std::nullopt, encode(typed));
        EXPECT_EQ(rom::readNickname(image, kRecord), typed);
    }
    auto image = makeImage('R');
    rom::writeTrade(image, kRecord, std::nullopt, std::nullopt, encode("AB@CD"));
    EXPECT_EQ(rom::readNickname(image, kRecord), "AB");
    rom::writeTrade(image, kRecord, std::nullopt, std::nullopt, encode("\xC3\xA9"));
    EXPECT_EQ(rom::readNickname(image, kRecord), "##");
}

TEST(NicknameCodec, ATenCharacterNameHasNoTerminatorAndLeavesByte13)
{
    auto image = makeImage('R');
    const auto byte13 = image.readByte(kRecord + 13);
    rom::writeTrade(image, kRecord, std::nullopt, std::nullopt, encode("ABCDEFGHIJ"));
    for (int i = 3; i <= 12; ++i) EXPECT_NE(image.readByte(kRecord + i), kEnd);
    EXPECT_EQ(image.readByte(kRecord + 13), byte13);
}

TEST(NicknameCodec, TheReaderGoesOnToTheTerminatorWhereverItLies)
{
    // Eleven letters, the terminator at +14.
    const auto image = imageWithNickname({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, kEnd});
    const auto text = rom::readNickname(image, kRecord);
    EXPECT_EQ(text, "ABCDEFGHIJK");
    EXPECT_EQ(rom::firstCharacters(text, rom::kNicknameBoxCharacters), "ABCDEFGHIJ");

    const auto hiro = rom::readNickname(imageWithNickname({0x52, 0x52, 0x52, kEnd}), kRecord);
    EXPECT_EQ(hiro, "HIROHIROHIRO");
    EXPECT_EQ(rom::firstCharacters(hiro, rom::kNicknameBoxCharacters), "HIROHIROHI");
    EXPECT_EQ(rom::readNickname(imageWithNickname({0x54, kEnd}), kRecord), "POK\xC3\xA9");
}

TEST(NicknameCodec, TheReaderStopsAtTheEndOfTheImage)
{
    std::vector<std::uint8_t> bytes(kRecord + 6, 0x80);
    EXPECT_EQ(rom::readNickname(rom::RomImage(bytes), kRecord), "AAA");
    EXPECT_EQ(rom::readNickname(rom::RomImage(std::vector<std::uint8_t>(kRecord + 3, 0x80)), kRecord), "");
    EXPECT_EQ(rom::readNickname(rom::RomImage{}, kRecord), "");
}

TEST(NicknameCodec, TheBoxCutCountsCharactersNotBytes)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"ABCDEFGHIJ", "ABCDEFGHIJ"},
        {"ABCDEFGHIJK", "ABCDEFGHIJ"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"ABCDEFGHI\xF0\x9F\x98\x80Z", "ABCDEFGHI\xF0\x9F\x98\x80"},
        {"POK\xC3\xA9POK\xC3\xA9POK\xC3\xA9", "POK\xC3\xA9POK\xC3\xA9PO"},
        {"\r\n\r\nABCDEFGH", "\r\n\r\nABCDEF"},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rom::firstCharacters(text, rom::kNicknameBoxCharacters), shown);
    }
}
