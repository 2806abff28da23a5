#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rom {

// Kelvane's one reading of UTF-8: every name, typed text and table entry
// the core takes is UTF-8, and every walk through one goes a character at a
// time through here.

// One code point and the bytes it took.
struct CodePoint {
    char32_t value;
    std::size_t length; // 1 to 4
    bool operator==(const CodePoint&) const = default;
};

// The code point `text` starts with; nothing when it is empty or does not
// start with a well-formed sequence: a stray continuation byte, a lead byte
// no sequence has (0xC0, 0xC1, 0xF5 and up), a sequence cut short, an
// overlong form, a surrogate (U+D800 to U+DFFF) or a value past U+10FFFF.
std::optional<CodePoint> nextCodePoint(std::string_view text);

// The length in bytes a sequence starting with `lead` announces: 2, 3 or 4
// for a lead byte, 1 for an ASCII byte and for a byte that leads nothing.
std::size_t characterLength(unsigned char lead);

// The length in bytes of the character `text` starts with: its code
// point's, or 1 for a byte that starts none, so that a walk through text
// that is no UTF-8 still moves on and keeps every byte. 0 for empty text.
std::size_t characterLengthAt(std::string_view text);

// The characters of `text`, each as its bytes (an invalid byte alone).
std::vector<std::string_view> characters(std::string_view text);

// How many characters `text` holds, as characters() counts them.
std::size_t countCharacters(std::string_view text);

// The first `count` characters of `text`, never splitting one.
std::string_view firstCharacters(std::string_view text, std::size_t count);

} // namespace rom
