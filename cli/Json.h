#pragma once

#include <string>
#include <string_view>

namespace cli {

// `text` as a JSON string, quotes included. Bytes that do not form UTF-8
// (a file name can hold any) become U+FFFD, so the output is always JSON.
std::string jsonString(std::string_view text);

// The length in bytes of the well-formed UTF-8 character that `text` starts
// with (no overlong form, no surrogate, nothing past U+10FFFF), or 0.
std::size_t utf8Length(std::string_view text);

} // namespace cli
