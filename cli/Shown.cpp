#include "cli/Shown.h"

#include "cli/Json.h"

#include <cstdio>

namespace cli {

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
