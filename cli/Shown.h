#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cli {

// The length in bytes of the well-formed UTF-8 character that `text` starts
// with (no overlong form, no surrogate, nothing past U+10FFFF), or 0.
std::size_t utf8Length(std::string_view text);

// Text with its control characters (C0, DEL, C1) and the bytes that are not
// UTF-8 written as escapes: "\r", "\n" and "\t", "\x1b" for another C0
// character, DEL or a stray byte, "\u009b" for a C1 character. Nothing read
// reaches the terminal as a command or a line break of its own; every other
// character (é, ♀, kana) stays as it is, and nothing is cut.
std::string escaped(std::string_view text);

// Text from the input (a name typed, a key of the edits, a file name) as a
// message shows it: escaped, up to `most` characters; a longer text is cut
// there and ends in "...".
std::string shown(std::string_view text, std::size_t most = std::string_view::npos);

// A message on one line for standard error: the core's line breaks as
// spaces, any other control character escaped.
std::string messageLine(std::string_view message);

// One record of the text output: its fields escaped, a tab between two, a
// line feed after the last. Whatever a name read from the ROM holds, the
// record is one line of exactly these fields.
std::string recordLine(std::span<const std::string> fields);

} // namespace cli
