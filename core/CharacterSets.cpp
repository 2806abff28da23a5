#include "core/CharacterSets.h"

#include "core/TradeRecords.h"
#include "core/Utf8.h"

#include <algorithm>
#include <string>

namespace rom {

namespace {

constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";

// Entries for the codes from `first` on, in order.
template <std::size_t N>
constexpr void putRun(CharacterTable& table, std::size_t first, const std::string_view (&entries)[N])
{
    for (std::size_t i = 0; i < N; ++i) table[first + i] = entries[i];
}

// A–Z, a–z and 0–9 sit at the same codes in every Latin font.
constexpr void putLettersAndDigits(CharacterTable& table)
{
    for (std::size_t i = 0; i < kUpper.size(); ++i) {
        table[0x80 + i] = kUpper.substr(i, 1);
        table[0xA0 + i] = kLower.substr(i, 1);
    }
    for (std::size_t i = 0; i < kDigits.size(); ++i) table[0xF6 + i] = kDigits.substr(i, 1);
}

// The font every Latin release shares: letters, digits, the space and the
// punctuation of the naming screen.
constexpr CharacterTable makeLatinBase()
{
    CharacterTable table{};
    table[0x7F] = " ";
    putLettersAndDigits(table);
    putRun(table, 0x9A, {"(", ")", ":", ";", "[", "]"});
    putRun(table, 0xE0, {"'", "PK", "MN", "-"});
    putRun(table, 0xE6, {"?", "!", "."});
    table[0xEF] = "\u2642";
    // 0xF2 is the decimal point, a second "."; typed "." takes 0xE8, the lower code.
    putRun(table, 0xF1, {"\u00d7", ".", "/", ",", "\u2640"});
    return table;
}

// The English games' characters. Codes that are no name character show too,
// so that a stored name reads whole: the codes that print the player's and
// the rival's name as the stand-ins "HIRO" and "GARY", 0x54 as the "POKé" it
// prints, the layout space 0x1F as a space, the text command 0x58 as "$",
// the line-break commands as line breaks and 0x75 as the ellipsis.
constexpr CharacterTable makeEnglishTable()
{
    CharacterTable table = makeLatinBase();
    putRun(table, 0xBA, {"\u00e9", "'d", "'l", "'s", "'t", "'v"});
    putRun(table, 0xE4, {"'r", "'m"});
    table[0xF0] = "$"; // the money sign
    table[0x1F] = " ";
    table[0x4F] = "\r\n";
    table[0x51] = "\r\n\r\n";
    putRun(table, 0x52, {"HIRO", "GARY", "POK\u00e9", "\r\n"});
    table[0x58] = "$";
    table[0x75] = "\u2026";
    return table;
}

constexpr CharacterTable makeFrenchGermanTable()
{
    CharacterTable table = makeLatinBase();
    putRun(table, 0xBA, {"\u00e0", "\u00e8", "\u00e9", "\u00f9", "\u00df", "\u00e7",   // à è é ù ß ç
                             "\u00c4", "\u00d6", "\u00dc", "\u00e4", "\u00f6", "\u00fc",   // Ä Ö Ü ä ö ü
                             "\u00eb", "\u00ef", "\u00e2", "\u00f4", "\u00fb", "\u00ea", "\u00ee"}); // ë ï â ô û ê î
    putRun(table, 0xD4, {"c'", "d'", "j'", "l'", "m'", "n'", "p'", "s'", "'s", "t'", "u'", "y'"});
    table[0xE4] = "+";
    return table;
}

constexpr CharacterTable makeSpanishItalianTable()
{
    CharacterTable table = makeLatinBase();
    putRun(table, 0xBA, {"\u00e0", "\u00e8", "\u00e9", "\u00f9", "\u00c0", "\u00c1",   // à è é ù À Á
                             "\u00c4", "\u00d6", "\u00dc", "\u00e4", "\u00f6", "\u00fc",   // Ä Ö Ü ä ö ü
                             "\u00c8", "\u00c9", "\u00cc", "\u00cd", "\u00d1", "\u00d2",   // È É Ì Í Ñ Ò
                             "\u00d3", "\u00d9", "\u00da",                               // Ó Ù Ú
                             "\u00e1", "\u00ec", "\u00ed", "\u00f1", "\u00f2", "\u00f3", "\u00fa", // á ì í ñ ò ó ú
                             "\u00ba"});                                                 // º
    table[0xD7] = "&";
    putRun(table, 0xD8, {"'d", "'l", "'m", "'r", "'s", "'t", "'v"});
    table[0xE4] = "\u00bf"; // ¿
    table[0xE5] = "\u00a1"; // ¡
    return table;
}

// Kana, with hiragana for the four codes both scripts share (へ り べ ぺ);
// a name's neighbouring kana decide their script when it is shown.
constexpr CharacterTable makeKanaTable()
{
    CharacterTable table{};
    putRun(table, 0x05, {"ガ", "ギ", "グ", "ゲ", "ゴ", "ザ", "ジ", "ズ", "ゼ", "ゾ", "ダ", "ヂ", "ヅ", "デ", "ド"});
    putRun(table, 0x19, {"バ", "ビ", "ブ", "ボ"});
    putRun(table, 0x26, {"が", "ぎ", "ぐ", "げ", "ご", "ざ", "じ", "ず", "ぜ", "ぞ", "だ", "ぢ", "づ", "で", "ど"});
    putRun(table, 0x3A, {"ば", "び", "ぶ", "べ", "ぼ"});
    putRun(table, 0x40, {"パ", "ピ", "プ", "ポ"});
    putRun(table, 0x44, {"ぱ", "ぴ", "ぷ", "ぺ", "ぽ"});
    putRun(table, 0x6E, {"ぃ", "ぅ"});
    putRun(table, 0x76, {"ぁ", "ぇ", "ぉ"});
    table[0x7F] = "\u3000"; // the full-width space
    putRun(table, 0x80, {"ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ",
                             "ソ", "タ", "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ"});
    putRun(table, 0x9C, {"ホ", "マ", "ミ", "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "ル", "レ", "ロ", "ワ",
                             "ヲ", "ン", "ッ", "ャ", "ュ", "ョ", "ィ"});
    putRun(table, 0xB1, {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ",
                             "そ", "た", "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ",
                             "へ", "ほ", "ま", "み", "む", "め", "も", "や", "ゆ", "よ", "ら", "り", "る", "れ",
                             "ろ", "わ", "を", "ん", "っ", "ゃ", "ゅ", "ょ"});
    putRun(table, 0xE3, {"ー", "゜", "゛", "？", "！", "。"});
    putRun(table, 0xE9, {"ァ", "ゥ", "ェ"});
    putRun(table, 0xEF, {"♂", "円", "×", "．", "／", "ォ", "♀"});
    putRun(table, 0xF6, {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"});
    return table;
}

constexpr CharacterTable kEnglishTable = makeEnglishTable();
constexpr CharacterTable kFrenchGermanTable = makeFrenchGermanTable();
constexpr CharacterTable kSpanishItalianTable = makeSpanishItalianTable();
constexpr CharacterTable kKanaTable = makeKanaTable();
constexpr CharacterTable kNoTable{};

// The katakana of the codes both scripts share.
constexpr std::array<std::pair<std::uint8_t, std::string_view>, 4> kSharedKatakana{{
    {0xCD, "ヘ"}, {0xD8, "リ"}, {0x3D, "ベ"}, {0x47, "ペ"},
}};

// English codes that are only shown: a typed space or "$" becomes the game's
// own space 0x7F or money sign 0xF0, never the layout space or the text
// command; the ellipsis is not on the naming screen.
constexpr std::array<std::uint8_t, 3> kEnglishShownOnly{0x1F, 0x58, 0x75};

// Two typed characters an English name takes beyond the table: "#", written
// as ♀, and "@", which ends the name where it is typed.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 2> kEnglishTyped{{
    {"#", 0xF5}, {"@", kTerminator},
}};

// What a Japanese keyboard also gives for the table's full-width characters.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 16> kKanaHalfWidth{{
    {" ", 0x7F}, {"?", 0xE6}, {"!", 0xE7}, {".", 0xF2}, {"/", 0xF3}, {"-", 0xE3},
    {"0", 0xF6}, {"1", 0xF7}, {"2", 0xF8}, {"3", 0xF9}, {"4", 0xFA}, {"5", 0xFB}, {"6", 0xFC}, {"7", 0xFD},
    {"8", 0xFE}, {"9", 0xFF},
}};

bool isShared(std::uint8_t code)
{
    return std::any_of(kSharedKatakana.begin(), kSharedKatakana.end(),
                       [code](const auto& shared) { return shared.first == code; });
}

enum class Script { Hiragana, Katakana, Neither };

Script scriptOf(std::uint8_t code)
{
    if (isShared(code)) return Script::Neither;
    const auto first = nextCodePoint(kKanaTable[code]);
    const char32_t character = first ? first->value : 0;
    if (character >= 0x3041 && character <= 0x3096) return Script::Hiragana;
    if (character >= 0x30A1 && character <= 0x30FA) return Script::Katakana;
    return Script::Neither; // ー, marks, digits, symbols
}

// A shared code is katakana when the nearest kana before it is, or, with
// none before it, the nearest kana after it.
bool sharedIsKatakana(std::span<const std::uint8_t> codes, std::size_t at)
{
    for (std::size_t i = at; i-- > 0;) {
        if (scriptOf(codes[i]) != Script::Neither) return scriptOf(codes[i]) == Script::Katakana;
    }
    for (std::size_t i = at + 1; i < codes.size(); ++i) {
        if (scriptOf(codes[i]) != Script::Neither) return scriptOf(codes[i]) == Script::Katakana;
    }
    return false;
}

} // namespace

const CharacterTable& decodeTable(CharacterSet set)
{
    switch (set) {
    case CharacterSet::English: return kEnglishTable;
    case CharacterSet::FrenchGerman: return kFrenchGermanTable;
    case CharacterSet::SpanishItalian: return kSpanishItalianTable;
    case CharacterSet::Japanese: return kKanaTable;
    }
    return kNoTable;
}


std::optional<std::uint8_t> codeOfCharacter(CharacterSet set, std::string_view character)
{
    if (character.empty()) return std::nullopt;
    const auto typedAs = [character](const auto& extras) -> std::optional<std::uint8_t> {
        for (const auto& [typed, code] : extras) {
            if (typed == character) return code;
        }
        return std::nullopt;
    };
    if (set == CharacterSet::English) {
        if (const auto code = typedAs(kEnglishTyped)) return code;
    }
    const CharacterTable& table = decodeTable(set);
    // The lowest code wins: "." is the full stop 0xE8, not the decimal point.
    for (unsigned code = 0; code < table.size(); ++code) {
        if (set == CharacterSet::English &&
            std::find(kEnglishShownOnly.begin(), kEnglishShownOnly.end(), code) != kEnglishShownOnly.end()) {
            continue;
        }
        if (table[code] == character) return static_cast<std::uint8_t>(code);
    }
    if (set == CharacterSet::Japanese) {
        for (const auto& [code, katakana] : kSharedKatakana) {
            if (katakana == character) return code;
        }
        return typedAs(kKanaHalfWidth);
    }
    return std::nullopt;
}

std::string decodeName(CharacterSet set, std::span<const std::uint8_t> codes)
{
    const CharacterTable& table = decodeTable(set);
    std::string text;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::uint8_t code = codes[i];
        if (set == CharacterSet::Japanese && isShared(code) && sharedIsKatakana(codes, i)) {
            text += std::find_if(kSharedKatakana.begin(), kSharedKatakana.end(),
                                 [code](const auto& shared) { return shared.first == code; })->second;
        } else {
            text += table[code].empty() ? "#" : table[code];
        }
    }
    return text;
}

} // namespace rom
