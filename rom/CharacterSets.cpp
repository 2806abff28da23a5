#include "CharacterSets.h"

#include "TradeRecords.h"

namespace rom {

namespace {

constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";

template <std::size_t N>
constexpr void putRun(CharacterTable& table, std::size_t first, const std::array<std::string_view, N>& entries)
{
    for (std::size_t i = 0; i < N; ++i) table[first + i] = entries[i];
}

// The table of the English editor: "#" for every code it has no text for.
constexpr CharacterTable makeEnglishDecodeTable()
{
    CharacterTable table{};
    table.fill("#");
    table[0x1F] = " ";
    table[0x4F] = "\r\n";
    table[0x51] = "\r\n\r\n";
    table[0x52] = "HIRO";
    table[0x53] = "GARY";
    table[0x54] = "POK\u00e9";
    table[0x55] = "\r\n";
    table[0x58] = "$";
    table[0x75] = "\u2026";
    table[0x7F] = " ";
    for (std::size_t i = 0; i < 26; ++i) {
        table[0x80 + i] = kUpper.substr(i, 1);
        table[0xA0 + i] = kLower.substr(i, 1);
    }
    table[0x9C] = ":";
    putRun<6>(table, 0xD1, {"'l", "'m", "'r", "'s", "'t", "'v"});
    table[0xE0] = "'";
    table[0xE3] = "-";
    table[0xE6] = "?";
    table[0xE7] = "!";
    table[0xE8] = ".";
    table[0xF1] = " ";
    table[0xF4] = ",";
    for (std::size_t i = 0; i < 10; ++i) table[0xF6 + i] = kDigits.substr(i, 1);
    return table;
}

constexpr CharacterTable makeEnglishEncodeTable()
{
    CharacterTable table = makeEnglishDecodeTable();
    // "@" pads a short name and so must become the terminator.
    table[kTerminator] = "@";
    // A typed space is written as the game's own space 0x7F. 0xF1 reads as a
    // space in our list but is the game's multiplication sign, and 0x1F is a
    // layout space; empty entries never match a typed character.
    table[0x1F] = "";
    table[0xF1] = "";
    return table;
}

// The font shared by the European releases: letters, digits, the space and
// the punctuation of the English games.
constexpr CharacterTable makeEuropeanBase()
{
    CharacterTable table{};
    table[0x7F] = " ";
    for (std::size_t i = 0; i < 26; ++i) {
        table[0x80 + i] = kUpper.substr(i, 1);
        table[0xA0 + i] = kLower.substr(i, 1);
    }
    putRun<6>(table, 0x9A, {"(", ")", ":", ";", "[", "]"});
    putRun<4>(table, 0xE0, {"'", "PK", "MN", "-"});
    putRun<3>(table, 0xE6, {"?", "!", "."});
    table[0xEF] = "\u2642";
    // 0xF2 is the decimal point, a second "."; typed "." takes 0xE8, the lower code.
    putRun<5>(table, 0xF1, {"\u00d7", ".", "/", ",", "\u2640"});
    for (std::size_t i = 0; i < 10; ++i) table[0xF6 + i] = kDigits.substr(i, 1);
    return table;
}

constexpr CharacterTable makeFrenchGermanTable()
{
    CharacterTable table = makeEuropeanBase();
    putRun<19>(table, 0xBA, {"\u00e0", "\u00e8", "\u00e9", "\u00f9", "\u00df", "\u00e7",   // à è é ù ß ç
                             "\u00c4", "\u00d6", "\u00dc", "\u00e4", "\u00f6", "\u00fc",   // Ä Ö Ü ä ö ü
                             "\u00eb", "\u00ef", "\u00e2", "\u00f4", "\u00fb", "\u00ea", "\u00ee"}); // ë ï â ô û ê î
    putRun<12>(table, 0xD4, {"c'", "d'", "j'", "l'", "m'", "n'", "p'", "s'", "'s", "t'", "u'", "y'"});
    table[0xE4] = "+";
    return table;
}

constexpr CharacterTable makeSpanishItalianTable()
{
    CharacterTable table = makeEuropeanBase();
    putRun<29>(table, 0xBA, {"\u00e0", "\u00e8", "\u00e9", "\u00f9", "\u00c0", "\u00c1",   // à è é ù À Á
                             "\u00c4", "\u00d6", "\u00dc", "\u00e4", "\u00f6", "\u00fc",   // Ä Ö Ü ä ö ü
                             "\u00c8", "\u00c9", "\u00cc", "\u00cd", "\u00d1", "\u00d2",   // È É Ì Í Ñ Ò
                             "\u00d3", "\u00d9", "\u00da",                               // Ó Ù Ú
                             "\u00e1", "\u00ec", "\u00ed", "\u00f1", "\u00f2", "\u00f3", "\u00fa", // á ì í ñ ò ó ú
                             "\u00ba"});                                                 // º
    table[0xD7] = "&";
    putRun<7>(table, 0xD8, {"'d", "'l", "'m", "'r", "'s", "'t", "'v"});
    table[0xE4] = "\u00bf"; // ¿
    table[0xE5] = "\u00a1"; // ¡
    return table;
}

constexpr CharacterTable kEnglishDecodeTable = makeEnglishDecodeTable();
constexpr CharacterTable kEnglishEncodeTable = makeEnglishEncodeTable();
constexpr CharacterTable kFrenchGermanTable = makeFrenchGermanTable();
constexpr CharacterTable kSpanishItalianTable = makeSpanishItalianTable();
// Kana names are not edited yet; their codes show as "#".
constexpr CharacterTable kNoTable{};

const CharacterTable& characterTable(CharacterSet set)
{
    switch (set) {
    case CharacterSet::English: return kEnglishDecodeTable;
    case CharacterSet::FrenchGerman: return kFrenchGermanTable;
    case CharacterSet::SpanishItalian: return kSpanishItalianTable;
    case CharacterSet::Japanese: return kNoTable;
    }
    return kNoTable;
}

} // namespace

const CharacterTable& decodeTable(CharacterSet set) { return characterTable(set); }

const CharacterTable& englishEncodeTable() { return kEnglishEncodeTable; }

bool writesByCharacter(CharacterSet set)
{
    switch (set) {
    case CharacterSet::English: return false;
    case CharacterSet::FrenchGerman:
    case CharacterSet::SpanishItalian:
    case CharacterSet::Japanese: return true;
    }
    return true;
}

std::optional<std::uint8_t> codeOfCharacter(CharacterSet set, std::string_view character)
{
    if (character.empty() || !writesByCharacter(set)) return std::nullopt;
    const CharacterTable& table = characterTable(set);
    for (unsigned code = 0; code < table.size(); ++code) {
        if (table[code] == character) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

} // namespace rom
