// Every character set checked whole, both ways, against the games' charmaps
// as tests/data/charsets.md lists them: what each of the 256 codes shows,
// and which code every character writes. A round trip through one table
// would not see two swapped codes; these tables do.
#include "core/CharacterSets.h"
#include "core/NicknameCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using rom::CharacterSet;

struct Entry {
    unsigned code;
    std::string shown;
    bool typed; // typing `shown` writes this code
};

// The characters of UTF-8 text, one string each.
std::vector<std::string> characters(std::string_view text)
{
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
        out.emplace_back(text.substr(at, length));
        at += length;
    }
    return out;
}

bool isOneCharacter(std::string_view text) { return characters(text).size() == 1; }

struct Expected {
    std::vector<Entry> entries;
    std::map<std::string, unsigned> typedAlso; // characters written without being shown so

    // One code per character of `text`, from `first` on.
    Expected& run(unsigned first, std::string_view text, bool typed = true)
    {
        for (const std::string& character : characters(text)) entries.push_back({first++, character, typed});
        return *this;
    }
    // One code per entry, for entries of several characters.
    Expected& words(unsigned first, std::initializer_list<std::string_view> shown, bool typed = false)
    {
        for (const std::string_view text : shown) entries.push_back({first++, std::string(text), typed});
        return *this;
    }
};

// The Latin font every western release shares (charsets.md, English, with
// what the French/German and Spanish/Italian sections keep of it).
Expected latinBase()
{
    Expected set;
    set.run(0x7F, " ");
    set.run(0x80, "ABCDEFGHIJKLMNOPQRSTUVWXYZ").run(0x9A, "():;[]");
    set.run(0xA0, "abcdefghijklmnopqrstuvwxyz");
    set.run(0xE0, "'").words(0xE1, {"PK", "MN"}).run(0xE3, "-").run(0xE6, "?!.");
    set.run(0xEF, "\u2642").run(0xF1, "\u00d7").run(0xF2, ".", false).run(0xF3, "/,\u2640");
    set.run(0xF6, "0123456789");
    return set;
}

Expected english()
{
    Expected set = latinBase();
    set.run(0xBA, "\u00e9").words(0xBB, {"'d", "'l", "'s", "'t", "'v"}).words(0xE4, {"'r", "'m"});
    set.run(0xF0, "$");
    // Codes that are no name character, shown so that a stored name reads
    // whole: the layout space, line breaks, the player's and the rival's
    // stand-in names, "POKé", the text command 0x58, the ellipsis. None of
    // them is written for a typed character.
    set.run(0x1F, " ", false).words(0x4F, {"\r\n"}).words(0x51, {"\r\n\r\n", "HIRO", "GARY", "POK\u00e9", "\r\n"});
    set.run(0x58, "$", false).run(0x75, "\u2026", false);
    set.typedAlso = {{"#", 0xF5}, {"@", 0x50}};
    return set;
}

Expected frenchGerman()
{
    Expected set = latinBase();
    set.run(0xBA, "\u00e0\u00e8\u00e9\u00f9\u00df\u00e7\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc"
                  "\u00eb\u00ef\u00e2\u00f4\u00fb\u00ea\u00ee");
    set.words(0xD4, {"c'", "d'", "j'", "l'", "m'", "n'", "p'", "s'", "'s", "t'", "u'", "y'"});
    set.run(0xE4, "+");
    return set;
}

Expected spanishItalian()
{
    Expected set = latinBase();
    set.run(0xBA, "\u00e0\u00e8\u00e9\u00f9\u00c0\u00c1");
    set.run(0xC0, "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc");
    set.run(0xC6, "\u00c8\u00c9\u00cc\u00cd\u00d1\u00d2\u00d3\u00d9\u00da");
    set.run(0xCF, "\u00e1\u00ec\u00ed\u00f1\u00f2\u00f3\u00fa");
    set.run(0xD6, "\u00ba&");
    set.words(0xD8, {"'d", "'l", "'m", "'r", "'s", "'t", "'v"});
    set.run(0xE4, "\u00bf\u00a1");
    return set;
}

// charsets.md, Japanese: the main font (the font_extra codes 60–7E and the
// arrows EC–EE are no name characters). The four codes both scripts share
// show as hiragana on their own; their katakana writes them too.
Expected kana()
{
    Expected set;
    set.run(0x05, "ガギグゲゴザジズゼゾダヂヅデド").run(0x19, "バビブボ");
    set.run(0x26, "がぎぐげござじずぜぞだぢづでど").run(0x3A, "ばびぶべぼ");
    set.run(0x40, "パピプポ").run(0x44, "ぱぴぷぺぽ");
    set.run(0x6E, "ぃぅ").run(0x76, "ぁぇぉ").run(0x7F, "\u3000");
    set.run(0x80, "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフ");
    set.run(0x9C, "ホマミムメモヤユヨラルレロワヲンッャュョィ");
    set.run(0xB1, "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんっゃゅょ");
    set.run(0xE3, "ー゜゛？！。ァゥェ").run(0xEF, "♂円×．／ォ♀").run(0xF6, "０１２３４５６７８９");
    set.typedAlso = {{"ヘ", 0xCD}, {"リ", 0xD8}, {"ベ", 0x3D}, {"ペ", 0x47},
                     {" ", 0x7F}, {"?", 0xE6}, {"!", 0xE7}, {".", 0xF2}, {"/", 0xF3}, {"-", 0xE3},
                     {"0", 0xF6}, {"1", 0xF7}, {"2", 0xF8}, {"3", 0xF9}, {"4", 0xFA},
                     {"5", 0xFB}, {"6", 0xFC}, {"7", 0xFD}, {"8", 0xFE}, {"9", 0xFF}};
    return set;
}

struct SetCase {
    const char* name;
    CharacterSet set;
    Expected expected;
};

const std::vector<SetCase>& sets()
{
    static const std::vector<SetCase> all{{"English", CharacterSet::English, english()},
                                          {"FrenchGerman", CharacterSet::FrenchGerman, frenchGerman()},
                                          {"SpanishItalian", CharacterSet::SpanishItalian, spanishItalian()},
                                          {"Japanese", CharacterSet::Japanese, kana()}};
    return all;
}

// Every single character any set shows or takes, and a few no set has.
std::set<std::string> probes()
{
    std::set<std::string> all{"%", "*", "\u00f8", "\u30f4", "\U0001F600", "\t"};
    for (const SetCase& set : sets()) {
        for (const Entry& entry : set.expected.entries) {
            if (isOneCharacter(entry.shown)) all.insert(entry.shown);
        }
        for (const auto& [typed, code] : set.expected.typedAlso) all.insert(typed);
    }
    return all;
}

void PrintTo(const SetCase& set, std::ostream* out) { *out << set.name; }

class CharacterSets : public testing::TestWithParam<SetCase> {};

} // namespace

TEST_P(CharacterSets, EveryCodeShowsItsCharacter)
{
    const SetCase& set = GetParam();
    std::array<std::string, 256> shown;
    shown.fill("#");
    for (const Entry& entry : set.expected.entries) {
        ASSERT_EQ(shown[entry.code], "#") << "code " << entry.code << " listed twice";
        shown[entry.code] = entry.shown;
    }
    for (unsigned code = 0; code < 256; ++code) {
        EXPECT_EQ(rom::decodeEntry(set.set, static_cast<std::uint8_t>(code)), shown[code]) << "code 0x" << std::hex << code;
    }
}

TEST_P(CharacterSets, EveryCharacterWritesItsCodeAndNoOtherIsTaken)
{
    const SetCase& set = GetParam();
    std::map<std::string, unsigned> writes = set.expected.typedAlso;
    for (const Entry& entry : set.expected.entries) {
        if (entry.typed) {
            ASSERT_TRUE(writes.emplace(entry.shown, entry.code).second) << entry.shown << " typed twice";
        }
    }
    for (const std::string& character : probes()) {
        const auto expected = writes.contains(character) ? std::optional(std::uint8_t(writes.at(character))) : std::nullopt;
        EXPECT_EQ(rom::codeOfCharacter(set.set, character), expected) << character;
    }
}

INSTANTIATE_TEST_SUITE_P(Every, CharacterSets, testing::ValuesIn(sets()),
                         [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });
