#pragma once

#include <string>
#include <string_view>

namespace cli {

// `text` as a JSON string, quotes included. Bytes that do not form UTF-8
// (a file name can hold any) become U+FFFD, so the output is always JSON.
std::string jsonString(std::string_view text);

} // namespace cli
