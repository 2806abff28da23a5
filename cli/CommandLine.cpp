#include "CommandLine.h"

namespace cli {

Arguments readArguments(std::span<const std::string> arguments)
{
    Arguments read;
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (!options || argument == "-" || !argument.starts_with('-')) {
            read.words.push_back(argument);
        } else if (argument == "--help" || argument == "-h") {
            read.help = true;
        } else if (argument == "--version") {
            read.version = true;
        } else if (argument == "--json") {
            read.json = true;
        } else {
            throw UsageError("unknown option '" + argument + "'");
        }
    }
    return read;
}

std::string helpText()
{
    return R"(Usage: kelvane-trades list ROM [--json]
       kelvane-trades diff ORIGINAL MODIFIED [--json]
       kelvane-trades --help | --version

The in-game trades of a Pokémon Red, Blue or Yellow ROM image.

Commands:
  list ROM      the release, then one line per trade location, in the
                window's order: location, record offset, your Pokémon,
                offered Pokémon, nickname (separated by tabs)
  diff ORIGINAL MODIFIED
                the trades that differ between two images of one release,
                each as a "-" line and a "+" line, then whether any other
                byte differs

Options:
  --json        one JSON object instead of lines
  --help        this help
  --version     the version

Exit status: 0 done, 1 a file refused, 2 a usage error.
See kelvane-trades(1) for the output's exact form.
)";
}

} // namespace cli
