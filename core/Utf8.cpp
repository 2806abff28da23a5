/*
 * Walks UTF-8 text one character at a time. nextCodePoint decodes strictly, and characterLengthAt
 * wraps it so that a byte starting nothing well-formed counts as a character of its own.
 * Splitting, counting and cutting all advance by characterLengthAt, so they agree on where
 * characters begin, even in malformed text.
 */
#include "core/Utf8.h"

namespace rom {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The smallest value a sequence of each length may hold: anything below is
// an overlong form of a shorter sequence.
constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
constexpr char32_t kLargest = 0x10FFFF;

bool isSurrogate(char32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

} // namespace

std::size_t characterLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

std::optional<CodePoint> nextCodePoint(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return CodePoint{lead, 1};
    const std::size_t length = characterLength(lead);
    // ASCII has already returned, so length 1 here means a byte that leads nothing.
    if (length == 1 || text.size() < length) return std::nullopt;
    // The lead byte's own bits: 5, 4 or 3 of them.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!isContinuation(byte)) return std::nullopt;
        // Each continuation byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
        value = value << 6 | (byte & 0x3F);
    }
    // Well-shaped bytes can still be wrong: E0 80 80 has three bytes but the value 0, below the
    // 0x800 its length requires.
    if (value < kSmallest[length] || value > kLargest || isSurrogate(value)) return std::nullopt;
    return CodePoint{value, length};
}

std::size_t characterLengthAt(std::string_view text)
{
    if (text.empty()) return 0;
    const auto next = nextCodePoint(text);
    return next ? next->length : 1;
}

std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> found;
    for (std::size_t at = 0; at < text.size();) {
        // At least 1 while text remains, so the walk always moves on.
        const std::size_t length = characterLengthAt(text.substr(at));
        found.push_back(text.substr(at, length));
        at += length;
    }
    return found;
}

std::size_t countCharacters(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += characterLengthAt(text.substr(at))) ++count;
    return count;
}

std::string_view firstCharacters(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t taken = 0; end < text.size() && taken < count; ++taken) end += characterLengthAt(text.substr(end));
    return text.substr(0, end);
}

} // namespace rom
