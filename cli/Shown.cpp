/*
 * Makes text fit to show in messages and records. escaped() does the work, walking the text by the
 * lengths utf8Length gives; shown() adds a limit, and messageLine() and recordLine() build whole
 * lines on top of these two.
 */
#include "cli/Shown.h"

#include <algorithm>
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
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return length;
}

std::string escaped(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = utf8Length(text.substr(at));
        char escape[8] = "";
        if (byte == '\r' || byte == '\n' || byte == '\t') {
            out += byte == '\r' ? "\\r" : byte == '\n' ? "\\n" : "\\t";
        } else if (length == 0 || byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        } else if (const auto second = length == 2 ? static_cast<unsigned char>(text[at + 1]) : 0;
                   byte == 0xC2 && second < 0xA0) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(second)); // U+0080 ... U+009F
        } else {
            out.append(text.substr(at, length));
        }
        // Still empty when the character was appended directly above, so this then adds nothing.
        out += escape;
        // An invalid byte has length 0 but must still be stepped over, or the loop would not end.
        at += std::max<std::size_t>(length, 1);
    }
    return out;
}

std::string shown(std::string_view text, std::size_t most)
{
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size(); ++count) {
        // Reached only while text remains, so a text of exactly `most` characters is not cut: with
        // 3, "abc" stays and "abcd" gives "abc...". The limit counts characters before escaping,
        // so the result can be longer.
        if (count == most) return escaped(text.substr(0, at)) + "...";
        // A byte that is not UTF-8 counts as a character of its own.
        at += std::max<std::size_t>(utf8Length(text.substr(at)), 1);
    }
    return escaped(text);
}

std::string messageLine(std::string_view message)
{
    std::string line(message);
    for (char& c : line) {
        // Done before shown(), which would otherwise write each line feed as a visible \n.
        if (c == '\n') c = ' ';
    }
    return shown(line);
}

std::string recordLine(std::span<const std::string> fields)
{
    std::string line;
    // escaped() leaves no tab or line feed in a field, so the ones added here can only be
    // separators.
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : "\t") + escaped(fields[i]);
    return line + '\n';
}

} // namespace cli
