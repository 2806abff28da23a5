#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// The command line read once: the options wherever they stand before "--"
// ("--given Abra" or "--given=Abra"), and every other argument, in order, as
// a word (the command, then its operands). File names and texts stay the
// bytes they were given as.
struct Arguments {
    bool help = false;
    bool version = false;
    bool json = false;
    bool dryRun = false;
    bool allowReadOnly = false;
    std::optional<std::string> given, offered, nickname; // set
    std::optional<std::string> output, patch, format;    // where set and apply write
    std::vector<std::string> options;                    // the options given, as named
    std::vector<std::string> words;
};

// Throws UsageError for an option we do not know, one given twice, or one
// without its value.
Arguments readArguments(std::span<const std::string> arguments);

// What --help prints.
std::string helpText();

} // namespace cli
