#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cli {

inline constexpr std::string_view kProgram = "kelvane-trades";

// An argument echoed in a usage error: enough to recognise it.
inline constexpr std::size_t kLongestWordShown = 64;

// A command line that asks for nothing we do: exit status 2, the message and
// a hint at --help on standard error.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The commands; their names, operands and options are declared with the
// command line.
enum class Command { List, Set, Apply, Diff, Species };

// The command line as read: the command and its operands, the options it
// was given. File names and texts stay the bytes they were given as.
struct Arguments {
    Command command = Command::List;
    std::string rom;            // ROM, or diff's ORIGINAL
    std::string location;       // set
    std::string edits;          // apply: a file, or "-" for the standard input
    std::string modified;       // diff
    bool json = false;          // list, diff, species
    std::optional<std::string> pictures; // species: the folder the pictures go to
    std::optional<std::string> given, offered, nickname; // set
    std::optional<int> dialog;                           // set: 0 ... 2
    bool cutNickname = false;   // set, apply: a name too long for the release cut, not refused
    std::optional<std::string> output, patch, format;    // where set and apply write
    bool dryRun = false;
    bool allowReadOnly = false;
    // What --help or --version prints; when it is set, nothing else is done.
    std::optional<std::string> printed;
};

// Reads the arguments after the program's name. Throws UsageError for a
// command line the declarations refuse (an unknown command or option, an
// option given twice or without its value, a missing or extra operand, two
// options that exclude each other, one without the option it needs).
Arguments readArguments(std::span<const std::string> arguments);

} // namespace cli
