/*
 * Converts nicknames between one-byte game codes and UTF-8 text with two tables built at compile
 * time. Reading joins the decode entries up to the terminator. For writing, text is padded, split
 * into one-byte pieces and looked up in the encode table; splitNickname does the padding itself
 * but expects text already trimmed.
 */
#include "NicknameCodec.h"

namespace rom {

namespace {

using CharacterTable = std::array<std::string_view, 256>;

constexpr std::uint8_t kTerminator = 0x50;
constexpr std::uint8_t kUnknownCharacter = 0x25;

constexpr CharacterTable makeDecodeTable()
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
    constexpr std::string_view upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::string_view lower = "abcdefghijklmnopqrstuvwxyz";
    for (std::size_t i = 0; i < 26; ++i) {
        table[0x80 + i] = upper.substr(i, 1);
        table[0xA0 + i] = lower.substr(i, 1);
    }
    table[0x9C] = ":";
    constexpr std::array<std::string_view, 6> contractions{"'l", "'m", "'r", "'s", "'t", "'v"};
    for (std::size_t i = 0; i < contractions.size(); ++i) table[0xD1 + i] = contractions[i];
    table[0xE0] = "'";
    table[0xE3] = "-";
    table[0xE6] = "?";
    table[0xE7] = "!";
    table[0xE8] = ".";
    table[0xF1] = " ";
    table[0xF4] = ",";
    constexpr std::string_view digits = "0123456789";
    for (std::size_t i = 0; i < 10; ++i) table[0xF6 + i] = digits.substr(i, 1);
    return table;
}

constexpr CharacterTable makeEncodeTable()
{
    CharacterTable table = makeDecodeTable();
    // "@" pads a short name and so must become the terminator.
    table[kTerminator] = "@";
    // A typed space is written as the game's own space 0x7F. 0xF1 reads as a
    // space in our list but is the game's multiplication sign, and 0x1F is a
    // layout space; empty entries never match a typed character.
    table[0x1F] = "";
    table[0xF1] = "";
    return table;
}

constexpr CharacterTable kDecodeTable = makeDecodeTable();
constexpr CharacterTable kEncodeTable = makeEncodeTable();

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character.
bool startsCharacter(unsigned char byte) { return (byte & 0xC0) != 0x80; }

} // namespace

std::string_view decodeEntry(std::uint8_t code) { return kDecodeTable[code]; }
std::string_view encodeEntry(std::uint8_t code) { return kEncodeTable[code]; }

std::string readNickname(const RomImage& image, Offset tradeOffset)
{
    std::string text;
    // The game reads up to the terminator wherever it lies; the image's end
    // is the one bound we add.
    for (Offset at = tradeOffset + kNicknameByte;; ++at) {
        const auto code = image.readByte(at);
        if (!code || *code == kTerminator) break;
        text += decodeEntry(*code);
    }
    return text;
}

std::string firstCharacters(std::string_view utf8, std::size_t count)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // The cut falls where character number count, from zero, begins, so no character is split:
        // "aéb" with count 2 stops at "b", index 3, and gives "aé".
        if (startsCharacter(static_cast<unsigned char>(utf8[i])) && characters++ == count) {
            return std::string(utf8.substr(0, i));
        }
    }
    return std::string(utf8);
}

// Drops leading spaces and control bytes only; trailing ones stay. The cast keeps UTF-8 bytes from
// 0x80 up from comparing as negative where char is signed.
std::string trimNickname(std::string_view typed)
{
    std::size_t start = 0;
    while (start < typed.size() && static_cast<unsigned char>(typed[start]) <= 0x20) ++start;
    return std::string(typed.substr(start));
}

std::string padNickname(std::string_view trimmed)
{
    std::string padded(trimmed);
    // Length is counted in bytes, so "é" fills two places. Longer text is not shortened here;
    // splitNickname takes just the bytes it has pieces for.
    if (padded.size() < kNicknameLength) padded.resize(kNicknameLength, '@');
    return padded;
}

NicknamePieces splitNickname(std::string_view trimmed)
{
    const std::string padded = padNickname(trimmed);
    NicknamePieces pieces;
    for (std::size_t i = 0; i < pieces.size(); ++i) pieces[i] = std::string(1, padded[i]);
    return pieces;
}

NicknameCodes nicknameToCodes(const NicknamePieces& pieces)
{
    NicknameCodes codes;
    // A piece without a match keeps this code: "é" arrives as two pieces and becomes 0x25 twice.
    codes.fill(kUnknownCharacter);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The search goes on after a match, so the highest code wins among equal entries. A space
        // reaches 0x7F only because the encode table empties 0xF1.
        for (unsigned code = 0; code < kEncodeTable.size(); ++code) {
            if (kEncodeTable[code] == pieces[i]) codes[i] = static_cast<std::uint8_t>(code);
        }
    }
    return codes;
}

} // namespace rom
