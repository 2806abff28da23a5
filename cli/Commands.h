#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace cli {

// Exit statuses, as scripts read them.
inline constexpr int kDone = 0;
inline constexpr int kRefused = 1; // a file or an edit refused, nothing written: one line on standard error
inline constexpr int kUsage = 2;   // nothing written
inline constexpr int kWrittenInPart = 3; // a file written, the next refused, the first not taken back; or
                                         // pictures put at their names before one could not be

// Runs one command line (the arguments after the program's name): edits
// named "-" from `in`, data to `out`, messages to `err`. Returns the exit
// status.
int run(std::span<const std::string> arguments, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace cli
