#include "core/FileAddress.h"

namespace rom {

namespace {

constexpr std::string_view kFileScheme = "file://";

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied as it is, while "%41"
        // gives 4 * 16 + 1 = 65, the letter A.
        if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            bytes += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

} // namespace

bool isFileAddress(std::string_view text) { return text.starts_with(kFileScheme); }

std::optional<std::string> localFileOf(std::string_view address)
{
    if (!isFileAddress(address)) return std::nullopt;
    address.remove_prefix(kFileScheme.size());
    const std::size_t slash = address.find('/');
    const std::string_view host = address.substr(0, slash);
    if (slash == address.npos || (!host.empty() && host != "localhost")) return std::nullopt;
    return percentDecoded(address.substr(slash));
}

} // namespace rom
