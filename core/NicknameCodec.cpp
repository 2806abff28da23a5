/*
 * Converts nicknames between stored codes and UTF-8 text. Reading gathers codes up to a limit
 * counted in decoded characters, then decodes them together; writing looks up one code per
 * character and pads the field with terminators.
 */
#include "core/NicknameCodec.h"

#include "core/CharacterSets.h"
#include "core/Utf8.h"

#include <algorithm>

namespace rom {

namespace {

constexpr std::string_view kNoCharacter = "#";

} // namespace

std::size_t longestNickname(const Release& release)
{
    return release.layout.nameChars;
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
    for (Offset at = tradeOffset + kNicknameByte; characters < longestNickname(release); ++at) {
        const auto code = image.readByte(at);
        if (!code || *code == kTerminator) break;
        codes.push_back(*code);
        // Counts what the code shows, as one code may decode to several characters: at 4 of 5, a
        // four-character code brings the count to 8 and ends the loop.
        characters += countCharacters(decodeEntry(release.characterSet, *code));
    }
    return decodeName(release.characterSet, codes);
}

std::string shownNickname(const RomImage& image, const Release& release, Offset tradeOffset)
{
    return std::string(firstCharacters(readNickname(image, release, tradeOffset), longestNickname(release)));
}

std::string trimNickname(std::string_view typed)
{
    // The cast in the loop matters: where char is signed, UTF-8 bytes from 0x80 up would be
    // negative and be trimmed too.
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
    const std::size_t most = std::min(field, longestNickname(release));
    NicknameCodes codes;
    for (const std::string_view character : characters(trimmed)) {
        // Tested before the lookup, so an unwritable character beyond the limit is cut and does
        // not refuse the name.
        if (codes.size() == most) break;
        const auto code = codeOfCharacter(release.characterSet, character);
        if (!code) return std::nullopt;
        codes.push_back(*code);
    }
    // Only ever lengthens, as most never exceeds field: four codes in a field of five gain one
    // terminator, and empty text gives all terminators.
    codes.resize(field, kTerminator);
    return codes;
}

} // namespace rom
