#include "cli/Shown.h"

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

std::string shown(std::string_view text, std::size_t most)
{
    std::string out;
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        if (count == most) return out + "...";
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = utf8Length(text.substr(at));
        char escape[8];
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
            ++at;
            continue;
        }
        const auto second = length == 2 ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (byte == 0xC2 && second < 0xA0) { // U+0080 ... U+009F
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(second));
            out += escape;
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

std::string messageLine(std::string_view message)
{
    std::string line(message);
    for (char& c : line) {
        if (c == '\n') c = ' ';
    }
    return shown(line);
}

} // namespace cli
