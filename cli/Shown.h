#pragma once

#include <string>
#include <string_view>

namespace cli {

// The length in bytes of the well-formed UTF-8 character that `text` starts
// with (no overlong form, no surrogate, nothing past U+10FFFF), or 0.
std::size_t utf8Length(std::string_view text);

// Text from the input (a name typed, a key of the edits, a file name) as a
// message shows it: control characters (C0, DEL, C1) and bytes that are not
// UTF-8 written as escapes ("\x1b", "\u009b"), so that nothing read reaches
// the terminal as a command of its own. Every other character stays, up to
// `most` characters; a longer text is cut there and ends in "...".
std::string shown(std::string_view text, std::size_t most = std::string_view::npos);

// A message on one line for standard error: the core's line breaks as
// spaces, any other control character escaped as `shown` does.
std::string messageLine(std::string_view message);

} // namespace cli
