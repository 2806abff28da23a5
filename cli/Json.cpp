/*
 * Turns any text into a JSON string literal in one pass. At each position jsonString asks
 * utf8Length how many bytes the next character takes, then escapes it, copies it whole or, on a 0,
 * puts U+FFFD for that one byte.
 */
#include "cli/Json.h"

#include <cstdio>

namespace cli {

std::size_t utf8Length(std::string_view text)
{
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5                     ? 4
                                                                               : 0;
    if (length == 0 || length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    if (length == 1) return 1;
    const unsigned char second = byte(1);
    // The second byte settles what the lead byte cannot: E0 80 and F0 80 would start overlong
    // forms, ED A0 a surrogate, and F4 90 is already U+110000.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return length;
}

std::string jsonString(std::string_view text)
{
    std::string json = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const char character = text[at];
        const std::size_t length = utf8Length(text.substr(at));
        if (length == 0) {
            json += "\\ufffd";
            ++at;
            continue;
        }
        if (character == '"' || character == '\\') {
            json += '\\';
            json += character;
        } else if (static_cast<unsigned char>(character) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(character));
            json += escaped;
        } else {
            json.append(text.substr(at, length));
        }
        at += length;
    }
    return json + "\"";
}

} // namespace cli
