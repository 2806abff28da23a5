/*
 * Turns the argument list into a CommandLine in one pass, then settles the outcome in a fixed
 * order. The pass collects files, unknown options and the requests for help and version, and steps
 * over Qt's own options by the tables below. A missing Qt value or an address without a local file
 * ends it at once through usageError. After the pass, unknown options win over help, help over
 * version, and version over too many files, so `--help a b` still prints the help.
 */
#include "app/CommandLine.h"

#include "core/FileAddress.h"
#include "core/Version.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace app {

namespace {

// The exit code of a command line we cannot follow, as other command-line
// programs use it.
constexpr int kUsageError = 2;

// The name in every usage line, whatever path the program was started by.
constexpr std::string_view kProgram = "kelvane";

constexpr std::string_view kHelp =
    "Usage: kelvane [options] [FILE]\n"
    "Edit the in-game trades of Pok\u00e9mon Red, Blue and Yellow ROMs.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Displays help on commandline options.\n"
    "  -v, --version  Displays version information.\n"
    "\n"
    "Arguments:\n"
    "  FILE           The ROM to open, as \"Open ROM...\" would.\n";

// Qt's own options, which the application object reads and removes: those
// followed by a value, and those that stand alone. Qt takes them with one
// dash or two.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "title", "icon", "name", "visual", "style", "stylesheet"};
constexpr std::array<std::string_view, 6> kQtFlags = {"reverse", "widgetcount", "sync", "nograb", "dograb", "testability"};
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals = {"style=", "stylesheet=", "qmljsdebugger="};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name)
{
    return std::ranges::find(names, name) != names.end();
}

// Starts from a fresh CommandLine, so files read before the error are dropped; with exitCode set,
// main prints the text and ends.
CommandLine usageError(const std::string& why)
{
    CommandLine wrong;
    wrong.exitCode = kUsageError;
    const std::string program(kProgram);
    wrong.standardError = program + ": " + why + "\nUsage: " + program + " [FILE]\nTry '" + program +
                          " --help' for more information.\n";
    return wrong;
}

} // namespace

CommandLine readCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool help = false;
    bool version = false;
    std::vector<std::string> unknown;
    std::vector<std::filesystem::path> files;
    bool onlyFiles = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyFiles || argument == "-" || !argument.starts_with('-')) {
            if (!onlyFiles && rom::isFileAddress(argument)) {
                const auto local = rom::localFileOf(argument);
                if (!local) return usageError("'" + argument + "' names no local file.");
                files.emplace_back(*local);
            } else {
                files.emplace_back(argument);
            }
            continue;
        }
        if (argument == "--") {
            onlyFiles = true;
            // The index of "--" is the number of arguments before it: in `kelvane -style x --
            // -reverse` it is 3, so Qt sees neither "--" nor "-reverse".
            line.qtArgumentCount = static_cast<int>(i);
            continue;
        }
        if (argument == "--help") {
            help = true;
            continue;
        }
        if (argument == "--version") {
            version = true;
            continue;
        }
        const std::string_view name = std::string_view(argument).substr(argument.starts_with("--") ? 2 : 1);
        if (among(kQtOptionsWithValue, name)) {
            // The value is skipped unread, even if it is "--" or looks like an option: in `-title
            // -- a` only "a" is a file.
            if (++i == arguments.size()) return usageError("Missing value after '" + argument + "'.");
            continue;
        }
        if (among(kQtFlags, name) ||
            std::ranges::any_of(kQtOptionsWithEquals, [&](std::string_view option) { return name.starts_with(option); })) {
            continue;
        }
        if (argument.starts_with("--")) {
            // Cut at "=", so `--colour=red` is reported as "colour"; without one, find gives npos
            // and the whole name stays.
            unknown.emplace_back(name.substr(0, name.find('=')));
            continue;
        }
        // One dash: short options, several of them in one argument.
        for (const char option : name) {
            // "-help" with one dash is read letter by letter: h asks for help, but e, l and p are
            // unknown, so the result is a usage error.
            if (option == 'h' || option == '?') help = true;
            else if (option == 'v') version = true;
            else unknown.emplace_back(1, option);
        }
    }
    // Without "--" Qt may read everything; max keeps the count at 1 for an empty list.
    if (!onlyFiles) line.qtArgumentCount = static_cast<int>(std::max<std::size_t>(arguments.size(), 1));

    if (unknown.size() == 1) return usageError("Unknown option '" + unknown.front() + "'.");
    if (unknown.size() > 1) {
        std::string names;
        for (const auto& name : unknown) names += (names.empty() ? "" : ", ") + name;
        return usageError("Unknown options: " + names + ".");
    }
    if (help) {
        line.exitCode = 0;
        line.standardOutput = kHelp;
        return line;
    }
    if (version) {
        line.exitCode = 0;
        line.standardOutput = std::string("Kelvane ") + kelvane::kVersion + "\n";
        return line;
    }
    if (files.size() > 1) return usageError("one ROM at a time, " + std::to_string(files.size()) + " were named.");
    if (!files.empty()) line.file = files.front();
    return line;
}

} // namespace app
