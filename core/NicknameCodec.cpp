#include "core/NicknameCodec.h"

#include "core/CharacterSets.h"

#include <algorithm>

namespace rom {

namespace {

constexpr std::string_view kNoCharacter = "#";

bool startsCharacter(unsigned char byte) { return (byte & 0xC0) != 0x80; }

std::size_t countCharacters(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char byte : utf8) count += startsCharacter(static_cast<unsigned char>(byte)) ? 1 : 0;
    return count;
}

} // namespace

std::size_t characterLength(unsigned char lead)
{
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::string_view decodeEntry(CharacterSet set, std::uint8_t code)
{
    const std::string_view entry = decodeTable(set)[code];
    return entry.empty() ? kNoCharacter : entry;
}

std::string readNickname(const RomImage& image, const Release& release, Offset tradeOffset)
{
    std::vector<std::uint8_t> codes;
    std::size_t characters = 0;
    // The game reads up to the terminator wherever it lies; past what the
    // name box shows nothing more is needed.
    for (Offset at = tradeOffset + kNicknameByte; characters < release.layout.nameChars; ++at) {
        const auto code = image.readByte(at);
        if (!code || *code == kTerminator) break;
        codes.push_back(*code);
        characters += countCharacters(decodeEntry(release.characterSet, *code));
    }
    return decodeName(release.characterSet, codes);
}

std::string shownNickname(const RomImage& image, const Release& release, Offset tradeOffset)
{
    return firstCharacters(readNickname(image, release, tradeOffset), release.layout.nameChars);
}

std::string firstCharacters(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t taken = 0; end < text.size() && taken < count; ++taken) {
        end = std::min(text.size(), end + characterLength(static_cast<unsigned char>(text[end])));
    }
    return std::string(text.substr(0, end));
}

std::string trimNickname(std::string_view typed)
{
    std::size_t start = 0;
    while (start < typed.size() && static_cast<unsigned char>(typed[start]) <= 0x20) ++start;
    return std::string(typed.substr(start));
}

bool canWriteCharacter(const Release& release, std::string_view character)
{
    return codeOfCharacter(release.characterSet, character).has_value();
}

std::optional<NicknameCodes> encodeNickname(const Release& release, std::string_view trimmed)
{
    const auto field = static_cast<std::size_t>(release.layout.nameWritten);
    // Japanese Yellow keeps room for five but shows four: write no more.
    const std::size_t most = std::min(field, release.layout.nameChars);
    NicknameCodes codes;
    for (std::size_t at = 0; at < trimmed.size() && codes.size() < most;) {
        const std::size_t length = characterLength(static_cast<unsigned char>(trimmed[at]));
        const auto code = codeOfCharacter(release.characterSet, trimmed.substr(at, length));
        if (!code) return std::nullopt;
        codes.push_back(*code);
        at += length;
    }
    codes.resize(field, kTerminator);
    return codes;
}

} // namespace rom
