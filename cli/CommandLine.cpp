#include "cli/CommandLine.h"

#include "cli/Shown.h"

#include <algorithm>

namespace cli {

namespace {

// Every option, and where its value goes (none: a switch).
struct Option {
    std::string_view name;
    bool Arguments::* flag;
    std::optional<std::string> Arguments::* value;
};

const Option kOptions[] = {
    {"--help", &Arguments::help, nullptr},
    {"--version", &Arguments::version, nullptr},
    {"--json", &Arguments::json, nullptr},
    {"--dry-run", &Arguments::dryRun, nullptr},
    {"--allow-read-only", &Arguments::allowReadOnly, nullptr},
    {"--given", nullptr, &Arguments::given},
    {"--offered", nullptr, &Arguments::offered},
    {"--nickname", nullptr, &Arguments::nickname},
    {"--output", nullptr, &Arguments::output},
    {"--patch", nullptr, &Arguments::patch},
    {"--format", nullptr, &Arguments::format},
};

} // namespace

Arguments readArguments(std::span<const std::string> arguments)
{
    Arguments read;
    bool options = true;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (options && argument == "--") {
            options = false;
            continue;
        }
        if (!options || argument == "-" || !argument.starts_with('-')) {
            read.words.push_back(argument);
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument == "-h" ? "--help" : argument.substr(0, equals);
        const auto option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                         [&](const Option& known) { return known.name == name; });
        if (option == std::end(kOptions) || (option->flag && equals != std::string::npos)) {
            throw UsageError("unknown option '" + shown(argument, kLongestWordShown) + "'");
        }
        if (std::find(read.options.begin(), read.options.end(), name) != read.options.end()) {
            throw UsageError(name + " is given twice");
        }
        read.options.push_back(name);
        if (option->flag) {
            read.*(option->flag) = true;
        } else if (equals != std::string::npos) {
            read.*(option->value) = argument.substr(equals + 1);
        } else if (at + 1 < arguments.size()) {
            read.*(option->value) = arguments[++at];
        } else {
            throw UsageError(name + " needs a value");
        }
    }
    return read;
}

std::string helpText()
{
    return R"(Usage: kelvane-trades list ROM [--json]
       kelvane-trades set ROM LOCATION [--given SPECIES] [--offered SPECIES]
                          [--nickname TEXT] [WHERE]
       kelvane-trades apply ROM EDITS.json [WHERE]
       kelvane-trades diff ORIGINAL MODIFIED [--json]
       kelvane-trades --help | --version

The in-game trades of a Pokémon Red, Blue or Yellow ROM image.

Commands:
  list ROM      the release, then one line per trade location, in the
                window's order: location, record offset, your Pokémon,
                offered Pokémon, nickname (separated by tabs)
  set ROM LOCATION
                changes one trade as the window's save does; LOCATION as
                list names it, in any case, or slot:N; SPECIES by its list
                name, ignoring case, spaces and punctuation ("mr mime")
  apply ROM EDITS.json
                changes many trades in one write, from a file in the form
                list --json prints (any of its keys per trade; - reads
                standard input)
  diff ORIGINAL MODIFIED
                the trades that differ between two images of one release,
                each as a "-" line and a "+" line, then whether any other
                byte differs

set and apply print each trade they change as diff does, then write:
  (by default)  over ROM, by the same safe save as the window
  --output FILE to FILE, another file than ROM, leaving ROM as it is
  --patch FILE  an IPS or BPS patch from ROM to the result, by FILE's
                extension (.ips, .bps) or --format ips|bps
  --dry-run     nowhere
  --allow-read-only
                writes over a file marked read-only, which is refused
                otherwise as the window refuses it
Files are told apart by the file a name leads to (links, hard links and
/proc/self/fd followed): an --output or --patch that leads to ROM, or both
to one file, is a usage error.

Options:
  --json        one JSON object instead of lines (list, diff)
  --help        this help
  --version     the version

Exit status: 0 done, 1 a file or an edit refused, 2 a usage error (after
either, nothing was written), 3 written in part: a file written, the next
refused, and the first could not be taken back.
See kelvane-trades(1) for the output's exact form.
)";
}

} // namespace cli
