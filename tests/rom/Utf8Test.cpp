#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using std::string_view_literals::operator""sv;

struct Decoding {
    std::string_view bytes;
    std::optional<rom::CodePoint> first;
};

} // namespace

// Each length at both of its ends, and the values beside the surrogates.
TEST(Utf8, WellFormedSequencesDecodeToTheirCodePoint)
{
    const Decoding cases[] = {
        {"\0"sv, rom::CodePoint{0x00, 1}},
        {"A", rom::CodePoint{0x41, 1}},
        {"\x7F", rom::CodePoint{0x7F, 1}},
        {"\xC2\x80", rom::CodePoint{0x80, 2}},
        {"\xC3\xA9", rom::CodePoint{0xE9, 2}},            // é
        {"\xDF\xBF", rom::CodePoint{0x7FF, 2}},
        {"\xE0\xA0\x80", rom::CodePoint{0x800, 3}},
        {"\xE3\x82\xA2", rom::CodePoint{0x30A2, 3}},      // ア
        {"\xED\x9F\xBF", rom::CodePoint{0xD7FF, 3}},
        {"\xEE\x80\x80", rom::CodePoint{0xE000, 3}},
        {"\xEF\xBF\xBF", rom::CodePoint{0xFFFF, 3}},
        {"\xF0\x90\x80\x80", rom::CodePoint{0x10000, 4}},
        {"\xF0\x9F\x98\x80", rom::CodePoint{0x1F600, 4}}, // 😀
        {"\xF4\x8F\xBF\xBF", rom::CodePoint{0x10FFFF, 4}},
        {"\xC3\xA9" "A", rom::CodePoint{0xE9, 2}},        // only the first is read
    };
    for (const auto& [bytes, first] : cases) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_EQ(rom::nextCodePoint(bytes), first);
        EXPECT_EQ(rom::characterLengthAt(bytes), first->length);
    }
}

TEST(Utf8, IllFormedSequencesDecodeToNothingAndWalkOnByOneByte)
{
    const std::string_view cases[] = {
        "\x80",             // a continuation byte alone
        "\xBF" "A",
        "\xC0\x80",         // an overlong NUL
        "\xC1\xBF",         // an overlong U+007F
        "\xE0\x80\x80",     // an overlong NUL in three
        "\xE0\x9F\xBF",     // an overlong U+07FF
        "\xF0\x80\x80\x80", // an overlong NUL in four
        "\xF0\x8F\xBF\xBF", // an overlong U+FFFF
        "\xED\xA0\x80",     // U+D800, the first surrogate
        "\xED\xBF\xBF",     // U+DFFF, the last
        "\xF4\x90\x80\x80", // U+110000, past the last code point
        "\xF5\x80\x80\x80", // a lead byte past the last
        "\xF8\x88\x80\x80\x80",
        "\xFE",
        "\xFF",
        "\xC3",             // cut short
        "\xE3\x82",
        "\xF0\x9F\x98",
        "\xC3" "A",         // a lead byte without its continuation
        "\xE3" "A\xA2",
        "\xE3\x82" "A",
        "\xF0\x9F\x98" "A",
    };
    for (const std::string_view bytes : cases) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_EQ(rom::nextCodePoint(bytes), std::nullopt);
        EXPECT_EQ(rom::characterLengthAt(bytes), 1u);
    }
    EXPECT_EQ(rom::nextCodePoint(""), std::nullopt);
    EXPECT_EQ(rom::characterLengthAt(""), 0u);
}

TEST(Utf8, LeadBytesAnnounceTheirLength)
{
    const std::pair<unsigned char, std::size_t> cases[] = {
        {0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 1}, {0xC1, 1}, {0xC2, 2}, {0xDF, 2},
        {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 1}, {0xFF, 1},
    };
    for (const auto& [lead, length] : cases) EXPECT_EQ(rom::characterLength(lead), length) << int(lead);
}

// Text that is no UTF-8 keeps every byte: each invalid one is a character
// of its own.
TEST(Utf8, TextSplitsIntoCharactersKeepingEveryByte)
{
    const std::string_view text = "A\xC3\xA9\xFF" "B\xE3\x82\xF0\x9F\x98\x80\xED\xA0\x80";
    const std::vector<std::string_view> expected = {"A", "\xC3\xA9", "\xFF", "B", "\xE3", "\x82", "\xF0\x9F\x98\x80",
                                                    "\xED", "\xA0", "\x80"};
    EXPECT_EQ(rom::characters(text), expected);
    EXPECT_EQ(rom::countCharacters(text), expected.size());
    EXPECT_EQ(rom::characters(""), std::vector<std::string_view>{});

    const std::pair<std::size_t, std::string_view> firsts[] = {
        {0, ""}, {1, "A"}, {2, "A\xC3\xA9"}, {3, "A\xC3\xA9\xFF"}, {7, "A\xC3\xA9\xFF" "B\xE3\x82\xF0\x9F\x98\x80"},
        {99, text},
    };
    for (const auto& [count, first] : firsts) EXPECT_EQ(rom::firstCharacters(text, count), first) << count;
}
