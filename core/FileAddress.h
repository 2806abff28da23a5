#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rom {

// True when `text` is a file:// address (as file managers, desktop entries
// and drops hand files over) rather than a file name.
bool isFileAddress(std::string_view text);

// The local file a file:// address names, byte for byte: "%XX" becomes the
// byte XX, so a name that is no UTF-8 comes through whole; a "%" not
// followed by two hexadecimal digits stays as it is. Nothing when `address`
// is no file:// address, names a file on another host (only none or
// "localhost" is this one), or has no path.
std::optional<std::string> localFileOf(std::string_view address);

} // namespace rom
